#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "QStringPrinter.h"

namespace platdoc::test {

// A database a test can connect to through ODBC with a DSN-less connection string.
struct TestDatabase {
    QString Name;              // "SQLite" or "PostgreSQL": readable test-parameter names
    QString ConnectionString;  // DRIVER=...; ready for SQLDriverConnect
};

// A fresh SQLite database file in its own temporary directory (removed with the object).
class TempSqliteDatabase {
  public:
    TempSqliteDatabase();
    const QString& Path() const { return FPath; }
    QString ConnectionString() const;
    QString Directory() const { return FDir.path(); }

  private:
    QTemporaryDir FDir;
    QString FPath;
};

QString SqliteConnectionString(const QString& path);

// The PostgreSQL server that ./test.sh starts (PLATDOC_PG_CONNSTR), or empty when none runs.
QString PostgresConnectionString();

// Names of the drivers a database test is parameterised with: "SQLite" always, "PostgreSQL"
// when the server is there.
std::vector<QString> DatabaseKinds();

// Path of a fixture file beside the test sources of the running suite.
QString FixturePath(const QString& relative);

}  // namespace platdoc::test
