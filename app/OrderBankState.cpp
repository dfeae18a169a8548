/*
 * Reads and writes the bank status that an order carries in Platechky, and words it for the clerk.
 * ReadOrderBankState fills a TOrderBankState, whose Description supplies the text for the question
 * and the refusal at the end. MarkOrdersSent works on many orders in one transaction, and on
 * servers that keep no history themselves it records each batch's old values before updating them.
 */
#include "OrderBankState.h"

#include <QStringList>

#include "DateTime.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "OrderHistory.h"
#include "SqlSession.h"

namespace platdoc {

namespace {

QString DayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// A NULL column becomes an invalid QDate, which Description later tests with isValid to leave the
// day out.
QDate DayOf(TODBCStatement& statement, int column) {
    TODBCField* field = statement.Fields(column);
    return field->IsNull() ? QDate() : QDateFromDateTime(field->AsDateTime());
}

// The history rows of the orders `condition` picks, given the status "Отправлено" on `day`
// ("YYYY-MM-DD"); written before the update, in its transaction.
void RecordSentInHistory(TSqlSession& session, const QString& condition, const QString& day) {
    const QString who = LocalUserName();
    // Uses the same condition as the update that follows, so the rows recorded are the rows about
    // to change.
    for (const QStringList& row : session.Rows(
             QStringLiteral("SELECT id, Status_bank, Date_otpravleno FROM Platechky WHERE %1")
                 .arg(condition))) {
        const int id = row.value(0).toInt();
        // An order sent again already has this status, so only its new day is recorded. Sent on 1
        // December and again on 2 December, it gets one more row, for date_otpravleno.
        if (row.value(1) != SentStatus()) {
            session.Exec(OrderHistoryInsert(id, who, QStringLiteral("update"),
                                            QStringLiteral("status_bank"), row.value(1),
                                            SentStatus()));
        }
        // The first ten characters drop a time part: "2026-12-01 00:00:00" compares as
        // "2026-12-01".
        if (row.value(2).left(10) != day) {
            session.Exec(OrderHistoryInsert(id, who, QStringLiteral("update"),
                                            QStringLiteral("date_otpravleno"),
                                            row.value(2).left(10), day));
        }
    }
}

}  // namespace

QString TOrderBankState::Description() const {
    if (!Protected()) {
        return QString();
    }
    if (Status.trimmed() == ExecutedStatus()) {
        return Debited.isValid() ? QStringLiteral("исполнено банком %1").arg(DayText(Debited))
                                 : QStringLiteral("исполнено банком");
    }
    if (Status.trimmed() == SentStatus()) {
        return Sent.isValid() ? QStringLiteral("отправлено в банк %1").arg(DayText(Sent))
                              : QStringLiteral("отправлено в банк");
    }
    // Any other status text still protects the order, so it is quoted as it stands.
    return QStringLiteral("в банке в состоянии «%1»").arg(Status.trimmed());
}

// This text is both stored and compared in SQL. If it changed, rows holding the old word would no
// longer match the condition in MarkOrdersSent.
QString SentStatus() {
    return QStringLiteral("Отправлено");
}

QString ExecutedStatus() {
    return QStringLiteral("Исполнено");
}

TOrderBankState ReadOrderBankState(const QString& connectStr, int id) {
    TSqlSession session(connectStr);
    TOrderBankState state;
    // With no such order the lambda does not run, and the state keeps its empty status and invalid
    // dates.
    session.ForEachRow(
        QStringLiteral("SELECT Status_bank, Date_otpravleno, Date_spisano FROM Platechky WHERE "
                       "id = %1")
            .arg(id),
        [&](TODBCStatement& row) {
            state.Status = row.Fields(0)->AsString().trimmed();
            state.Sent = DayOf(row, 1);
            state.Debited = DayOf(row, 2);
        });
    return state;
}

void MarkOrdersSent(const QString& connectStr, const QList<int>& ids, const QDate& day) {
    // An empty list ends here, before a connection or a transaction is opened.
    if (ids.isEmpty()) {
        return;
    }
    TSqlSession session(connectStr);
    // One transaction spans all the batches. An exception on the way skips the Commit below, so no
    // batch is committed alone.
    session.Begin();
    // The keys are the program's own integers and the day its own date: nothing from outside
    // goes into the text.
    constexpr int KeysPerStatement = 500;
    // Keeps the IN list of a statement bounded: 1200 keys go as 500, 500 and 200.
    for (int first = 0; first < ids.size(); first += KeysPerStatement) {
        QStringList keys;
        for (int i = first; i < std::min<int>(ids.size(), first + KeysPerStatement); ++i) {
            keys << QString::number(ids[i]);
        }
        const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
        // Picks orders with no status or already sent. An executed order, or one with some other
        // status, drops out even if its key is in the list.
        const QString condition = QStringLiteral(
                                      "id IN (%1) AND (Status_bank IS NULL OR Status_bank = '' OR "
                                      "Status_bank = '%2')")
                                      .arg(keys.join(QLatin1Char(',')), SentStatus());
        // Must come before the UPDATE. Afterwards the rows would already hold the new status and
        // day, and RecordSentInHistory would find no difference to record.
        if (!ServerKeepsOrderHistory(session.DBMSKind())) {
            RecordSentInHistory(session, condition, dayText);
        }
        // {d '...'} is the ODBC escape for a date, which the driver turns into the database's own
        // form.
        session.Exec(QStringLiteral("UPDATE Platechky SET Status_bank = '%1', Date_otpravleno = "
                                    "{d '%2'} WHERE %3")
                         .arg(SentStatus(), dayText, condition));
    }
    session.Commit();
}

// Meant for a protected state. For any other, Description is empty and the sentence loses its
// middle.
QString AskChangeProtectedOrder(const TOrderBankState& state) {
    return QStringLiteral(
               "Поручение %1: банк мог его уже принять. Сохранить изменения? "
               "Состояние «%2» останется.")
        .arg(state.Description(), state.Status);
}

QString RefuseDeleteProtectedOrder(const QString& title, const TOrderBankState& state) {
    // Both texts go into a single arg call, so a "%2" inside the title is not taken for a
    // placeholder.
    return QStringLiteral(
               "Поручение %1 %2: удалить его нельзя, оно остается в истории "
               "обмена с банком.")
        .arg(title, state.Description());
}

}  // namespace platdoc
