/*
 * Runs plain SQL through a single ODBC statement, which the methods share: each query or new SQL
 * text first closes what the statement had open. Outside a transaction auto-commit is on; Begin()
 * turns it off, and Commit() or Rollback() turns it on again. A write that fails rolls the open
 * transaction back before the exception reaches the caller, who must then start over from Begin().
 */
#include "SqlSession.h"

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCParam.h"
#include "ODBCStmt.h"

namespace platdoc {

// Only wires the objects together, without connecting. They refer to each other by plain pointers,
// so the order of the members matters: destruction runs backwards, the statement first and the
// environment last.
TSqlSession::TSqlSession(const QString& connectionString)
    : FEnvironment(std::make_unique<TODBCEnvironment>()),
      FConnection(std::make_unique<TODBCConnection>()),
      FStatement(std::make_unique<TODBCStatement>()) {
    FConnection->SetConnectionString(connectionString);
    FConnection->SetConnectionMethod(cmDriverConnect);
    FConnection->SetODBCEnvironment(FEnvironment.get());
    FStatement->SetODBCConnection(FConnection.get());
}

TSqlSession::~TSqlSession() {
    Rollback();
}

// Calls do not nest: a second Begin() joins the same transaction, and the first Commit() ends it.
void TSqlSession::Begin() {
    FStatement->Close();
    // With auto-commit on, every execution reconnects and commits on its own.
    FConnection->SetAutoCommit(acAutoCommit_Off);
    FInTransaction = true;
}

void TSqlSession::Commit() {
    FStatement->Close();
    // Not connected since Begin(): nothing was written, and the driver has no transaction.
    if (FConnection->Connected()) {
        FStatement->Commit();
    }
    // Cleared after the commit, so that if the commit throws, the destructor still rolls back.
    FInTransaction = false;
    FConnection->SetAutoCommit(acAutoCommit_On);
}

void TSqlSession::Rollback() noexcept {
    if (!FInTransaction) {
        return;
    }
    // Cleared first, so the destructor does not try again after a rollback that failed.
    FInTransaction = false;
    try {
        FStatement->Close();
        FStatement->Rollback();
        FConnection->SetAutoCommit(acAutoCommit_On);
    } catch (...) {
        // The failure that ended the transaction is the one the caller must see.
    }
}

void TSqlSession::Exec(const QString& sql) {
    FStatement->Close();
    FStatement->SetSQL({sql});
    try {
        FStatement->ExecSQL();
    } catch (...) {
        // Does nothing outside a transaction.
        Rollback();
        throw;
    }
}

void TSqlSession::ExecWithParams(const QString& sql, const std::vector<TODBCArg>& args) {
    // The same SQL as last time keeps the statement prepared, which makes a run of inserts cheap;
    // another text replaces it.
    if (FStatement->SQL() != QStringList{sql}) {
        FStatement->Close();
        FStatement->SetSQL({sql});
    }
    try {
        FStatement->ExecWithParams(args);
    } catch (...) {
        Rollback();
        throw;
    }
}

// `row` must not run other SQL on this session: that would close the result being walked.
void TSqlSession::ForEachRow(const QString& sql, const std::function<void(TODBCStatement&)>& row) {
    FStatement->Close();
    FStatement->SetSQL({sql});
    FStatement->Open();
    for (FStatement->First(); !FStatement->Eof(); FStatement->Next()) {
        row(*FStatement);
    }
    FStatement->Close();
}

// Holds the whole result in memory; a query without rows gives an empty vector.
std::vector<QStringList> TSqlSession::Rows(const QString& sql) {
    FStatement->Close();
    FStatement->SetSQL({sql});
    FStatement->Open();
    std::vector<QStringList> rows;
    for (FStatement->First(); !FStatement->Eof(); FStatement->Next()) {
        QStringList row;
        for (int i = 0; i < FStatement->FieldCount(); ++i) {
            row.append(FStatement->Fields(i)->AsString());
        }
        rows.push_back(row);
    }
    FStatement->Close();
    return rows;
}

TDBMSKind TSqlSession::DBMSKind() {
    if (!FConnection->Connected()) {
        FConnection->Connect();
    }
    return FConnection->DBMSKind();
}

}  // namespace platdoc
