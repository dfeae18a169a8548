#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace platdoc {

class TSqlSession;

// The bank's side of one order: nothing yet, written to a file for the bank ("Отправлено") on a
// day, or shown debited by a statement ("Исполнено"). The status and its days stay as the
// order's history; an order the bank may hold is never changed or deleted unasked.
struct TOrderBankState {
    QString Status;
    QDate Sent;     // Date_otpravleno
    QDate Debited;  // Date_spisano

    bool Protected() const { return !Status.trimmed().isEmpty(); }
    // "отправлено в банк 01.12.2026", "исполнено банком 03.12.2026"; empty when not protected.
    QString Description() const;
};

// The bank's status of an order written to a file for the bank.
QString SentStatus();
// The bank's status of an order its statement shows debited.
QString ExecutedStatus();

// The state of the order with this key; an empty state when there is no such order.
TOrderBankState ReadOrderBankState(const QString& connectStr, int id);

// Gives the orders the status "Отправлено" with the day, in one transaction; an order already
// executed keeps its status, and one sent before takes the new day.
void MarkOrdersSent(const QString& connectStr, const QList<int>& ids, const QDate& day);

// The question before an order the bank may hold is saved changed, and the refusal of its
// deletion ("№ 17 от 01.12.2026" stands for the order).
QString AskChangeProtectedOrder(const TOrderBankState& state);
QString RefuseDeleteProtectedOrder(const QString& title, const TOrderBankState& state);

}  // namespace platdoc
