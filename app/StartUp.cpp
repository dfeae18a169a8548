#include "StartUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cstdlib>

#include "DataFolders.h"
#include "Exceptions.h"
#include "ODBCConn.h"
#include "Prompt.h"

namespace platdoc {

namespace {

const QString ErrorCaption = QStringLiteral("Ошибка");
const QString NothingFoundMessage = QStringLiteral("Не найдены источник и база данных!");

// The driver's lock wait in milliseconds: its own default is 100 s, waited twice.
const char* const SqliteTimeout = "3000";

QString CreateFailedMessage(const TDataSourceProfile& profile, const QString& path) {
    return QStringLiteral("Не удалось создать DSN - \"Платежное поручение - Demo\"") + QChar(13) +
           QStringLiteral("для файла \"") + path + QLatin1Char('"') + QChar(13) + QLatin1Char('(') +
           profile.DriverName + QStringLiteral("). Попробуйте создать DSN из контрольной панели!");
}

// Keys start-up writes into its data source's section, on either platform.
bool IsOwnKey(const QString& key) {
    for (const char* own : {"Driver", "Database", "Timeout", "DefaultDir", "DBQ", "DRIVERID"}) {
        if (key.compare(QLatin1String(own), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString EntryValue(const TDataSourceEntries& entries, const char* key) {
    for (const auto& [name, value] : entries) {
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return QString();
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString ForeignSectionMessage(const QString& name, const QString& file, const QStringList& keys) {
    return QStringLiteral("Источник данных ") + Quoted(name) + QStringLiteral(" в файле ") +
           Quoted(file) +
           QStringLiteral(
               " не указывает драйвер (Driver), но содержит ключи, записанные не "
               "программой: ") +
           keys.join(QStringLiteral(", ")) +
           QStringLiteral(". Программа его не изменяла: укажите в нем драйвер или удалите его.");
}

QString MissingDatabaseMessage(const QString& name, const QString& path) {
    if (path.isEmpty()) {
        return QStringLiteral("В источнике данных ") + Quoted(name) +
               QStringLiteral(" не указан файл базы данных (Database).");
    }
    return QStringLiteral("Не найден файл базы данных ") + Quoted(path) +
           QStringLiteral(" источника данных ") + Quoted(name) + QLatin1Char('.');
}

bool IsSqliteDriver(const QString& driver) {
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

// Without the SQLite ODBC driver nothing of the demo can work: the message names its package.
bool CheckSqliteDriver(IDataSourceRegistry& registry, const QString& driver) {
    if (!IsSqliteDriver(driver) || registry.DriverInstalled(driver)) {
        return true;
    }
    ShowError(ErrorCaption, QStringLiteral("Не установлен ODBC-драйвер SQLite ") + Quoted(driver) +
                                QStringLiteral(": установите пакет libsqliteodbc (sudo apt "
                                               "install libsqliteodbc) и запустите программу "
                                               "снова."));
    return false;
}

// A registered SQLite data source needs its database file: the driver would create an empty one
// and fail later on the missing table.
bool CheckDatabaseFile(IDataSourceRegistry& registry, const QString& name, const QString& driver) {
    if (!IsSqliteDriver(driver)) {
        return true;
    }
    if (!CheckSqliteDriver(registry, driver)) {
        return false;
    }
    const QString path = EntryValue(registry.ReadDataSourceKeys(name), "Database");
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        return true;
    }
    ShowError(ErrorCaption, MissingDatabaseMessage(name, path));
    return false;
}

QByteArray Pair(const char* key, const QString& value) {
    return QByteArray(key) + '=' + value.toUtf8() + '\0';
}

QString EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// True when the data source is registered for the database file at `path`.
bool RegisteredFor(IDataSourceRegistry& registry, const QString& name, const QString& path) {
    const TDataSourceEntries entries = registry.ReadDataSourceKeys(name);
    QString database = EntryValue(entries, "Database");
    if (database.isEmpty()) {
        database = EntryValue(entries, "DBQ");
    }
    // By path: two missing files would compare equal as file infos.
    return !database.isEmpty() && QDir::cleanPath(QFileInfo(database).absoluteFilePath()) ==
                                      QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Makes the user's copy at `path` of `source` (the demo database when empty) when it is missing
// and there is one to copy; true when the file is there now. A failed copy is shown.
bool ProvideUserDatabase(const TDataSourceProfile& profile, const QString& path,
                         const QString& executableDirectory, QString source = QString()) {
    if (source.isEmpty()) {
        source = DemoDatabaseSource(profile.DatabaseFileName, executableDirectory);
    }
    if (QFileInfo::exists(path)) {
        MakePrivateFolder(QFileInfo(path).path());
        return true;
    }
    if (source.isEmpty()) {
        return false;
    }
    return RunShowingErrors(ErrorCaption, [&] { CopyDemoDatabase(source, path); });
}

// The database a start from a build tree registered before the user's copy moved to the user's
// data folder: the demo database's name beside a program, in a section of the program's own keys.
// Empty for any other registration, which is the user's and is left as it is.
QString BuildTreeDatabase(IDataSourceRegistry& registry, const QString& name,
                          const TDataSourceProfile& profile) {
    const TDataSourceEntries entries = registry.ReadDataSourceKeys(name);
    for (const auto& [key, value] : entries) {
        if (!IsOwnKey(key)) {
            return QString();
        }
    }
    const QFileInfo database(EntryValue(entries, "Database"));
    const QFileInfo program(database.absolutePath() + QStringLiteral("/platdoc"));
    if (database.fileName() != profile.DatabaseFileName || !program.isFile() ||
        !program.isExecutable()) {
        return QString();
    }
    return database.absoluteFilePath();
}

}  // namespace

TDataSourceProfile LinuxDataSourceProfile() {
    return {dpLinux, QStringLiteral("SQLite3"), QStringLiteral("accdemo.db"), QLatin1Char('/')};
}

TDataSourceProfile WindowsDataSourceProfile() {
    return {dpWindows, QStringLiteral("Microsoft Access Driver (*.mdb)"),
            QStringLiteral("accdemo.mdb"), QLatin1Char('\\')};
}

TDataSourceProfile PlatformDataSourceProfile() {
#ifdef Q_OS_WIN
    return WindowsDataSourceProfile();
#else
    return LinuxDataSourceProfile();
#endif
}

QString DemoDataSourceName() {
    return QStringLiteral("Платежное поручение - Demo");
}

TStartUpSettings ReadStartUpSettings() {
    QSettings settings(QStringLiteral("platdoc"), QStringLiteral("platdoc"));
    TStartUpSettings result;
    result.ApplicationTitle =
        settings.value(QStringLiteral("ApplicationTitle"), QStringLiteral("Платежные поручения"))
            .toString();
    result.UserId = EnvironmentValue("PLATDOC_UID");
    if (result.UserId.isEmpty()) {
        result.UserId = settings.value(QStringLiteral("UserId")).toString();
    }
    result.Password = EnvironmentValue("PLATDOC_PWD");
    return result;
}

QString ExecutableDirectory() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

std::unique_ptr<IDataSourceRegistry> CreateDataSourceRegistry() {
    return std::make_unique<TODBCDataSourceRegistry>();
}

QByteArray AddAttributeText(const TDataSourceProfile& profile, const QString& name,
                            const QString& path) {
    if (profile.Platform == dpWindows) {
        const QString directory = path.left(path.lastIndexOf(profile.Separator) + 1);
        return Pair("DSN", name) + Pair("DefaultDir", directory) + Pair("DBQ", path) +
               Pair("DRIVERID", QStringLiteral("25"));
    }
    return Pair("DSN", name) + Pair("Database", path) +
           Pair("Timeout", QString::fromLatin1(SqliteTimeout));
}

QByteArray& FillAttributeBuffer(QByteArray& buffer, int last, const QByteArray& text) {
    buffer.resize(last + 1);
    for (int i = 0; i <= last; ++i) {
        buffer[i] = i < text.size() ? text[i] : '\0';
    }
    return buffer;
}

QString ReadDataSourceEntry(IDataSourceRegistry& registry, const QString& name) {
    return registry.ReadDataSourceDriver(name);
}

bool CreateDataSource(IDataSourceRegistry& registry, const TDataSourceProfile& profile,
                      const QString& name, const QString& path) {
    QByteArray buffer;
    FillAttributeBuffer(buffer, AttributeBufferLast, Pair("DSN", name));
    registry.ConfigDataSource(drRemoveDsn, profile.DriverName, buffer);  // a missing one is fine

    // A long installation directory would not fit the fixed buffer with its closing NUL: the
    // buffer grows instead, so the list always ends properly.
    const QByteArray text = AddAttributeText(profile, name, path);
    FillAttributeBuffer(buffer, std::max<int>(AttributeBufferLast, text.size()), text);
    return registry.ConfigDataSource(drAddDsn, profile.DriverName, buffer);
}

bool FindOrCreateDataSource(IDataSourceRegistry& registry, const TDataSourceProfile& profile,
                            const QString& executableDirectory) {
    const QString name = DemoDataSourceName();
    // An installed program never writes beside itself: its data source is for the user's copy.
    const QString path = DemoDatabasePath(profile.DatabaseFileName);
    const QString driver = ReadDataSourceEntry(registry, name);
    if (!driver.isEmpty()) {
        // A user's copy removed to start afresh is made again.
        if (RegisteredFor(registry, name, path)) {
            ProvideUserDatabase(profile, path, executableDirectory);
            return CheckDatabaseFile(registry, name, driver);
        }
        // The orders saved in a build tree's database move with it into the user's copy, which
        // every later start (and an installed program) uses.
        const QString old = BuildTreeDatabase(registry, name, profile);
        if (old.isEmpty()) {
            return CheckDatabaseFile(registry, name, driver);
        }
        if (!CheckSqliteDriver(registry, profile.DriverName)) {
            return false;
        }
        if (!ProvideUserDatabase(profile, path, executableDirectory,
                                 QFileInfo(old).isFile() ? old : QString())) {
            return false;
        }
        if (CreateDataSource(registry, profile, name, path)) {
            return true;
        }
        ShowError(ErrorCaption, CreateFailedMessage(profile, path));
        return false;
    }
    // A section without a driver that holds keys of someone else's (a server's) is the clerk's
    // own: registering the demo over it would silently switch them to the local database.
    QStringList foreign;
    for (const auto& [key, value] : registry.ReadDataSourceKeys(name)) {
        if (!IsOwnKey(key)) {
            foreign << key;
        }
    }
    if (!foreign.isEmpty()) {
        ShowError(ErrorCaption,
                  ForeignSectionMessage(name, registry.DataSourceFile(name), foreign));
        return false;
    }
    if (!CheckSqliteDriver(registry, profile.DriverName)) {
        return false;
    }
    if (ProvideUserDatabase(profile, path, executableDirectory)) {
        if (CreateDataSource(registry, profile, name, path)) {
            return true;
        }
        ShowError(ErrorCaption, CreateFailedMessage(profile, path));
        return false;
    }
    // A copy that failed has said why.
    if (DemoDatabaseSource(profile.DatabaseFileName, executableDirectory).isEmpty()) {
        ShowError(ErrorCaption, NothingFoundMessage);
    }
    return false;
}

void ComposeConnectionString(TODBCConnection& conn, const QString& applicationTitle,
                             QString& connectStr) {
    conn.SetDataSourceName(DemoDataSourceName());
    conn.SetConnectionMethod(cmDriverConnect);
    // Values are braced where they hold what would end or start a pair, so that a ";" in a
    // password or title cannot add or change one; the password always, as any text may be one.
    QString text =
        QStringLiteral("DSN=") + ConnectionStringValue(conn.DataSourceName()) + QLatin1Char(';');
    // An empty "UID=" or "PWD=" would override the credentials the data source holds.
    if (!conn.UserId().isEmpty()) {
        text += QStringLiteral("UID=") + ConnectionStringValue(conn.UserId()) + QLatin1Char(';');
    }
    if (!conn.Password().isEmpty()) {
        text += QStringLiteral("PWD=") + BracedConnectionValue(conn.Password()) + QLatin1Char(';');
    }
    text += QStringLiteral("APP=") + ConnectionStringValue(applicationTitle) + QLatin1Char(';');
    conn.SetConnectionString(text);
    connectStr = conn.ConnectionString();
}

QString RunDataSourceStartUp(IDataSourceRegistry& registry, TODBCConnection& conn,
                             const TStartUpSettings& settings, const TDataSourceProfile& profile,
                             const QString& executableDirectory) {
    conn.SetUserId(settings.UserId);
    conn.SetPassword(settings.Password);
    QString connectStr;
    if (!FindOrCreateDataSource(registry, profile, executableDirectory)) {
        return connectStr;
    }
    // psqlODBC takes no braced user name: one that needs braces would log in as another text or
    // add a pair, so it is refused before connecting.
    const auto serverDriver = [&] {
        const QString driver = ReadDataSourceEntry(registry, DemoDataSourceName());
        return driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive) ||
               driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
    };
    if (ConnectionStringValue(settings.UserId) != settings.UserId && serverDriver()) {
        ShowError(ErrorCaption,
                  QStringLiteral("Имя пользователя ") + Quoted(settings.UserId) +
                      QStringLiteral(" нельзя передать серверу PostgreSQL: его драйвер не "
                                     "принимает в имени \";\", фигурные скобки и пробелы в "
                                     "начале и в конце. Войдите под другим именем."));
        return connectStr;
    }
    ComposeConnectionString(conn, settings.ApplicationTitle, connectStr);
    return connectStr;
}

}  // namespace platdoc
