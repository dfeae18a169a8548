#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "ODBCConn.h"
#include "ODBCDataSources.h"
#include "ODBCEnvr.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

// The driver manager reads the system driver list from ODBCSYSINI once per process, so this
// program points it, before any ODBC call, at a copy of the installed list whose SQLite3 entry
// also carries the driver attributes a connection reads.
class DriverListWithAttributes : public ::testing::Environment {
  public:
    void SetUp() override {
        QFile installed(QStringLiteral("/etc/odbcinst.ini"));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        QByteArray list = installed.readAll();
        const QByteArray section = "[SQLite3]\n";
        const int at = list.indexOf(section);
        ASSERT_GE(at, 0);
        list.insert(at + section.size(),
                    "APILevel=1\nConnectFunctions=YYN\nDriverODBCVer=03.00\nFileUsage=2\n"
                    "FileExtns=*.db\nSQLLevel=1\n");
        QFile copy(FDir.filePath(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(list);
        copy.close();
        setenv("ODBCSYSINI", FDir.path().toLocal8Bit().constData(), 1);
    }

  private:
    QTemporaryDir FDir;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new DriverListWithAttributes);

TEST(DriverAttributes, AreReadFromTheDriverOfTheDataSource) {
    test::TempSqliteDatabase db;
    TODBCDataSourceRegistry registry;
    ASSERT_TRUE(registry.ConfigDataSource(drAddDsn, QStringLiteral("SQLite3"),
                                          "DSN=platdoc-attributes" + QByteArray(1, '\0') +
                                              "Database=" + db.Path().toUtf8() + '\0' + '\0'));
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetDataSourceName(QStringLiteral("platdoc-attributes"));
    conn.Connect();

    EXPECT_EQ(conn.ODBCDriver(), QStringLiteral("SQLite3"));
    EXPECT_EQ(conn.APILevel(), 1);
    EXPECT_EQ(conn.ConnectFunctions(), QStringLiteral("YYN"));
    EXPECT_EQ(conn.DriverODBCVer(), QStringLiteral("03.00"));
    EXPECT_EQ(conn.FileUsage(), 2);
    EXPECT_EQ(conn.FileExtns(), QStringLiteral("*.db"));
    EXPECT_EQ(conn.SQLLevel(), 1);
    EXPECT_EQ(conn.DirectConnect(), 0);  // not listed: keeps its value
}

}  // namespace
}  // namespace platdoc
