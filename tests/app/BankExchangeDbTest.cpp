/*
 * Runs the bank exchange functions against a Platechky table, once for each database kind. Orders
 * go in through TPlatDocOne, are read for the bank by OrdersForBank, and get their bank state from
 * MarkOrdersSent and ApplyBankStatement. The outcome is then read from the returned
 * TStatementResult, from ReadOrderBankState or by plain SQL. Statements are built in memory as key
 * and value maps, so no file is parsed here. Each test makes its own schema and has to create the
 * table before the first insert.
 */
#include <gtest/gtest.h>

#include "BankExchange.h"
#include "DateTime.h"
#include "PlatDoc.h"
#include "SqlSession.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

// Holds no state of its own. The parameter names the database kind, and each test passes it to
// TTestSchema, so tests share no rows through the fixture.
class BankExchangeDb : public ::testing::TestWithParam<QString> {};

// Two orders of one day that differ only in amount: the statement's document picks its own.
TEST_P(BankExchangeDb, StatementMarksOnlyTheMatchingOrder) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    // Number, date and both accounts are the same in the two orders, which leaves the amount as
    // the only thing that can tell them apart.
    for (const char* amount : {"1234.50", "99.00"}) {
        TPlatDocOne doc(schema.ConnectionString());
        doc.PlatNum().SetValue(QStringLiteral("7"));
        doc.PlatDate().SetValue(EncodeDate(2026, 12, 1));
        doc.summa().SetValue(QString::fromUtf8(amount));
        doc.Acc_debet().SetValue(QStringLiteral("40702810100000001234"));
        doc.Acc_credit().SetValue(QStringLiteral("40702810200000005678"));
        doc.BIK_bank_credit().SetValue(QStringLiteral("044525225"));
        doc.Name_bank_debet().SetValue(QStringLiteral("ПАО Сбербанк\nг. Москва"));
        doc.description().SetValue(QStringLiteral("Оплата"));
        doc.Insert(-1);
    }
    // The range starts and ends on the orders' own day, so both ends have to count as inside it.
    const std::vector<TBankOrder> orders =
        OrdersForBank(schema.ConnectionString(), QDate(2026, 12, 1), QDate(2026, 12, 1));
    // An assertion that stops the test, because orders[0] is read next and again at the end.
    ASSERT_EQ(orders.size(), 2u);
    // The bank's name and city share one column with a line break between them, and the break has
    // to survive the way into the table and out again.
    EXPECT_EQ(orders[0].Order.Payer.BankName, QStringLiteral("ПАО Сбербанк\nг. Москва"));

    TBankStatement statement;
    TStatementDocument document;
    document.Line = 12;
    // The sum is written 1234.5 while the order was given 1234.50, so the match has to compare
    // amounts and not their texts.
    document.Values = {{"Номер", "7"},
                       {"Дата", "01.12.2026"},
                       {"Сумма", "1234.5"},
                       {"ПлательщикСчет", "40702810100000001234"},
                       {"ДатаСписано", "03.12.2026"}};
    // push_back stores a copy, so changing the sum afterwards gives a second document and leaves
    // the first as it was.
    statement.Documents.push_back(document);
    // 5.00 is the amount of neither order (1234.50 and 99.00), so this document has to end among
    // the unmatched.
    document.Values["Сумма"] = QStringLiteral("5.00");
    statement.Documents.push_back(document);
    const TStatementResult result = ApplyBankStatement(schema.ConnectionString(), statement);
    EXPECT_EQ(result.Executed, 1);
    ASSERT_EQ(result.Unmatched.size(), 1);
    // The message carries the sum of the document that failed, which shows that the 5.00 copy was
    // rejected and not the 1234.5 one.
    EXPECT_TRUE(result.Unmatched[0].contains(QStringLiteral("на 5.00")));

    // A single row comes back: the order of 99.00 keeps a NULL status although its number, date
    // and payer account fit the statement.
    EXPECT_EQ(schema.Column(QStringLiteral(
                  "SELECT Status_bank FROM Platechky WHERE Status_bank IS NOT NULL")),
              QStringList{QStringLiteral("Исполнено")});
    // Ties the mark to one order by its id, which the status query above cannot do. The ODBC date
    // escape lets the same query text run on each driver.
    EXPECT_EQ(schema.Column(QStringLiteral("SELECT id FROM Platechky WHERE Date_spisano = "
                                           "{d '2026-12-03'}")),
              QStringList{QString::number(orders[0].Id)});
}

