#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"
#include "TestDatabases.h"

namespace platdoc::test {

// A link that records what a statement tells it, as "code:argument".
class TRecordingLink : public TODBCLink {
  public:
    void ODBCNotify(TODBCStatement*, TODBCNotifyCode code, int argument) override {
        Log << QStringLiteral("%1:%2").arg(int(code)).arg(argument);
    }
    QStringList Log;
};

// An environment, a connection to the driver under test and table names unique to the test,
// so that suites on the shared PostgreSQL database can run in parallel.
class DriverFixture : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override;
    void TearDown() override;

    bool IsPostgres() const { return GetParam() == QStringLiteral("PostgreSQL"); }
    // A table name unique to this test run.
    QString Table(const QString& base) const;
    // Runs SQL on a separate helper connection (committed at once).
    void Exec(const QString& sql);
    // A table "name" (id integer, name varchar(20)) with rows 1..count, in one transaction.
    void CreateNumbers(const QString& name, int count);
    // A new statement on the fixture's connection with the given text.
    std::unique_ptr<TODBCStatement> Statement(const QString& sql);

    std::unique_ptr<TempSqliteDatabase> FSqlite;
    QString FConnectionString;
    std::unique_ptr<TODBCEnvironment> FEnvironment;
    std::unique_ptr<TODBCConnection> FConnection;
    std::unique_ptr<TODBCConnection> FHelper;
    QStringList FTables;
    QString FSuffix;
};

std::string DriverName(const ::testing::TestParamInfo<QString>& info);

}  // namespace platdoc::test
