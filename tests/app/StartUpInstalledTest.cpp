#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "DataFolders.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ScopedDataHome.h"
#include "ScriptedPrompt.h"
#include "StartUp.h"

namespace platdoc {
namespace {

// The driver manager's list, counting the installer requests.
class TCountingRegistry : public TODBCDataSourceRegistry {
  public:
    // Counted before the request is passed on, so one that the driver manager refuses counts as
    // well.
    bool ConfigDataSource(TDataSourceRequest request, const QString& driver,
                          const QByteArray& attributes) override {
        ++Requests;
        return TODBCDataSourceRegistry::ConfigDataSource(request, driver, attributes);
    }
    int Requests = 0;
};

// A file that is missing or cannot be opened reads as empty, which fails a comparison with any
// non-empty content.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because gtest's ASSERT macros need that. A failed open leaves this helper only; the
// calling test is marked as failed but runs on.
void Write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// An installation prefix made read-only: bin/ holds the program, share/platdoc/ the demo
// database; the user's data folder is a fresh one.
class StartUpInstalled : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears an entry that an interrupted run may have left; with one present, start-up would
        // take another path.
        RemoveDemoDataSource();
        Write(Prefix.filePath(QStringLiteral("share/platdoc/accdemo.db")), Demo);
        QDir().mkpath(Bin);
        Conn.SetODBCEnvironment(&Env);
    }
    void TearDown() override {
        // Must come before the members are destroyed: QTemporaryDir deletes its tree in its
        // destructor and could not remove entries from read-only folders.
        MakeWritable(true);
        RemoveDemoDataSource();
    }

    static void RemoveDemoDataSource() {
        // Each pair ends with a zero byte and one more closes the list, hence the two at the end.
        // The request goes through a registry object of its own, so it does not add to Requests.
        TODBCDataSourceRegistry().ConfigDataSource(
            drRemoveDsn, QString(), "DSN=" + DemoDataSourceName().toUtf8() + '\0' + '\0');
    }
    void MakeWritable(bool writable) {
        // Read-only takes the write bits from owner, group and others, so 0755 becomes 0555;
        // writable gives back the owner's bit only, which is enough to delete the tree.
        QDirIterator it(Prefix.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        // The iterator does not return the folder it starts from, so the prefix itself is put in
        // first.
        QStringList paths{Prefix.path()};
        while (it.hasNext()) {
            paths << it.next();
        }
        for (const QString& path : paths) {
            QFile::Permissions permissions = QFile::permissions(path);
            const QFile::Permissions write =
                QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
            QFile::setPermissions(
                path, writable ? permissions | QFile::WriteOwner : permissions & ~write);
        }
    }
    // Every file under the prefix with its size and modification time.
    QStringList PrefixListing() const {
        QStringList listing;
        QDirIterator it(Prefix.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            listing << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                           QLatin1Char(' ') + info.lastModified().toString(Qt::ISODateWithMs);
        }
        // QDirIterator promises no order, so two listings can be compared only when sorted.
        listing.sort();
        return listing;
    }
    QString Run() {
        return RunDataSourceStartUp(Registry, Conn, {QStringLiteral("Платежные поручения"), {}, {}},
                                    LinuxDataSourceProfile(), Bin);
    }
    // Gives the path in the registered section, or an empty string when the section has no
    // Database key.
    QString RegisteredDatabase() const {
        for (const auto& [key, value] : ReadDataSourceSection(DemoDataSourceName())) {
            if (key == QLatin1String("Database")) {
                return value;
            }
        }
        return QString();
    }

    // QByteArrayLiteral takes the length from the literal, so the zero byte inside does not end
    // the data and the comparison covers the text after it.
    const QByteArray Demo = QByteArrayLiteral("SQLite format 3\0the demo orders");
    QTemporaryDir Prefix;
    // Initialized from Prefix, as Copy is from DataHome, so each has to be declared after the
    // member it uses.
    const QString Bin = Prefix.filePath(QStringLiteral("bin/"));
    const test::TScopedDataHome DataHome;
    const QString Copy = DataHome.FilePath(QStringLiteral("platdoc/accdemo.db"));
    TCountingRegistry Registry;
    ScopedScriptedPrompt Prompt;
    TODBCEnvironment Env;
    TODBCConnection Conn;
};

TEST_F(StartUpInstalled, FirstStartRegistersAUserCopyAndLaterStartsReuseIt) {
    MakeWritable(false);
    const QStringList before = PrefixListing();

    EXPECT_FALSE(Run().isEmpty());
    EXPECT_TRUE(Prompt->History().empty());
    EXPECT_EQ(ReadAll(Copy), Demo);
    EXPECT_EQ(RegisteredDatabase(), Copy);
    // The user's orders are the user's alone, whatever the installed file's mode.
    const QFile::Permissions anyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(Copy) & anyone, QFile::ReadOwner | QFile::WriteOwner);
    // Registering takes two requests, a removal and then the addition.
    EXPECT_EQ(Registry.Requests, 2);

