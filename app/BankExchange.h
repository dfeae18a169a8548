#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "BankStatement.h"
#include "ClientBankFile.h"
#include "OrderBankState.h"
#include "Requisites.h"

namespace platdoc {

class TPlatDoc;

// An order on its way to the bank, with what the checks found wrong with it.
struct TBankOrder {
    int Id = 0;
    TExchangeOrder Order;
    QStringList Problems;

    // "№ 17 от 01.12.2026"
    QString Title() const;
};

// The exchange file's values of the order the record holds.
TExchangeOrder ExchangeOrderOf(TPlatDoc& doc);

// The order's requisites as the checks take them.
TOrderRequisites RequisitesOf(const TExchangeOrder& order);

// What keeps the bank from accepting the order; empty when nothing does.
QStringList OrderProblems(const TExchangeOrder& order);

// The orders of an inclusive date range in the list's order (date, then number), or of them
// only those whose keys `ids` names, each checked.
std::vector<TBankOrder> OrdersForBank(const QString& connectStr, const QDate& from, const QDate& to,
                                      const QList<int>& ids = {});

// The header of a file to the bank written now for the range.
TExchangeHeader BankFileHeader(const QDate& from, const QDate& to);

// "platdoc_to_bank_YYYYMMDD.txt" for today.
QString DefaultBankFileName();

struct TStatementResult {
    int Executed = 0;       // orders marked executed now
    int Repeated = 0;       // copies of a document read before, counted once
    QStringList Incoming;   // one line per payment to the statement's account: payer and amount
    QStringList Unmatched;  // one line per other document that is none of our orders
    QStringList Problems;   // conflicting copies of a document, balances that do not add up
};

// Marks each order the statement shows debited (same number, date, amount and payer account)
// executed with the bank's debit date, all in one transaction over one connection, and lists the
// payments received and the documents that match none. A document given twice counts once; two
// copies that differ are reported and neither is applied. The balances of each account section
// and its turnovers are checked against the documents, a mismatch reported.
TStatementResult ApplyBankStatement(const QString& connectStr, const TBankStatement& statement);
// The same for a statement file read a document at a time (its size does not matter up to
// MaxStatementBytes). A file that does not follow the format changes nothing.
TStatementResult ImportBankStatementFile(const QString& connectStr, const QString& path);

}  // namespace platdoc
