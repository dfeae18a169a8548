#include "ODBCConn.h"

#include <sql.h>
#include <sqlext.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "ODBCDataSources.h"

namespace platdoc {

namespace {

// What the configuration files say of a data source's driver, kept for the whole process while
// the files stay as they were: every listing of the data sources or drivers stays in the driver
// manager's memory and slows each later lookup, so reading them on every connect made every
// query cost more the longer the program ran.
struct TDriverFacts {
    QString Stamp;  // the configuration files' state when read
    QString Driver;
    int APILevel = 0;
    QString ConnectFunctions;
    QString DriverODBCVer;
    int FileUsage = -1;
    QString FileExtns;
    int SQLLevel = 0;
    int DirectConnect = 0;
};

std::mutex DriverFactsMutex;
std::map<QString, TDriverFacts> DriverFactsByDataSource;

// The user's and the system's data sources and the driver list, as the driver manager finds them:
// their times of change and sizes.
QString ConfigurationStamp() {
    QStringList files;
    const QByteArray userIni = qgetenv("ODBCINI");
    if (!userIni.isEmpty()) {
        files << QString::fromLocal8Bit(userIni);
    } else if (const passwd* account = getpwuid(getuid())) {
        files << QString::fromLocal8Bit(account->pw_dir) + QStringLiteral("/.odbc.ini");
    }
    const QByteArray systemDir = qgetenv("ODBCSYSINI");
    const QString folder =
        systemDir.isEmpty() ? QStringLiteral("/etc") : QString::fromLocal8Bit(systemDir);
    files << folder + QStringLiteral("/odbc.ini");
    const QString drivers = QString::fromLocal8Bit(qgetenv("ODBCINSTINI"));
    files << (drivers.isEmpty()          ? folder + QStringLiteral("/odbcinst.ini")
              : drivers.startsWith(u'/') ? drivers
                                         : folder + QLatin1Char('/') + drivers);
    QString stamp;
    for (const QString& file : files) {
        struct stat status {};
        stamp += file;
        if (stat(file.toLocal8Bit().constData(), &status) == 0) {
            stamp += QStringLiteral(":%1.%2:%3;")
                         .arg(status.st_mtim.tv_sec)
                         .arg(status.st_mtim.tv_nsec)
                         .arg(status.st_size);
        } else {
            stamp += QStringLiteral(":-;");
        }
    }
    return stamp;
}

const char* const DriverAttributeKeys[] = {"APILevel",     "ConnectFunctions", "DriverODBCVer",
                                           "FileUsage",    "FileExtns",        "SQLLevel",
                                           "DirectConnect"};

SQLULEN TransIsolationValue(TODBCTransIsolation value) {
    switch (value) {
        case tiReadUnCommitted:
            return SQL_TXN_READ_UNCOMMITTED;
        case tiReadCommitted:
            return SQL_TXN_READ_COMMITTED;
        case tiRepeatable:
            return SQL_TXN_REPEATABLE_READ;
        case tiSerializable:
            return SQL_TXN_SERIALIZABLE;
        case tiVersioning:
            break;
    }
    return 16;  // SQL_TXN_VERSIONING of ODBC 2.x
}

SQLULEN CursorLibraryValue(TODBCCursorLibraryUsage value) {
    switch (value) {
        case cuDontUse:
            return SQL_CUR_USE_DRIVER;
        case cuUse:
            return SQL_CUR_USE_ODBC;
        case cuUseIfNeeded:
            break;
    }
    return SQL_CUR_USE_IF_NEEDED;
}

// One "key=value" pair of a connection string; a braced value is kept without its braces.
struct TConnectionPair {
    QString Key;
    QString Value;
};

// The pairs of a connection string. A value in braces runs to the "}" that is not doubled and
// may hold ";"; "}}" inside it stands for one "}".
std::vector<TConnectionPair> ParseConnectionString(const QString& text) {
    std::vector<TConnectionPair> pairs;
    int i = 0;
    const int size = text.size();
    while (i < size) {
        const int equals = text.indexOf(QLatin1Char('='), i);
        const int semicolon = text.indexOf(QLatin1Char(';'), i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            const int end = semicolon < 0 ? size : semicolon;
            const QString key = text.mid(i, end - i).trimmed();
            if (!key.isEmpty()) {
                pairs.push_back({key, QString()});
            }
            i = end + 1;
            continue;
        }
        TConnectionPair pair{text.mid(i, equals - i).trimmed(), QString()};
        i = equals + 1;
        if (i < size && text.at(i) == QLatin1Char('{')) {
            ++i;
            while (i < size) {
                if (text.at(i) == QLatin1Char('}')) {
                    if (i + 1 < size && text.at(i + 1) == QLatin1Char('}')) {
                        pair.Value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                pair.Value += text.at(i++);
            }
            const int end = text.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? size : end + 1;
        } else {
            const int end = semicolon < 0 ? size : semicolon;
            pair.Value = text.mid(i, end - i);
            i = end + 1;
        }
        pairs.push_back(pair);
    }
    return pairs;
}

// A value that a driver would read differently unbraced.
bool NeedsBraces(const QString& value) {
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
           value.contains(QLatin1Char('}')) || value != value.trimmed();
}

bool IsKey(const TConnectionPair& pair, const char* key) {
    return pair.Key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// The SQLite driver reads a value up to the next ";" and knows no braces.
bool IsSqliteDriver(const QString& driver) {
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

// A connection string for a data source whose name the driver manager refuses: the driver from
// its section, then either its keys or, for the SQLite driver, the name itself (that driver
// reads its own keys from the section, so a path holding ";" still reaches it). Empty when the
// section names no driver.
QString ExpandDataSource(const QString& name, const std::vector<TConnectionPair>& rest) {
    const TDataSourceEntries entries = ReadDataSourceSection(name);
    QString driver;
    QString keys;
    for (const auto& [key, value] : entries) {
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0) {
            driver = value;
        } else {
            keys += key + QLatin1Char('=') + ConnectionStringValue(value) + QLatin1Char(';');
        }
    }
    if (driver.isEmpty()) {
        return QString();
    }
    const bool sqlite = IsSqliteDriver(driver);
    QString text = QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
    text += sqlite ? QStringLiteral("DSN=") + name + QLatin1Char(';') : keys;
    for (const TConnectionPair& pair : rest) {
        // The SQLite driver has no use for a value it cannot parse (user, password).
        if (sqlite && NeedsBraces(pair.Value)) {
            continue;
        }
        text += pair.Key + QLatin1Char('=') + ConnectionStringValue(pair.Value) + QLatin1Char(';');
    }
    return text;
}

}  // namespace

QString BracedConnectionValue(const QString& value) {
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) +
           QLatin1Char('}');
}

QString ConnectionStringValue(const QString& value) {
    return NeedsBraces(value) ? BracedConnectionValue(value) : value;
}

TODBCConnection::TODBCConnection(QObject* owner) : TODBCEnvironmentDependent(owner) {}

TODBCConnection::~TODBCConnection() {
    try {
        SetODBCEnvironment(nullptr);  // disconnects first
    } catch (...) {
        ForgetEnvironment();
    }
    NotifyDependents(&TODBCConnectionDependent::ConnectionDestroying, false);
    FDependents.clear();
}

TODBCHandle TODBCConnection::EnvironmentHandle() const {
    return FEnvironment ? FEnvironment->EnvironmentHandle() : nullptr;
}

void TODBCConnection::SetConnected(bool value) {
    if (Loading()) {
        FPendingConnected = value;
        return;
    }
    if (value) {
        Connect();
    } else {
        Disconnect();
    }
}

void TODBCConnection::Loaded() {
    TODBCComponent::Loaded();
    SetConnected(FPendingConnected);
}

void TODBCConnection::SetRebuilding(QString& field, const QString& value) {
    if (field != value) {
        field = value;
        BuildConnectionString();
    }
}

void TODBCConnection::SetUserId(const QString& value) {
    SetRebuilding(FUserId, value);
}
void TODBCConnection::SetPassword(const QString& value) {
    SetRebuilding(FPassword, value);
}
void TODBCConnection::SetDataSourceName(const QString& value) {
    SetRebuilding(FDataSourceName, value);
}
void TODBCConnection::SetServer(const QString& value) {
    SetRebuilding(FServer, value);
}
void TODBCConnection::SetDataBase(const QString& value) {
    SetRebuilding(FDataBase, value);
}
void TODBCConnection::SetDriver(const QString& value) {
    SetRebuilding(FDriver, value);
}

void TODBCConnection::BuildConnectionString() {
    QString text;
    const auto append = [&text](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            text += QLatin1String(key) + value + QLatin1Char(';');
        }
    };
    append("SERVER=", FServer);
    append("DATABASE=", FDataBase);
    append("DRIVER=", FDriver);
    append("UID=", FUserId);
    append("PWD=", FPassword);
    append("DSN=", FDataSourceName);
    FConnectionString = text;
}

void TODBCConnection::SetODBCCursorLibrary(TODBCCursorLibraryUsage value) {
    if (FConnected) {
        throw EODBCFatalError(QStringLiteral("Не могу выполнить при открытом соединении"));
    }
    FCursorLibrary = value;
}

void TODBCConnection::SetAutoCommit(TODBCAutoCommit value) {
    FAutoCommit = value;
    // A connected driver follows at once, or Rollback() after a failed multi-statement write
    // would undo nothing; switching back on commits pending work (the ODBC rule).
    if (FConnected && FHandle) {
        SetOption(SQL_AUTOCOMMIT,
                  value == acAutoCommit_On ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    }
}

void TODBCConnection::SetQualifier(const QString& value) {
    if (FQualifier == value) {
        return;
    }
    FQualifier = value;
    if (value.isEmpty()) {
        FUseQualifier = false;
    }
}

TODBCReturn TODBCConnection::CheckResult(TODBCReturn code) const {
    try {
        return CheckODBCResult(code, EnvironmentHandle(), FHandle, SQL_NULL_HSTMT,
                               ConnectionOrigin());
    } catch (const EODBCWarning&) {
        if (FIgnoreWarnings) {
            return code;
        }
        throw;
    }
}

void TODBCConnection::AddDependent(TODBCConnectionDependent* dependent) {
    if (std::find(FDependents.begin(), FDependents.end(), dependent) == FDependents.end()) {
        FDependents.push_back(dependent);
    }
}

void TODBCConnection::RemoveDependent(TODBCConnectionDependent* dependent) {
    FDependents.erase(std::remove(FDependents.begin(), FDependents.end(), dependent),
                      FDependents.end());
}

void TODBCConnection::NotifyDependents(void (TODBCConnectionDependent::*notification)(),
                                       bool rethrow) {
    // Dependents may detach themselves (or others) while told, so walk a copy and skip those
    // already gone. Every dependent is told even when one fails; the first failure is raised.
    const std::vector<TODBCConnectionDependent*> dependents = FDependents;
    std::exception_ptr failure;
    for (auto it = dependents.rbegin(); it != dependents.rend(); ++it) {
        if (std::find(FDependents.begin(), FDependents.end(), *it) == FDependents.end()) {
            continue;
        }
        try {
            ((*it)->*notification)();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure && rethrow) {
        std::rethrow_exception(failure);
    }
}

void TODBCConnection::SetOption(int option, quintptr value) {
    CheckResult(SQLSetConnectOption(FHandle, static_cast<SQLUSMALLINT>(option),
                                    static_cast<SQLULEN>(value)));
}

void TODBCConnection::SetOption(int option, const QString& value) {
    const QByteArray text = value.toUtf8();
    SetOption(option, reinterpret_cast<quintptr>(text.constData()));
}

void TODBCConnection::ApplyOptionsBeforeConnect() {
    if (FTraceOption == toTraceOn) {
        if (FTraceFileName.isEmpty()) {
            FTraceFileName = QStringLiteral("\\SQL.LOG");
        }
        SetOption(SQL_OPT_TRACE, SQL_OPT_TRACE_ON);
        SetOption(SQL_OPT_TRACEFILE, FTraceFileName);
    } else {
        SetOption(SQL_OPT_TRACE, SQL_OPT_TRACE_OFF);
    }
    SetOption(SQL_TXN_ISOLATION, TransIsolationValue(FTransIsolation));
    SetOption(SQL_LOGIN_TIMEOUT, static_cast<quintptr>(FLoginTimeOut));
    SetOption(SQL_AUTOCOMMIT,
              FAutoCommit == acAutoCommit_On ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    SetOption(SQL_ACCESS_MODE,
              FAccessMode == amRead_Only ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE);
    if (FUseQualifier) {
        if (FQualifier.isEmpty()) {
            FQualifier = QStringLiteral("b2");
        }
        SetOption(SQL_CURRENT_QUALIFIER, FQualifier);
    }
    if (FUsePacketSize) {
        SetOption(SQL_PACKET_SIZE, static_cast<quintptr>(FPacketSize));
    }
    SetOption(SQL_QUIET_MODE, 0);  // no window: the driver shows no dialogs
}

void TODBCConnection::TakeDataSourceNameFromConnectionString() {
    const int start = FConnectionString.indexOf(QLatin1String("DSN="));
    if (start < 0) {
        return;
    }
    // A braced name is read by the connection-string rules, so it may hold ";".
    const std::vector<TConnectionPair> pairs = ParseConnectionString(FConnectionString.mid(start));
    if (!pairs.empty()) {
        FDataSourceName = pairs.front().Value.left(95);
    }
}

QString TODBCConnection::DriverConnectString(const QString& connectionString) const {
    // The driver manager refuses data-source names over 32 bytes (IM012), yet odbc.ini holds
    // them: such a data source is connected through its section instead of its name.
    // Pinned by the start-up test that connects the program's own long-named data source.
    QString dsn;
    std::vector<TConnectionPair> rest;
    for (const TConnectionPair& pair : ParseConnectionString(connectionString)) {
        if (IsKey(pair, "DSN")) {
            dsn = pair.Value;
        } else {
            rest.push_back(pair);
        }
    }
    if (dsn.toUtf8().size() <= MaxDriverManagerDsnLength) {
        return connectionString;
    }
    const QString expanded = ExpandDataSource(dsn, rest);
    return expanded.isEmpty() ? connectionString : expanded;
}

void TODBCConnection::ConnectByDriver(const QString& connectionString) {
    const QByteArray text = DriverConnectString(connectionString).toUtf8();
    SQLCHAR out[255];
    SQLSMALLINT outLength = 0;
    CheckConnectCall(SQLDriverConnect(
        FHandle, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())), SQL_NTS,
        out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT));
}

void TODBCConnection::CheckConnectCall(TODBCReturn code) {
    try {
        CheckResult(code);
    } catch (const EODBCWarning&) {
        // The link is open although the warning is raised: close it, so Connected (false) tells
        // the truth and the next Connect starts afresh.
        SQLDisconnect(FHandle);
        throw;
    }
}

void TODBCConnection::Connect() {
    if (FConnected) {
        return;
    }
    if (!FEnvironment) {
        throw EODBCFatalError(QStringLiteral("Не определен ODBCEnvironment"));
    }
    ApplyOptionsBeforeConnect();
    if (FConnectionMethod == cmDriverConnect) {
        if (FConnectionString.isEmpty()) {
            BuildConnectionString();
        }
        TakeDataSourceNameFromConnectionString();
        ConnectByDriver(FConnectionString);
    } else {
        SetOption(SQL_ODBC_CURSORS, CursorLibraryValue(FCursorLibrary));
        const QByteArray dsn = FDataSourceName.toUtf8();
        if (dsn.size() > MaxDriverManagerDsnLength) {
            // Same limit as above; the name and credentials go as a connection string.
            QString text = QStringLiteral("DSN=") + FDataSourceName + QLatin1Char(';');
            if (!FUserId.isEmpty()) {
                text += QStringLiteral("UID=") + ConnectionStringValue(FUserId) + QLatin1Char(';');
            }
            if (!FPassword.isEmpty()) {
                text +=
                    QStringLiteral("PWD=") + ConnectionStringValue(FPassword) + QLatin1Char(';');
            }
            ConnectByDriver(text);
        } else {
            const QByteArray uid = FUserId.toUtf8();
            const QByteArray pwd = FPassword.toUtf8();
            const auto chars = [](const QByteArray& bytes) {
                return reinterpret_cast<SQLCHAR*>(const_cast<char*>(bytes.constData()));
            };
            CheckConnectCall(
                SQLConnect(FHandle, chars(dsn), SQL_NTS, chars(uid), SQL_NTS, chars(pwd), SQL_NTS));
        }
    }
    try {
        if (FDllTranslate && !FSQLDriveDll.isEmpty()) {
            SetOption(SQL_TRANSLATE_DLL, FSQLDriveDll);
            SetOption(SQL_TRANSLATE_OPTION, static_cast<quintptr>(FTranslateOption));
        }
    } catch (...) {
        SQLDisconnect(FHandle);  // as above: a failed connect leaves no open link behind
        throw;
    }
    LookUpDriver();
    FConnected = true;
    ProbeDBMS();
}

void TODBCConnection::LookUpDriver() {
    const QString stamp = ConfigurationStamp();
    std::lock_guard<std::mutex> lock(DriverFactsMutex);
    TDriverFacts& facts = DriverFactsByDataSource[FDataSourceName];
    if (facts.Stamp != stamp) {
        FindDriver();
        ReadDriverAttributes();
        facts = {stamp,      FODBCDriver, FAPILevel, FConnectFunctions, FDriverODBCVer,
                 FFileUsage, FFileExtns,  FSQLLevel, FDirectConnect};
        return;
    }
    FODBCDriver = facts.Driver;
    FAPILevel = facts.APILevel;
    FConnectFunctions = facts.ConnectFunctions;
    FDriverODBCVer = facts.DriverODBCVer;
    FFileUsage = facts.FileUsage;
    FFileExtns = facts.FileExtns;
    FSQLLevel = facts.SQLLevel;
    FDirectConnect = facts.DirectConnect;
}

void TODBCConnection::FindDriver() {
    // The name buffer holds any name odbc.ini can: the program's own data-source name is longer
    // than the 32 bytes of ODBC's classic limit and would otherwise never match.
    SQLCHAR name[256];
    SQLCHAR description[255];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN rc =
            SQLDataSources(EnvironmentHandle(), direction, name, sizeof name, &nameLength,
                           description, sizeof description, &descriptionLength);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            return;
        }
        direction = SQL_FETCH_NEXT;
        if (QString::fromUtf8(reinterpret_cast<const char*>(name)) == FDataSourceName) {
            FODBCDriver = QString::fromUtf8(reinterpret_cast<const char*>(description));
            return;
        }
    }
}

void TODBCConnection::ReadDriverAttributes() {
    SQLCHAR description[256];
    SQLCHAR attributes[255];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN rc =
            SQLDrivers(EnvironmentHandle(), direction, description, sizeof description,
                       &descriptionLength, attributes, sizeof attributes, &attributesLength);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            return;
        }
        direction = SQL_FETCH_NEXT;
        if (QString::fromUtf8(reinterpret_cast<const char*>(description)) != FODBCDriver) {
            continue;
        }
        // The returned length is the full length, which a truncated list exceeds: stay inside
        // the buffer.
        const int length =
            std::min<int>(std::max<int>(attributesLength, 0) + 1, int(sizeof attributes));
        std::replace(attributes, attributes + length, SQLCHAR(0), SQLCHAR('='));
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(attributes), length);
        for (const char* key : DriverAttributeKeys) {
            const int at = text.indexOf(QLatin1String(key));
            if (at < 0) {
                continue;
            }
            const int equals = text.indexOf(QLatin1Char('='), at);
            if (equals < 0) {
                continue;
            }
            const int next = text.indexOf(QLatin1Char('='), equals + 1);
            const QString value = text.mid(equals + 1, next < 0 ? -1 : next - equals - 1);
            const QLatin1String name(key);
            if (name == QLatin1String("APILevel")) {
                FAPILevel = value.toInt();
            } else if (name == QLatin1String("ConnectFunctions")) {
                FConnectFunctions = value;
            } else if (name == QLatin1String("DriverODBCVer")) {
                FDriverODBCVer = value;
            } else if (name == QLatin1String("FileUsage")) {
                FFileUsage = value.toInt();
            } else if (name == QLatin1String("FileExtns")) {
                FFileExtns = value;
            } else if (name == QLatin1String("SQLLevel")) {
                FSQLLevel = value.toInt();
            } else {
                FDirectConnect = value.toInt();
            }
        }
        return;
    }
}

