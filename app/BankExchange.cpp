/*
 * Carries payment orders between the database and the bank, in both directions. Outbound,
 * OrdersForBank turns the records of a period into exchange orders and attaches the faults the
 * checks found; it writes no file itself. Inbound, a statement passes through one
 * TStatementImport: Add matches documents one at a time and only remembers what became of them,
 * then Finish sorts the outcomes, checks the balances and writes the marks. Finish must follow the
 * last Add, because the outcomes, the turnovers and the open transaction they share are complete
 * only then.
 */
#include "BankExchange.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QSet>

#include "DateTime.h"
#include "Exceptions.h"
#include "MoneyText.h"
#include "ODBCStmt.h"
#include "OrderHistory.h"
#include "PlatDoc.h"
#include "Requisites.h"
#include "SqlSession.h"
#include "StartUp.h"

namespace platdoc {

namespace {

QDate DateOf(TDateTime value) {
    // NoDate becomes a null QDate, so isValid() can later tell a blank date from a real one, as
    // OrderProblems does with the order's date.
    return value == NoDate ? QDate() : QDateFromDateTime(value);
}

// {d 'YYYY-MM-DD'}: the program's own date, never text from a file.
QString SqlDate(const QDate& date) {
    // Expects a valid date: 1 December 2026 gives {d '2026-12-01'}, the ODBC escape that the
    // driver turns into the server's own syntax. The callers keep to this, since they use only
    // dates that passed isValid().
    return QStringLiteral("{d '") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("'}");
}

QString SameAmount(const QString& text) {
    try {
        // Orders are matched to documents by comparing text, so a stored amount first takes the
        // exchange file's form. An amount that has no such form yields an empty string instead of
        // stopping the whole import over one row.
        return ExchangeAmount(text);
    } catch (const Exception&) {
        return QString();
    }
}

QString DocumentTitle(const TStatementDocument& document) {
    // The strings go into a single arg call because it fills its places in one pass: a document
    // number that itself contains %3 stays as it is and is not replaced by a later value.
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

// Reads whichever record doc stands on, so OrdersForBank calls it before moving its list on.
// Trimming the number lets OrderProblems treat one made of blanks as missing.
TExchangeOrder ExchangeOrderOf(TPlatDoc& doc) {
    TExchangeOrder order;
    order.Number = doc.PlatNum().Value().trimmed();
    order.Date = DateOf(doc.PlatDate().Value());
    order.Amount = doc.summa().Value();
    // Filled by position: account, name, INN, KPP, bank name, BIK, correspondent account. All are
    // text, so two swapped entries would still compile and send the wrong requisites to the bank.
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

// Only the fields the requisite checks take are passed. The order's own number and date are not
// among them, which is why OrderProblems tests those two itself.
TOrderRequisites RequisitesOf(const TExchangeOrder& order) {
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
    // The one pair whose names do not resemble each other: the exchange order's Code is what the
    // checks know as Uin.
    requisites.Uin = order.Code;
    return requisites;
}

// Gathers all the faults instead of stopping at the first, so the clerk sees everything wrong with
// an order at once. The caller decides whether a faulty order still goes out.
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
            // Called only for the exception it may throw; the converted text is dropped. A blank
            // amount does not get here, so it is not reported as unreadable.
            ExchangeAmount(order.Amount);
        } catch (const EConvertError& error) {
            problems << QStringLiteral("сумма: ") + error.Message();
        }
    }
    for (const TLostCharacters& lost : CharactersOutsideCp1251ByField(order)) {
        problems << QStringLiteral(
                        "%1: знаки «%2» не записываются в файл банка, в файле на месте "
                        "каждого будет «?»")
                        .arg(lost.Field, lost.Characters);
    }
    for (const TRequisiteFailure& failure : CheckOrderRequisites(RequisitesOf(order))) {
        problems << OrderFieldCaption(failure.Field) + QStringLiteral(": ") + failure.Reason;
    }
    return problems;
}

std::vector<TBankOrder> OrdersForBank(const QString& connectStr, const QDate& from, const QDate& to,
                                      const QList<int>& ids) {
    TPlatDocList list(connectStr);
    // Both ends of the period have to be set before Load, which reads the list by them.
    list.SetPeriodStart(DateTimeFromQDate(from));
    list.SetPeriodEnd(DateTimeFromQDate(to));
    list.Load();
    // A set makes the test in the loop cheap for a long selection. An empty ids means no filter,
    // not an empty result: each record of the period then passes.
    const QSet<int> wanted(ids.begin(), ids.end());
    std::vector<TBankOrder> orders;
    for (; !list.ReadStatement()->Eof(); list.MoveNext()) {
        if (!wanted.isEmpty() && !wanted.contains(list.id().Value())) {
            // MoveNext is the loop's step and runs after continue too, so a record left out cannot
            // hold the loop in place.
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

namespace {

// Kopecks of an amount the statement reader has already accepted ("-1234.05" form).
qint64 Kopecks(const QString& text) {
    // Whole kopecks keep sums exact, which binary fractions would not. With two decimals enforced,
    // dropping the point is the same as multiplying by 100: "-1234.05" becomes "-123405" and then
    // -123405. Text that cannot be read counts as 0.
    const TMoneyReading reading = ReadMoneyText(text, {2, true});
    return reading ? reading.TextWithFraction(2).remove(QLatin1Char('.')).toLongLong() : 0;
}

// The sign is written apart from the digits because dividing a small negative amount would lose
// it: -5 kopecks has 0 whole roubles, yet must read "-0.05". The remainder is padded to two digits
// for the same reason that 5 kopecks is .05 and not .5.
QString MoneyOf(qint64 kopecks) {
    const qint64 magnitude = kopecks < 0 ? -kopecks : kopecks;
    return QStringLiteral("%1%2.%3")
        .arg(kopecks < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// 64 bits of a SHA-1: a collision among a million documents is a chance in ten million million.
quint64 Digest(const QString& text) {
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    quint64 value = 0;
    // Packs the first 8 of the hash's 20 bytes, the earliest ending up highest. A plain integer is
    // a smaller key for FSeen than the text it stands for.
    for (int i = 0; i < 8; ++i) {
        value = value << 8 | static_cast<unsigned char>(hash.at(i));
    }
    return value;
}

// Applies a statement document by document over one connection and one transaction: orders are
// read once per day the statement names, and the marks are written at the end, so a statement of
// any length costs a handful of round trips per day.
class TStatementImport {
  public:
    // The transaction opens before the first order is read and is committed only at the end of
    // Finish. An exception on the way therefore skips the commit.
    explicit TStatementImport(const QString& connectStr) : FSession(connectStr) {
        FSession.Begin();
    }

    void Add(const TStatementDocument& document);
    TStatementResult Finish(const TBankStatement& statement);

  private:
    struct TOrderRow {
        int Id;
        // Number and account are trimmed and the amount is in the exchange form, ready for the
        // plain text comparison in Add.
        QString Number, Amount, PayerAccount;
    };
    enum TOutcomeKind { okDebited, okNotDebited, okNoOrder };
    // What became of one document; a few bytes each, as a statement may hold very many.
    struct TOutcome {
        TOutcomeKind Kind = okNoOrder;
        bool Conflict = false;
        QDate Debited;
        QList<int> Ids;
        int Listing = -1;  // into FListings, for a document that is not our debited order
    };
    struct TListing {
        QString Title, Payer, PayerAccount, RecipientAccount, Amount;
    };
    struct TSeen {
        // Content is the digest of the first copy's fields and Line is where that copy stood.
        // Outcome is an index into FOutcomes, not a pointer, since that vector moves its elements
        // as it grows.
        quint64 Content;
        qint64 Line;
        std::size_t Outcome;
    };
    // Both sums are in kopecks, as the documents themselves give them.
    struct TTurnover {
        qint64 Debit = 0;
        qint64 Credit = 0;
    };

    const std::vector<TOrderRow>& OrdersOf(const QDate& date);
    void CheckBalances(const TBankStatement& statement, TStatementResult& result) const;

    TSqlSession FSession;
    // Orders by payment date. A day without orders is stored too, as an empty vector, so it is not
    // queried again.
    QHash<QDate, std::vector<TOrderRow>> FOrders;
    QHash<quint64, TSeen> FSeen;
    std::vector<TOutcome> FOutcomes;
    std::vector<TListing> FListings;
    // Keyed by account, and holding the other parties' accounts as well as our own; CheckBalances
    // looks up just those the statement has sections for.
    QHash<QString, TTurnover> FTurnovers;
    QStringList FProblems;
    int FRepeated = 0;
};

// Queries a day on its first use and answers from FOrders afterwards. The reference points into
// the hash and may go stale when another day is inserted, so a caller has to finish with it before
// asking for the next date, as the loop in Add does.
const std::vector<TStatementImport::TOrderRow>& TStatementImport::OrdersOf(const QDate& date) {
    auto found = FOrders.find(date);
    if (found != FOrders.end()) {
        return *found;
    }
    std::vector<TOrderRow> rows;
    for (const QStringList& row :
         FSession.Rows(QStringLiteral("SELECT id, PlatNum, summa, Acc_debet FROM Platechky WHERE "
                                      "PlatDate = ") +
                       SqlDate(date))) {
        rows.push_back({row[0].toInt(), row[1].trimmed(),
                        SameAmount(TZOLCustomObject::DecimalFromResultText(row[2])),
                        row[3].trimmed()});
    }
    return *FOrders.insert(date, std::move(rows));
}

void TStatementImport::Add(const TStatementDocument& document) {
    const QString amount = document.Amount();
    const QString payerAccount = document.PayerAccount();
    const QString recipientAccount = document.RecipientAccount();
    // The same payment: kind, number, date, amount and both accounts. A copy must agree in all
    // the rest too.
    const quint64 identity =
        Digest(QStringList{document.Kind, document.Number(), document.Value(QStringLiteral("Дата")),
                           amount, payerAccount, recipientAccount}
                   .join(QChar(0x1F)));
    QStringList keys = document.Values.keys();
    // Sorted so that two copies with equal fields give equal text, whatever order the container
    // returns its keys in.
    keys.sort();
    QString content;
    for (const QString& key : std::as_const(keys)) {
        content += key + QLatin1Char('=') + document.Values.value(key) + QChar(0x1F);
    }
    const quint64 digest = Digest(content);
    const auto seen = FSeen.constFind(identity);
    if (seen != FSeen.constEnd()) {
        // Later copies are compared with the first one. An equal copy is only counted; the first
        // that differs marks the outcome as a conflict and is reported, and further differing
        // copies add no second message. In either case the document goes no further, so its money
        // enters the turnovers once.
        if (seen->Content == digest) {
            ++FRepeated;
        } else if (!FOutcomes[seen->Outcome].Conflict) {
            FOutcomes[seen->Outcome].Conflict = true;
            FProblems << QStringLiteral(
                             "%1 — повторен со строки %2 с другими реквизитами; ни одна копия не "
                             "учтена")
                             .arg(DocumentTitle(document))
                             .arg(seen->Line);
        }
        return;
    }
    // FOutcomes.size() is the index this document's outcome will get, as the push_back at the end
    // of this method is the next one. An early return added in between would leave the entry
    // pointing at another document's outcome.
    FSeen.insert(identity, {digest, document.Line, FOutcomes.size()});

    const qint64 kopecks = Kopecks(amount);
    // A payment of 100.50 from account A to B adds 10050 to A's debit and 10050 to B's credit. The
    // debit waits for a debit date, because a document the bank has not debited is not part of its
    // outgoing total.
    if (document.DebitDate().isValid()) {
        FTurnovers[payerAccount].Debit += kopecks;
    }
    FTurnovers[recipientAccount].Credit += kopecks;

    TOutcome outcome;
    const QDate date = document.Date();
    if (date.isValid()) {
        // Orders of that day; number, amount and account are compared here, as text.
        for (const TOrderRow& row : OrdersOf(date)) {
            if (row.Number == document.Number() && row.Amount == amount &&
                row.PayerAccount == payerAccount) {
                // All matching rows are kept, so Ids may hold several orders for one document.
                outcome.Ids.append(row.Id);
            }
        }
    }
    // A document without a matching order stays okNoOrder even if it has a debit date, as an
    // incoming payment from somebody else may have.
    if (!outcome.Ids.isEmpty()) {
        outcome.Kind = document.DebitDate().isValid() ? okDebited : okNotDebited;
        outcome.Debited = document.DebitDate();
    }
    // Only documents that will be named in the result need their text kept. A debited order is
    // reported by count alone, so its Listing stays -1 and its Ids go on to the update.
    if (outcome.Kind != okDebited) {
        const QString payer = document.Value(QStringLiteral("Плательщик")).isEmpty()
                                  ? document.Value(QStringLiteral("Плательщик1"))
                                  : document.Value(QStringLiteral("Плательщик"));
        const QString inn = document.Value(QStringLiteral("ПлательщикИНН"));
        outcome.Listing = static_cast<int>(FListings.size());
        FListings.push_back({DocumentTitle(document),
                             inn.isEmpty() ? payer : QStringLiteral("%1, ИНН %2").arg(payer, inn),
                             payerAccount, recipientAccount, amount});
        outcome.Ids.clear();
    }
    FOutcomes.push_back(std::move(outcome));
}

void TStatementImport::CheckBalances(const TBankStatement& statement,
                                     TStatementResult& result) const {
    const QString start = QStringLiteral("НачальныйОстаток");
    const QString in = QStringLiteral("ВсегоПоступило");
    const QString out = QStringLiteral("ВсегоСписано");
    const QString end = QStringLiteral("КонечныйОстаток");
    QHash<QString, TTurnover> stated;
    QStringList order;
    for (const TStatementAccount& section : statement.Accounts) {
        const QString account = section.Values.value(QStringLiteral("РасчСчет"));
        const QHash<QString, QString>& v = section.Values;
        // The first check concerns one section by itself and needs all four figures. With 100.00
        // at the start, 50.00 received and 30.00 paid out, the closing balance has to be 120.00; a
        // section lacking a figure is not judged.
        if (v.contains(start) && v.contains(in) && v.contains(out) && v.contains(end)) {
            const qint64 computed = Kopecks(v[start]) + Kopecks(v[in]) - Kopecks(v[out]);
            if (computed != Kopecks(v[end])) {
                result.Problems << QStringLiteral(
                                       "Строка %1: по счету %2 начальный остаток %3 + поступило "
                                       "%4 − списано %5 = %6, а конечный остаток в выписке %7")
                                       .arg(section.Line)
                                       .arg(account, MoneyOf(Kopecks(v[start])),
                                            MoneyOf(Kopecks(v[in])), MoneyOf(Kopecks(v[out])),
                                            MoneyOf(computed), MoneyOf(Kopecks(v[end])));
            }
        }
        if (account.isEmpty() || !v.contains(in) || !v.contains(out)) {
            continue;
        }
        // An account may have several sections, so the stated totals are summed before they are
        // compared with the documents. The separate list keeps the accounts in the statement's
        // order, which QHash does not.
        if (!stated.contains(account)) {
            order << account;
        }
        stated[account].Credit += Kopecks(v[in]);
        stated[account].Debit += Kopecks(v[out]);
    }
    for (const QString& account : std::as_const(order)) {
        // value() gives zero turnovers for an account no document touched, so a statement that
        // claims movement there is still reported.
        const TTurnover documents = FTurnovers.value(account);
        const TTurnover& given = stated[account];
        if (documents.Credit != given.Credit) {
            result.Problems << QStringLiteral(
                                   "По счету %1 документы выписки дают поступления %2, а в "
                                   "выписке ВсегоПоступило %3")
                                   .arg(account, MoneyOf(documents.Credit), MoneyOf(given.Credit));
        }
        if (documents.Debit != given.Debit) {
            result.Problems << QStringLiteral(
                                   "По счету %1 документы выписки дают списания %2, а в выписке "
                                   "ВсегоСписано %3")
                                   .arg(account, MoneyOf(documents.Debit), MoneyOf(given.Debit));
        }
    }
}

TStatementResult TStatementImport::Finish(const TBankStatement& statement) {
    TStatementResult result;
    result.Repeated = FRepeated;
    result.Problems = FProblems;
    // The accounts the statement is about, from its header and its sections. They tell a payment
    // received from other documents without an order.
    QSet<QString> own;
    if (const QString account = statement.Header.value(QStringLiteral("РасчСчет"));
        !account.isEmpty()) {
        own.insert(account);
    }
    for (const TStatementAccount& section : statement.Accounts) {
        if (const QString account = section.Values.value(QStringLiteral("РасчСчет"));
            !account.isEmpty()) {
            own.insert(account);
        }
    }
    // Grouped by debit date because one UPDATE sets a single date for all the orders it names.
    QMap<QDate, QList<int>> executed;
    for (const TOutcome& outcome : FOutcomes) {
        // Add has already put the conflict among the problems, so the document is neither marked
        // nor listed a second time.
        if (outcome.Conflict) {
            continue;
        }
        if (outcome.Kind == okDebited) {
            executed[outcome.Debited] += outcome.Ids;
            result.Executed += static_cast<int>(outcome.Ids.size());
            continue;
        }
        const TListing& listing = FListings[static_cast<std::size_t>(outcome.Listing)];
        if (outcome.Kind == okNotDebited) {
            result.Unmatched << listing.Title + QStringLiteral(" — банк его не списал");
        } else if (own.contains(listing.RecipientAccount) && !own.contains(listing.PayerAccount)) {
            result.Incoming << QStringLiteral("%1 — поступило %2 от %3")
                                   .arg(listing.Title, listing.Amount,
                                        listing.Payer.isEmpty()
                                            ? QStringLiteral("плательщика без имени")
                                            : listing.Payer);
        } else {
            result.Unmatched << listing.Title + QStringLiteral(" — нет такого поручения");
        }
    }
    // Mismatches are only reported; the marks below are written all the same.
    CheckBalances(statement, result);
    // A few statements per day of debits, whatever the number of orders.
    constexpr qsizetype IdsPerUpdate = 500;
    const bool writeHistory = !ServerKeepsOrderHistory(FSession.DBMSKind());
    for (auto it = executed.cbegin(); it != executed.cend(); ++it) {
        const QString day = it.key().toString(QStringLiteral("yyyy-MM-dd"));
        // Keeps the IN list bounded: 1200 orders of one day go in three updates, of 500, 500 and
        // 200.
        for (qsizetype first = 0; first < it.value().size(); first += IdsPerUpdate) {
            QStringList ids;
            for (int id : it.value().mid(first, IdsPerUpdate)) {
                ids << QString::number(id);
            }
            // The old values have to be read before the UPDATE below overwrites them. Only a field
            // that really changes gets a history row, so an order that already has this status and
            // date adds none.
            if (writeHistory) {
                // The history the server does not keep itself: what changes, in this transaction.
                for (const QStringList& row : FSession.Rows(
                         QStringLiteral("SELECT id, Status_bank, Date_spisano FROM Platechky WHERE "
                                        "id IN (%1)")
                             .arg(ids.join(QStringLiteral(", "))))) {
                    const int id = row.value(0).toInt();
                    if (row.value(1) != ExecutedStatus()) {
                        FSession.Exec(OrderHistoryInsert(
                            id, LocalUserName(), QStringLiteral("update"),
                            QStringLiteral("status_bank"), row.value(1), ExecutedStatus()));
                    }
                    // The first ten characters are the date alone, so a stored "2026-12-01
                    // 00:00:00" equals "2026-12-01" and is not taken for a change.
                    if (row.value(2).left(10) != day) {
                        FSession.Exec(OrderHistoryInsert(
                            id, LocalUserName(), QStringLiteral("update"),
                            QStringLiteral("date_spisano"), row.value(2).left(10), day));
                    }
                }
            }
            FSession.Exec(
                QStringLiteral("UPDATE Platechky SET Status_bank = '%1', Date_spisano = "
                               "%2 WHERE id IN (%3)")
                    .arg(ExecutedStatus(), SqlDate(it.key()), ids.join(QStringLiteral(", "))));
        }
    }
    // Last of all, so the marks of all days and their history rows take effect together.
    FSession.Commit();
    return result;
}

}  // namespace

TStatementResult ApplyBankStatement(const QString& connectStr, const TBankStatement& statement) {
    TStatementImport import(connectStr);
    for (const TStatementDocument& document : statement.Documents) {
        import.Add(document);
    }
    return import.Finish(statement);
}

TStatementResult ImportBankStatementFile(const QString& connectStr, const QString& path) {
    // Created before the file is read, because documents reach Add while the reading is still
    // going on. If the reader throws halfway, Finish is not reached and nothing is committed. The
    // statement it returns supplies the header and account sections that Finish needs.
    TStatementImport import(connectStr);
    const TBankStatement statement = StreamBankStatementFile(
        path, [&](const TStatementDocument& document) { import.Add(document); });
    return import.Finish(statement);
}

}  // namespace platdoc
