#include "BankTable.h"

#include <QRegularExpression>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCStmt.h"

namespace platdoc {

namespace {

const QString SelectColumns =
    QStringLiteral("SELECT BIK, Name, Settlement, Corr_account, Active FROM banks");

// Rolls back unless committed, whatever ends the scope, and turns auto-commit back on.
class TReplaceTransaction {
  public:
    TReplaceTransaction(TODBCConnection& connection, TODBCStatement& statement)
        : FConnection(connection), FStatement(statement) {
        FConnection.SetAutoCommit(acAutoCommit_Off);
    }
    ~TReplaceTransaction() {
        try {
            if (!FCommitted) {
                FStatement.Rollback();
            }
            FConnection.SetAutoCommit(acAutoCommit_On);
        } catch (...) {
            // The failure that ended the scope is the one the caller must see.
        }
    }
    TReplaceTransaction(const TReplaceTransaction&) = delete;
    TReplaceTransaction& operator=(const TReplaceTransaction&) = delete;

    void Commit() {
        FStatement.Commit();
        FCommitted = true;
    }

  private:
    TODBCConnection& FConnection;
    TODBCStatement& FStatement;
    bool FCommitted = false;
};

}  // namespace

TBankTable::TBankTable(const QString& connectionString)
    : FEnvironment(std::make_unique<TODBCEnvironment>()),
      FConnection(std::make_unique<TODBCConnection>()),
      FStatement(std::make_unique<TODBCStatement>()) {
    FConnection->SetConnectionString(connectionString);
    FConnection->SetConnectionMethod(cmDriverConnect);
    FConnection->SetODBCEnvironment(FEnvironment.get());
    FStatement->SetODBCConnection(FConnection.get());
}

TBankTable::~TBankTable() = default;

void TBankTable::Replace(const std::vector<TBankEntry>& entries) {
    FStatement->Close();
    TReplaceTransaction transaction(*FConnection, *FStatement);
    FStatement->SetSQL({QStringLiteral("DELETE FROM banks")});
    FStatement->ExecSQL();
    FStatement->Close();
    // One prepared insert bound anew per row: the directory's names hold quotes of every kind.
    FStatement->SetSQL({QStringLiteral(
        "INSERT INTO banks (BIK, Name, Settlement, Corr_account, Active) VALUES (?, ?, ?, ?, ?)")});
    for (const TBankEntry& entry : entries) {
        FStatement->ExecWithParams({entry.Bik, entry.Name, entry.Settlement, entry.CorrAccount,
                                    std::int32_t(entry.Active ? 1 : 0)});
    }
    FStatement->Close();
    transaction.Commit();
}

std::optional<TBankEntry> TBankTable::Find(const QString& bik) {
    static const QRegularExpression nineDigits(QStringLiteral("^\\d{9}$"));
    if (!nineDigits.match(bik).hasMatch()) {
        return std::nullopt;
    }
    FStatement->Close();
    // The BIK is nine digits by now, so it goes into the text as it stands.
    FStatement->SetSQL(
        {SelectColumns + QStringLiteral(" WHERE BIK = '") + bik + QLatin1Char('\'')});
    FStatement->Open();
    FStatement->First();
    std::optional<TBankEntry> found;
    if (!FStatement->Eof()) {
        found = TBankEntry{FStatement->Fields(0)->AsString(), FStatement->Fields(1)->AsString(),
                           FStatement->Fields(2)->AsString(), FStatement->Fields(3)->AsString(),
                           FStatement->Fields(4)->AsInteger() != 0};
    }
    FStatement->Close();
    return found;
}

int TBankTable::Count() {
    FStatement->Close();
    FStatement->SetSQL({QStringLiteral("SELECT COUNT(*) FROM banks")});
    FStatement->Open();
    FStatement->First();
    const int count = FStatement->Eof() ? 0 : FStatement->Fields(0)->AsInteger();
    FStatement->Close();
    return count;
}

}  // namespace platdoc
