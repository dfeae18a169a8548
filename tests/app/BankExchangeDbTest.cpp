/*
 * Checks that a bank statement marks the right order as executed in a real test schema, once for
 * each database kind. The test inserts two near-identical orders, reads them back through
 * OrdersForBank, applies a hand-made statement and then queries the table directly.
 */
#include <gtest/gtest.h>

#include "BankExchange.h"
#include "DateTime.h"
#include "PlatDoc.h"
#include "SqlSession.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

class BankExchangeDb : public ::testing::TestWithParam<QString> {};

// Two orders of one day that differ only in amount: the statement's document picks its own.
TEST_P(BankExchangeDb, StatementMarksOnlyTheMatchingOrder) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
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
    // Both ends of the period are the orders' own day, so the range has to include its bounds. The
    // line break in the bank name must survive the round trip.
    const std::vector<TBankOrder> orders =
        OrdersForBank(schema.ConnectionString(), QDate(2026, 12, 1), QDate(2026, 12, 1));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].Order.Payer.BankName, QStringLiteral("ПАО Сбербанк\nг. Москва"));

    TBankStatement statement;
    TStatementDocument document;
    document.Line = 12;
    // "1234.5" stands against an order entered as "1234.50", so amounts have to match by value and
    // not as text.
    document.Values = {{"Номер", "7"},
                       {"Дата", "01.12.2026"},
                       {"Сумма", "1234.5"},
                       {"ПлательщикСчет", "40702810100000001234"},
                       {"ДатаСписано", "03.12.2026"}};
    statement.Documents.push_back(document);
    // push_back stored a copy, so this changes only the second document. No order has the amount
    // 5.00, so it must end up unmatched.
    document.Values["Сумма"] = QStringLiteral("5.00");
    statement.Documents.push_back(document);
    const TStatementResult result = ApplyBankStatement(schema.ConnectionString(), statement);
    EXPECT_EQ(result.Executed, 1);
    ASSERT_EQ(result.Unmatched.size(), 1);
    EXPECT_TRUE(result.Unmatched[0].contains(QStringLiteral("на 5.00")));

    EXPECT_EQ(schema.Column(QStringLiteral(
                  "SELECT Status_bank FROM Platechky WHERE Status_bank IS NOT NULL")),
              QStringList{QStringLiteral("Исполнено")});
    // Ties the debit date to the 1234.50 order by id; the 99.00 order must not carry it.
    EXPECT_EQ(schema.Column(QStringLiteral("SELECT id FROM Platechky WHERE Date_spisano = "
                                           "{d '2026-12-03'}")),
              QStringList{QString::number(orders[0].Id)});
}

INSTANTIATE_TEST_SUITE_P(Drivers, BankExchangeDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
