#include "ODBCDataSources.h"

#include <odbcinst.h>
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "OutputWriter.h"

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

// ---- editing the user's file line by line -----------------------------------------------------
// The installer's own writer rewrites the whole file from what it parsed, dropping every comment
// and blank line, so registering edits only the lines it must. Pinned by the start-up test that
// registers the demo into a file with comments.

// The section a line opens, or empty for any other line.
QByteArray SectionOf(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    }
    return QByteArray();
}

// The key of a "key = value" line, or empty for comments, blank lines and headers.
QByteArray KeyOf(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#') ||
        trimmed.startsWith('[')) {
        return QByteArray();
    }
    const int equals = trimmed.indexOf('=');
    return (equals < 0 ? trimmed : trimmed.left(equals)).trimmed();
}

bool SameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines [first, last) of a section, header included; first < 0 when there is none.
std::pair<int, int> SectionRange(const QList<QByteArray>& lines, const QByteArray& section) {
    for (int i = 0; i < lines.size(); ++i) {
        if (!SameName(SectionOf(lines[i]), section)) {
            continue;
        }
        int end = i + 1;
        while (end < lines.size() && SectionOf(lines[end]).isEmpty()) {
            ++end;
        }
        // Blank lines and comments before the next section belong to that one.
        while (end > i + 1 && KeyOf(lines[end - 1]).isEmpty()) {
            --end;
        }
        return {i, end};
    }
    return {-1, -1};
}

// Sets key = value inside the section, creating either where missing; a null value removes the
// key.
void SetKey(QList<QByteArray>& lines, const QByteArray& section, const QByteArray& key,
            const QByteArray& value, bool remove = false) {
    auto [first, last] = SectionRange(lines, section);
    if (first < 0) {
        if (remove) {
            return;
        }
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QByteArray());
        }
        lines.append('[' + section + ']');
        first = lines.size() - 1;
        last = lines.size();
    }
    for (int i = first + 1; i < last; ++i) {
        if (SameName(KeyOf(lines[i]), key)) {
            if (remove) {
                lines.removeAt(i);
            } else {
                lines[i] = key + '=' + value;
            }
            return;
        }
    }
    if (!remove) {
        lines.insert(last, key + '=' + value);
    }
}

void RemoveSection(QList<QByteArray>& lines, const QByteArray& section) {
    const auto [first, last] = SectionRange(lines, section);
    if (first >= 0) {
        lines.erase(lines.begin() + first, lines.begin() + last);
        // The blank line registering put before a last section goes with it.
        if (first > 0 && first == lines.size() && lines[first - 1].trimmed().isEmpty()) {
            lines.removeLast();
        }
    }
}

// The installer keeps what it read in a cache of its own, refreshed by its own writes only: a
// write to a throw-away file of no use otherwise makes it read the edited file afresh.
void ForgetInstallerCache() {
    QTemporaryFile scratch;
    if (scratch.open()) {
        const QByteArray path = scratch.fileName().toLocal8Bit();
        SQLWritePrivateProfileString("platdoc", "refresh", "1", path.constData());
    }
}

bool EditUserFile(const std::function<void(QList<QByteArray>&)>& edit) {
    const QString path = UserDataSourceFile();
    QByteArray text;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        text = file.readAll();
        file.close();
    }
    const bool crlf = text.contains("\r\n");
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the final line break
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    edit(lines);
    const QByteArray lineEnd = crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        bytes += line + lineEnd;
    }
    // A data source may hold a password: a file made new is the user's alone.
    TWriteOptions options;
    options.NewFileMode = 0600;
    const bool ok = WriteOutputFile(path, bytes, options).isEmpty();
    ForgetInstallerCache();
    return ok;
}

}  // namespace

std::vector<std::pair<QString, QString>> IDataSourceRegistry::ReadDataSourceKeys(
    const QString& name) {
    return ReadDataSourceSection(name);
}

QString IDataSourceRegistry::DataSourceFile(const QString& name) {
    return DataSourceSectionFile(name);
}

bool IDataSourceRegistry::DriverInstalled(const QString& driver) {
    if (driver.startsWith(QLatin1Char('/'))) {
        return QFile::exists(driver);
    }
    ForgetInstallerCache();
    char library[4096] = {};
    const QByteArray name = driver.toUtf8();
    SQLGetPrivateProfileString(name.constData(), "Driver", "", library, sizeof library,
                               "ODBCINST.INI");
    const QString path = QString::fromLocal8Bit(library);
    // A bare library name is looked for by the loader; only a path can be checked here.
    return !path.isEmpty() && (!path.startsWith(QLatin1Char('/')) || QFile::exists(path));
}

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
    return EditUserFile([&](QList<QByteArray>& lines) {
        if (request == drRemoveDsn) {
            SetKey(lines, DataSourceList, name, QByteArray(), true);
            RemoveSection(lines, name);
            return;
        }
        const QByteArray driverName = driver.toUtf8();
        SetKey(lines, DataSourceList, name, driverName);
        SetKey(lines, name, "Driver", driverName);
        for (const auto& [key, value] : pairs) {
            SetKey(lines, name, key, value);
        }
    });
}

QString UserDataSourceFile() {
    // Where the driver manager looks: $ODBCINI, else .odbc.ini in the user's home directory.
    if (const char* file = std::getenv("ODBCINI"); file && *file) {
        return QString::fromLocal8Bit(file);
    }
    const passwd* user = getpwuid(geteuid());
    const char* home = user && user->pw_dir ? user->pw_dir : std::getenv("HOME");
    return QString::fromLocal8Bit(home ? home : "") + QStringLiteral("/.odbc.ini");
}

QString DataSourceSectionFile(const QString& name) {
    const QByteArray section = name.toUtf8();
    const bool user =
        !WithConfigMode(ODBC_USER_DSN, [&section] { return ReadSection(section); }).empty();
    return user ? UserDataSourceFile() : QStringLiteral("/etc/odbc.ini");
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
