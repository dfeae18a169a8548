#include "ODBCDataSources.h"

#include <odbcinst.h>

#include <QList>
#include <algorithm>

namespace platdoc {

namespace {

const char* const IniFile = "odbc.ini";
const char* const DataSourceList = "ODBC Data Sources";

// Runs `work` with the installer's configuration mode set, then puts the previous mode back.
template <class Work>
auto WithConfigMode(UWORD mode, Work work) {
    UWORD previous = ODBC_BOTH_DSN;
    SQLGetConfigMode(&previous);
    SQLSetConfigMode(mode);
    struct Restore {
        UWORD Mode;
        ~Restore() { SQLSetConfigMode(Mode); }
    } restore{previous};
    return work();
}

QByteArray ProfileString(const QByteArray& section, const char* key) {
    // Large enough for a section's key list; values are far shorter.
    QByteArray buffer(8192, '\0');
    const int length = SQLGetPrivateProfileString(section.constData(), key, "", buffer.data(),
                                                  buffer.size(), IniFile);
    buffer.truncate(std::max(0, std::min(length, int(buffer.size()))));
    return buffer;
}

TDataSourceEntries ReadSection(const QByteArray& section) {
    TDataSourceEntries entries;
    // Without a key the installer answers the section's key names, each closed by NUL.
    const QByteArray keys = ProfileString(section, nullptr);
    for (const QByteArray& key : keys.split('\0')) {
        if (key.isEmpty()) {
            continue;
        }
        entries.emplace_back(QString::fromUtf8(key),
                             QString::fromUtf8(ProfileString(section, key.constData())));
    }
    return entries;
}

bool Write(const QByteArray& section, const char* key, const char* value) {
    return SQLWritePrivateProfileString(section.constData(), key, value, IniFile) != 0;
}

}  // namespace

QString TODBCDataSourceRegistry::ReadDataSourceDriver(const QString& name) {
    const QByteArray section = name.toUtf8();
    for (const UWORD mode : {UWORD(ODBC_USER_DSN), UWORD(ODBC_SYSTEM_DSN)}) {
        const QByteArray driver =
            WithConfigMode(mode, [&section] { return ProfileString(section, "Driver"); });
        if (!driver.isEmpty()) {
            return QString::fromUtf8(driver);
        }
    }
    return QString();
}

bool TODBCDataSourceRegistry::ConfigDataSource(TDataSourceRequest request, const QString& driver,
                                               const QByteArray& attributes) {
    QByteArray name;
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    // The list ends at the first empty entry (its closing NUL).
    for (const QByteArray& pair : attributes.split('\0')) {
        if (pair.isEmpty()) {
            break;
        }
        const int equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        if (key.compare("DSN", Qt::CaseInsensitive) == 0) {
            name = value;
        } else {
            pairs.emplace_back(key, value);
        }
    }
    if (name.isEmpty()) {
        return false;
    }
    return WithConfigMode(ODBC_USER_DSN, [&] {
        if (request == drRemoveDsn) {
            Write(DataSourceList, name.constData(), nullptr);
            return Write(name, nullptr, nullptr);
        }
        const QByteArray driverName = driver.toUtf8();
        bool ok = Write(DataSourceList, name.constData(), driverName.constData());
        ok = Write(name, "Driver", driverName.constData()) && ok;
        for (const auto& [key, value] : pairs) {
            ok = Write(name, key.constData(), value.constData()) && ok;
        }
        return ok;
    });
}

TDataSourceEntries ReadDataSourceSection(const QString& name) {
    const QByteArray section = name.toUtf8();
    for (const UWORD mode : {UWORD(ODBC_USER_DSN), UWORD(ODBC_SYSTEM_DSN)}) {
        TDataSourceEntries entries =
            WithConfigMode(mode, [&section] { return ReadSection(section); });
        if (!entries.empty()) {
            return entries;
        }
    }
    return {};
}

}  // namespace platdoc
