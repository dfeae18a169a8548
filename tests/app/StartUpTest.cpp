/*
 * Checks the start-up code that finds or registers the demo data source and composes the
 * connection string. A fixture test lays out its starting state, such as a registered source, a
 * database file or the user's data source file, before it starts the program's step through Run or
 * RunDataSourceStartUp. It then reads the result from the returned string, the connection, the
 * recorded installer requests, the messages shown and the file's bytes. Set-up work goes through
 * separate registry objects, so the recorder holds only what the start itself asked for. Two tests
 * log in to a PostgreSQL server and are skipped without one; the StartUpPieces tests call the
 * building blocks directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"
#include "ScopedDataHome.h"
#include "ScriptedPrompt.h"
#include "StartUp.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

// Passed in as the application title, so it comes back in the APP pair; it is also the title
// expected when the settings hold none.
const QString Title = QStringLiteral("Платежные поручения");

// The real data-source list of the isolated HOME, with every installer request recorded.
class TRecordingRegistry : public IDataSourceRegistry {
  public:
    struct Request {
        TDataSourceRequest Kind;
        QString Driver;
        // Raw bytes with their embedded NULs, so a comparison covers the separators and the
        // padding too.
        QByteArray Attributes;
    };

    // Counts before forwarding, which lets a test prove how often the start looked the driver up.
    QString ReadDataSourceDriver(const QString& name) override {
        ++Lookups;
        return FReal.ReadDataSourceDriver(name);
    }
    bool ConfigDataSource(TDataSourceRequest request, const QString& driver,
                          const QByteArray& attributes) override {
        // Recorded before the refusal below, so a refused add still shows up in Requests.
        Requests.push_back({request, driver, attributes});
        // Only the add is refused: a removal still reaches the real list.
        if (request == drAddDsn && RefuseAdd) {
            return false;
        }
        return FReal.ConfigDataSource(request, driver, attributes);
    }

    int Lookups = 0;
    // In order of arrival, so index 0 is the start's first request. Left empty when the start
    // finds a usable source.
    std::vector<Request> Requests;
    // The driver manager reports success even for a write it cannot save (an odbc.ini that is
    // not a file), so a refused registration is played here.
    bool RefuseAdd = false;

  private:
    TODBCDataSourceRegistry FReal;
};

// Fills the text with NULs up to the size of the attribute buffer. A closing NUL in the text
// merges with the padding: "DSN=a" with or without one gives the same bytes. The text must not be
// longer than size.
QByteArray Padded(const QByteArray& text, int size = AttributeBufferLast + 1) {
    return text + QByteArray(size - text.size(), '\0');
}

// Begins with an empty program directory, an existing but empty data folder and no demo data
// source; each test adds what its case needs.
class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list is kept outside the test object, so an entry left behind would make a start
        // skip registration.
        RemoveDemoDataSource();
        // The separator is part of the value because file names are appended to it directly.
        Directory = Dir.path() + QLatin1Char('/');
        DatabasePath = DataHome.FilePath(QStringLiteral("platdoc/accdemo.db"));
        // Opening a file for writing creates no folders, so the tests that place a database here
        // need this one first.
        QDir().mkpath(QFileInfo(DatabasePath).path());
        Conn.SetODBCEnvironment(&Env);
    }
    void TearDown() override { RemoveDemoDataSource(); }

    static void RemoveDemoDataSource() {
        // One NUL ends the DSN pair and the second ends the list. They are added as characters
        // because a "\0" string literal would append nothing. A registry of its own keeps this
        // request out of Registry.Requests.
        TODBCDataSourceRegistry().ConfigDataSource(
            drRemoveDsn, QString(), "DSN=" + DemoDataSourceName().toUtf8() + '\0' + '\0');
    }
    // Starts with the recorder and, by default, with empty credentials, whose pairs are then left
    // out of the connection string.
    QString Run(const QString& userId = QString(), const QString& password = QString()) {
        return RunDataSourceStartUp(Registry, Conn, {Title, userId, password},
                                    LinuxDataSourceProfile(), Directory);
    }

    QTemporaryDir Dir;
    QString Directory;  // stands for the executable's directory, with its separator
    const test::TScopedDataHome DataHome;
    QString DatabasePath;  // the user's copy of the demo database
    TRecordingRegistry Registry;
    ScopedScriptedPrompt Prompt;
    // Declared before Conn, which is given its address, so it is destroyed after the connection.
    TODBCEnvironment Env;
    TODBCConnection Conn;
};

// An empty SQLite database file at the path (the driver creates it on connecting).
void CreateDatabaseFile(TODBCEnvironment& env, const QString& path) {
    TODBCConnection setup;
    setup.SetODBCEnvironment(&env);
    // Method and string have to be in place before Connect, which works from them.
    setup.SetConnectionMethod(cmDriverConnect);
    setup.SetConnectionString(test::SqliteConnectionString(path));
    setup.Connect();
    setup.Disconnect();
}

void RegisterDemo(const QString& driver, const TDataSourceEntries& entries) {
    QByteArray attributes = "DSN=" + DemoDataSourceName().toUtf8() + '\0';
    for (const auto& [key, value] : entries) {
        attributes += key.toUtf8() + '=' + value.toUtf8() + '\0';
    }
    TODBCDataSourceRegistry().ConfigDataSource(drAddDsn, driver, attributes + '\0');
}

// Returns the file unparsed, so comparisons also cover comments, blank lines and spacing.
QByteArray ReadUserFile() {
    QFile file(UserDataSourceFile());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the whole file, which is closed on return and so complete before a start reads it. A
// failed ASSERT leaves only this helper; the calling test goes on.
void WriteUserFile(const QByteArray& text) {
    QFile file(UserDataSourceFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

TEST_F(StartUp, RegisteredDataSourceIsUsedWithoutInstallerOrFile) {
    // Its database lies elsewhere; the program's directory holds none.
    const QString elsewhere = Directory + QStringLiteral("elsewhere.db");
    // The file has to exist: a registered SQLite source whose database is missing is refused, as
    // the next test shows.
    CreateDatabaseFile(Env, elsewhere);
    RegisterDemo(QStringLiteral("SQLite3"), {{QStringLiteral("Database"), elsewhere}});

    const QString connectStr = Run(QStringLiteral("ivan"), QStringLiteral("x"));
    // The plain user name stays bare while the password is braced even though "x" needs no braces.
    const QString expected =
        QStringLiteral("DSN=Платежное поручение - Demo;UID=ivan;PWD={x};APP=Платежные поручения;");
    EXPECT_EQ(connectStr, expected);
    EXPECT_EQ(Conn.ConnectionString(), expected);
    EXPECT_EQ(Conn.DataSourceName(), DemoDataSourceName());
    EXPECT_EQ(Conn.ConnectionMethod(), cmDriverConnect);
    // A single lookup is enough to decide that the source can be used, and no installer request
    // follows it.
    EXPECT_EQ(Registry.Lookups, 1);
    EXPECT_TRUE(Registry.Requests.empty());
    EXPECT_TRUE(Prompt->History().empty());
    // Connecting shows that the driver manager accepts the composed string, not only that its text
    // matches.
    Conn.Connect();
    EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("SQLite3"));
}

// The driver would create an empty file and fail later on the missing table.
TEST_F(StartUp, RegisteredDataSourceWithoutItsDatabaseFileSaysSo) {
    // Neither the file nor its folder exists.
    const QString missing = Directory + QStringLiteral("gone/accdemo.db");
    RegisterDemo(QStringLiteral("SQLite3"), {{QStringLiteral("Database"), missing}});
    EXPECT_TRUE(Run().isEmpty());
    // The entry is reported, not replaced: the start sends neither a removal nor an add.
    EXPECT_TRUE(Registry.Requests.empty());
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_EQ(Prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(Prompt->History()[0].Text,
              QStringLiteral("Не найден файл базы данных \"") + missing +
                  QStringLiteral("\" источника данных \"Платежное поручение - Demo\"."));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A section of the program's name without a driver but with a server's keys is the clerk's:
// it is left as it is and named, even with the demo database beside the program.
TEST_F(StartUp, TheClerksOwnSectionWithoutADriverIsKeptAndNamed) {
    // With this file present a missing source would simply be registered, so the refusal below
    // comes from the section alone.
    CreateDatabaseFile(Env, DatabasePath);
    const QByteArray own =
        "; my server\n[Платежное поручение - Demo]\nDriver=\n"
        "Servername=db.example\nDatabase=orders\nUsername=ivan\n";
    WriteUserFile(own);
    EXPECT_TRUE(Run().isEmpty());
    EXPECT_TRUE(Registry.Requests.empty());
    ASSERT_EQ(Prompt->History().size(), 1u);
    // Database is in the section too but is not listed as foreign, since the program writes that
    // key itself; Servername and Username are not among its keys.
    EXPECT_EQ(Prompt->History()[0].Text,
              QStringLiteral("Источник данных \"Платежное поручение - Demo\" в файле \"") +
                  UserDataSourceFile() +
                  QStringLiteral("\" не указывает драйвер (Driver), но содержит ключи, записанные "
                                 "не программой: Servername, Username. Программа его не "
                                 "изменяла: укажите в нем драйвер или удалите его."));
    EXPECT_EQ(ReadUserFile(), own);
}

// Registering the demo edits only its own lines: comments, blank lines and other sections stay.
TEST_F(StartUp, RegisteringTheDemoKeepsEveryOtherLineOfTheFile) {
    CreateDatabaseFile(Env, DatabasePath);
    // The foreign entries have blanks around "=", and a blank line closes the list section, so
    // reformatting or a misplaced insertion would show in the comparison.
    const QByteArray before =
        "# data sources of the clerk\n[ODBC Data Sources]\n"
        "server = PostgreSQL Unicode\n\n; the server\n[server]\n"
        "Driver = PostgreSQL Unicode\nServername = db.example\n";
    WriteUserFile(before);
    ASSERT_FALSE(Run().isEmpty());
    const QByteArray after = ReadUserFile();
    const QByteArray name = DemoDataSourceName().toUtf8();
    // Two insertions are expected: the list entry directly after the last one, ahead of the blank
    // line, and the new section at the end of the file, set off by a blank line of its own.
    EXPECT_EQ(after,
              "# data sources of the clerk\n[ODBC Data Sources]\n"
              "server = PostgreSQL Unicode\n" +
                  name +
                  "=SQLite3\n\n; the server\n[server]\n"
                  "Driver = PostgreSQL Unicode\nServername = db.example\n\n[" +
                  name + "]\nDriver=SQLite3\nDatabase=" + DatabasePath.toUtf8() +
                  "\nTimeout=3000\n");
    Conn.Connect();  // the driver manager reads the edited file
    EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("SQLite3"));

    // Removing takes the section and its list entry only.
    RemoveDemoDataSource();
    // Equality with the first text means that the blank line added before the section goes as
    // well.
    EXPECT_EQ(ReadUserFile(), before);
}

// A ";" in the user's data folder: the SQLite driver cannot take the path in a connection
// string, so it reads the registered data source's own entry.
TEST_F(StartUp, ADemoDatabaseInAFolderWithASemicolonIsReached) {
    // Takes the place of the fixture's data home for this test; the name also has braces and
    // Cyrillic letters beside the semicolon.
    const test::TScopedDataHome home(QStringLiteral("Поручения; копия {1}"));
    const QString folder = home.FilePath(QStringLiteral("platdoc/"));
    // An empty file is an empty SQLite database; this one is the demo database beside the program.
    ASSERT_TRUE(QFile(Directory + QStringLiteral("accdemo.db")).open(QIODevice::WriteOnly));
    // This data home has no copy yet, so the start makes one from the file beside the program.
    const QString connectStr = Run();
    ASSERT_FALSE(connectStr.isEmpty());
    EXPECT_TRUE(Prompt->History().empty());
    TODBCStatement statement;
    statement.SetODBCConnection(&Conn);
    statement.SetExecuteMethod(emExecDirect);
    for (const char* sql : {"CREATE TABLE t (v TEXT)", "INSERT INTO t VALUES ('есть')"}) {
        statement.SetSQLText(QString::fromUtf8(sql));
        statement.ExecSQL();
    }
    // A mangled file name in this folder would show as another entry.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("accdemo.db")});
    statement.SetSQLText(QStringLiteral("SELECT v FROM t"));
    statement.Open();
    statement.First();
    // Reading the row back shows that the table was created and filled through the same source,
    // Cyrillic text intact.
    EXPECT_EQ(statement.Fields(0)->AsString(), QStringLiteral("есть"));
}

TEST_F(StartUp, MissingDataSourceIsRegisteredForTheFileAndConnects) {
    CreateDatabaseFile(Env, DatabasePath);
    ASSERT_TRUE(QFileInfo::exists(DatabasePath));

    const QString connectStr = Run();
    // Empty credentials are left out so that a data source's own ones apply.
    EXPECT_EQ(connectStr,
              QStringLiteral("DSN=Платежное поручение - Demo;APP=Платежные поручения;"));
    EXPECT_TRUE(Prompt->History().empty());

    // The removal comes first, then the add, even though no source was registered before.
    ASSERT_EQ(Registry.Requests.size(), 2u);
    const QByteArray name = DemoDataSourceName().toUtf8();
    EXPECT_EQ(Registry.Requests[0].Kind, drRemoveDsn);
    // The short list arrives at full buffer size, and the zero bytes after the pair also serve as
    // the end of the list.
    EXPECT_EQ(Registry.Requests[0].Attributes, Padded("DSN=" + name + '\0'));
    EXPECT_EQ(Registry.Requests[1].Kind, drAddDsn);
    EXPECT_EQ(Registry.Requests[1].Driver, QStringLiteral("SQLite3"));
    EXPECT_EQ(Registry.Requests[1].Attributes,
              Padded("DSN=" + name + '\0' + "Database=" + DatabasePath.toUtf8() + '\0' +
                     "Timeout=3000" + '\0'));
    EXPECT_EQ(ReadDataSourceEntry(Registry, DemoDataSourceName()), QStringLiteral("SQLite3"));

    // The long name is beyond the driver manager, yet the connection reaches the registered file.
    Conn.Connect();
    EXPECT_TRUE(Conn.Connected());
    EXPECT_EQ(Conn.ODBCDriver(), QStringLiteral("SQLite3"));
    EXPECT_EQ(Conn.DataSourceName(), DemoDataSourceName());
}

TEST_F(StartUp, NeitherDataSourceNorFileTellsTheUser) {
    // An empty return value is how a start reports failure; credentials alone do not help it.
    EXPECT_TRUE(Run(QStringLiteral("ivan"), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(Registry.Requests.empty());
    ASSERT_EQ(Prompt->History().size(), 1u);
    const ScriptedPrompt::Shown& shown = Prompt->History()[0];
    EXPECT_EQ(shown.Kind, PromptKind::Error);
    EXPECT_EQ(shown.Buttons, PromptButtons::Ok);
    EXPECT_EQ(shown.Text, QStringLiteral("Не найдены источник и база данных!"));
    // The connection is left unset when nothing was found.
    EXPECT_TRUE(Conn.DataSourceName().isEmpty());
}

TEST_F(StartUp, FailedRegistrationNamesTheFileAndDriver) {
    // An empty file is enough here: the start needs it to exist, and no connection is made.
    QFile(DatabasePath).open(QIODevice::WriteOnly);
    Registry.RefuseAdd = true;
    const QString connectStr = Run();

    EXPECT_TRUE(connectStr.isEmpty());
    // The removal and the refused add; the start does not try again.
    EXPECT_EQ(Registry.Requests.size(), 2u);
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_EQ(Prompt->History()[0].Kind, PromptKind::Error);
    // The message separates its lines with "\r", so the expected text must too.
    EXPECT_EQ(Prompt->History()[0].Text,
              QStringLiteral("Не удалось создать DSN - \"Платежное поручение - Demo\"\r"
                             "для файла \"") +
                  DatabasePath +
                  QStringLiteral("\"\r(SQLite3). Попробуйте создать DSN из контрольной панели!"));
}

TEST_F(StartUp, ALongDataFolderStillEndsTheAttributeList) {
    // The 200-character folder name makes the Database pair push the list past the size of the
    // fixed buffer.
    const test::TScopedDataHome deep(QString(200, QLatin1Char('d')));
    QFile(Directory + QStringLiteral("accdemo.db")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(Run().size() > 0);
    ASSERT_EQ(Registry.Requests.size(), 2u);
    const QByteArray& added = Registry.Requests[1].Attributes;
    // A list cut to the buffer would be exactly this size and could lose its end; the longer one
    // must be passed on whole.
    EXPECT_GT(added.size(), AttributeBufferLast + 1);
    EXPECT_TRUE(added.endsWith(QByteArray("Timeout=3000") + '\0' + '\0'));
    // Asks the real list, which shows that the long entry was saved and not merely requested.
    EXPECT_EQ(TODBCDataSourceRegistry().ReadDataSourceDriver(DemoDataSourceName()),
              QStringLiteral("SQLite3"));
}

// A value that would end a pair or start a braced one is braced with its "}" doubled, so it can
// add or change no pair; the password is braced always.
QString PairOf(const QString& connectionString, const char* key) {
    // Finds a key in any letter case and returns its value. It splits at each ";" without regard
    // to braces, so it suits only plain values such as the server name, port and database.
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.section(QLatin1Char('='), 0, 0).compare(QLatin1String(key), Qt::CaseInsensitive) ==
            0) {
            // Takes everything after the first "=", so "K=a=b" gives "a=b".
            return part.section(QLatin1Char('='), 1);
        }
    }
    return QString();
}

// A real server role whose password holds ";{}=" and a blank logs in through the demo data
// source; a password that reads like a further pair stays a password.
TEST_F(StartUp, APasswordWithConnectionStringCharactersLogsInAsItIs) {
    const QString server = test::PostgresConnectionString();
    const char* control = std::getenv("PLATDOC_PG_CONTROL");
    const char* dir = std::getenv("PLATDOC_PG_DIR");
    // An unset variable gives a null pointer, which must be ruled out before the conversions to
    // QString below.
    if (server.isEmpty() || !control || !dir) {
        GTEST_SKIP() << "needs the test server and its control script";
    }
    const QString role = QStringLiteral("clerk_19");
    const QString password = QStringLiteral("a;b{c}d=e f}");
    // A role that could not be made would fail the login for another reason, so the test stops
    // here.
    ASSERT_EQ(QProcess::execute(QString::fromUtf8(control),
                                {QStringLiteral("role"), QString::fromUtf8(dir), role, password}),
              0);
    // No user name or password is registered, so the login depends on those in the connection
    // string.
    RegisterDemo(QStringLiteral("PostgreSQL Unicode"),
                 {{QStringLiteral("Servername"), PairOf(server, "SERVERNAME")},
                  {QStringLiteral("Port"), PairOf(server, "PORT")},
                  {QStringLiteral("Database"), PairOf(server, "DATABASE")}});
    const QString connectStr =
        RunDataSourceStartUp(Registry, Conn, {QStringLiteral("Поручения; {1}"), role, password},
                             LinuxDataSourceProfile(), Directory);
    // In the password each "}" is doubled and "{" is not: a;b{c}d=e f} becomes a;b{c}}d=e f}} and,
    // with the outer braces, ends in three "}". The title is braced the same way because of its
    // ";".
    EXPECT_EQ(connectStr, QStringLiteral("DSN=Платежное поручение - Demo;UID=clerk_19;"
                                         "PWD={a;b{c}}d=e f}}};APP={Поручения; {1}}};"));
    Conn.Connect();
    TODBCStatement statement;
    statement.SetODBCConnection(&Conn);
    // The server itself names the role, so the answer proves who logged in.
    statement.SetSQLText(QStringLiteral("SELECT current_user"));
    statement.Open();
    statement.First();
    EXPECT_EQ(statement.Fields(0)->AsString(), role);
    statement.Close();
    Conn.Disconnect();

    // Unbraced, "x;Port=1" made the driver try port 1; now it is a wrong password.
    TODBCConnection other;
    other.SetODBCEnvironment(&Env);
    RunDataSourceStartUp(Registry, other, {Title, role, QStringLiteral("x;Port=1")},
                         LinuxDataSourceProfile(), Directory);
    try {
        other.Connect();
        FAIL() << "logged in with a wrong password";
    } catch (const EODBCError& e) {
        // This text comes from the server, so the connection reached the registered port and only
        // the password was turned down.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("password authentication failed")))
            << e.Message().toStdString();
    }
}

// Server role names with blanks inside or Cyrillic letters log in as they are; the server's
// driver takes no braced name, so one that holds what ends or starts a pair or a blank at an end
// is refused before connecting, named in the message.
TEST_F(StartUp, AServerUserNameLogsInAsItIsOrIsRefusedBeforeConnecting) {
    const QString server = test::PostgresConnectionString();
    const char* control = std::getenv("PLATDOC_PG_CONTROL");
    const char* dir = std::getenv("PLATDOC_PG_DIR");
    if (server.isEmpty() || !control || !dir) {
        GTEST_SKIP() << "needs the test server and its control script";
    }
    RegisterDemo(QStringLiteral("PostgreSQL Unicode"),
                 {{QStringLiteral("Servername"), PairOf(server, "SERVERNAME")},
                  {QStringLiteral("Port"), PairOf(server, "PORT")},
                  {QStringLiteral("Database"), PairOf(server, "DATABASE")}});
    for (const QString& role : {QStringLiteral("clerk lead"), QStringLiteral("Кассир-2")}) {
        SCOPED_TRACE(role.toStdString());
        ASSERT_EQ(QProcess::execute(
                      QString::fromUtf8(control),
                      {QStringLiteral("role"), QString::fromUtf8(dir), role, QStringLiteral("pw")}),
                  0);
        // A fresh connection per role, so nothing set for the previous one carries over.
        TODBCConnection conn;
        conn.SetODBCEnvironment(&Env);
        ASSERT_FALSE(RunDataSourceStartUp(Registry, conn, {Title, role, QStringLiteral("pw")},
                                          LinuxDataSourceProfile(), Directory)
                         .isEmpty());
        conn.Connect();
        TODBCStatement statement;
        statement.SetODBCConnection(&conn);
        statement.SetSQLText(QStringLiteral("SELECT current_user"));
        statement.Open();
        statement.First();
        EXPECT_EQ(statement.Fields(0)->AsString(), role);
        statement.Close();
        conn.Disconnect();
    }
    // Neither accepted name caused a message.
    EXPECT_TRUE(Prompt->History().empty());
    // Covers a blank at the start, a blank at the end, a ";" that would begin another pair, a
    // braced part, and a lone "}" followed by "=".
    for (const QString& role :
         {QStringLiteral(" clerk"), QStringLiteral("clerk "), QStringLiteral("clerk;Port=1"),
          QStringLiteral("clerk{19}"), QStringLiteral("clerk}=x")}) {
        SCOPED_TRACE(role.toStdString());
        // Without this the messages of earlier names would add up and the count of one would fail.
        Prompt->Clear();
        // Gets no environment, since the refusal comes before any connecting.
        TODBCConnection conn;
        EXPECT_TRUE(RunDataSourceStartUp(Registry, conn, {Title, role, QStringLiteral("pw")},
                                         LinuxDataSourceProfile(), Directory)
                        .isEmpty());
        ASSERT_EQ(Prompt->History().size(), 1u);
        EXPECT_TRUE(Prompt->History()[0].Text.startsWith(QStringLiteral("Имя пользователя \"") +
                                                         role + QStringLiteral("\" нельзя")))
            << Prompt->History()[0].Text.toStdString();
    }
}

TEST(StartUpPieces, ComposedStringHasItsPairsInOrderAndLeavesEmptyCredentialsOut) {
    struct Case {
        QString UserId, Password, Title, Expected;
    };
    const QString demo = QStringLiteral("DSN=Платежное поручение - Demo;");
    // Rows are user, password, title, expected. An empty credential drops its whole pair, not just
    // the value. In the last row the password {x}} has two "}", doubled to four, and the closing
    // brace makes five.
    const Case cases[] = {
        {"ivan", "x", Title, demo + "UID=ivan;PWD={x};APP=Платежные поручения;"},
        {"ivan", "", Title, demo + "UID=ivan;APP=Платежные поручения;"},
        {"", "x", Title, demo + "PWD={x};APP=Платежные поручения;"},
        {"", "", Title, demo + "APP=Платежные поручения;"},
        {"", "x;Port=1", Title, demo + "PWD={x;Port=1};APP=Платежные поручения;"},
        {"a;b", "{x}}", "Т; {1}", demo + "UID={a;b};PWD={{x}}}}};APP={Т; {1}}};"},
    };
    for (const Case& c : cases) {
        TODBCConnection conn;
        conn.SetServer(QStringLiteral("srv"));  // what the setters composed is replaced
        conn.SetUserId(c.UserId);
        conn.SetPassword(c.Password);
        QString connectStr;
        // The result goes both to the reference argument and into the connection, and the two must
        // agree.
        ComposeConnectionString(conn, c.Title, connectStr);
        EXPECT_EQ(connectStr, c.Expected);
        EXPECT_EQ(conn.ConnectionString(), c.Expected);
    }
}

TEST(StartUpPieces, AttributeBufferIsFilledAndCutAtItsLastByte) {
    // Longer than the six bytes written next, so the "er" at its end would survive if the rest of
    // the buffer were not cleared.
    QByteArray buffer("leftover");
    // The second argument is the last index, not the size: 255 gives 256 bytes.
    EXPECT_EQ(FillAttributeBuffer(buffer, 255, QByteArray("DSN=a") + '\0'), Padded("DSN=a"));
    const QByteArray longText(300, 'x');
    // Of 300 characters the first 256 remain, leaving no room for a closing NUL.
    EXPECT_EQ(FillAttributeBuffer(buffer, 255, longText), longText.left(256));
}

TEST(StartUpPieces, WindowsProfileKeepsTheAccessAttributes) {
    const TDataSourceProfile profile = WindowsDataSourceProfile();
    EXPECT_EQ(profile.DriverName, QStringLiteral("Microsoft Access Driver (*.mdb)"));
    EXPECT_EQ(profile.DatabaseFileName, QStringLiteral("accdemo.mdb"));
    // DefaultDir is the folder part of the database path with its trailing backslash, DBQ the
    // whole path. The text ends with the NUL of its last pair; no second one is added to end the
    // list.
    EXPECT_EQ(
        AddAttributeText(profile, QStringLiteral("Demo"), QStringLiteral("C:\\Prog\\accdemo.mdb")),
        QByteArray("DSN=Demo") + '\0' + "DefaultDir=C:\\Prog\\" + '\0' +
            "DBQ=C:\\Prog\\accdemo.mdb" + '\0' + "DRIVERID=25" + '\0');
}

TEST(StartUpPieces, SettingsComeFromTheSettingsFileAndTheEnvironment) {
    // Variables inherited from the shell would take precedence over the settings and spoil the
    // first checks.
    unsetenv("PLATDOC_UID");
    unsetenv("PLATDOC_PWD");
    {
        // The inner block destroys the object, which writes its changes out before the settings
        // are read again.
        QSettings settings(QStringLiteral("platdoc"), QStringLiteral("platdoc"));
        settings.clear();
    }
    TStartUpSettings s = ReadStartUpSettings();
    EXPECT_EQ(s.ApplicationTitle, Title);
    EXPECT_TRUE(s.UserId.isEmpty());
    EXPECT_TRUE(s.Password.isEmpty());

    {
        QSettings settings(QStringLiteral("platdoc"), QStringLiteral("platdoc"));
        settings.setValue(QStringLiteral("UserId"), QStringLiteral("clerk"));
        settings.setValue(QStringLiteral("ApplicationTitle"), QStringLiteral("Поручения"));
        // A password in the settings file is not a source of the password.
        settings.setValue(QStringLiteral("Password"), QStringLiteral("stored"));
    }
    s = ReadStartUpSettings();
    EXPECT_EQ(s.UserId, QStringLiteral("clerk"));
    EXPECT_EQ(s.ApplicationTitle, QStringLiteral("Поручения"));
    EXPECT_TRUE(s.Password.isEmpty());

    // The settings still name "clerk", so "ivan" below shows that the environment wins for the
    // user name; the password has no other source here.
    setenv("PLATDOC_UID", "ivan", 1);
    setenv("PLATDOC_PWD", "secret", 1);
    s = ReadStartUpSettings();
    EXPECT_EQ(s.UserId, QStringLiteral("ivan"));
    EXPECT_EQ(s.Password, QStringLiteral("secret"));
    // The environment belongs to the whole process, so values left set would reach tests that run
    // later.
    unsetenv("PLATDOC_UID");
    unsetenv("PLATDOC_PWD");
    QSettings(QStringLiteral("platdoc"), QStringLiteral("platdoc")).clear();
}

}  // namespace
}  // namespace platdoc
