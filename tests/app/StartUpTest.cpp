#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ScriptedPrompt.h"
#include "StartUp.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

const QString Title = QStringLiteral("Платежные поручения");

// The real data-source list of the isolated HOME, with every installer request recorded.
class TRecordingRegistry : public IDataSourceRegistry {
  public:
    struct Request {
        TDataSourceRequest Kind;
        QString Driver;
        QByteArray Attributes;
    };

    QString ReadDataSourceDriver(const QString& name) override {
        ++Lookups;
        return FReal.ReadDataSourceDriver(name);
    }
    bool ConfigDataSource(TDataSourceRequest request, const QString& driver,
                          const QByteArray& attributes) override {
        Requests.push_back({request, driver, attributes});
        if (request == drAddDsn && RefuseAdd) {
            return false;
        }
        return FReal.ConfigDataSource(request, driver, attributes);
    }

    int Lookups = 0;
    std::vector<Request> Requests;
    // The driver manager reports success even for a write it cannot save (an odbc.ini that is
    // not a file), so a refused registration is played here.
    bool RefuseAdd = false;

  private:
    TODBCDataSourceRegistry FReal;
};

QByteArray Padded(const QByteArray& text, int size = AttributeBufferLast + 1) {
    return text + QByteArray(size - text.size(), '\0');
}

class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        RemoveDemoDataSource();
        Directory = Dir.path() + QLatin1Char('/');
        DatabasePath = Directory + QStringLiteral("accdemo.db");
        Conn.SetODBCEnvironment(&Env);
    }
    void TearDown() override { RemoveDemoDataSource(); }

    static void RemoveDemoDataSource() {
        TODBCDataSourceRegistry().ConfigDataSource(
            drRemoveDsn, QString(), "DSN=" + DemoDataSourceName().toUtf8() + '\0' + '\0');
    }
    QString Run(const QString& userId = QString(), const QString& password = QString()) {
        return RunDataSourceStartUp(Registry, Conn, {Title, userId, password},
                                    LinuxDataSourceProfile(), Directory);
    }

    QTemporaryDir Dir;
    QString Directory;  // stands for the executable's directory, with its separator
    QString DatabasePath;
    TRecordingRegistry Registry;
    ScopedScriptedPrompt Prompt;
    TODBCEnvironment Env;
    TODBCConnection Conn;
};

TEST_F(StartUp, RegisteredDataSourceIsUsedWithoutInstallerOrFile) {
    const QString missing = Directory + QStringLiteral("gone/accdemo.db");
    TODBCDataSourceRegistry().ConfigDataSource(drAddDsn, QStringLiteral("SQLite3"),
                                               "DSN=" + DemoDataSourceName().toUtf8() + '\0' +
                                                   "Database=" + missing.toUtf8() + '\0' + '\0');

    const QString connectStr = Run(QStringLiteral("ivan"), QStringLiteral("x"));
    const QString expected =
        QStringLiteral("DSN=Платежное поручение - Demo;UID=ivan;PWD=x;APP=Платежные поручения;");
    EXPECT_EQ(connectStr, expected);
    EXPECT_EQ(Conn.ConnectionString(), expected);
    EXPECT_EQ(Conn.DataSourceName(), DemoDataSourceName());
    EXPECT_EQ(Conn.ConnectionMethod(), cmDriverConnect);
    EXPECT_EQ(Registry.Lookups, 1);
    EXPECT_TRUE(Registry.Requests.empty());
    EXPECT_TRUE(Prompt->History().empty());

    // Connecting fails later, with the driver's own diagnostics for the missing file.
    try {
        Conn.Connect();
        FAIL() << "connected to a missing file";
    } catch (const EODBCError& e) {
        ASSERT_EQ(e.DetailCount(), 1);
        EXPECT_EQ(e.Detail(0).SQLState, QStringLiteral("S1000"));
    }
}

