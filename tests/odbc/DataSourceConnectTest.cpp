/*
 * Checks how a connection finds its data source and reports errors, first over a temporary SQLite
 * file and then over a PostgreSQL server named by the environment. Data sources are registered by
 * a scope guard, so the registration is there before Connect and is removed when the scope ends.
 * The connection gets its string or name and its method first, then Connect is called, and the
 * tests read back the name, driver and DBMS it settled on. The PostgreSQL tests are skipped when
 * no server string is set.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "ODBCConn.h"
#include "ODBCDataSources.h"
#include "ODBCEnvr.h"
#include "ODBCTestSupport.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

// Registers a user data source in the isolated HOME's odbc.ini for the lifetime of the guard.
class ScopedDataSource {
  public:
    // Registration failure is a non-fatal expectation: the test goes on, and its Connect then
    // fails as well.
    ScopedDataSource(QString name, const QString& driver, const TDataSourceEntries& entries)
        : FName(std::move(name)) {
        // Reads FName because name was already moved from. Every entry ends with a zero byte and
        // one more closes the list, so a Database entry gives DSN=name, zero, Database=path, zero,
        // zero.
        QByteArray attributes = "DSN=" + FName.toUtf8() + '\0';
        for (const auto& [key, value] : entries) {
            attributes += key.toUtf8() + '=' + value.toUtf8() + '\0';
        }
        attributes += '\0';
        EXPECT_TRUE(FRegistry.ConfigDataSource(drAddDsn, driver, attributes));
    }
    ~ScopedDataSource() {
        // The name alone picks the section to remove. The zero bytes are appended as characters,
        // since a zero inside a string literal would end the text and add nothing.
        FRegistry.ConfigDataSource(drRemoveDsn, QString(), "DSN=" + FName.toUtf8() + '\0' + '\0');
    }

  private:
    QString FName;
    TODBCDataSourceRegistry FRegistry;
};

class DataSourceConnect : public ::testing::Test {
  protected:
    DataSourceConnect() {
        Conn.SetODBCEnvironment(&Env);
        Conn.SetConnectionMethod(cmDriverConnect);
    }
    // Members are destroyed in reverse order: the connection first, then its environment, then the
    // database file.
    test::TempSqliteDatabase Db;
    TODBCEnvironment Env;
    TODBCConnection Conn;
};

TEST_F(DataSourceConnect, NameIsTakenFromTheConnectionStringAndItsDriverFound) {
    ScopedDataSource dsn(QStringLiteral("platdoc-short"), QStringLiteral("SQLite3"),
                         {{QStringLiteral("Database"), Db.Path()}});
    // A stale name, which the DSN part of the string must replace during Connect.
    Conn.SetDataSourceName(QStringLiteral("old"));
    Conn.SetConnectionString(QStringLiteral("DSN=platdoc-short;Timeout=1000;APP=x;"));
    Conn.Connect();
    EXPECT_EQ(Conn.DataSourceName(), QStringLiteral("platdoc-short"));
    // The string itself comes back unchanged, with the parts that are not the DSN still in it.
    EXPECT_EQ(Conn.ConnectionString(), QStringLiteral("DSN=platdoc-short;Timeout=1000;APP=x;"));
    EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("SQLite3"));
    EXPECT_EQ(Conn.DBMSName(), QStringLiteral("SQLite"));
    // The installed driver lists none of the attributes looked for: they keep their values.
    EXPECT_EQ(Conn.ConnectFunctions(), QStringLiteral("NNN"));
    EXPECT_EQ(Conn.FileUsage(), -1);
}

// A string that names its driver directly connects, but there is no data source to look the driver
// up by, so ODBCDriver stays empty and the name set earlier is kept.
TEST_F(DataSourceConnect, WithoutDsnPartTheNameStaysAndNoDriverIsFound) {
    Conn.SetDataSourceName(QStringLiteral("old"));
    Conn.SetConnectionString(Db.ConnectionString());
    Conn.Connect();
    EXPECT_TRUE(Conn.Connected());
    EXPECT_EQ(Conn.DataSourceName(), QStringLiteral("old"));
    EXPECT_TRUE(Conn.ODBCDriver().isEmpty());
}

TEST_F(DataSourceConnect, LongNameIsConnectedThroughItsSectionAndRestOfTheString) {
    // Longer than the driver manager's 32 bytes; the Timeout after it must still reach the driver.
    const QString name = QStringLiteral("Платежное поручение - проверка");
    // The name has 30 characters, but its 26 Cyrillic letters take two bytes each in UTF-8, which
    // makes 56 bytes.
    ScopedDataSource dsn(name, QStringLiteral("SQLite3"),
                         {{QStringLiteral("Database"), Db.Path()}});
    Conn.SetConnectionString(QStringLiteral("DSN=") + name + QStringLiteral(";Timeout=1234;"));
    Conn.Connect();
    EXPECT_EQ(Conn.DataSourceName(), name);
    EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("SQLite3"));
    // Creating a table makes the driver use the database, which a successful connect alone need
    // not show.
    test::ExecDirect(Conn, QStringLiteral("CREATE TABLE t (v TEXT)"));
    Conn.Disconnect();

    // A long name without a section of its own must fail with an error, not connect to something
    // else.
    Conn.SetConnectionString(QStringLiteral("DSN=Платежное поручение - нет такого;"));
    EXPECT_THROW(Conn.Connect(), EODBCError);
}

TEST_F(DataSourceConnect, ConnectByNameTakesShortAndLongNames) {
    for (const QString& name :
         {QStringLiteral("platdoc-by-name"), QStringLiteral("Платежное поручение - по имени")}) {
        SCOPED_TRACE(name.toStdString());
        // The guard lives for one turn of the loop, so the source is removed after the Disconnect
        // below.
        ScopedDataSource dsn(name, QStringLiteral("SQLite3"),
                             {{QStringLiteral("Database"), Db.Path()}});
        Conn.SetConnectionMethod(cmConnect);
        // ODBC takes the cursor library choice only before the connection is made.
        Conn.SetODBCCursorLibrary(cuUseIfNeeded);
        Conn.SetDataSourceName(name);
        Conn.Connect();
        EXPECT_TRUE(Conn.Connected());
        EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("SQLite3"));
        Conn.Disconnect();
    }
}

class PostgresConnect : public ::testing::Test {
  protected:
    void SetUp() override {
        ConnStr = test::PostgresConnectionString();
        if (ConnStr.isEmpty()) {
            // Skipping in SetUp also keeps the test body from running, so no test sees the
            // unconfigured connection.
            GTEST_SKIP() << "PLATDOC_PG_CONNSTR is not set";
        }
        Conn.SetODBCEnvironment(&Env);
        Conn.SetConnectionMethod(cmDriverConnect);
    }
    // The server's keys as a data source holds them; credentials stay in the connection string.
    TDataSourceEntries ServerEntries() const {
        return {{QStringLiteral("Servername"), test::ConnectionStringPart(ConnStr, "SERVERNAME")},
                {QStringLiteral("Port"), test::ConnectionStringPart(ConnStr, "PORT")},
                {QStringLiteral("Database"), test::ConnectionStringPart(ConnStr, "DATABASE")}};
    }
    // Ends with a semicolon so that further parts can be appended directly.
    QString Credentials() const {
        return QStringLiteral("UID=") + test::ConnectionStringPart(ConnStr, "UID") +
               QStringLiteral(";PWD=") + test::ConnectionStringPart(ConnStr, "PWD") +
               QLatin1Char(';');
    }
    QString ConnStr;
    TODBCEnvironment Env;
    TODBCConnection Conn;
};

// Sends the same text over three routes: without a data source, through a short name and through a
// name too long for the driver manager.
TEST_F(PostgresConnect, CyrillicTextRoundTripsDsnLessAndThroughDataSources) {
    ScopedDataSource shortDsn(QStringLiteral("platdoc-pg"), QStringLiteral("PostgreSQL Unicode"),
                              ServerEntries());
    const QString longName = QStringLiteral("Платежное поручение - PostgreSQL");
    ScopedDataSource longDsn(longName, QStringLiteral("PostgreSQL Unicode"), ServerEntries());
    const QString text = QStringLiteral("ООО \"Ромашка\" д'Артаньян ёЁ №5");
    // Doubles the apostrophe for the SQL literal: д'Артаньян is sent as д''Артаньян and must come
    // back with one.
    const QString literal = QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString connectionStrings[] = {
        ConnStr,
        QStringLiteral("DSN=platdoc-pg;") + Credentials(),
        QStringLiteral("DSN=") + longName + QLatin1Char(';') + Credentials() +
            QStringLiteral("APP=Платежные поручения;"),
    };
    for (const QString& connectionString : connectionStrings) {
        SCOPED_TRACE(test::ConnectionStringPart(connectionString, "DSN").toStdString());
        Conn.SetConnectionString(connectionString);
        Conn.Connect();
        EXPECT_EQ(Conn.DBMSName(), QStringLiteral("PostgreSQL"));
        // A temporary table ends with its session, so the next turn can create it again under the
        // same name.
        test::ExecDirect(Conn, QStringLiteral("CREATE TEMP TABLE t (v VARCHAR(100))"));
        test::ExecDirect(
            Conn, QStringLiteral("INSERT INTO t VALUES ('") + literal + QStringLiteral("')"));
        EXPECT_EQ(test::QueryText(Conn, QStringLiteral("SELECT v FROM t")), text);
        // The server must count 30 characters. Text stored in a wrong encoding could still read
        // back equal, but its length would differ.
        EXPECT_EQ(test::QueryText(Conn, QStringLiteral("SELECT length(v) FROM t")),
                  QString::number(text.size()));
        Conn.Disconnect();
    }
    // Read after the last Disconnect: the driver found for the long name is kept.
    EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("PostgreSQL Unicode"));
}

TEST_F(PostgresConnect, ErrorCarriesEveryRecordInOneMessage) {
    Conn.SetConnectionString(ConnStr);
    Conn.Connect();
    // The driver splits a message longer than the driver manager's record buffer over records.
    const QString sql = QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '%', repeat('ж', 400); END $$");
    try {
        test::ExecDirect(Conn, sql);
        FAIL() << "no exception";
    } catch (const EODBCError& e) {
        EXPECT_EQ(e.Origin(), sql);
        // Fatal, because Detail(0) is read below. The 400 letters take 800 bytes in UTF-8 and
        // arrive as two records.
        ASSERT_EQ(e.DetailCount(), 2);
        QString expected;
        for (const TODBCDetail& d : e.Details()) {
            EXPECT_EQ(d.SQLState, QStringLiteral("P0001"));
            EXPECT_FALSE(d.Message.isEmpty());
            // The whole message is the records in order, each as a space, its text and its state
            // in brackets.
            expected += QLatin1Char(' ') + d.Message + QStringLiteral("(P0001)");
        }
        EXPECT_EQ(e.Message(), expected);
        EXPECT_TRUE(e.Detail(0).Message.contains(QStringLiteral("жжж")));
    }
}

TEST_F(PostgresConnect, ConnectWarningIsDroppedOnlyWhenIgnoringWarnings) {
    // A failing session setting makes the connect call answer with a warning.
    Conn.SetConnectionString(ConnStr + QStringLiteral("ConnSettings=select 1/0;"));
    // Warnings are ignored by default, so the failed setting does not stop this connect.
    Conn.Connect();
    EXPECT_TRUE(Conn.Connected());
    Conn.Disconnect();

    Conn.SetIgnoreWarnings(false);
    EXPECT_THROW(Conn.Connect(), EODBCWarning);
    EXPECT_FALSE(Conn.Connected());
    // The link the warning came with was closed, so a clean connect works at once.
    Conn.SetConnectionString(ConnStr);
    Conn.Connect();
    EXPECT_TRUE(Conn.Connected());
}

// A test process that connected to the server and let go leaves no psqlODBC log behind: not in
// the folder the driver writes to by default, nor in the tests' temporary folder. Logs of earlier
// processes that had this process's number stay in /tmp, so only files written since it started
// count.
TEST_F(PostgresConnect, LeavesNoDriverLog) {
    // One second back, so that a log written at once is not missed through coarser file times.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    Conn.SetConnectionString(ConnStr);
    // The second round covers a reconnect within the same process.
    for (int i = 0; i < 2; ++i) {
        Conn.Connect();
        Conn.Disconnect();
    }
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    // psqlodbc_<program>_<user><process>.log
    const QString ending = QStringLiteral("_%1%2.log")
                               .arg(QString::fromLocal8Bit(account->pw_name))
                               .arg(QCoreApplication::applicationPid());
    QStringList folders{QStringLiteral("/tmp")};
    // Keeps /tmp from being searched twice when it is also the temporary folder.
    if (QDir::tempPath() != folders.first()) {
        folders << QDir::tempPath();
    }
    for (const QString& folder : folders) {
        for (const QFileInfo& log :
             QDir(folder).entryInfoList({QStringLiteral("psqlodbc_*.log")}, QDir::Files)) {
            EXPECT_FALSE(log.fileName().endsWith(ending) && log.lastModified() >= started)
                << log.filePath().toStdString();
        }
    }
}

}  // namespace
}  // namespace platdoc