    // What the user saved stays: the next start neither copies nor registers again.
    Write(Copy, "the user's orders");
    Registry.Requests = 0;
    EXPECT_FALSE(Run().isEmpty());
    EXPECT_EQ(ReadAll(Copy), QByteArray("the user's orders"));
    EXPECT_EQ(Registry.Requests, 0);

    // A forgotten data source is registered again for the copy as it stands.
    RemoveDemoDataSource();
    Registry.Requests = 0;
    EXPECT_FALSE(Run().isEmpty());
    EXPECT_EQ(ReadAll(Copy), QByteArray("the user's orders"));
    EXPECT_EQ(RegisteredDatabase(), Copy);
    EXPECT_EQ(Registry.Requests, 2);

    // Removing the copy starts afresh from the demo database.
    Registry.Requests = 0;
    QFile::remove(Copy);
    EXPECT_FALSE(Run().isEmpty());
    EXPECT_EQ(ReadAll(Copy), Demo);
    // The data source still points to the same path, so only the file has to be made again.
    EXPECT_EQ(Registry.Requests, 0);
    EXPECT_TRUE(Prompt->History().empty());

    EXPECT_EQ(PrefixListing(), before) << "nothing was written under the prefix";
}

TEST_F(StartUpInstalled, ADatabaseBesideAReadOnlyProgramIsCopiedNotUsed) {
    Write(Bin + QStringLiteral("accdemo.db"), "beside");
    MakeWritable(false);
    const QStringList before = PrefixListing();
    EXPECT_EQ(DemoDatabasePath(QStringLiteral("accdemo.db")), Copy);

    EXPECT_FALSE(Run().isEmpty());
    EXPECT_EQ(ReadAll(Copy), QByteArray("beside"));
    EXPECT_EQ(RegisteredDatabase(), Copy);
    EXPECT_EQ(PrefixListing(), before);
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A start from the build tree works on the user's copy as an installed one does: the demo
// database the build made beside the program is only its source, so a rebuild that makes it
// anew leaves the saved orders alone. The copy's folder is closed to others, even one an older
// version made open.
TEST_F(StartUpInstalled, AStartFromTheBuildTreeWorksOnTheUsersCopy) {
    Write(Bin + QStringLiteral("accdemo.db"), "built");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Copy).path()));
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(Copy).path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther));
    EXPECT_FALSE(Run().isEmpty());
    EXPECT_TRUE(Prompt->History().empty());
    EXPECT_EQ(RegisteredDatabase(), Copy);
    EXPECT_EQ(ReadAll(Copy), QByteArray("built"));
    EXPECT_EQ(ModeOf(Copy), 0600u);
    EXPECT_EQ(ModeOf(QFileInfo(Copy).path()), 0700u);

    Write(Copy, "the user's orders");
    Write(Bin + QStringLiteral("accdemo.db"), "built again");  // a rebuild
    Registry.Requests = 0;
    EXPECT_FALSE(Run().isEmpty());
    EXPECT_EQ(ReadAll(Copy), QByteArray("the user's orders"));
    EXPECT_EQ(RegisteredDatabase(), Copy);
    EXPECT_EQ(Registry.Requests, 0);
}

