#include "BankExchange.h"

#include <QHash>
#include <QSet>

#include "DateTime.h"
#include "Exceptions.h"
#include "ODBCStmt.h"
#include "OrderHistory.h"
#include "PlatDoc.h"
#include "Requisites.h"
#include "SqlSession.h"
#include "StartUp.h"

namespace platdoc {

namespace {

QDate DateOf(TDateTime value) {
    return value == NoDate ? QDate() : QDateFromDateTime(value);
}

// {d 'YYYY-MM-DD'}: the program's own date, never text from a file.
QString SqlDate(const QDate& date) {
    return QStringLiteral("{d '") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("'}");
}

QString SameAmount(const QString& text) {
    try {
        return ExchangeAmount(text);
    } catch (const Exception&) {
        return QString();
    }
}

QString DocumentTitle(const TStatementDocument& document) {
    return QStringLiteral("Строка %1: № %2 от %3 на %4, счет плательщика %5")
        .arg(document.Line)
        .arg(document.Number(), document.Value(QStringLiteral("Дата")),
             document.Value(QStringLiteral("Сумма")), document.PayerAccount());
}

}  // namespace

QString TBankOrder::Title() const {
    return QStringLiteral("№ %1 от %2")
        .arg(Order.Number, Order.Date.toString(QStringLiteral("dd.MM.yyyy")));
}

TExchangeOrder ExchangeOrderOf(TPlatDoc& doc) {
    TExchangeOrder order;
    order.Number = doc.PlatNum().Value().trimmed();
    order.Date = DateOf(doc.PlatDate().Value());
    order.Amount = doc.summa().Value();
    order.Payer = {doc.Acc_debet().Value(),       doc.Name_debet().Value(),
                   doc.Inn_debet().Value(),       doc.Kpp_debet().Value(),
                   doc.Name_bank_debet().Value(), doc.BIK_bank_debet().Value(),
                   doc.Acc_bank_debet().Value()};
    order.Recipient = {doc.Acc_credit().Value(),       doc.Name_credit().Value(),
                       doc.Inn_credit().Value(),       doc.Kpp_credit().Value(),
                       doc.Name_bank_credit().Value(), doc.BIK_bank_credit().Value(),
                       doc.Acc_bank_credit().Value()};
    order.PaymentKind = doc.vid().Value();
    order.OperationKind = doc.vid_op().Value();
    order.Code = doc.kod().Value();
    order.Status = doc.Status_sost().Value();
    order.Kbk = doc.KBK().Value();
    order.Oktmo = doc.OKTMO().Value();
    order.Basis = doc.Osn_plat().Value();
    order.Period = doc.Nalog_period().Value();
    order.DocNumber = doc.Nom_doc().Value();
    order.DocDate = doc.Date_doc().Value();
    order.Priority = doc.Ocher_plat().Value();
    order.Term = DateOf(doc.Srok_plat().Value());
    order.Purpose = doc.description().Value();
    return order;
}

QStringList OrderProblems(const TExchangeOrder& order) {
    QStringList problems;
    if (order.Number.isEmpty() || order.Number == QLatin1String("0")) {
        problems << QStringLiteral("нет номера");
    }
    if (!order.Date.isValid()) {
        problems << QStringLiteral("нет даты");
    }
    // The exchange file writes roubles and kopecks only: a finer, negative or unreadable amount
    // cannot go to the bank at all.
    if (!order.Amount.trimmed().isEmpty()) {
        try {
            ExchangeAmount(order.Amount);
        } catch (const EConvertError& error) {
            problems << QStringLiteral("сумма: ") + error.Message();
        }
    }
    const QString outside = CharactersOutsideCp1251(order);
    if (!outside.isEmpty()) {
        problems
            << QStringLiteral("знаки «%1» не записываются в файл банка (будут «?»)").arg(outside);
    }
    TOrderRequisites requisites;
    requisites.PayerInn = order.Payer.Inn;
    requisites.PayerKpp = order.Payer.Kpp;
    requisites.PayerName = order.Payer.Name;
    requisites.PayerAccount = order.Payer.Account;
    requisites.PayerBik = order.Payer.Bik;
    requisites.PayerBankAccount = order.Payer.CorrAccount;
    requisites.RecipientInn = order.Recipient.Inn;
    requisites.RecipientKpp = order.Recipient.Kpp;
    requisites.RecipientName = order.Recipient.Name;
    requisites.RecipientAccount = order.Recipient.Account;
    requisites.RecipientBik = order.Recipient.Bik;
    requisites.RecipientBankAccount = order.Recipient.CorrAccount;
    requisites.Amount = order.Amount;
    requisites.Purpose = order.Purpose;
    requisites.Priority = order.Priority;
    requisites.Status = order.Status;
    requisites.Kbk = order.Kbk;
    requisites.Oktmo = order.Oktmo;
    requisites.Basis = order.Basis;
    requisites.Period = order.Period;
    requisites.DocumentNumber = order.DocNumber;
    requisites.DocumentDate = order.DocDate;
    requisites.Uin = order.Code;
    for (const TRequisiteFailure& failure : CheckOrderRequisites(requisites)) {
        problems << OrderFieldCaption(failure.Field) + QStringLiteral(": ") + failure.Reason;
    }
    return problems;
}

std::vector<TBankOrder> OrdersForBank(const QString& connectStr, const QDate& from, const QDate& to,
                                      const QList<int>& ids) {
    TPlatDocList list(connectStr);
    list.SetPeriodStart(DateTimeFromQDate(from));
    list.SetPeriodEnd(DateTimeFromQDate(to));
    list.Load();
    const QSet<int> wanted(ids.begin(), ids.end());
    std::vector<TBankOrder> orders;
    for (; !list.ReadStatement()->Eof(); list.MoveNext()) {
        if (!wanted.isEmpty() && !wanted.contains(list.id().Value())) {
            continue;
        }
        TBankOrder order;
        order.Id = list.id().Value();
        order.Order = ExchangeOrderOf(list);
        order.Problems = OrderProblems(order.Order);
        orders.push_back(order);
    }
    return orders;
}

TExchangeHeader BankFileHeader(const QDate& from, const QDate& to) {
    return {ReadStartUpSettings().ApplicationTitle, QString(), QDateTime::currentDateTime(), from,
            to};
}

QString DefaultBankFileName() {
    return QStringLiteral("platdoc_to_bank_%1.txt")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

TStatementResult ApplyBankStatement(const QString& connectStr, const TBankStatement& statement) {
    TSqlSession session(connectStr);
    // One connection for the reads and the writes: with auto-commit each read would connect anew.
    session.Begin();
    TStatementResult result;
    QList<QPair<int, QDate>> executed;
    // The orders of each day the statement names, read once per day.
    QHash<QDate, std::vector<QStringList>> ordersOfDay;
    for (const TStatementDocument& document : statement.Documents) {
        const QDate date = document.Date();
        QList<int> matches;
        if (date.isValid()) {
            auto day = ordersOfDay.find(date);
            if (day == ordersOfDay.end()) {
                day = ordersOfDay.insert(
                    date, session.Rows(QStringLiteral("SELECT id, PlatNum, summa, Acc_debet FROM "
                                                      "Platechky WHERE PlatDate = ") +
                                       SqlDate(date)));
            }
            // Number, amount and account are compared here, as text.
            for (const QStringList& row : *day) {
                if (row[1].trimmed() == document.Number() &&
                    SameAmount(TZOLCustomObject::DecimalFromResultText(row[2])) ==
                        document.Amount() &&
                    row[3].trimmed() == document.PayerAccount()) {
                    matches.append(row[0].toInt());
                }
            }
        }
        if (matches.isEmpty()) {
            result.Unmatched << DocumentTitle(document) + QStringLiteral(" — нет такого поручения");
        } else if (!document.DebitDate().isValid()) {
            result.Unmatched << DocumentTitle(document) + QStringLiteral(" — банк его не списал");
        } else {
            for (int id : matches) {
                executed.append({id, document.DebitDate()});
            }
        }
    }
    const bool writeHistory = !ServerKeepsOrderHistory(session.DBMSKind());
    for (const auto& [id, debited] : executed) {
        if (writeHistory) {
            for (const QStringList& row : session.Rows(
                     QStringLiteral("SELECT Status_bank, Date_spisano FROM Platechky WHERE id = %1")
                         .arg(id))) {
                const QString status = ExecutedStatus();
                const QString day = debited.toString(QStringLiteral("yyyy-MM-dd"));
                if (row.value(0) != status) {
                    session.Exec(OrderHistoryInsert(id, LocalUserName(), QStringLiteral("update"),
                                                    QStringLiteral("status_bank"), row.value(0),
                                                    status));
                }
                if (row.value(1).left(10) != day) {
                    session.Exec(OrderHistoryInsert(id, LocalUserName(), QStringLiteral("update"),
                                                    QStringLiteral("date_spisano"),
                                                    row.value(1).left(10), day));
                }
            }
        }
        session.Exec(QStringLiteral("UPDATE Platechky SET Status_bank = '%1', Date_spisano = %2 "
                                    "WHERE id = %3")
                         .arg(ExecutedStatus(), SqlDate(debited))
                         .arg(id));
    }
    session.Commit();
    result.Executed = static_cast<int>(executed.size());
    return result;
}

}  // namespace platdoc