// Fills what a statement document is matched on. The date and payer account are fixed to the
// values Debited uses, so a test steers the match by number and amount alone.
void InsertOrder(const QString& connectStr, const QString& number, const QString& amount) {
    TPlatDocOne doc(connectStr);
    doc.PlatNum().SetValue(number);
    doc.PlatDate().SetValue(EncodeDate(2026, 12, 1));
    doc.summa().SetValue(amount);
    doc.Acc_debet().SetValue(QStringLiteral("40702810100000001234"));
    doc.Insert(-1);
}

// The statement's side of InsertOrder: same day and payer account, debited two days later. Line is
// 12 for each document, so a test that compares messages by line has to set its own.
TStatementDocument Debited(const QString& number, const QString& amount) {
    TStatementDocument document;
    document.Line = 12;
    document.Values = {{"Номер", number},
                       {"Дата", "01.12.2026"},
                       {"Сумма", amount},
                       {"ПлательщикСчет", "40702810100000001234"},
                       {"ДатаСписано", "03.12.2026"}};
    return document;
}

// "70,00" is seventy roubles, not seven thousand: the order of 7000.00 stays as it was.
TEST_P(BankExchangeDb, CommaAmountOfAStatementMarksItsOwnOrder) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    // Both orders have number 8, so a reader that merely dropped the comma would turn 70,00 into
    // 7000 and mark the second one.
    InsertOrder(schema.ConnectionString(), QStringLiteral("8"), QStringLiteral("70.00"));
    InsertOrder(schema.ConnectionString(), QStringLiteral("8"), QStringLiteral("7000.00"));
    TBankStatement statement;
    statement.Documents.push_back(Debited(QStringLiteral("8"), QStringLiteral("70,00")));
    EXPECT_EQ(ApplyBankStatement(schema.ConnectionString(), statement).Executed, 1);
    // Selecting the amount of the marked rows checks two things at once: that one order was
    // marked, and that it was the one of 70.00.
    EXPECT_EQ(schema.Column(QStringLiteral("SELECT summa FROM Platechky WHERE Status_bank IS NOT "
                                           "NULL")),
              QStringList{QStringLiteral("70.00")});
}

// A statement none of whose documents can be an order (no date: no query is run) marks nothing
// and lists each document; the empty write at its end is no failure.
TEST_P(BankExchangeDb, StatementMatchingNoOrderListsEveryDocument) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    // This order agrees with the first document in number, amount and payer account, so only the
    // missing date keeps them apart.
    InsertOrder(schema.ConnectionString(), QStringLiteral("8"), QStringLiteral("70.00"));
    TBankStatement statement;
    for (const char* number : {"8", "9"}) {
        statement.Documents.push_back(Debited(QString::fromUtf8(number), QStringLiteral("70.00")));
        // The date is taken from the copy already in the statement, which is why back() is used
        // after the push.
        statement.Documents.back().Values.remove(QStringLiteral("Дата"));
    }
    const TStatementResult result = ApplyBankStatement(schema.ConnectionString(), statement);
    EXPECT_EQ(result.Executed, 0);
    EXPECT_EQ(result.Unmatched.size(), 2);
    // Counting in SQL yields one row holding 0, a firmer check than an empty result.
    EXPECT_EQ(schema.Column(QStringLiteral("SELECT count(*) FROM Platechky WHERE Status_bank IS "
                                           "NOT NULL")),
              QStringList{QStringLiteral("0")});
}