TEST_F(StartUp, MissingDataSourceIsRegisteredForTheFileAndConnects) {
    {
        TODBCConnection setup;
        setup.SetODBCEnvironment(&Env);
        setup.SetConnectionMethod(cmDriverConnect);
        setup.SetConnectionString(test::SqliteConnectionString(DatabasePath));
        setup.Connect();
        setup.Disconnect();
    }
    ASSERT_TRUE(QFileInfo::exists(DatabasePath));

    const QString connectStr = Run();
    // Empty credentials are left out so that a data source's own ones apply.
    EXPECT_EQ(connectStr,
              QStringLiteral("DSN=Платежное поручение - Demo;APP=Платежные поручения;"));
    EXPECT_TRUE(Prompt->History().empty());

    ASSERT_EQ(Registry.Requests.size(), 2u);
    const QByteArray name = DemoDataSourceName().toUtf8();
    EXPECT_EQ(Registry.Requests[0].Kind, drRemoveDsn);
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
    EXPECT_TRUE(Run(QStringLiteral("ivan"), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(Registry.Requests.empty());
    ASSERT_EQ(Prompt->History().size(), 1u);
    const ScriptedPrompt::Shown& shown = Prompt->History()[0];
    EXPECT_EQ(shown.Kind, PromptKind::Error);
    EXPECT_EQ(shown.Buttons, PromptButtons::Ok);
    EXPECT_EQ(shown.Text, QStringLiteral("Не найдены источник и база данных!"));
    EXPECT_TRUE(Conn.DataSourceName().isEmpty());
}

TEST_F(StartUp, FailedRegistrationNamesTheFileAndDriver) {
    QFile(DatabasePath).open(QIODevice::WriteOnly);
    Registry.RefuseAdd = true;
    const QString connectStr = Run();

    EXPECT_TRUE(connectStr.isEmpty());
    EXPECT_EQ(Registry.Requests.size(), 2u);
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_EQ(Prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(Prompt->History()[0].Text,
              QStringLiteral("Не удалось создать DSN - \"Платежное поручение - Demo\"\r"
                             "для файла \"") +
                  DatabasePath +
                  QStringLiteral("\"\r(SQLite3). Попробуйте создать DSN из контрольной панели!"));
}

TEST_F(StartUp, LongInstallationDirectoryStillEndsTheAttributeList) {
    const QString deep = Directory + QString(200, QLatin1Char('d')) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("accdemo.db");
    QFile(path).open(QIODevice::WriteOnly);
    EXPECT_TRUE(
        RunDataSourceStartUp(Registry, Conn, {Title, {}, {}}, LinuxDataSourceProfile(), deep)
            .size() > 0);
    ASSERT_EQ(Registry.Requests.size(), 2u);
    const QByteArray& added = Registry.Requests[1].Attributes;
    EXPECT_GT(added.size(), AttributeBufferLast + 1);
    EXPECT_TRUE(added.endsWith(QByteArray("Timeout=3000") + '\0' + '\0'));
    EXPECT_EQ(TODBCDataSourceRegistry().ReadDataSourceDriver(DemoDataSourceName()),
              QStringLiteral("SQLite3"));
}

TEST(StartUpPieces, ComposedStringHasItsPairsInOrderAndLeavesEmptyCredentialsOut) {
    struct Case {
        QString UserId, Password, Expected;
    };
    const Case cases[] = {
        {"ivan", "x", "DSN=Платежное поручение - Demo;UID=ivan;PWD=x;APP=Платежные поручения;"},
        {"ivan", "", "DSN=Платежное поручение - Demo;UID=ivan;APP=Платежные поручения;"},
        {"", "x", "DSN=Платежное поручение - Demo;PWD=x;APP=Платежные поручения;"},
        {"", "", "DSN=Платежное поручение - Demo;APP=Платежные поручения;"},
    };
    for (const Case& c : cases) {
        TODBCConnection conn;
        conn.SetServer(QStringLiteral("srv"));  // what the setters composed is replaced
        conn.SetUserId(c.UserId);
        conn.SetPassword(c.Password);
        QString connectStr;
        ComposeConnectionString(conn, Title, connectStr);
        EXPECT_EQ(connectStr, c.Expected);
        EXPECT_EQ(conn.ConnectionString(), c.Expected);
    }
}

TEST(StartUpPieces, AttributeBufferIsFilledAndCutAtItsLastByte) {
    QByteArray buffer("leftover");
    EXPECT_EQ(FillAttributeBuffer(buffer, 255, QByteArray("DSN=a") + '\0'), Padded("DSN=a"));
    const QByteArray longText(300, 'x');
    EXPECT_EQ(FillAttributeBuffer(buffer, 255, longText), longText.left(256));
}

TEST(StartUpPieces, WindowsProfileKeepsTheAccessAttributes) {
    const TDataSourceProfile profile = WindowsDataSourceProfile();
    EXPECT_EQ(profile.DriverName, QStringLiteral("Microsoft Access Driver (*.mdb)"));
    EXPECT_EQ(profile.DatabaseFileName, QStringLiteral("accdemo.mdb"));
    EXPECT_EQ(
        AddAttributeText(profile, QStringLiteral("Demo"), QStringLiteral("C:\\Prog\\accdemo.mdb")),
        QByteArray("DSN=Demo") + '\0' + "DefaultDir=C:\\Prog\\" + '\0' +
            "DBQ=C:\\Prog\\accdemo.mdb" + '\0' + "DRIVERID=25" + '\0');
}

TEST(StartUpPieces, SettingsComeFromTheSettingsFileAndTheEnvironment) {
    unsetenv("PLATDOC_UID");
    unsetenv("PLATDOC_PWD");
    {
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

    setenv("PLATDOC_UID", "ivan", 1);
    setenv("PLATDOC_PWD", "secret", 1);
    s = ReadStartUpSettings();
    EXPECT_EQ(s.UserId, QStringLiteral("ivan"));
    EXPECT_EQ(s.Password, QStringLiteral("secret"));
    unsetenv("PLATDOC_UID");
    unsetenv("PLATDOC_PWD");
    QSettings(QStringLiteral("platdoc"), QStringLiteral("platdoc")).clear();
}

}  // namespace
}  // namespace platdoc
