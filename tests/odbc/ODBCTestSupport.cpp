#include "ODBCTestSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace platdoc::test {

namespace {

struct StatementDeleter {
    void operator()(void* handle) const { SQLFreeStmt(handle, SQL_DROP); }
};
using Statement = std::unique_ptr<void, StatementDeleter>;

Statement Execute(TODBCConnection& connection, const QString& sql) {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    connection.CheckResult(SQLAllocStmt(connection.ConnectionHandle(), &handle));
    Statement statement(handle);
    const QByteArray text = sql.toUtf8();
    CheckODBCResult(
        SQLExecDirect(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())),
                      SQL_NTS),
        connection.EnvironmentHandle(), connection.ConnectionHandle(), handle, sql);
    return statement;
}

}  // namespace

void ExecDirect(TODBCConnection& connection, const QString& sql) {
    Execute(connection, sql);
}

QString QueryText(TODBCConnection& connection, const QString& sql) {
    Statement statement = Execute(connection, sql);
    if (!SQL_SUCCEEDED(SQLFetch(statement.get()))) {
        return QString();
    }
    QByteArray value(4096, '\0');
    SQLLEN indicator = 0;
    SQLGetData(statement.get(), 1, SQL_C_CHAR, value.data(), value.size(), &indicator);
    return indicator == SQL_NULL_DATA ? QString() : QString::fromUtf8(value.constData());
}

quint64 ConnectOption(TODBCConnection& connection, int option) {
    SQLULEN value = 0;
    SQLGetConnectOption(connection.ConnectionHandle(), static_cast<SQLUSMALLINT>(option), &value);
    return value;
}

QString ConnectionStringPart(const QString& connectionString, const QString& key) {
    for (const QString& part : connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.section(QLatin1Char('='), 0, 0).compare(key, Qt::CaseInsensitive) == 0) {
            return part.section(QLatin1Char('='), 1);
        }
    }
    return QString();
}

}  // namespace platdoc::test
