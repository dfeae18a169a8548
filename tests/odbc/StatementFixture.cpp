/*
 * Gives each test its own environment and two connections to the database under test, and removes
 * its tables afterwards. FConnection carries the statements being tested, while FHelper creates,
 * fills and drops tables, so a transaction left open by a test does not swallow the setup work.
 * Tables listed in FTables are dropped in TearDown in list order.
 */
#include "StatementFixture.h"

#include <QRandomGenerator>

namespace platdoc::test {

void DriverFixture::SetUp() {
    if (IsPostgres()) {
        FConnectionString = PostgresConnectionString();
    } else {
        FSqlite = std::make_unique<TempSqliteDatabase>();
        FConnectionString = FSqlite->ConnectionString();
    }
    // A random 32-bit number in base 36 takes at most seven characters, which keeps table names
    // short.
    FSuffix = QString::number(QRandomGenerator::global()->generate(), 36);
    FEnvironment = std::make_unique<TODBCEnvironment>();
    auto connect = [&] {
        auto connection = std::make_unique<TODBCConnection>();
        connection->SetODBCEnvironment(FEnvironment.get());
        connection->SetConnectionMethod(cmDriverConnect);
        connection->SetConnectionString(FConnectionString);
        return connection;
    };
    FConnection = connect();
    FHelper = connect();
}

void DriverFixture::TearDown() {
    // An open transaction of the test's connection would hold locks the DROPs wait for.
    if (FConnection && FConnection->Connected()) {
        TODBCStatement rollback;
        rollback.SetODBCConnection(FConnection.get());
        if (FConnection->AutoCommit() == acAutoCommit_Off) {
            rollback.Rollback();
        }
    }
    // Must come before the DROPs, which run on the helper connection and would otherwise compete
    // with this one.
    FConnection.reset();
    // List order matters when tables reference each other: the referencing table has to be listed
    // first.
    for (const QString& table : FTables) {
        // A failed DROP must not fail the test or keep the remaining tables from being dropped.
        try {
            Exec(QStringLiteral("DROP TABLE ") + table);
        } catch (...) {
        }
    }
}

QString DriverFixture::Table(const QString& base) const {
    return base + QLatin1Char('_') + FSuffix;
}

void DriverFixture::Exec(const QString& sql) {
    TODBCStatement statement;
    statement.SetODBCConnection(FHelper.get());
    statement.SetExecuteMethod(emExecDirect);
    statement.SetSQLText(sql);
    statement.ExecSQL();
}

void DriverFixture::CreateNumbers(const QString& name, int count) {
    Exec(QStringLiteral("CREATE TABLE %1 (id integer, name varchar(20))").arg(name));
    // Listed as soon as the table exists, so it is dropped even if an insert below throws.
    FTables << name;
    // Without auto-commit the rows form one transaction, which spares a commit for each of up to a
    // thousand inserts. The commit below makes them visible to the other connection.
    FHelper->SetAutoCommit(acAutoCommit_Off);
    TODBCStatement insert;
    insert.SetODBCConnection(FHelper.get());
    insert.SetSQLText(QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(name));
    for (int i = 1; i <= count; ++i) {
        insert.ExecWithParams({TODBCArg(i), TODBCArg(QStringLiteral("row %1").arg(i))});
    }
    insert.Commit();
    insert.SetODBCConnection(nullptr);
    FHelper->SetAutoCommit(acAutoCommit_On);
}

std::unique_ptr<TODBCStatement> DriverFixture::Statement(const QString& sql) {
    auto statement = std::make_unique<TODBCStatement>();
    statement->SetODBCConnection(FConnection.get());
    statement->SetSQLText(sql);
    return statement;
}

std::string DriverName(const ::testing::TestParamInfo<QString>& info) {
    return info.param.toStdString();
}

}  // namespace platdoc::test
