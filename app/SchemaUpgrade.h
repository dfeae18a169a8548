#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "Exceptions.h"

namespace platdoc {

class TODBCStatement;

// The database kinds whose schema carries a version.
enum TSchemaDialect { sdSqlite, sdPostgres };

// What one upgrade step runs its statements on: the upgrade's connection, inside the step's
// transaction.
class TSchemaStepContext {
  public:
    TSchemaStepContext(TSchemaDialect dialect, TODBCStatement& statement)
        : FDialect(dialect), FStatement(statement) {}

    TSchemaDialect Dialect() const { return FDialect; }
    void Exec(const QString& sql);
    // The first column of every row, as text.
    QStringList Column(const QString& query);

  private:
    TSchemaDialect FDialect;
    TODBCStatement& FStatement;
};

// One step of the upgrade: brings a database of version ToVersion - 1 to ToVersion.
struct TSchemaStep {
    int ToVersion;
    void (*Run)(TSchemaStepContext& context);
};

// Every step in order, version 1 (the first 24-column table) to 2, 2 to 3, ... A new schema
// version is one more step appended here (SchemaSteps.cpp).
const std::vector<TSchemaStep>& SchemaSteps();

// The version this program reads and writes: the last step's.
int ProgramSchemaVersion();

// A database whose schema this program cannot use: newer than the program, or an upgrade that
// failed and was rolled back.
class ESchemaError : public Exception {
  public:
    using Exception::Exception;
};

struct TSchemaUpgradeResult {
    bool Checked = false;  // false: no connection, an unknown database, or no Platechky table
    int FromVersion = 0;
    int ToVersion = 0;
    QString BackupFile;  // the copy of an SQLite file made before its upgrade
};

// Brings the database behind the connection string to the program's version, each step in its
// own transaction; an SQLite file is first copied beside itself as "<file>.bak-YYYYMMDD". A
// database newer than the program is left untouched and raises ESchemaError, as does a step that
// fails (rolled back, with the driver's message). A connection that cannot be made is left to the
// windows to report (Checked stays false).
TSchemaUpgradeResult UpgradeSchema(const QString& connectionString);

// The check of start-up: runs UpgradeSchema and, when the database cannot be used, shows why and
// returns false.
bool UpgradeSchemaShowingErrors(const QString& connectionString);

}  // namespace platdoc