// A data source an earlier start from a build tree registered for the database beside its
// program moves to the user's copy, the orders saved there with it; after that the build
// tree's file is used by no start, an installed one included.
TEST_F(StartUpInstalled, ADataSourceOfAnEarlierBuildTreeMovesToTheUsersCopy) {
    const QString tree = Prefix.filePath(QStringLiteral("build/app/"));
    Write(tree + QStringLiteral("platdoc"), "program");
    ASSERT_TRUE(QFile::setPermissions(tree + QStringLiteral("platdoc"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Write(tree + QStringLiteral("accdemo.db"), "orders saved in the build tree");
    TODBCDataSourceRegistry().ConfigDataSource(drAddDsn, QStringLiteral("SQLite3"),
                                               "DSN=" + DemoDataSourceName().toUtf8() + '\0' +
                                                   "Database=" + tree.toUtf8() + "accdemo.db" +
                                                   '\0' + "Timeout=3000" + '\0' + '\0');
    MakeWritable(false);

    EXPECT_FALSE(Run().isEmpty());
    EXPECT_TRUE(Prompt->History().empty());
    EXPECT_EQ(RegisteredDatabase(), Copy);
    EXPECT_EQ(ReadAll(Copy), QByteArray("orders saved in the build tree"));
    EXPECT_EQ(ModeOf(Copy), 0600u);
}

// A relative XDG_DATA_HOME is ignored: the data folder is the home's, never one that moves with
// the working directory.
TEST(DataFolders, TheUsersDataFolderIsAbsoluteWhateverXdgDataHomeSays) {
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    const QString standard = QDir::homePath() + QStringLiteral("/.local/share/platdoc/");
    for (const auto& [value, expected] : std::vector<std::pair<QByteArray, QString>>{
             {"", standard},
             {"relative/data", standard},
             {"./data", standard},
             {"/srv/data/", QStringLiteral("/srv/data/platdoc/")}}) {
        qputenv("XDG_DATA_HOME", value);
        EXPECT_EQ(UserDataDirectory(), expected) << value.toStdString();
    }
    qputenv("XDG_DATA_HOME", old);
}

TEST_F(StartUpInstalled, ADataSourceOfTheUsersOwnIsLeftAsItIs) {
    const QString own = DataHome.FilePath(QStringLiteral("own.db"));
    Write(own, QByteArray());  // a registered SQLite database must exist (an empty one is empty)
    // Registered through a separate object, so the later count of 0 covers only what start-up
    // itself asked for.
    TODBCDataSourceRegistry().ConfigDataSource(
        drAddDsn, QStringLiteral("SQLite3"),
        "DSN=" + DemoDataSourceName().toUtf8() + '\0' + "Database=" + own.toUtf8() + '\0' + '\0');
    EXPECT_FALSE(Run().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Copy));
    EXPECT_EQ(RegisteredDatabase(), own);
    EXPECT_EQ(Registry.Requests, 0);
}

TEST_F(StartUpInstalled, AFailedCopyNamesBothFilesAndRegistersNothing) {
    // A user data folder that cannot be made: its parent is a file.
    Write(DataHome.FilePath(QStringLiteral("platdoc")), "not a folder");
    EXPECT_TRUE(Run().isEmpty());
    EXPECT_EQ(Registry.Requests, 0);
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_EQ(Prompt->History()[0].Kind, PromptKind::Error);
    const QString text = Prompt->History()[0].Text;
    // Only the beginning is compared, up to the second path; what follows it is left open.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Не удалось скопировать демонстрационную базу данных \"") +
                        Prefix.filePath(QStringLiteral("share/platdoc/accdemo.db")) +
                        QStringLiteral("\" в \"") + Copy + QLatin1Char('"')))
        << text.toStdString();
    // An empty driver means that no data source of this name exists, so the failed copy left no
    // entry pointing to a missing file.
    EXPECT_EQ(ReadDataSourceEntry(Registry, DemoDataSourceName()), QString());
}

}  // namespace
}  // namespace platdoc
