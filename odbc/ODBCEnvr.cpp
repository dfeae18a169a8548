#include "ODBCEnvr.h"

#include <sql.h>

#include <algorithm>

namespace platdoc {

TODBCEnvironment::TODBCEnvironment(QObject* owner) : TODBCComponent(owner) {
    SQLHENV handle = SQL_NULL_HENV;
    if (SQLAllocEnv(&handle) == SQL_ERROR) {
        throw Exception(QStringLiteral("Ошибка создания окружения ODBC"));
    }
    FHandle = handle;
}

TODBCEnvironment::~TODBCEnvironment() {
    // Each connection removes itself from the list while it lets go, so walk a copy.
    const std::vector<TODBCEnvironmentDependent*> connections = FConnections;
    for (auto it = connections.rbegin(); it != connections.rend(); ++it) {
        try {
            (*it)->EnvironmentDestroying();
        } catch (...) {
            // A destructor never throws; the handle is freed below whatever happened.
        }
    }
    FConnections.clear();
    if (FHandle) {
        SQLFreeEnv(FHandle);
        FHandle = nullptr;
    }
}

TODBCReturn TODBCEnvironment::CheckResult(TODBCReturn code) const {
    return CheckODBCResult(code, FHandle, SQL_NULL_HDBC, SQL_NULL_HSTMT, EnvironmentOrigin());
}

void TODBCEnvironment::AddConnection(TODBCEnvironmentDependent* connection) {
    if (std::find(FConnections.begin(), FConnections.end(), connection) == FConnections.end()) {
        FConnections.push_back(connection);
    }
}

void TODBCEnvironment::RemoveConnection(TODBCEnvironmentDependent* connection) {
    FConnections.erase(std::remove(FConnections.begin(), FConnections.end(), connection),
                       FConnections.end());
}

}  // namespace platdoc
