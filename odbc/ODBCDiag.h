#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Exceptions.h"

namespace platdoc {

// ODBC handles and return codes as the public headers see them, so that callers outside the
// data-access layer never include sql.h. They are the driver manager's own types (checked where
// sql.h is included).
using TODBCHandle = void*;
using TODBCReturn = short;

// One diagnostic record as SQLError returns it.
struct TODBCDetail {
    QString SQLState;  // five characters
    std::int32_t NativeError = 0;
    QString Message;
};

// A failing or informational ODBC result with all its diagnostic records. The message is, for
// every record, " " + message + "(" + state + ")".
class EODBCInfo : public Exception {
  public:
    EODBCInfo(QString origin, std::vector<TODBCDetail> details);

    const QString& Origin() const { return FOrigin; }
    int DetailCount() const { return static_cast<int>(FDetails.size()); }
    const TODBCDetail& Detail(int index) const { return FDetails.at(index); }
    const std::vector<TODBCDetail>& Details() const { return FDetails; }

  private:
    QString FOrigin;
    std::vector<TODBCDetail> FDetails;
};

// SQL_ERROR from an ODBC call.
class EODBCError : public EODBCInfo {
  public:
    using EODBCInfo::EODBCInfo;
};

// SQL_SUCCESS_WITH_INFO from an ODBC call; components drop it when their IgnoreWarnings is set.
class EODBCWarning : public EODBCInfo {
  public:
    using EODBCInfo::EODBCInfo;
};

// Misuse of the components (no environment, changing what cannot change while connected).
class EODBCFatalError : public Exception {
  public:
    using Exception::Exception;
};

// True when the server gave the transaction up because another one changed the same rows at the
// same time (SQLSTATE 40001 serialization failure, 40P01 deadlock): trying again may succeed.
bool IsSerializationFailure(const EODBCInfo& error);

// Origins of the environment's and the connection's own calls; a statement uses its SQL text.
QString EnvironmentOrigin();  // "<ODBCEnvironment>"
QString ConnectionOrigin();   // "<ODBCConnection>"

// Every diagnostic record of the given handles, read with SQLError until it has no more.
std::vector<TODBCDetail> ReadODBCDetails(TODBCHandle env, TODBCHandle dbc, TODBCHandle stmt);

// The one return-code check of the data-access layer: SQL_ERROR raises EODBCError,
// SQL_SUCCESS_WITH_INFO raises EODBCWarning (both with every record of the handles given, null
// handles left out); every other code is returned unchanged.
TODBCReturn CheckODBCResult(TODBCReturn code, TODBCHandle env, TODBCHandle dbc, TODBCHandle stmt,
                            const QString& origin);

}  // namespace platdoc
