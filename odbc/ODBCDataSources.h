#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace platdoc {

// Requests of the ODBC installer's data-source configuration call.
enum TDataSourceRequest { drAddDsn = 1, drRemoveDsn = 3 };

// The list of registered ODBC data sources. Start-up looks its data source up and registers it
// through this; the application uses the driver manager's list, tests may wrap it to watch the
// calls.
class IDataSourceRegistry {
  public:
    virtual ~IDataSourceRegistry() = default;

    // The driver entry of the named data source in the user's or the system's list, or empty
    // when there is none.
    virtual QString ReadDataSourceDriver(const QString& name) = 0;

    // Adds or removes a user data source. `attributes` is a list of "key=value" pairs, each
    // followed by NUL, closed by one more NUL; it names the data source with "DSN=". True on
    // success.
    virtual bool ConfigDataSource(TDataSourceRequest request, const QString& driver,
                                  const QByteArray& attributes) = 0;

    // Every key of the named data source's section with its value (see ReadDataSourceSection).
    virtual std::vector<std::pair<QString, QString>> ReadDataSourceKeys(const QString& name);
    // The file that holds that section, for messages.
    virtual QString DataSourceFile(const QString& name);

    // True when the driver manager knows the driver (a name of its odbcinst.ini, or the path of
    // a driver library) and its library file is there.
    virtual bool DriverInstalled(const QString& driver);
};

// The driver manager's own lists (the user's ~/.odbc.ini and the system odbc.ini). Registering
// writes the section and its "ODBC Data Sources" entry directly: the drivers here have no setup
// routine, and the driver manager's own DSN writer refuses names longer than 32 bytes. Every
// other line of the user's file stays as it was, comments included.
class TODBCDataSourceRegistry : public IDataSourceRegistry {
  public:
    QString ReadDataSourceDriver(const QString& name) override;
    bool ConfigDataSource(TDataSourceRequest request, const QString& driver,
                          const QByteArray& attributes) override;
};

using TDataSourceEntries = std::vector<std::pair<QString, QString>>;

// Every key of the named data source's section with its value, from the user's list or, when it
// has no such section, the system's; empty when neither has one.
TDataSourceEntries ReadDataSourceSection(const QString& name);

// The user's data-source file the driver manager reads: $ODBCINI, else ~/.odbc.ini.
QString UserDataSourceFile();

// The file that holds the named data source's section: the user's, else the system's.
QString DataSourceSectionFile(const QString& name);

// The longest data-source name (in bytes) the driver manager connects by name.
constexpr int MaxDriverManagerDsnLength = 32;

}  // namespace platdoc
