#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "ODBCDataSources.h"

namespace platdoc {

class TODBCConnection;

// Where start-up finds its database file and how it registers the data source for it.
enum TDataSourcePlatform { dpLinux, dpWindows };

struct TDataSourceProfile {
    TDataSourcePlatform Platform;
    QString DriverName;        // ODBC driver the data source is registered for
    QString DatabaseFileName;  // beside the executable
    QChar Separator;           // path separator of the platform
};

// SQLite3 driver with "accdemo.db"; the Access driver with "accdemo.mdb"; the one of this build.
TDataSourceProfile LinuxDataSourceProfile();
TDataSourceProfile WindowsDataSourceProfile();
TDataSourceProfile PlatformDataSourceProfile();

// "Платежное поручение - Demo".
QString DemoDataSourceName();

// Index of the last byte of the installer attribute buffer.
constexpr int AttributeBufferLast = 255;

// Run-time settings of start-up: the title from the settings file, the user id from
// PLATDOC_UID or the settings file, the password only from PLATDOC_PWD (never stored or shown).
struct TStartUpSettings {
    QString ApplicationTitle;  // default "Платежные поручения"
    QString UserId;
    QString Password;
};
TStartUpSettings ReadStartUpSettings();

// The directory of the running program, with its trailing separator.
QString ExecutableDirectory();

// The driver manager's data-source list: the registry accessor of the main window.
std::unique_ptr<IDataSourceRegistry> CreateDataSourceRegistry();

// The add request's attribute list of the profile, each pair followed by NUL.
QByteArray AddAttributeText(const TDataSourceProfile& profile, const QString& name,
                            const QString& path);

// Bytes 0..last of `buffer` become the text's bytes and NUL after its end.
QByteArray& FillAttributeBuffer(QByteArray& buffer, int last, const QByteArray& text);

// The registered driver of the data source, or empty when it is not registered.
QString ReadDataSourceEntry(IDataSourceRegistry& registry, const QString& name);

// Removes, then adds the data source for the database file; true when the add succeeded.
bool CreateDataSource(IDataSourceRegistry& registry, const TDataSourceProfile& profile,
                      const QString& name, const QString& path);

// True when the data source is registered (with its database file, for SQLite) or was
// registered now; otherwise shows why. The database is the one beside the program in a folder it
// may write (a build tree); an installed program registers the user's copy instead, made from the
// installed demo database on the first start and again when the user removed it. A section of
// that name without a driver but with keys the program does not write is left alone and named in
// the message.
bool FindOrCreateDataSource(IDataSourceRegistry& registry, const TDataSourceProfile& profile,
                            const QString& executableDirectory);

// Sets the connection's DataSourceName, driver-connect method and connection string
// "DSN=…;UID=…;PWD={…};APP=<title>;" (the password braced, other values where they must be,
// "}" doubled) and copies it into `connectStr`. A UID or PWD pair with an
// empty value is left out, so that a data source's own credentials apply.
void ComposeConnectionString(TODBCConnection& conn, const QString& applicationTitle,
                             QString& connectStr);

// The start-up of the main window's creation: gives `conn` the user id and password, finds or
// registers the data source and returns the composed connection string (empty on failure).
QString RunDataSourceStartUp(IDataSourceRegistry& registry, TODBCConnection& conn,
                             const TStartUpSettings& settings,
                             const TDataSourceProfile& profile = PlatformDataSourceProfile(),
                             const QString& executableDirectory = ExecutableDirectory());

}  // namespace platdoc
