/*
 * Checks two ways to write an amount: a long double with separators chosen by the caller, and a
 * number text with commas between thousands. The first rounds half up and the second cuts, so they
 * can differ in the last digit. Each has a table of named cases run through one parameterized
 * test.
 */
#include <gtest/gtest.h>

#include "MoneyFormat.h"
#include "ProcessSettings.h"
#include "QStringPrinter.h"

using namespace platdoc;

namespace {

struct FiguresCase {
    const char* name;
    int digits;
    // The L suffix on the table's literals keeps them from being rounded to double first, which
    // matters for values such as 123456789012345.67.
    long double value;
    const char* result;
};

class FormatMoneyFiguresTest : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(FormatMoneyFiguresTest, Formats) {
    const FiguresCase& c = GetParam();
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char(','));  // any system separator
    EXPECT_EQ(FormatMoneyFigures(c.digits, QStringLiteral("."), QStringLiteral("="), c.value),
              QString::fromUtf8(c.result));
    // A failed EXPECT_EQ does not leave the function, so the process-wide separator is reset after
    // a mismatch too.
    ProcessSettings::Instance().ResetFromSystemLocale();
}

// The decimal separator is written even with no digits after it (1.235=). Grouping has to follow
// the rounding, since 999999.96 grows to seven digits, and a negative value that rounds to zero
// loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatMoneyFiguresTest,
    ::testing::Values(FiguresCase{"Thousands", 2, 1234.5L, "1.234=50"},
                      FiguresCase{"Zero", 2, 0.0L, "0=00"},
                      FiguresCase{"NegativeMillions", 2, -1234567.891L, "-1.234.567=89"},
                      FiguresCase{"ThreeDigits", 2, 999.0L, "999=00"},
                      FiguresCase{"NegativeThreeDigits", 2, -123.0L, "-123=00"},
                      FiguresCase{"NoDigitsEndsWithSeparator", 0, 1234.6L, "1.235="},
                      FiguresCase{"HalfUpOnDecimalDigits", 2, 0.125L, "0=13"},
                      FiguresCase{"HalfUpThroughEighteenDigits", 2, 1.005L, "1=01"},
                      FiguresCase{"NegativeRoundingToZero", 2, -0.001L, "0=00"},
                      FiguresCase{"SmallFraction", 3, 0.0004L, "0=000"},
                      FiguresCase{"CarryIntoNewDigit", 1, 999999.96L, "1.000.000=0"},
                      FiguresCase{"FifteenDigits", 2, 123456789012345.67L,
                                  "123.456.789.012.345=67"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FixedCase {
    const char* name;
    const char* text;
    // The exact number of fraction digits: shorter fractions are filled with zeros, longer ones
    // are cut.
    int n;
    const char* result;
};

class FormatFixedTextTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTextTest, Formats) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixedText(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.result));
}

// Commas already in the text are skipped and set anew, and text without digits becomes zero. Other
// characters stay and take up a place in the grouping, so 12a4 turns into 1,2a4.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatFixedTextTest,
    ::testing::Values(FixedCase{"Thousands", "1234.5", 2, "1,234.50"},
                      FixedCase{"Half", "0.5", 2, "0.50"},
                      FixedCase{"LeadingAndTrailingZeros", "007.10", 2, "7.10"},
                      FixedCase{"AlreadyGrouped", "1,234,567", 2, "1,234,567.00"},
                      FixedCase{"CutNotRounded", "12.3456", 2, "12.34"},
                      FixedCase{"CutNines", "1.999", 2, "1.99"},
                      FixedCase{"NegativeThousands", "-1234", 2, "-1,234.00"},
                      FixedCase{"NegativeThreeDigits", "-123", 2, "-123.00"},
                      FixedCase{"NoDigits", "12.99", 0, "12"}, FixedCase{"Zeros", "000", 2, "0.00"},
                      FixedCase{"OnlyCommas", ",,,", 2, "0.00"}, FixedCase{"Empty", "", 2, "0.00"},
                      FixedCase{"ZeroFraction", "0.0", 2, "0.00"},
                      FixedCase{"TrailingIntegerZerosStay", "1000", 0, "1,000"},
                      FixedCase{"OtherCharactersPass", "12a4", 1, "1,2a4.0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
