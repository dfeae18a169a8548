/*
 * Gives a test its own database and runs SQL in it over one connection. The constructor picks a
 * temporary SQLite file or a randomly named PostgreSQL schema and builds environment, connection
 * and statement on it. Exec, Column and RunScript all go through that single statement, so each
 * call closes whatever the previous one left open. CreatePlatechky loads the application's scripts
 * on top.
 */
#include "TestSchema.h"

#include <QProcess>
#include <QRandomGenerator>
#include <cstdlib>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "SqlScript.h"

namespace platdoc::test {

TTestSchema::TTestSchema(const QString& kind) : FPostgres(kind == QLatin1String("PostgreSQL")) {
    if (FPostgres) {
        // A random 64-bit number in base 36 keeps parallel test programs apart, and the leading
        // letter makes the name valid without quotes.
        FSchema = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        // PostgreSQL accepts a search_path naming a schema that does not exist yet, so this same
        // connection can create it below.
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

TTestSchema::~TTestSchema() {
    if (FPostgres) {
        // An exception leaving a destructor would end the whole test program.
        try {
            Exec(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        } catch (...) {
            // A leftover schema in a throwaway server harms nothing.
        }
    }
    // The statement goes before the connection it uses; the environment and then the SQLite file
    // follow as the members are destroyed.
    FStatement.reset();
    FConnection.reset();
}

void TTestSchema::Exec(const QString& sql) {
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

void TTestSchema::RunScript(const QString& path) {
    for (const QString& statement : SqlScriptFileStatements(path)) {
        Exec(statement);
    }
}

void TTestSchema::AllowRoleGroups() {
    const QString query = QStringLiteral(
        "SELECT CASE WHEN rolcreaterole OR rolsuper THEN 1 ELSE 0 END FROM pg_roles WHERE "
        "rolname = current_user");
    static bool allowed = false;
    const char* control = std::getenv("PLATDOC_PG_CONTROL");
    const char* dir = std::getenv("PLATDOC_PG_DIR");
    // Without both variables there is no script to run, so this too counts as settled and later
    // calls in the process skip the query.
    if (allowed || Column(query).value(0) == QLatin1String("1") || !control || !dir) {
        allowed = true;
        return;
    }
    // Several test programs may ask at once; one of them wins and the others find it done.
    QProcess::execute(QString::fromLocal8Bit(control),
                      {QStringLiteral("createrole"), QString::fromLocal8Bit(dir),
                       Column(QStringLiteral("SELECT current_user")).value(0)});
    // The script's exit code is not used; the server is asked again, and a "no" lets the next call
    // retry.
    allowed = Column(query).value(0) == QLatin1String("1");
}

void TTestSchema::CreatePlatechky() {
    if (!FPostgres) {
        RunScript(QStringLiteral(PLATDOC_SQL_DIR "/sqlite/schema.sql"));
        return;
    }
    // The rights of the roles, as an office's server has them: the owner connected here is
    // bound by none of them.
    RunScript(QStringLiteral(PLATDOC_SQL_DIR "/postgresql/schema.sql"));
    // Has to come before roles.sql, which creates the role groups and needs that right.
    AllowRoleGroups();
    RunScript(QStringLiteral(PLATDOC_SQL_DIR "/postgresql/roles.sql"));
}

}  // namespace platdoc::test