TDBMSKind TODBCConnection::DBMSKindOf(const QString& dbmsName) {
    if (dbmsName.startsWith(QLatin1String("Microsoft SQL Server"), Qt::CaseInsensitive)) {
        return dkSqlServer;
    }
    if (dbmsName.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        return dkPostgreSQL;
    }
    if (dbmsName.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        return dkSQLite;
    }
    return dkUnknown;
}

void TODBCConnection::ProbeDBMS() {
    SQLUSMALLINT identifierCase = 0;
    if (SQLGetInfo(FHandle, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr) ==
        SQL_SUCCESS) {
        FFoldsIdentifiers = identifierCase == SQL_IC_LOWER || identifierCase == SQL_IC_UPPER;
    }
    SQLCHAR name[255] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(FHandle, SQL_DBMS_NAME, name, sizeof name, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        return;
    }
    FDBMSName = QString::fromUtf8(reinterpret_cast<const char*>(name));
    if (DBMSKind() == dkPostgreSQL) {
        UseStandardStrings();
        return;
    }
    if (FDBMSName != QLatin1String("Microsoft SQL Server")) {
        return;
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (SQLAllocStmt(FHandle, &statement) == SQL_ERROR) {
        return;
    }
    const SQLRETURN executed = SQLExecDirect(
        statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT @@spid")), SQL_NTS);
    if ((executed == SQL_SUCCESS || executed == SQL_SUCCESS_WITH_INFO) &&
        SQL_SUCCEEDED(SQLFetch(statement))) {
        SQLSMALLINT spid = 0;
        SQLLEN indicator = 0;
        if (SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SSHORT, &spid, sizeof spid, &indicator))) {
            FServerProcessId = spid;
        }
    }
    SQLFreeStmt(statement, SQL_DROP);
}