// Sent orders carry the day of the file; an executed one stays executed when sent again.
TEST_P(BankExchangeDb, SentStatusKeepsItsDayAndNeverUndoesExecution) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    InsertOrder(schema.ConnectionString(), QStringLiteral("8"), QStringLiteral("70.00"));
    InsertOrder(schema.ConnectionString(), QStringLiteral("9"), QStringLiteral("80.00"));
    // Sorting by id relies on ids growing with insertion: the first is order 8, which the
    // statement below debits, the second is order 9.
    const QStringList ids = schema.Column(QStringLiteral("SELECT id FROM Platechky ORDER BY id"));
    const int first = ids[0].toInt();
    const int second = ids[1].toInt();
    // An order that was only inserted has no bank state yet, so nothing protects it.
    EXPECT_FALSE(ReadOrderBankState(schema.ConnectionString(), first).Protected());

    // Both orders are sent on 1 December, but only the first is executed later, so the second
    // sending can show the difference between them.
    MarkOrdersSent(schema.ConnectionString(), {first, second}, QDate(2026, 12, 1));
    TOrderBankState state = ReadOrderBankState(schema.ConnectionString(), first);
    EXPECT_EQ(state.Status, QStringLiteral("Отправлено"));
    EXPECT_EQ(state.Sent, QDate(2026, 12, 1));
    EXPECT_TRUE(state.Protected());
    EXPECT_EQ(state.Description(), QStringLiteral("отправлено в банк 01.12.2026"));

    TBankStatement statement;
    statement.Documents.push_back(Debited(QStringLiteral("8"), QStringLiteral("70.00")));
    EXPECT_EQ(ApplyBankStatement(schema.ConnectionString(), statement).Executed, 1);
    // Sent again four days later. The executed order keeps its status and 1 December as its
    // sending day, while the one still waiting moves to 5 December.
    MarkOrdersSent(schema.ConnectionString(), {first, second}, QDate(2026, 12, 5));
    state = ReadOrderBankState(schema.ConnectionString(), first);
    EXPECT_EQ(state.Status, QStringLiteral("Исполнено"));
    EXPECT_EQ(state.Sent, QDate(2026, 12, 1)) << "the history of the first sending stays";
    EXPECT_EQ(state.Debited, QDate(2026, 12, 3));
    EXPECT_EQ(ReadOrderBankState(schema.ConnectionString(), second).Sent, QDate(2026, 12, 5));
    // An id without a row gives an unprotected state and no failure.
    EXPECT_FALSE(ReadOrderBankState(schema.ConnectionString(), 999999).Protected());
}

// An amount kept with a comma (text in SQLite) goes to the bank as the same amount.
TEST_P(BankExchangeDb, CommaAmountInTheDatabaseIsExportedAsItself) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    // SQLite keeps the text as given, but a NUMERIC column would refuse the update below, so the
    // case cannot be set up there.
    if (schema.IsPostgres()) {
        GTEST_SKIP() << "a NUMERIC column holds no comma";
    }
    InsertOrder(schema.ConnectionString(), QStringLiteral("9"), QStringLiteral("1.00"));
    // The comma is written by plain SQL, past the document class that inserted a well-formed 1.00
    // just before.
    schema.Exec(QStringLiteral("UPDATE Platechky SET summa = '1234,05'"));
    const std::vector<TBankOrder> orders =
        OrdersForBank(schema.ConnectionString(), QDate(2026, 12, 1), QDate(2026, 12, 1));
    ASSERT_EQ(orders.size(), 1u);
    // The separator changes and the value does not: 1234,05 becomes 1234.05, with the zero of the
    // kopecks kept.
    EXPECT_EQ(ExchangeAmount(orders[0].Order.Amount), QStringLiteral("1234.05"));
}

