#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "ODBCConn.h"

namespace platdoc {

class TODBCEnvironment;
class TODBCConnection;
class TODBCStatement;
class TODBCArg;

// One connection with one statement for plain reads and writes outside the persistent objects.
// Writes between Begin() and Commit() are one transaction; a session left without Commit()
// rolls back.
class TSqlSession {
  public:
    explicit TSqlSession(const QString& connectionString);
    ~TSqlSession();
    TSqlSession(const TSqlSession&) = delete;
    TSqlSession& operator=(const TSqlSession&) = delete;

    void Begin();
    void Commit();
    void Exec(const QString& sql);
    // A prepared statement bound anew on each call.
    void ExecWithParams(const QString& sql, const std::vector<TODBCArg>& args);
    // Every row of a query as the texts of its columns.
    std::vector<QStringList> Rows(const QString& sql);
    // The kind of database behind the session (connects first).
    TDBMSKind DBMSKind();
    // Calls `row` with the statement standing on each row of a query in turn, for values read
    // by their type (dates) and for results too large to hold.
    void ForEachRow(const QString& sql, const std::function<void(TODBCStatement&)>& row);

  private:
    void Rollback() noexcept;

    std::unique_ptr<TODBCEnvironment> FEnvironment;
    std::unique_ptr<TODBCConnection> FConnection;
    std::unique_ptr<TODBCStatement> FStatement;
    bool FInTransaction = false;
};

}  // namespace platdoc
