#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "QStringPrinter.h"
#include "TestDatabases.h"

namespace platdoc {
class TODBCEnvironment;
class TODBCConnection;
class TODBCStatement;
}  // namespace platdoc

namespace platdoc::test {

// A database of its own for one test: a fresh SQLite file, or a fresh PostgreSQL schema that
// every connection made from ConnectionString() searches first (dropped with the object).
class TTestSchema {
  public:
    explicit TTestSchema(const QString& kind);
    ~TTestSchema();
    TTestSchema(const TTestSchema&) = delete;
    TTestSchema& operator=(const TTestSchema&) = delete;

    bool IsPostgres() const { return FPostgres; }
    const QString& ConnectionString() const { return FConnectionString; }

    // Runs a statement without result on the schema's own connection.
    void Exec(const QString& sql);
    // The first column of every row of a query, as text.
    QStringList Column(const QString& query);

    // Runs every statement of an SQL script file.
    void RunScript(const QString& path);
    // The application's schema for this database (the payment-order table among it), on
    // PostgreSQL with the roles' rights.
    void CreatePlatechky();

  private:
    // The server's owner of the test database may make the groups of roles.sql: a server
    // started without that right gets it from the cluster script.
    void AllowRoleGroups();

    bool FPostgres;
    QString FSchema;
    std::unique_ptr<TempSqliteDatabase> FSqlite;
    QString FConnectionString;
    std::unique_ptr<TODBCEnvironment> FEnvironment;
    std::unique_ptr<TODBCConnection> FConnection;
    std::unique_ptr<TODBCStatement> FStatement;
};

}  // namespace platdoc::test
