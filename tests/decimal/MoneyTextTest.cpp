/*
 * Feeds typed amounts to ReadMoneyText and checks the decimal text or the refusal that comes back.
 * Most inputs sit in a table that one parameterized test walks through, where a null expected
 * value selects the refusal check. The stand-alone tests cover what the table does not: the
 * optional rules argument, the wording of the reason, and amounts with more digits than a double
 * can hold.
 */
#include <gtest/gtest.h>

#include "MoneyText.h"
#include "QStringPrinter.h"

using namespace platdoc;

namespace {

struct MoneyCase {
    const char* name;
    const char* text;
    const char* value;  // nullptr: refused
};

class ReadMoneyTextTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(ReadMoneyTextTest, Reads) {
    const MoneyCase& c = GetParam();
    const TMoneyReading reading = ReadMoneyText(QString::fromUtf8(c.text));
    // The ASSERT ends the case on an unexpected refusal, so the text is compared for an accepted
    // reading only, and the reason is printed instead.
    if (c.value) {
        ASSERT_TRUE(reading.Ok()) << reading.Reason().toStdString();
        EXPECT_EQ(reading.Text(), QString::fromUtf8(c.value));
    } else {
        EXPECT_FALSE(reading.Ok()) << reading.Text().toStdString();
        EXPECT_FALSE(reading.Reason().isEmpty());
    }
}

// Blanks may part groups only where the first group has one to three digits and every later one
// has three: "1 234,05" passes, "12 34" and "1234 567" do not. The names become part of the test
// names, so each must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadMoneyTextTest,
    ::testing::Values(
        MoneyCase{"CommaMark", "70,00", "70.00"}, MoneyCase{"PointMark", "70.00", "70.00"},
        MoneyCase{"BlankGroups", "1 234,05", "1234.05"},
        MoneyCase{"NoBreakSpaceGroups", "1\u00A0234\u00A0567.5", "1234567.5"},
        MoneyCase{"NarrowNoBreakSpace", "12\u202F345,00", "12345.00"},
        MoneyCase{"Integer", "1234", "1234"}, MoneyCase{"BlanksAround", "  5,10\t", "5.10"},
        MoneyCase{"Negative", "-12,5", "-12.5"}, MoneyCase{"NegativeZero", "-0,00", "0.00"},
        MoneyCase{"Plus", "+3", "3"}, MoneyCase{"LeadingZeros", "007,10", "7.10"},
        MoneyCase{"BarePointFraction", ",5", "0.5"}, MoneyCase{"TrailingMark", "5.", "5"},
        MoneyCase{"PointThenComma", "1.234,05", nullptr},
        MoneyCase{"CommaThenPoint", "1,234.05", nullptr}, MoneyCase{"TwoCommas", "1,5,0", nullptr},
        MoneyCase{"PointGroups", "1.234.567", nullptr}, MoneyCase{"Letters", "abc", nullptr},
        MoneyCase{"Exponent", "1e999", nullptr}, MoneyCase{"ThreeDecimals", "1,234", nullptr},
        MoneyCase{"ThreeDecimalZeros", "70.000", nullptr}, MoneyCase{"Empty", "", nullptr},
        MoneyCase{"Blank", "   ", nullptr}, MoneyCase{"SignOnly", "-", nullptr},
        MoneyCase{"MarkOnly", ",", nullptr}, MoneyCase{"ShortGroup", "12 34", nullptr},
        MoneyCase{"LongFirstGroup", "1234 567", nullptr}, MoneyCase{"TwoBlanks", "1  234", nullptr},
        MoneyCase{"BlankInFraction", "1,2 3", nullptr},
        MoneyCase{"BlankBeforeMark", "1 ,5", nullptr}, MoneyCase{"SignInside", "5-", nullptr},
        MoneyCase{"BlankAfterSign", "- 5", nullptr},
        MoneyCase{"ArabicIndicDigit", "\u0661\u0662", nullptr},
        MoneyCase{"Infinity", "inf", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(MoneyText, RulesLimitFractionAndSign) {
    // The first rule caps the fraction digits, -1 lifting the cap and 0 allowing none; the second
    // admits negative amounts.
    EXPECT_EQ(ReadMoneyText(QStringLiteral("1,2345"), {-1, true}).Text(), "1.2345");
    EXPECT_FALSE(ReadMoneyText(QStringLiteral("1,5"), {0, true}).Ok());
    const TMoneyReading negative = ReadMoneyText(QStringLiteral("-5"), {2, false});
    EXPECT_FALSE(negative.Ok());
    EXPECT_TRUE(negative.Reason().contains(QStringLiteral("отрицательна")))
        << negative.Reason().toStdString();
    // The sign is judged by the value: "-0" is zero, so it passes where "-5" is refused.
    EXPECT_TRUE(ReadMoneyText(QStringLiteral("-0"), {2, false}).Ok());
}

TEST(MoneyText, ReasonQuotesTheText) {
    const TMoneyReading reading = ReadMoneyText(QStringLiteral("1.234,05"));
    EXPECT_TRUE(reading.Reason().contains(QStringLiteral("«1.234,05»")))
        << reading.Reason().toStdString();
}

TEST(MoneyText, ExactBeyondDouble) {
    // 17 significant digits: a double would lose the last kopeck.
    EXPECT_EQ(ReadMoneyText(QStringLiteral("123 456 789 012 345,67")).Text(), "123456789012345.67");
    EXPECT_EQ(ReadMoneyText(QStringLiteral("5")).TextWithFraction(2), "5.00");
    EXPECT_FALSE(ReadMoneyText(QString(300, QLatin1Char('9'))).Ok());
}
