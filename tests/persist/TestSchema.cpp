/*
 * Sets up the database a persistence test works on and runs SQL in it through one connection and
 * one statement. The constructor chooses PostgreSQL or SQLite and builds the connection string
 * that the tests reuse for connections of their own. Exec and Column share FStatement, and
 * RunScript feeds Exec one statement at a time.
 */
#include "TestSchema.h"

#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCStmt.h"

namespace platdoc::test {

TTestSchema::TTestSchema(const QString& kind) : FPostgres(kind == QLatin1String("PostgreSQL")) {
    if (FPostgres) {
        FSchema = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        // The driver runs ConnSettings on connecting. PostgreSQL accepts a search_path naming a
        // schema that does not exist yet, so this same string also serves the connection that
        // creates it.
        FConnectionString = PostgresConnectionString() +
                            QStringLiteral("ConnSettings={SET search_path TO %1};").arg(FSchema);
    } else {
        FSqlite = std::make_unique<TempSqliteDatabase>();
        FConnectionString = FSqlite->ConnectionString();
    }
    FEnvironment = std::make_unique<TODBCEnvironment>();
    FConnection = std::make_unique<TODBCConnection>();
    FConnection->SetConnectionString(FConnectionString);
    FConnection->SetConnectionMethod(cmDriverConnect);
    FConnection->SetODBCEnvironment(FEnvironment.get());
    FStatement = std::make_unique<TODBCStatement>();
    FStatement->SetODBCConnection(FConnection.get());
    if (FPostgres) {
        Exec(QStringLiteral("CREATE SCHEMA ") + FSchema);
    }
}

// The schema is dropped while the statement still works, and nothing may be thrown out of a
// destructor. Then the statement goes before its connection; the environment and the SQLite file
// follow as members.
TTestSchema::~TTestSchema() {
    if (FPostgres) {
        try {
            Exec(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        } catch (...) {
            // A leftover schema in a throwaway server harms nothing.
        }
    }
    FStatement.reset();
    FConnection.reset();
}

void TTestSchema::Exec(const QString& sql) {
    // The shared statement may still be open if an earlier Column call threw halfway.
    FStatement->Close();
    FStatement->SetSQL(QStringList{sql});
    FStatement->ExecSQL();
}

QStringList TTestSchema::Column(const QString& query) {
    FStatement->Close();
    FStatement->SetSQL(QStringList{query});
    FStatement->Open();
    QStringList values;
    for (FStatement->First(); !FStatement->Eof(); FStatement->Next()) {
        values.append(FStatement->Fields(0)->AsString());
    }
    FStatement->Close();
    return values;
}

// The first failing statement throws and stops the script. Text after the last closing ";" is not
// run, and a ";" at a line end always closes the statement, even inside a body.
void TTestSchema::RunScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    // Statements end with ";" at a line end; "--" lines are comments.
    QString statement;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("--"))) {
            continue;
        }
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            // Cuts from the last ";" on: "DROP TABLE a;" plus its newline has 14 characters with
            // ";" at 12, so 2 are chopped.
            statement.chop(statement.size() - statement.lastIndexOf(QLatin1Char(';')));
            Exec(statement.trimmed());
            statement.clear();
        }
    }
}

void TTestSchema::CreatePlatechky() {
    RunScript(QStringLiteral(PLATDOC_SQL_DIR) + (FPostgres
                                                     ? QStringLiteral("/postgresql/schema.sql")
                                                     : QStringLiteral("/sqlite/schema.sql")));
}

}  // namespace platdoc::test
