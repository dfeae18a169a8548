#include "OrderBankState.h"

#include <QStringList>

#include "DateTime.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "SqlSession.h"

namespace platdoc {

namespace {

QString DayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate DayOf(TODBCStatement& statement, int column) {
    TODBCField* field = statement.Fields(column);
    return field->IsNull() ? QDate() : QDateFromDateTime(field->AsDateTime());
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
    return QStringLiteral("в банке в состоянии «%1»").arg(Status.trimmed());
}

QString SentStatus() {
    return QStringLiteral("Отправлено");
}

QString ExecutedStatus() {
    return QStringLiteral("Исполнено");
}

TOrderBankState ReadOrderBankState(const QString& connectStr, int id) {
    TSqlSession session(connectStr);
    TOrderBankState state;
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
    if (ids.isEmpty()) {
        return;
    }
    TSqlSession session(connectStr);
    session.Begin();
    // The keys are the program's own integers and the day its own date: nothing from outside
    // goes into the text.
    constexpr int KeysPerStatement = 500;
    for (int first = 0; first < ids.size(); first += KeysPerStatement) {
        QStringList keys;
        for (int i = first; i < std::min<int>(ids.size(), first + KeysPerStatement); ++i) {
            keys << QString::number(ids[i]);
        }
        session.Exec(QStringLiteral("UPDATE Platechky SET Status_bank = '%1', Date_otpravleno = "
                                    "{d '%2'} WHERE id IN (%3) AND (Status_bank IS NULL OR "
                                    "Status_bank = '' OR Status_bank = '%1')")
                         .arg(SentStatus(), day.toString(QStringLiteral("yyyy-MM-dd")),
                              keys.join(QLatin1Char(','))));
    }
    session.Commit();
}

QString AskChangeProtectedOrder(const TOrderBankState& state) {
    return QStringLiteral(
               "Поручение %1: банк мог его уже принять. Сохранить изменения? "
               "Состояние «%2» останется.")
        .arg(state.Description(), state.Status);
}

QString RefuseDeleteProtectedOrder(const QString& title, const TOrderBankState& state) {
    return QStringLiteral(
               "Поручение %1 %2: удалить его нельзя, оно остается в истории "
               "обмена с банком.")
        .arg(title, state.Description());
}

}  // namespace platdoc
