/*
 * Checks the writing of payment orders to a 1CClientBankExchange file in code page 1251. Most
 * tests start from one fully filled tax order, alter a field or two, build the bytes and read them
 * back with a strict test reader, so that keys and values are compared as a receiver would see
 * them. Others call the amount formatting and the search for characters the code page lacks
 * directly. The last test works on disk and shows that a failed write leaves the earlier file in
 * place.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ClientBankFile.h"
#include "Cp1251File.h"
#include "Exceptions.h"
#include "ExchangeFileReader.h"
#include "QStringPrinter.h"

namespace platdoc {
namespace {

// Returns a new order on each call, so a test can alter its copy without touching the others.
// Several values are deliberately not in their written form: the amount has one fraction digit,
// the payer's bank holds a line break and the purpose has breaks and repeated blanks.
TExchangeOrder TaxOrder() {
    TExchangeOrder order;
    order.Number = QStringLiteral("17");
    order.Date = QDate(2026, 12, 1);
    order.Amount = QStringLiteral("1234.5");
    // The values are positional: account, name, INN, KPP, bank, BIK, correspondent account. All
    // are strings, so a swapped pair would still compile. The line break in the bank splits it
    // into ПлательщикБанк1 and ПлательщикБанк2.
    order.Payer = {QStringLiteral("40702810100000001234"),
                   QStringLiteral("ООО \"Ромашка\""),
                   QStringLiteral("7707083893"),
                   QStringLiteral("770701001"),
                   QStringLiteral("ПАО Сбербанк\nг. Москва"),
                   QStringLiteral("044525225"),
                   QStringLiteral("30101810400000000225")};
    order.Recipient = {QStringLiteral("03100643000000017300"),
                       QStringLiteral("УФК по г. Москве"),
                       QStringLiteral("7727406020"),
                       QStringLiteral("770801001"),
                       QStringLiteral("ГУ Банка России по ЦФО"),
                       QStringLiteral("004525988"),
                       QStringLiteral("40102810545370000003")};
    order.PaymentKind = QStringLiteral("электронно");
    order.OperationKind = QStringLiteral("01");
    order.Code = QStringLiteral("0");
    order.Status = QStringLiteral("01");
    order.Kbk = QStringLiteral("18210102010011000110");
    order.Oktmo = QStringLiteral("45382000");
    order.Basis = QStringLiteral("ТП");
    order.Period = QStringLiteral("МС.11.2026");
    order.DocNumber = QStringLiteral("0");
    order.DocDate = QStringLiteral("0");
    order.Priority = QStringLiteral("5");
    // Each run of breaks and blanks is written as one space and the trailing break is dropped,
    // since a value has to stay on its key's line.
    order.Purpose = QStringLiteral("Налог на доходы физических лиц\r\n  за ноябрь 2026 г.\n");
    return order;
}

// The one-digit hour, minute and second show the padding: 8, 5, 9 is written as 08:05:09.
TExchangeHeader Header() {
    return {QStringLiteral("Платежные поручения"), QString(),
            QDateTime(QDate(2026, 12, 19), QTime(8, 5, 9)), QDate(2026, 12, 1),
            QDate(2026, 12, 31)};
}

TEST(ClientBankFile, TaxOrderReadsBackKeyByKey) {
    // Differs from the first order in its number alone. The shared payer account therefore has to
    // appear once in the header although there are two documents.
    TExchangeOrder second = TaxOrder();
    second.Number = QStringLiteral("18");
    const QByteArray bytes = BuildClientBankFile(Header(), {TaxOrder(), second});
    const test::TExchangeFile file = test::ReadExchangeFileStrictly(bytes);
    // Checked before the contents, so that a file the reader rejects stops the test with the
    // reader's own message.
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();

    EXPECT_EQ(file.Header.value(QStringLiteral("ВерсияФормата")), QStringLiteral("1.03"));
    EXPECT_EQ(file.Header.value(QStringLiteral("Кодировка")), QStringLiteral("Windows"));
    EXPECT_EQ(file.Header.value(QStringLiteral("ДатаСоздания")), QStringLiteral("19.12.2026"));
    EXPECT_EQ(file.Header.value(QStringLiteral("ВремяСоздания")), QStringLiteral("08:05:09"));
    EXPECT_EQ(file.Header.value(QStringLiteral("ДатаНачала")), QStringLiteral("01.12.2026"));
    EXPECT_EQ(file.Header.value(QStringLiteral("ДатаКонца")), QStringLiteral("31.12.2026"));
    EXPECT_EQ(file.Accounts, QStringList{QStringLiteral("40702810100000001234")})
        << "one РасчСчет per payer account";
    ASSERT_EQ(file.Documents.size(), 2u);

    const QList<QPair<QString, QString>> expected = {
        {"Номер", "17"},
        {"Дата", "01.12.2026"},
        {"Сумма", "1234.50"},
        {"ПлательщикСчет", "40702810100000001234"},
        {"Плательщик", "ООО \"Ромашка\""},
        {"ПлательщикИНН", "7707083893"},
        {"ПлательщикКПП", "770701001"},
        {"ПлательщикРасчСчет", "40702810100000001234"},
        {"ПлательщикБанк1", "ПАО Сбербанк"},
        {"ПлательщикБанк2", "г. Москва"},
        {"ПлательщикБИК", "044525225"},
        {"ПлательщикКорсчет", "30101810400000000225"},
        {"ПолучательСчет", "03100643000000017300"},
        {"Получатель", "УФК по г. Москве"},
        {"ПолучательИНН", "7727406020"},
        {"ПолучательКПП", "770801001"},
        {"ПолучательРасчСчет", "03100643000000017300"},
        {"ПолучательБанк1", "ГУ Банка России по ЦФО"},
        {"ПолучательБИК", "004525988"},
        {"ПолучательКорсчет", "40102810545370000003"},
        {"ВидПлатежа", "электронно"},
        {"ВидОплаты", "01"},
        {"Код", "0"},
        {"СтатусСоставителя", "01"},
        {"ПоказательКБК", "18210102010011000110"},
        {"ОКАТО", "45382000"},
        {"ПоказательОснования", "ТП"},
        {"ПоказательПериода", "МС.11.2026"},
        {"ПоказательНомера", "0"},
        {"ПоказательДаты", "0"},
        {"Очередность", "5"},
        {"НазначениеПлатежа", "Налог на доходы физических лиц за ноябрь 2026 г."},
    };
    const test::TExchangeDocument& document = file.Documents[0];
    EXPECT_EQ(document.Kind, QStringLiteral("Платежное поручение"));
    for (const auto& [key, value] : expected) {
        // value() gives an empty string for a missing key. No expected value is empty, so a
        // missing key fails here too.
        EXPECT_EQ(document.Values.value(key), value) << key.toStdString();
    }
    // Together with the loop this makes the match exact: all the expected keys are there, and an
    // equal count leaves no room for another.
    EXPECT_EQ(document.Values.size(), expected.size()) << "no key beyond these";
    EXPECT_FALSE(document.Values.contains(QStringLiteral("ПолучательБанк2")))
        << "a one-line bank name has no city line";
    EXPECT_EQ(file.Documents[1].Values.value(QStringLiteral("Номер")), QStringLiteral("18"));
}

TEST(ClientBankFile, EmptyOptionalKeysAreLeftOutAndRequiredOnesStay) {
    // Only the number, date and amount are set; the remaining fields keep their defaults, which
    // makes the difference between required and optional keys visible.
    TExchangeOrder order;
    order.Number = QStringLiteral("1");
    order.Date = QDate(1998, 5, 12);
    order.Amount = QStringLiteral("0");
    const test::TExchangeFile file =
        test::ReadExchangeFileStrictly(BuildClientBankFile(Header(), {order}));
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    const auto& values = file.Documents.at(0).Values;
    EXPECT_EQ(values.value(QStringLiteral("Сумма")), QStringLiteral("0.00"));
    // These keys are written even with nothing after the equals sign, so the check is for presence
    // and not for a value.
    for (const char* key :
         {"ПлательщикСчет", "ПолучательИНН", "Очередность", "НазначениеПлатежа"}) {
        EXPECT_TRUE(values.contains(QString::fromUtf8(key))) << key;
    }
    for (const char* key : {"ПлательщикКПП", "ПоказательКБК", "Код", "СрокПлатежа", "ВидПлатежа"}) {
        EXPECT_FALSE(values.contains(QString::fromUtf8(key))) << key;
    }
}

TEST(ClientBankFile, CharactersTheCodePageLacksAreNamedOnce) {
    TExchangeOrder order = TaxOrder();
    EXPECT_EQ(CharactersOutsideCp1251(order), QString()) << "«», №, ё are in code page 1251";
    order.Purpose = QStringLiteral("Оплата № 5 «кофе» ёЁ — € Ω Ω");
    order.Recipient.Name = QStringLiteral("ООО Ω");
    EXPECT_EQ(CharactersOutsideCp1251(order), QStringLiteral("Ω")) << "€ and — are in it too";
    order.Payer.Name = QStringLiteral("ООО Ǳ");
    // The order follows the fields and not the time of the change: the payer's name is searched
    // before the recipient's and the purpose, so its character comes first.
    EXPECT_EQ(CharactersOutsideCp1251(order), QStringLiteral("ǱΩ"));
    // A character beyond 16 bits is named itself, once, however often it stands.
    order.Purpose += QStringLiteral(" 😀");
    order.Recipient.Name += QStringLiteral(" 😀");
    EXPECT_EQ(CharactersOutsideCp1251(order), QStringLiteral("ǱΩ😀"));

    // Field by field, each character once; the file holds one "?" for each, as the warning says.
    const std::vector<TLostCharacters> fields = CharactersOutsideCp1251ByField(order);
    // Ω and the emoji stand in both the recipient and the purpose and are listed under both.
    // Repeats are dropped within a field here, but across the whole order in
    // CharactersOutsideCp1251.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Field, QStringLiteral("Плательщик"));
    EXPECT_EQ(fields[0].Characters, QStringLiteral("Ǳ"));
    EXPECT_EQ(fields[1].Field, QStringLiteral("Получатель"));
    EXPECT_EQ(fields[1].Characters, QStringLiteral("Ω😀"));
    EXPECT_EQ(fields[2].Field, QStringLiteral("Назначение платежа"));
    EXPECT_EQ(fields[2].Characters, QStringLiteral("Ω😀"));
    const test::TExchangeFile file =
        test::ReadExchangeFileStrictly(BuildClientBankFile(Header(), {order}));
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    EXPECT_EQ(file.Documents.at(0).Values.value(QStringLiteral("Получатель")),
              QStringLiteral("ООО ? ?"));
    // Four UTF-16 units become three bytes, as the surrogate pair gives a single question mark.
    EXPECT_EQ(ToCp1251(QStringLiteral("a😀b")), QByteArray("a?b"));
}

// One input of ExchangeAmount with its written form, or with a null pointer when EConvertError is
// expected. The null has to be tested before the conversion to QString, where it would pass for an
// empty string.
struct AmountCase {
    const char* Name;
    const char* Input;
    const char* Expected;  // nullptr: refused
};

class ExchangeAmountCases : public ::testing::TestWithParam<AmountCase> {};

TEST_P(ExchangeAmountCases, WritesPointAndTwoDigits) {
    const AmountCase& c = GetParam();
    if (c.Expected) {
        EXPECT_EQ(ExchangeAmount(QString::fromUtf8(c.Input)), QString::fromUtf8(c.Expected));
    } else {
        EXPECT_THROW(ExchangeAmount(QString::fromUtf8(c.Input)), EConvertError);
    }
}

// A comma alone is the decimal mark, so 1234,05 becomes 1234.05, but a comma together with a point
// is refused and not guessed at. Digits beyond the second are dropped only when they are zeros:
// 100.500 gives 100.50, while 100.505 is refused because rounding would change the sum paid. An
// empty amount is an error and does not turn into 0.00.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ExchangeAmountCases,
    ::testing::Values(AmountCase{"OneFractionDigit", "1234.5", "1234.50"},
                      AmountCase{"Whole", "15000", "15000.00"}, AmountCase{"Zero", "0", "0.00"},
                      AmountCase{"Largest", "9999999999999.99", "9999999999999.99"},
                      AmountCase{"CommaMark", "1234,05", "1234.05"},
                      AmountCase{"BlankGroups", "1 234 567,89", "1234567.89"},
                      AmountCase{"BothMarks", "1,234,567.89", nullptr},
                      AmountCase{"Negative", "-5.00", nullptr},
                      AmountCase{"TrailingZerosCut", "100.500", "100.50"},
                      AmountCase{"LeadingZeros", "007.1", "7.10"},
                      AmountCase{"FractionOfKopeck", "100.505", nullptr},
                      AmountCase{"NotANumber", "сто", nullptr}, AmountCase{"Empty", "", nullptr}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return info.param.Name; });

TEST(ClientBankFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("to_bank.txt"));
    // Holds the path and not one particular file, so opening it again later reads whatever stands
    // there by then. It has to be closed before each new open.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    TExchangeOrder bad = TaxOrder();
    // The third fraction digit makes the amount unwritable. The order goes second in the list,
    // after a good one, so the failure comes with part of the content already valid.
    bad.Amount = QStringLiteral("12.345");
    EXPECT_THROW(WriteClientBankFile(path, Header(), {TaxOrder(), bad}), Exception);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();
    // The listing has to match exactly, so a leftover under another visible name in the directory
    // would fail it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("to_bank.txt")})
        << "no temporary file is left behind";

    // A missing directory is an error for the caller; it is not created on the way.
    EXPECT_THROW(WriteClientBankFile(dir.filePath(QStringLiteral("no/such/dir/f.txt")), Header(),
                                     {TaxOrder()}),
                 Exception);
    // The same path with a good order succeeds after the failure, and the old content gives way to
    // a file that begins with the format's signature line and a CRLF.
    WriteClientBankFile(path, Header(), {TaxOrder()});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll().startsWith("1CClientBankExchange\r\n"));
}

}  // namespace
}  // namespace platdoc
