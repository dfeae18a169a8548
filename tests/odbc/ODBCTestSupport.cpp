/*
 * Runs SQL for tests through plain ODBC calls on a connected TODBCConnection. Execute allocates a
 * handle, runs the text, checks the outcome and returns an owner that frees the handle; the
 * helpers for text, column names and rows read from that owner. Two further helpers look up a
 * numeric connection option and a part of a connection string.
 */
#include "ODBCTestSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace platdoc::test {

namespace {

struct StatementDeleter {
    // SQL_DROP releases the handle itself, while closing alone would leave it allocated.
    void operator()(void* handle) const { SQLFreeStmt(handle, SQL_DROP); }
};
using Statement = std::unique_ptr<void, StatementDeleter>;

Statement Execute(TODBCConnection& connection, const QString& sql) {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    connection.CheckResult(SQLAllocStmt(connection.ConnectionHandle(), &handle));
    // Ownership is taken before the text runs, so the handle is also freed when the check below
    // throws.
    Statement statement(handle);
    // The bytes must stay alive until the call returns. The cast below is needed because the ODBC
    // function takes a non-const pointer.
    const QByteArray text = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(
        handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())), SQL_NTS);
    try {
        CheckODBCResult(rc, connection.EnvironmentHandle(), connection.ConnectionHandle(), handle,
                        sql);
    } catch (const EODBCWarning&) {
        if (!connection.IgnoreWarnings()) {  // server notices, as a statement would drop them
            throw;
        }
    }
    return statement;
}

}  // namespace

void ExecDirect(TODBCConnection& connection, const QString& sql) {
    // The returned owner is a temporary, so the handle is freed as soon as this line ends.
    Execute(connection, sql);
}

// Returns a null string both when there is no row and when the first column is NULL; callers
// cannot tell the two apart.
QString QueryText(TODBCConnection& connection, const QString& sql) {
    Statement statement = Execute(connection, sql);
    if (!SQL_SUCCEEDED(SQLFetch(statement.get()))) {
        return QString();
    }
    // Leaves room for 4095 bytes and the terminating zero; a longer value comes back cut.
    QByteArray value(4096, '\0');
    SQLLEN indicator = 0;
    SQLGetData(statement.get(), 1, SQL_C_CHAR, value.data(), value.size(), &indicator);
    return indicator == SQL_NULL_DATA ? QString() : QString::fromUtf8(value.constData());
}

QStringList ColumnNames(TODBCConnection& connection, const QString& sql) {
    Statement statement = Execute(connection, sql);
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement.get(), &count);
    QStringList names;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(statement.get(), i, name, sizeof name, &length, &type, &size, &digits,
                       &nullable);
        names << QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    return names;
}

// NULL is written as the word NULL, so a text column holding that word looks the same in the
// result.
QStringList QueryRows(TODBCConnection& connection, const QString& sql) {
    Statement statement = Execute(connection, sql);
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement.get(), &count);
    QStringList rows;
    while (SQL_SUCCEEDED(SQLFetch(statement.get()))) {
        QStringList values;
        for (SQLUSMALLINT i = 1; i <= count; ++i) {
            QByteArray value(4096, '\0');
            SQLLEN indicator = 0;
            SQLGetData(statement.get(), i, SQL_C_CHAR, value.data(), value.size(), &indicator);
            values << (indicator == SQL_NULL_DATA ? QStringLiteral("NULL")
                                                  : QString::fromUtf8(value.constData()));
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

quint64 ConnectOption(TODBCConnection& connection, int option) {
    SQLULEN value = 0;
    SQLGetConnectOption(connection.ConnectionHandle(), static_cast<SQLUSMALLINT>(option), &value);
    return value;
}

QString ConnectionStringPart(const QString& connectionString, const QString& key) {
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.section(QLatin1Char('='), 0, 0).compare(key, Qt::CaseInsensitive) == 0) {
            // Takes everything after the first equals sign, so "key=a=b" gives "a=b". The first
            // matching key wins.
            return part.section(QLatin1Char('='), 1);
        }
    }
    return QString();
}

}  // namespace platdoc::test
