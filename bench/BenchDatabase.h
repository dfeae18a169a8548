/*
 * Connects, runs the schema script statement by statement and then serves SQL through one reused
 * statement object. Other code reaches the same tables by opening its own connection with the
 * connection string. At the end the PostgreSQL schema is dropped by the destructor, while the
 * SQLite file goes with its temporary directory.
 */
#pragma once

// A fresh database with the application's schema for one benchmark: a SQLite file, or a
// PostgreSQL schema of its own (PLATDOC_PG_CONNSTR) that the connection string searches first.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdlib>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"
#include "SqlScript.h"

namespace platdoc::bench {

class TBenchDatabase {
  public:
    explicit TBenchDatabase(bool postgres) : FPostgres(postgres) {
        if (postgres) {
            FSchema = QStringLiteral("bench_%1").arg(QRandomGenerator::global()->generate(), 0, 36);
            // The setting is appended directly, so the variable's text has to end with a
            // semicolon.
            FConnectionString =
                QString::fromUtf8(std::getenv("PLATDOC_PG_CONNSTR")) +
                QStringLiteral("ConnSettings={SET search_path TO %1};").arg(FSchema);
        } else {
            FConnectionString = QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=2000;")
                                    .arg(FDir.filePath(QStringLiteral("bench.db")));
        }
        FConnection.SetConnectionString(FConnectionString);
        FConnection.SetConnectionMethod(cmDriverConnect);
        FConnection.SetODBCEnvironment(&FEnvironment);
        FStatement.SetODBCConnection(&FConnection);
        // PostgreSQL accepts a search_path that names a schema not yet there, so the connection
        // can create it itself.
        if (postgres) {
            Exec(QStringLiteral("CREATE SCHEMA ") + FSchema);
        }
        for (const QString& statement : SqlScriptFileStatements(
                 QStringLiteral(PLATDOC_SQL_DIR) +
                 (postgres ? "/postgresql/schema.sql" : "/sqlite/schema.sql"))) {
            Exec(statement);
        }
    }
    ~TBenchDatabase() {
        if (FPostgres) {
            Exec(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        }
    }
    const QString& ConnectionString() const { return FConnectionString; }
    bool IsPostgres() const { return FPostgres; }

    void Exec(const QString& sql) {
        // The statement is shared, so a result left open by the previous call is closed first.
        FStatement.Close();
        FStatement.SetSQL(QStringList{sql});
        FStatement.ExecSQL();
    }

  private:
    bool FPostgres;
    // Declared before the connection and so destroyed after it: the file is removed once nothing
    // here holds it open.
    QTemporaryDir FDir;
    QString FSchema;
    QString FConnectionString;
    TODBCEnvironment FEnvironment;
    TODBCConnection FConnection;
    TODBCStatement FStatement;
};

}  // namespace platdoc::bench