// A statement as a bank writes it, in pieces: the account section, then documents. Repeated
// copies, a conflicting copy, a payment received and the balances are all seen in one run.
TEST_P(BankExchangeDb, StatementCountsCopiesOnceListsIncomingAndChecksBalances) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    InsertOrder(schema.ConnectionString(), QStringLiteral("8"), QStringLiteral("70.00"));
    InsertOrder(schema.ConnectionString(), QStringLiteral("9"), QStringLiteral("80.00"));
    const QString own = QStringLiteral("40702810100000001234");

    TBankStatement statement;
    TStatementAccount section;
    section.Line = 3;
    // The section agrees with itself, 1000 + 500 − 150 = 1350, so in the first run a problem can
    // come only from comparing its turnovers with the documents.
    section.Values = {{"РасчСчет", own},
                      {"НачальныйОстаток", "1000.00"},
                      {"ВсегоПоступило", "500.00"},
                      {"ВсегоСписано", "150.00"},
                      {"КонечныйОстаток", "1350.00"}};
    statement.Accounts.push_back(section);
    TStatementDocument first = Debited(QStringLiteral("8"), QStringLiteral("70.00"));
    statement.Documents.push_back(first);
    // Only the line differs from the first copy, and a line is no part of the payment, so this
    // counts as a repeat and not as a conflict.
    first.Line = 30;
    statement.Documents.push_back(first);  // the same copy again: counted once
    TStatementDocument other = Debited(QStringLiteral("9"), QStringLiteral("80.00"));
    other.Line = 40;
    statement.Documents.push_back(other);
    other.Line = 50;
    other.Values["ДатаСписано"] = QStringLiteral("04.12.2026");
    statement.Documents.push_back(other);  // the same payment debited another day
    // Here the section's account is the recipient and the payer's account is a foreign one. The
    // payment therefore belongs in Incoming and must not be reported as an order that was not
    // found.
    TStatementDocument incoming;
    incoming.Line = 60;
    incoming.Values = {{"Номер", "77"},
                       {"Дата", "02.12.2026"},
                       {"Сумма", "400.00"},
                       {"Плательщик", "ООО \"Ромашка\""},
                       {"ПлательщикИНН", "7707083893"},
                       {"ПлательщикСчет", "40702810555500000001"},
                       {"ПолучательСчет", own},
                       {"ДатаПоступило", "02.12.2026"}};
    statement.Documents.push_back(incoming);

    const TStatementResult result = ApplyBankStatement(schema.ConnectionString(), statement);
    // Order 8 is executed once despite its two copies, the second of which is the one counted in
    // Repeated. Order 9 adds to neither number.
    EXPECT_EQ(result.Executed, 1);
    EXPECT_EQ(result.Repeated, 1);
    EXPECT_TRUE(result.Unmatched.isEmpty()) << result.Unmatched.join('\n').toStdString();
    ASSERT_EQ(result.Incoming.size(), 1);
    EXPECT_EQ(result.Incoming[0],
              QStringLiteral("Строка 60: № 77 от 02.12.2026 на 400.00, счет плательщика "
                             "40702810555500000001 — поступило 400.00 от ООО \"Ромашка\", ИНН "
                             "7707083893"));
    // The conflict; the section adds up (1000 + 500 − 150), but its turnovers are not the
    // documents': 400 came in and 150 went out (70 + 80, the conflicting one counted once).
    EXPECT_EQ(
        result.Problems,
        (QStringList{QStringLiteral("Строка 50: № 9 от 01.12.2026 на 80.00, счет плательщика "
                                    "40702810100000001234 — повторен со строки 40 с другими "
                                    "реквизитами; ни одна копия не учтена"),
                     QStringLiteral("По счету 40702810100000001234 документы выписки дают "
                                    "поступления 400.00, а в выписке ВсегоПоступило 500.00")}));
    EXPECT_EQ(schema.Column(
                  QStringLiteral("SELECT PlatNum FROM Platechky WHERE Status_bank IS NOT NULL")),
              QStringList{QStringLiteral("8")})
        << "the order whose copies disagree stays as it was";

    // Balances that do not add up are reported with the section's line.
    statement.Accounts[0].Values["КонечныйОстаток"] = QStringLiteral("1300.00");
    // With 400.00 received the section matches the incoming document, but 1000 + 400 − 150 = 1250
    // no longer gives its closing balance of 1300.
    statement.Accounts[0].Values["ВсегоПоступило"] = QStringLiteral("400.00");
    // Keeps only the document of 70.00. The debits then fall short of the section's 150.00, while
    // the incoming payment added back makes the receipts agree.
    statement.Documents.resize(1);
    statement.Documents.push_back(incoming);
    const TStatementResult again = ApplyBankStatement(schema.ConnectionString(), statement);
    EXPECT_EQ(
        again.Problems,
        (QStringList{QStringLiteral("Строка 3: по счету 40702810100000001234 начальный остаток "
                                    "1000.00 + поступило 400.00 − списано 150.00 = 1250.00, а "
                                    "конечный остаток в выписке 1300.00"),
                     QStringLiteral("По счету 40702810100000001234 документы выписки дают списания "
                                    "70.00, а в выписке ВсегоСписано 150.00")}));
}

// Each test runs once for each kind that DatabaseKinds returns.
INSTANTIATE_TEST_SUITE_P(Drivers, BankExchangeDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // The kind becomes the suffix of the test's name, so it may hold only
                             // characters GoogleTest accepts there: letters, digits and
                             // underscores.
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
