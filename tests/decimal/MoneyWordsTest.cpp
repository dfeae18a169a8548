/*
 * Checks how amounts become Russian words, from the word table up to the command line.
 * MoneyToWords runs over a table of amounts, LookupNoun and TriadToWords are tested directly for
 * noun forms and gender, and RunWordsCommand writes to string streams so that its exit code and
 * both outputs can be compared. An amount that is too large shows in two ways: MoneyToWords
 * throws, while the command returns a code and writes an error text.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "Decimal.h"
#include "MoneyWords.h"
#include "QStringPrinter.h"
#include "WordsCommand.h"

using namespace platdoc;

namespace {

// One amount with its expected text; minorUnits 2 writes the kopecks, cents or pfennigs as two
// digits, 0 leaves them out.
struct WordsCase {
    const char* name;
    const char* amount;
    TCurrencyType currency;
    int minorUnits;
    const char* words;  // "_" stands for one blank: exactly one between every two words
};

class MoneyToWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(MoneyToWordsTest, Writes) {
    const WordsCase& c = GetParam();
    QString expected = QString::fromUtf8(c.words);
    // The comparison is exact, so a doubled blank, or one left at the end, fails the case.
    expected.replace(QLatin1Char('_'), QLatin1Char(' '));
    EXPECT_EQ(MoneyToWords(QString::fromUtf8(c.amount), c.currency, c.minorUnits), expected);
}

// Rounding to the minor units comes before the words: 0.995 carries into one whole rouble, and
// -0.004 becomes zero and loses its minus. Groups of three zeros write nothing, as in 2000000003,
// where neither millions nor thousands appear. "1x" reads as 10 because a stray character counts
// as the digit 0.
INSTANTIATE_TEST_SUITE_P(
    Amounts, MoneyToWordsTest,
    ::testing::Values(
        WordsCase{"Zero", "0", ctRUB, 2, "Ноль_рублей_00_копеек"},
        WordsCase{"One", "1", ctRUB, 2, "Один_рубль_00_копеек"},
        WordsCase{"TwentyOneDollarsOneCent", "21.01", ctUSD, 2, "Двадцать_один_доллар_США_01_цент"},
        WordsCase{"TwoMarks", "2.5", ctDM, 2, "Две_немецкие_марки_50_пфенигов"},
        WordsCase{"OneMarkOnePfennig", "1.01", ctDM, 2, "Одна_немецкая_марка_01_пфениг"},
        WordsCase{"FiveThousand", "5000", ctRUB, 2, "Пять_тысяч_рублей_00_копеек"},
        WordsCase{"MillionsRoundedCents", "1234567.894", ctRUB, 2,
                  "Один_миллион_двести_тридцать_четыре_тысячи_пятьсот_шестьдесят_семь_рублей_"
                  "89_копеек"},
        WordsCase{"MinusElevenNoMinor", "-11", ctRUB, 0, "Минус_одиннадцать_рублей"},
        WordsCase{"MillionOneThousand", "1001000", ctRUB, 2,
                  "Один_миллион_одна_тысяча_рублей_00_копеек"},
        WordsCase{"TwelveThousandFourteen", "12014", ctRUB, 2,
                  "Двенадцать_тысяч_четырнадцать_рублей_00_копеек"},
        WordsCase{"TwentyTwoThousandTwentyTwo", "22022", ctUSD, 2,
                  "Двадцать_две_тысячи_двадцать_два_доллара_США_00_центов"},
        WordsCase{"FeminineKopecks", "3.21", ctRUB, 2, "Три_рубля_21_копейка"},
        WordsCase{"TwoKopecks", "100.02", ctRUB, 2, "Сто_рублей_02_копейки"},
        WordsCase{"FiveKopecksTwoDigits", "0.05", ctRUB, 2, "Ноль_рублей_05_копеек"},
        WordsCase{"TwentyOneCents", "0.21", ctUSD, 2, "Ноль_долларов_США_21_цент"},
        WordsCase{"ElevenCents", "7.11", ctUSD, 2, "Семь_долларов_США_11_центов"},
        WordsCase{"RoundsToWholeRouble", "0.995", ctRUB, 2, "Один_рубль_00_копеек"},
        WordsCase{"NegativeRoundingToZero", "-0.004", ctRUB, 2, "Ноль_рублей_00_копеек"},
        WordsCase{"NegativeWithKopecks", "-2.30", ctRUB, 2, "Минус_два_рубля_30_копеек"},
        WordsCase{"ZeroGroupsBetween", "2000000003", ctRUB, 2, "Два_миллиарда_три_рубля_00_копеек"},
        WordsCase{"Trillions", "1002003004005", ctDM, 0,
                  "Один_триллион_два_миллиарда_три_миллиона_четыре_тысячи_пять_немецких_"
                  "марок"},
        WordsCase{"LargestAmount", "999999999999999.99", ctRUB, 2,
                  "Девятьсот_девяносто_девять_триллионов_девятьсот_девяносто_девять_"
                  "миллиардов_девятьсот_девяносто_девять_миллионов_девятьсот_девяносто_"
                  "девять_тысяч_девятьсот_девяносто_девять_рублей_99_копеек"},
        WordsCase{"HundredsTensUnits", "345", ctRUB, 0, "Триста_сорок_пять_рублей"},
        WordsCase{"TensOnly", "90", ctRUB, 0, "Девяносто_рублей"},
        WordsCase{"TeenTen", "10", ctDM, 0, "Десять_немецких_марок"},
        WordsCase{"StrayCharactersAreZeros", "1x", ctRUB, 0, "Десять_рублей"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(MoneyWords, TableHoldsEveryWordOnceWithItsForm) {
    EXPECT_EQ(MoneyWriteTable.size(), 69u);
    QSet<QString> nouns;
    // Records with an empty code are skipped. A noun is keyed by code plus form, so a repeated
    // pair adds nothing to the set and cannot make up for a missing one.
    for (const FMoneyWrite& record : MoneyWriteTable) {
        if (record.Code[0] != 0) {
            nouns.insert(QString::fromUtf16(record.Code) + QString::number(record.Form));
        }
    }
    EXPECT_EQ(nouns.size(), 30);  // ten nouns in three forms each
    EXPECT_EQ(LookupNoun(u"KOP", 5), "копеек");
    // A form or code without a record gives an empty text, not an exception.
    EXPECT_EQ(LookupNoun(u"KOP", 3), "");
    EXPECT_EQ(LookupNoun(u"XYZ", 1), "");
}

// The last two digits choose the form: 341 ends in 41 and takes form 1, while 111 ends in 11 and
// takes form 5. The noun sets the gender of one and two, "две тысячи" against "два миллиона". A
// zero group writes the bare noun, an empty code writes the bare number, and the words end in a
// blank.
TEST(MoneyWords, TriadFormsAndGender) {
    const struct {
        int group;
        const char16_t* code;
        const char* words;
        int form;
    } cases[] = {
        {1, u"103XX", "одна тысяча ", 1},
        {2, u"103XX", "две тысячи ", 2},
        {2, u"106XX", "два миллиона ", 2},
        {111, u"RUB", "сто одиннадцать рублей ", 5},
        {214, u"103XX", "двести четырнадцать тысяч ", 5},
        {341, u"KOP", "триста сорок одна копейка ", 1},
        {0, u"KOP", "копеек ", 5},
        {5, u"", "пять ", 5},
    };
    for (const auto& c : cases) {
        const TriadWords triad = TriadToWords(c.group, c.code);
        EXPECT_EQ(triad.Words, c.words) << c.group;
        EXPECT_EQ(triad.Form, c.form) << c.group;
    }
}

TEST(MoneyWords, AmountsOfFifteenIntegerDigitsAndMoreAreRefused) {
    // The limit is applied to the rounded value: 999999999999999.995 has fifteen integer digits,
    // but at two places it becomes 1000000000000000.00 and is refused.
    for (const char* amount : {"1000000000000000", "999999999999999.995", "-1000000000000000"}) {
        EXPECT_THROW(MoneyToWords(QString::fromUtf8(amount), ctRUB, 2), EDecimalConvertError)
            << amount;
    }
}

namespace {

struct CommandResult {
    int code;
    QString out;
    QString err;
};

CommandResult RunWords(const QStringList& arguments) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunWordsCommand(arguments, outStream, errStream);
    return {code, out, err};
}

}  // namespace

TEST(MoneyWords, WordsCommand) {
    // The leading minus must not make "-11" an option.
    CommandResult result = RunWords({QStringLiteral("-11"), QStringLiteral("--no-minor")});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "Минус одиннадцать рублей\n");
    EXPECT_TRUE(result.err.isEmpty());

    result =
        RunWords({QStringLiteral("--currency"), QStringLiteral("USD"), QStringLiteral("21.01")});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "Двадцать один доллар США 01 цент\n");
    // The option may follow the amount and carry its value after an equals sign.
    EXPECT_EQ(RunWords({QStringLiteral("2.5"), QStringLiteral("--currency=DM")}).out,
              "Две немецкие марки 50 пфенигов\n");

    // A comma is the decimal mark, never a thousands mark that multiplies the amount.
    EXPECT_EQ(RunWords({QStringLiteral("1,5")}).out, "Один рубль 50 копеек\n");
    EXPECT_EQ(RunWords({QStringLiteral("1 234,05")}).out,
              "Одна тысяча двести тридцать четыре рубля 05 копеек\n");

    // Malformed amounts, a missing or second amount, an unknown currency and an unknown option
    // share one code. 1000000000000000 is well formed, but MoneyToWords throws on it, so no such
    // exception may leave the command.
    const QStringList failing[] = {
        {QStringLiteral("12a")},
        {QStringLiteral("1.234,05")},
        {QStringLiteral("1,5,0")},
        {QStringLiteral("1e999")},
        {QStringLiteral("1000000000000000")},
        {},
        {QStringLiteral("1"), QStringLiteral("--currency"), QStringLiteral("EUR")},
        {QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("1"), QStringLiteral("--verbose")},
    };
    for (const QStringList& arguments : failing) {
        result = RunWords(arguments);
        EXPECT_EQ(result.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_FALSE(result.err.isEmpty());
    }
}
