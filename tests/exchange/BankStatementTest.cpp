#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "BankStatement.h"
#include "Cp1251File.h"
#include "ExchangeFormatError.h"
#include "QStringPrinter.h"

namespace platdoc {
namespace {

const char* const Statement =
    "1CClientBankExchange\n"
    "ВерсияФормата=1.03\n"
    "Кодировка=%ENC%\n"
    "Отправитель=Банк-клиент\n"
    "ДатаНачала=01.12.2026\n"
    "ДатаКонца=19.12.2026\n"
    "РасчСчет=40702810100000001234\n"
    "СекцияРасчСчет\n"
    "ДатаНачала=01.12.2026\n"
    "РасчСчет=40702810100000001234\n"
    "НачальныйОстаток=100000.00\n"
    "КонецРасчСчет\n"
    "СекцияДокумент=Платежное поручение\n"
    "Номер=17\n"
    "Дата=01.12.2026\n"
    "Сумма=1234.5\n"
    "ПлательщикСчет=40702810100000001234\n"
    "Плательщик=ООО \"Ромашка\" = наш\n"
    "ДатаСписано=02.12.2026\n"
    "КонецДокумента\n"
    "\n"
    "СекцияДокумент=Платежное поручение\n"
    "Номер=5\n"
    "Дата=03.12.2026\n"
    "Сумма=10\n"
    "ПлательщикРасчСчет=40702810999999999999\n"
    "ДатаПоступило=03.12.2026\n"
    "КонецДокумента\n"
    "КонецФайла\n";

QByteArray StatementText(const char* encoding) {
    // The bytes come out as UTF-8 whatever name is passed; the name only fills the Кодировка line.
    return QString::fromUtf8(Statement)
        .replace(QStringLiteral("%ENC%"), QString::fromUtf8(encoding))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"))
        .toUtf8();
}

// A failed ASSERT leaves only this helper, not the calling test. The size checks come first so
// that the indexing stays in range.
void ExpectTheTwoDocuments(const TBankStatement& statement) {
    ASSERT_EQ(statement.Accounts.size(), 1u);
    EXPECT_EQ(statement.Accounts[0].Values.value(QStringLiteral("НачальныйОстаток")),
              QStringLiteral("100000.00"));
    ASSERT_EQ(statement.Documents.size(), 2u);
    const TStatementDocument& ours = statement.Documents[0];
    EXPECT_EQ(ours.Kind, QStringLiteral("Платежное поручение"));
    EXPECT_EQ(ours.Line, 13);
    EXPECT_EQ(ours.Number(), QStringLiteral("17"));
    EXPECT_EQ(ours.Date(), QDate(2026, 12, 1));
    EXPECT_EQ(ours.Amount(), QStringLiteral("1234.50"));
    EXPECT_EQ(ours.PayerAccount(), QStringLiteral("40702810100000001234"));
    EXPECT_EQ(ours.DebitDate(), QDate(2026, 12, 2));
    EXPECT_EQ(ours.Value(QStringLiteral("Плательщик")), QStringLiteral("ООО \"Ромашка\" = наш"))
        << "a value may hold '='";
    const TStatementDocument& theirs = statement.Documents[1];
    EXPECT_EQ(theirs.PayerAccount(), QStringLiteral("40702810999999999999"));
    // ДатаПоступило does not count as a debit date: a document with only that one gives a null
    // date.
    EXPECT_TRUE(theirs.DebitDate().isNull());
    EXPECT_EQ(statement.Header.value(QStringLiteral("Отправитель")), QStringLiteral("Банк-клиент"));
}

TEST(BankStatement, ReadsWindowsUtf8AndByteOrderMarkedFiles) {
    ExpectTheTwoDocuments(
        ParseBankStatement(ToCp1251(QString::fromUtf8(StatementText("Windows")))));
    ExpectTheTwoDocuments(ParseBankStatement(StatementText("UTF8")));
    // The header says Windows while the bytes are UTF-8, so the byte order mark must win over the
    // declared encoding.
    ExpectTheTwoDocuments(ParseBankStatement("\xEF\xBB\xBF" + StatementText("Windows")));
}

struct MalformedCase {
    const char* Name;
    const char* Replace;  // a line of the statement…
    const char* With;     // …replaced by this one
    int Line;
};

class MalformedStatement : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedStatement, IsRefusedWithItsLine) {
    const MalformedCase& c = GetParam();
    QString text = QString::fromUtf8(StatementText("UTF8"));
    const QString from = QString::fromUtf8(c.Replace) + QStringLiteral("\r\n");
    ASSERT_TRUE(text.contains(from)) << c.Replace;
    // Only the first match is replaced, and its line ending goes with it, so With brings its own
    // "\r\n" unless the line is to vanish.
    text.replace(text.indexOf(from), from.size(), QString::fromUtf8(c.With));
    try {
        ParseBankStatement(text.toUtf8());
        FAIL() << "accepted";
    } catch (const EExchangeFormatError& error) {
        EXPECT_EQ(error.Line(), c.Line) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Строка %1: ").arg(c.Line)))
            << error.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedStatement,
    ::testing::Values(MalformedCase{"NotAnExchangeFile", "1CClientBankExchange", "Выписка\r\n", 1},
                      MalformedCase{"LineWithoutEquals", "Номер=17", "Номер 17\r\n", 14},
                      MalformedCase{"BadDate", "Дата=01.12.2026", "Дата=2026-12-01\r\n", 15},
                      MalformedCase{"AmbiguousAmount", "Сумма=1234.5", "Сумма=1.234,5\r\n", 16},
                      MalformedCase{"TwoDecimalMarks", "Сумма=1234.5", "Сумма=1,5,0\r\n", 16},
                      MalformedCase{"KopeckFraction", "Сумма=1234.5", "Сумма=1234,505\r\n", 16},
                      MalformedCase{"NegativeAmount", "Сумма=1234.5", "Сумма=-1234.5\r\n", 16},
                      MalformedCase{"Exponent", "Сумма=1234.5", "Сумма=1e999\r\n", 16},
                      MalformedCase{"DocumentNotClosed",
                                    "КонецДокумента\r\n\r\nСекцияДокумент=Платежное поручение",
                                    "\r\n\r\nСекцияДокумент=Платежное поручение\r\n", 22},
                      MalformedCase{"EndWithoutStart", "СекцияРасчСчет", "\r\n", 12},
                      MalformedCase{"FileCutShort", "КонецФайла", "", 29},
                      MalformedCase{"TextAfterTheEnd", "КонецФайла", "КонецФайла\r\nещё\r\n", 30},
                      MalformedCase{"UnknownEncoding", "Кодировка=UTF8", "Кодировка=DOS\r\n", 3},
                      MalformedCase{"KeyRepeatedInADocument", "Сумма=1234.5",
                                    "Сумма=1234.5\r\nСумма=12345\r\n", 17}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.Name; });

TEST(BankStatement, EmptyFileIsRefused) {
    EXPECT_THROW(ParseBankStatement(QByteArray()), EExchangeFormatError);
}

// Documents are handed over one by one as their sections close, with lone CR line ends too.
TEST(BankStatement, StreamsDocumentsOneAtATime) {
    QByteArray text = StatementText("UTF8");
    text.replace("\r\n", "\r");
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    std::vector<QString> numbers;
    const TBankStatement statement = StreamBankStatement(
        buffer, [&](const TStatementDocument& document) { numbers.push_back(document.Number()); });
    EXPECT_EQ(numbers, (std::vector<QString>{QStringLiteral("17"), QStringLiteral("5")}));
    EXPECT_TRUE(statement.Documents.empty());
    ASSERT_EQ(statement.Accounts.size(), 1u);
}

// A file beyond the limit is refused before anything of it is read.
TEST(BankStatement, OversizedFileIsRefusedWithAMessage) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(MaxStatementBytes + 1));  // sparse: no disk is written
    file.close();
    try {
        ReadBankStatement(file.fileName());
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("больше 200 МБ")))
            << error.Message().toStdString();
    }
}

}  // namespace
}  // namespace platdoc