void TODBCConnection::UseStandardStrings() {
    // With standard_conforming_strings off (a server or database setting) a backslash in '...'
    // escapes the quote after it, and a doubled quote no longer closes a text: a purpose ending
    // in "\" would run the rest as SQL. The session follows the standard whatever the server's
    // default; the driver learns the change and scans literals the same way. Committed at once,
    // so that a rollback of the first write cannot undo it.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool ok = SQL_SUCCEEDED(SQLAllocStmt(FHandle, &statement));
    if (ok) {
        ok = SQL_SUCCEEDED(SQLExecDirect(
            statement,
            reinterpret_cast<SQLCHAR*>(const_cast<char*>("SET standard_conforming_strings = on")),
            SQL_NTS));
        SQLFreeStmt(statement, SQL_DROP);
    }
    if (ok && FAutoCommit != acAutoCommit_On) {
        ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_COMMIT));
    }
    if (!ok) {
        FConnected = false;
        SQLDisconnect(FHandle);
        throw EODBCFatalError(
            QStringLiteral("Сервер PostgreSQL не принял standard_conforming_strings = on: "
                           "тексты нельзя передать ему без искажения"));
    }
}

void TODBCConnection::Disconnect() {
    if (!FConnected) {
        return;
    }
    std::exception_ptr failure;
    try {
        NotifyDependents(&TODBCConnectionDependent::ConnectionClosed, true);
    } catch (...) {
        failure = std::current_exception();
    }
    SQLDisconnect(FHandle);  // its result does not matter: the link is gone either way
    FConnected = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TODBCConnection::SetODBCEnvironment(TODBCEnvironment* value) {
    if (value == FEnvironment) {
        return;
    }
    // A dependent failing its notification does not stop the change; its failure is raised
    // once the connection is in its new state.
    std::exception_ptr failure;
    try {
        Disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (FEnvironment) {
        try {
            NotifyDependents(&TODBCConnectionDependent::ConnectionHandleFreed, true);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        const SQLRETURN rc = SQLFreeConnect(FHandle);
        if (rc == SQL_ERROR) {
            CheckResult(rc);  // the handle is still there, with its diagnostics
        }
        // A freed handle has no diagnostics to read, so a warning here cannot be reported.
        FHandle = nullptr;
        FEnvironment->RemoveConnection(this);
        FEnvironment = nullptr;
    }
    if (value) {
        SQLHDBC handle = SQL_NULL_HDBC;
        const SQLRETURN rc = SQLAllocConnect(value->EnvironmentHandle(), &handle);
        if (rc == SQL_ERROR) {
            value->CheckResult(rc);
        }
        FEnvironment = value;
        FHandle = handle;
        FEnvironment->AddConnection(this);
        value->CheckResult(rc);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TODBCConnection::ForgetEnvironment() {
    if (FEnvironment) {
        FEnvironment->RemoveConnection(this);
    }
    FEnvironment = nullptr;
    FHandle = nullptr;
    FConnected = false;
}

void TODBCConnection::EnvironmentDestroying() {
    try {
        SetODBCEnvironment(nullptr);  // disconnects first
    } catch (...) {
        ForgetEnvironment();  // the environment goes regardless: never keep a pointer to it
        throw;
    }
}

}  // namespace platdoc
