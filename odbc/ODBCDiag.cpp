/*
 * Turns ODBC return codes into exceptions that carry the driver's diagnostics. CheckODBCResult
 * picks the exception class and has ReadODBCDetails drain the records of the handles; the
 * exception's constructor then joins them into one message. Reading uses the records up, so a
 * second read after the same failed call finds none of them.
 */
#include "ODBCDiag.h"

#include <sql.h>

#include <type_traits>

namespace platdoc {

static_assert(std::is_same_v<TODBCHandle, SQLHANDLE>, "handles are the driver manager's");
static_assert(std::is_same_v<TODBCReturn, SQLRETURN>, "return codes are the driver manager's");

namespace {

// A record with message "x" and state 40001 becomes " x(40001)"; no records give an empty text.
QString BuildMessage(const std::vector<TODBCDetail>& details) {
    QString text;
    for (const TODBCDetail& detail : details) {
        text += QLatin1Char(' ') + detail.Message + QLatin1Char('(') + detail.SQLState +
                QLatin1Char(')');
    }
    return text;
}

}  // namespace

// The base class is initialised first, so the message is built before `details` is moved into its
// field.
EODBCInfo::EODBCInfo(QString origin, std::vector<TODBCDetail> details)
    : Exception(BuildMessage(details)), FOrigin(std::move(origin)), FDetails(std::move(details)) {}

bool IsSerializationFailure(const EODBCInfo& error) {
    // Looks at every record, since the deciding state need not come first.
    for (const TODBCDetail& detail : error.Details()) {
        if (detail.SQLState == QLatin1String("40001") ||
            detail.SQLState == QLatin1String("40P01")) {
            return true;
        }
    }
    return false;
}

QString EnvironmentOrigin() {
    return QStringLiteral("<ODBCEnvironment>");
}
QString ConnectionOrigin() {
    return QStringLiteral("<ODBCConnection>");
}

std::vector<TODBCDetail> ReadODBCDetails(TODBCHandle env, TODBCHandle dbc, TODBCHandle stmt) {
    std::vector<TODBCDetail> details;
    // SQLError hands out each record once; a safety bound keeps a misbehaving driver from
    // looping forever.
    for (int guard = 0; guard < 1000; ++guard) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLError(env, dbc, stmt, state, &native, message, 511, &length);
        // A message cut to fit the buffer comes back as SQL_SUCCESS_WITH_INFO and is kept;
        // SQL_NO_DATA ends the loop.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            break;
        }
        TODBCDetail detail;
        detail.SQLState = QString::fromUtf8(reinterpret_cast<const char*>(state));
        detail.NativeError = native;
        detail.Message = QString::fromUtf8(reinterpret_cast<const char*>(message));
        details.push_back(std::move(detail));
    }
    return details;
}

TODBCReturn CheckODBCResult(TODBCReturn code, TODBCHandle env, TODBCHandle dbc, TODBCHandle stmt,
                            const QString& origin) {
    if (code == SQL_ERROR) {
        throw EODBCError(origin, ReadODBCDetails(env, dbc, stmt));
    }
    if (code == SQL_SUCCESS_WITH_INFO) {
        throw EODBCWarning(origin, ReadODBCDetails(env, dbc, stmt));
    }
    // SQL_NO_DATA and SQL_INVALID_HANDLE also arrive here, so callers must test for them.
    return code;
}

}  // namespace platdoc
