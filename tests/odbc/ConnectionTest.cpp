/*
 * Pins down what TODBCConnection promises: its starting values, the connection string its setters
 * build, the errors it raises, the order in which it sets driver options, and whom it tells when
 * it closes. Tests of plain properties use a bare connection, while the SqliteConnection fixture
 * ties a connection to an environment and a temporary database and leaves the connecting to the
 * test. An environment has to be set before Connect, and options are changed while the link is
 * closed. Notifications are checked through a string list that the recording dependents share with
 * the test, so its order is the order of the calls.
 */
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCTestSupport.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

using test::TRecordingDependent;

TEST(ConnectionProperties, NewConnectionStartsWithTheDocumentedValues) {
    TODBCConnection c;
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ConnectionMethod(), cmConnect);
    EXPECT_TRUE(c.ConnectionString().isEmpty());
    EXPECT_EQ(c.ODBCEnvironment(), nullptr);
    EXPECT_EQ(c.ConnectionHandle(), nullptr);
    EXPECT_TRUE(c.IgnoreWarnings());
    EXPECT_EQ(c.ODBCCursorLibrary(), cuDontUse);
    EXPECT_EQ(c.TraceFileName(), QStringLiteral("\\SQL.LOG"));
    EXPECT_EQ(c.TraceOption(), toTraceOff);
    EXPECT_EQ(c.TransIsolation(), tiSerializable);
    EXPECT_EQ(c.LoginTimeOut(), 15);
    EXPECT_EQ(c.AccessMode(), amRead_Write);
    EXPECT_EQ(c.AutoCommit(), acAutoCommit_On);
    EXPECT_FALSE(c.UseQualifier());
    EXPECT_EQ(c.Qualifier(), QStringLiteral("b1"));
    EXPECT_FALSE(c.UsePacketSize());
    EXPECT_EQ(c.PacketSize(), 1024);
    EXPECT_EQ(c.APILevel(), 0);
    EXPECT_EQ(c.ConnectFunctions(), QStringLiteral("NNN"));
    EXPECT_EQ(c.FileUsage(), -1);
    EXPECT_EQ(c.SQLLevel(), 0);
    EXPECT_EQ(c.DirectConnect(), 0);
}

// One input for the string builder. An empty part must leave no trace in Expected, not even its
// key. Name becomes the suffix of the generated test, so it has to be unique in the suite and free
// of spaces and punctuation.
struct BuildCase {
    const char* Name;
    QString Server, DataBase, Driver, UserId, Password, DataSourceName;
    QString Expected;
};

class BuildConnectionStringTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildConnectionStringTest, AppendsTheNonEmptyPartsInFixedOrder) {
    const BuildCase& p = GetParam();
    TODBCConnection c;
    // Set in reverse of the output order: the order must come from the builder, not the calls.
    c.SetDataSourceName(p.DataSourceName);
    c.SetPassword(p.Password);
    c.SetUserId(p.UserId);
    c.SetDriver(p.Driver);
    c.SetDataBase(p.DataBase);
    c.SetServer(p.Server);
    // A setter that changes a part rebuilds the whole string, so the result after the last call is
    // the one that counts. In the first case the database, driver and password are empty and
    // vanish with their keys, which gives SERVER=srv;UID=ivan;DSN=demo;.
    EXPECT_EQ(c.ConnectionString(), p.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildConnectionStringTest,
    ::testing::Values(BuildCase{"ServerUserAndName", "srv", "", "", "ivan", "", "demo",
                                "SERVER=srv;UID=ivan;DSN=demo;"},
                      BuildCase{"AllSix", "srv", "db", "{SQLite3}", "ivan", "x", "demo",
                                "SERVER=srv;DATABASE=db;DRIVER={SQLite3};UID=ivan;PWD=x;DSN=demo;"},
                      BuildCase{"OnlyPassword", "", "", "", "", "x", "", "PWD=x;"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ConnectionProperties, SettersRebuildOnlyOnARealChange) {
    TODBCConnection c;
    c.SetPassword(QStringLiteral("x"));
    // Writing the string directly replaces the built text but leaves the stored password at x. The
    // repeated SetPassword below therefore sees no change and must not overwrite the string.
    c.SetConnectionString(QStringLiteral("DRIVER={SQLite3};Database=a.db;"));
    c.SetPassword(QStringLiteral("x"));
    EXPECT_EQ(c.ConnectionString(), QStringLiteral("DRIVER={SQLite3};Database=a.db;"));
    // A real change rebuilds from the stored parts alone. The driver and database of the direct
    // string were not taken into the properties, so just PWD=y; remains.
    c.SetPassword(QStringLiteral("y"));
    EXPECT_EQ(c.ConnectionString(), QStringLiteral("PWD=y;"));

    c.SetUseQualifier(true);
    c.SetQualifier(QStringLiteral("b1"));  // unchanged: no effect
    EXPECT_TRUE(c.UseQualifier());
    // Emptying the qualifier also switches its use off. Code that wants an empty qualifier in use
    // has to set the flag after the name.
    c.SetQualifier(QString());
    EXPECT_FALSE(c.UseQualifier());
    EXPECT_TRUE(c.Qualifier().isEmpty());
}

TEST(ConnectionFatalErrors, ConnectWithoutEnvironment) {
    TODBCConnection c;
    try {
        // FAIL leaves the test at once when Connect returns normally, and an exception of another
        // type escapes the handler and fails the test too.
        c.Connect();
        FAIL() << "no exception";
    } catch (const EODBCFatalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не определен ODBCEnvironment"));
    }
    EXPECT_FALSE(c.Connected());
}

// Leaves the connection configured but closed, so that a test can still change settings which an
// open link refuses or which take effect at the next connect.
class SqliteConnection : public ::testing::Test {
  protected:
    SqliteConnection() {
        Conn.SetODBCEnvironment(&Env);
        Conn.SetConnectionMethod(cmDriverConnect);
        Conn.SetConnectionString(Db.ConnectionString());
    }
    // Members are destroyed in reverse order: the connection goes first, then the environment it
    // belongs to, and the database last. Keep this order when adding members.
    test::TempSqliteDatabase Db;
    TODBCEnvironment Env;
    TODBCConnection Conn;
};

TEST_F(SqliteConnection, CursorLibraryCannotChangeWhileConnected) {
    Conn.SetODBCCursorLibrary(cuUse);  // disconnected: allowed
    Conn.Connect();
    try {
        Conn.SetODBCCursorLibrary(cuUseIfNeeded);
        FAIL() << "no exception";
    } catch (const EODBCFatalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не могу выполнить при открытом соединении"));
    }
    // The refused call must leave the earlier value in place: cuUse was stored while the link was
    // closed, and cuUseIfNeeded must not replace it.
    EXPECT_EQ(Conn.ODBCCursorLibrary(), cuUse);
}

TEST_F(SqliteConnection, ConnectLearnsTheDBMSAndQualifierFallsBackToB2) {
    // The order of these two calls matters, because emptying the qualifier clears the flag that
    // the next line sets. With an empty qualifier in use, connecting fills in b2 and not the
    // initial b1.
    Conn.SetQualifier(QString());
    Conn.SetUseQualifier(true);
    Conn.Connect();
    EXPECT_TRUE(Conn.Connected());
    EXPECT_EQ(Conn.DBMSName(), QStringLiteral("SQLite"));
    EXPECT_EQ(Conn.Qualifier(), QStringLiteral("b2"));
    EXPECT_EQ(test::QueryText(Conn, QStringLiteral("SELECT 'ok'")), QStringLiteral("ok"));
}

TEST_F(SqliteConnection, FailingCallsRaiseEODBCErrorAndStayDisconnected) {
    // The versioning isolation level is refused when set; a missing directory when connecting.
    struct Case {
        TODBCTransIsolation Isolation;
        QString ConnectionString;
        QString State;
    };
    // The two cases stop at different steps. The first has a usable database but an isolation
    // level that is refused, the second an accepted level but a path whose directory does not
    // exist.
    const Case cases[] = {
        {tiVersioning, Db.ConnectionString(), QStringLiteral("S1009")},
        {tiSerializable, test::SqliteConnectionString(Db.Directory() + "/missing/x.db"),
         QStringLiteral("S1000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.State.toStdString());
        // Conn is shared by the passes, so both properties are written in each one. Without this
        // the second case would still carry tiVersioning and fail before it reached the missing
        // directory.
        Conn.SetTransIsolation(c.Isolation);
        Conn.SetConnectionString(c.ConnectionString);
        try {
            Conn.Connect();
            FAIL() << "no exception";
        } catch (const EODBCError& e) {
            EXPECT_EQ(e.Origin(), QStringLiteral("<ODBCConnection>"));
            // An assertion and not an expectation, because Detail(0) below needs a record to
            // exist.
            ASSERT_EQ(e.DetailCount(), 1);
            EXPECT_EQ(e.Detail(0).SQLState, c.State);
            // With one record the message is a space, the record's text and its state in
            // parentheses, as in " text(S1009)".
            EXPECT_EQ(e.Message(), QLatin1Char(' ') + e.Detail(0).Message + QLatin1Char('(') +
                                       c.State + QLatin1Char(')'));
        }
        EXPECT_FALSE(Conn.Connected());
    }
}

TEST_F(SqliteConnection, OptionsAreSetInTheirOrderBeforeConnecting) {
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.log"));
    Conn.SetTraceOption(toTraceOn);
    Conn.SetTraceFileName(trace);
    // Both flags are off in a new connection. Switching them on brings the catalog and packet size
    // options into the sequence checked below.
    Conn.SetUseQualifier(true);
    Conn.SetUsePacketSize(true);
    Conn.Connect();
    Conn.Disconnect();

    // The driver manager's trace names each option call and the connect call in call order.
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    QStringList calls;
    // The two alternatives fill different groups: group 1 holds an option name, group 2 the name
    // of the connect function. An empty group 1 therefore means that the connect call matched.
    const QRegularExpression call(QStringLiteral("Option = (\\w+)|\\[(SQLDriverConnect)\\.c\\]"));
    for (auto it = call.globalMatch(log); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // Only neighbouring repeats are merged. Two lines in a row for SQL_ATTR_LOGIN_TIMEOUT
        // count as one call, while the same option set again after another one would still show up
        // in the list.
        if (calls.isEmpty() || calls.last() != name) {  // entry and exit of one call
            calls << name;
        }
    }
    // Comparing the whole list proves more than the order of the options: the connect call comes
    // last, and no option is missing or set twice.
    EXPECT_EQ(calls, QStringList({"SQL_ATTR_TXN_ISOLATION", "SQL_ATTR_LOGIN_TIMEOUT",
                                  "SQL_ATTR_AUTOCOMMIT", "SQL_ATTR_ACCESS_MODE",
                                  "SQL_ATTR_CURRENT_CATALOG", "SQL_ATTR_PACKET_SIZE",
                                  "SQL_ATTR_QUIET_MODE", "SQLDriverConnect"}));
}

// The parameter is a database kind. "SQLite" selects the temporary file, and any other name
// selects the server's connection string.
class OptionsReadBack : public ::testing::TestWithParam<QString> {};

TEST_P(OptionsReadBack, TheDriverKeepsTheOptionsOfTheLastConnect) {
    test::TempSqliteDatabase db;
    const bool sqlite = GetParam() == QLatin1String("SQLite");
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(sqlite ? db.ConnectionString() : test::PostgresConnectionString());
    conn.SetAutoCommit(acAutoCommit_Off);
    conn.SetTransIsolation(tiRepeatable);
    EXPECT_EQ(conn.DBMSKind(), dkUnknown) << "not known before connecting";
    conn.Connect();
    EXPECT_EQ(conn.DBMSKind(), sqlite ? dkSQLite : dkPostgreSQL);
    EXPECT_EQ(test::ConnectOption(conn, SQL_AUTOCOMMIT), quint64(SQL_AUTOCOMMIT_OFF));
    // SQLite knows only serializable transactions.
    EXPECT_EQ(test::ConnectOption(conn, SQL_TXN_ISOLATION),
              quint64(sqlite ? SQL_TXN_SERIALIZABLE : SQL_TXN_REPEATABLE_READ));

    // The option is changed while the link is closed and read back over a second one, so the value
    // must come from the property at connect time and not be left over from the first link.
    conn.Disconnect();
    conn.SetAutoCommit(acAutoCommit_On);
    conn.Connect();
    EXPECT_EQ(test::ConnectOption(conn, SQL_AUTOCOMMIT), quint64(SQL_AUTOCOMMIT_ON));
}

// DBMSKindOf is static and needs no connection. A name it does not know and an empty name both
// give dkUnknown, which is also what a connection reports before it has connected.
TEST(DBMSKind, ComesFromTheNameTheDriverGives) {
    EXPECT_EQ(TODBCConnection::DBMSKindOf(QStringLiteral("Microsoft SQL Server")), dkSqlServer);
    EXPECT_EQ(TODBCConnection::DBMSKindOf(QStringLiteral("PostgreSQL")), dkPostgreSQL);
    EXPECT_EQ(TODBCConnection::DBMSKindOf(QStringLiteral("SQLite")), dkSQLite);
    EXPECT_EQ(TODBCConnection::DBMSKindOf(QStringLiteral("ACCESS")), dkUnknown);
    EXPECT_EQ(TODBCConnection::DBMSKindOf(QString()), dkUnknown);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OptionsReadBack, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

TEST_F(SqliteConnection, DependentsAreToldLastRegisteredFirst) {
    QStringList log;
    // All three write into the same list, so the order of its entries is the order of the
    // notifications across them. The list is declared first and thus outlives them.
    TRecordingDependent a(QStringLiteral("a"), log), b(QStringLiteral("b"), log),
        c(QStringLiteral("c"), log);
    a.Attach(Conn);
    b.Attach(Conn);
    c.Attach(Conn);
    // If this second registration counted, a:closed would appear twice in the list after
    // Disconnect.
    Conn.AddDependent(&a);  // once only

    Conn.SetConnected(false);  // not connected: nobody is told
    Conn.Connect();
    Conn.SetConnected(true);  // already connected: nothing happens
    EXPECT_TRUE(log.isEmpty());

    Conn.Disconnect();
    EXPECT_EQ(log, QStringList({"c:closed", "b:closed", "a:closed"}));
    EXPECT_FALSE(Conn.Connected());

    log.clear();
    Conn.RemoveDependent(&b);
    Conn.Connect();
    // Taking the environment away from an open connection closes it first, so both closed entries
    // come before the first freed one. In each round the last registered is told first, and b,
    // removed above, is told nothing.
    Conn.SetODBCEnvironment(nullptr);
    EXPECT_EQ(log, QStringList({"c:closed", "a:closed", "c:freed", "a:freed"}));
    EXPECT_EQ(Conn.ConnectionHandle(), nullptr);
    EXPECT_TRUE(Env.Connections().empty());
}

TEST(ConnectionLifetime, DestroyingTellsDependentsAndEnvironmentReleasesConnections) {
    test::TempSqliteDatabase db;
    QStringList log;
    TRecordingDependent a(QStringLiteral("a"), log), b(QStringLiteral("b"), log);
    // Held by pointer so that the test can destroy the environment while a connection still
    // belongs to it.
    auto env = std::make_unique<TODBCEnvironment>();
    TODBCConnection kept;
    {
        // This connection dies at the end of the inner block, while the environment and both
        // dependents are still alive. Its destructor runs three full rounds, closed, freed and
        // destroying, and b comes before a in each.
        TODBCConnection conn;
        for (TODBCConnection* c : {&conn, &kept}) {
            c->SetODBCEnvironment(env.get());
            c->SetConnectionMethod(cmDriverConnect);
            c->SetConnectionString(db.ConnectionString());
            c->Connect();
        }
        a.Attach(conn);
        b.Attach(conn);
        ASSERT_EQ(env->Connections().size(), 2u);
    }
    EXPECT_EQ(log, QStringList({"b:closed", "a:closed", "b:freed", "a:freed", "b:destroying",
                                "a:destroying"}));
    // The destroyed connection has taken itself off the environment's list, and kept is the one
    // that remains.
    ASSERT_EQ(env->Connections().size(), 1u);

    log.clear();
    a.Attach(kept);
    // Destroying the environment closes and frees its connection but does not destroy it. That is
    // why the list has no destroying entry and kept can still be queried afterwards.
    env.reset();
    EXPECT_EQ(log, QStringList({"a:closed", "a:freed"}));
    EXPECT_FALSE(kept.Connected());
    EXPECT_EQ(kept.ODBCEnvironment(), nullptr);
    EXPECT_EQ(kept.ConnectionHandle(), nullptr);
}

TEST_F(SqliteConnection, ConnectedWrittenWhileLoadingIsAppliedByLoaded) {
    // Between BeginLoading and Loaded, SetConnected just records the wanted state, and Connected
    // keeps reporting the real one.
    Conn.BeginLoading();
    Conn.SetConnected(true);
    EXPECT_FALSE(Conn.Connected());
    Conn.Loaded();
    EXPECT_TRUE(Conn.Connected());

    // The delay works for closing as well: the link stays open until Loaded applies the recorded
    // false.
    Conn.BeginLoading();
    Conn.SetConnected(false);
    EXPECT_TRUE(Conn.Connected());
    Conn.Loaded();
    EXPECT_FALSE(Conn.Connected());
}

}  // namespace
}  // namespace platdoc
