/*
 * Checks functions that treat decimal numbers as text: cleaning typed input, formatting with
 * separators, adding, comparing, complementing, truncating and splitting into fields. Cleaning and
 * formatting depend on process-wide separators, so their tests first install known ones through a
 * scoped guard. Sums and comparisons are also run on random texts, with Int128 integers supplying
 * the expected sign, order and number of fraction digits.
 */
#include <gtest/gtest.h>

#include "DecimalText.h"
#include "Int128Reference.h"
#include "ProcessSettings.h"
#include "QStringPrinter.h"

using namespace platdoc;
using platdoc::test::Int128;

namespace {

// Sets the process-wide separators for one test and puts the system ones back afterwards.
class ScopedSeparators {
  public:
    ScopedSeparators(QChar grouping, QChar point) {
        ProcessSettings::Instance().SetThousandSeparator(grouping);
        ProcessSettings::Instance().SetDecimalSeparator(point);
    }
    // Goes back to the system locale, not to the separators in force before, so an inner guard
    // would also undo an outer one.
    ~ScopedSeparators() { ProcessSettings::Instance().ResetFromSystemLocale(); }
};

struct NormalizeCase {
    // Becomes part of the test name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    // A 0 here or in point is handed over as a null QChar, which leaves the choice of mark to the
    // function.
    char grouping;
    char point;
    bool valid;
    const char* result;
};

class NormalizeNumberTextTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeNumberTextTest, Normalizes) {
    const NormalizeCase& c = GetParam();
    ScopedSeparators separators(QLatin1Char(','), QLatin1Char('.'));
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(NormalizeNumberText(text, c.grouping ? QLatin1Char(c.grouping) : QChar(),
                                  c.point ? QLatin1Char(c.point) : QChar()),
              c.valid);
    // The text is changed in place and is compared for rejected input too: 12a stays as it was,
    // while a blank text is refused but already trimmed to nothing.
    EXPECT_EQ(text, QString::fromUtf8(c.result));
}

// If one mark is given for both roles it counts as grouping, so 1.234.5 becomes 12345 without a
// fraction. A lone minus is accepted, while a minus after the digits, or a blank between them that
// is not the grouping mark, is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormalizeNumberTextTest,
    ::testing::Values(NormalizeCase{"Grouped", "1,234.50", ',', '.', true, "1234.50"},
                      NormalizeCase{"TwoPoints", "1.2.3", ',', '.', false, "1.2.3"},
                      NormalizeCase{"LeadingZeros", "007", ',', '.', true, "07"},
                      NormalizeCase{"NegativeBarePoint", "-.5", ',', '.', true, "-0.5"},
                      NormalizeCase{"Letter", "12a", ',', '.', false, "12a"},
                      NormalizeCase{"BlanksTrimmed", "  -12  ", ',', '.', true, "-12"},
                      NormalizeCase{"Blank", "   ", ',', '.', false, ""},
                      NormalizeCase{"PlusDropped", "+5", ',', '.', true, "5"},
                      NormalizeCase{"SignInside", "5-", ',', '.', false, "5-"},
                      NormalizeCase{"NegativeZeros", "-000.10", ',', '.', true, "-0.10"},
                      NormalizeCase{"CommaAsPoint", "1 234,5", ' ', ',', true, "1234.5"},
                      NormalizeCase{"SameMarkIsGrouping", "1.234.5", '.', '.', true, "12345"},
                      NormalizeCase{"NulMeansSystemAndPoint", "1,000.25", 0, 0, true, "1000.25"},
                      NormalizeCase{"InnerBlank", "1 2", ',', '.', false, "1 2"},
                      NormalizeCase{"OnlySign", "-", ',', '.', true, "-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    const char* text;
    // The least number of fraction digits: a shorter fraction is filled with zeros, a longer one
    // is neither cut nor rounded.
    int digits;
    char grouping;
    char point;
    const char* result;
};

class FormatDecimalTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDecimalTextTest, Formats) {
    const FormatCase& c = GetParam();
    // The process-wide grouping mark also affects how the input is read: with the comma set here,
    // 1,234 is taken as 1234 and then grouped anew with the apostrophe.
    ScopedSeparators separators(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_EQ(FormatDecimalText(QString::fromUtf8(c.text), c.digits,
                                c.grouping ? QLatin1Char(c.grouping) : QChar(),
                                c.point ? QLatin1Char(c.point) : QChar()),
              QString::fromUtf8(c.result));
}

// The sign does not count as a place when grouping, so -123.4 gets no mark after the minus. Text
// that is not a number is formatted as zero instead of raising an error.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatDecimalTextTest,
    ::testing::Values(FormatCase{"Grouped", "1234.5", 2, ',', '.', "1,234.50"},
                      FormatCase{"BlankGroupingCommaPoint", "-1234567", 2, ' ', ',',
                                 "-1 234 567,00"},
                      FormatCase{"NoGroupingNoDigits", "12", 0, 0, 0, "12"},
                      FormatCase{"LongerFractionStays", "0.12345", 2, ',', '.', "0.12345"},
                      FormatCase{"NegativeThreeDigits", "-123.4", 1, ',', '.', "-123.4"},
                      FormatCase{"NotANumber", "abc", 2, ',', '.', "0.00"},
                      FormatCase{"SystemGroupingSkipped", "1,234", 0, '\'', '.', "1'234"},
                      FormatCase{"SixDigits", "123456", 0, ',', '.', "123,456"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(DecimalText, FormatKeepsThePointWhenTheSystemGroupsWithIt) {
    // The point is now the system grouping mark, yet in the input it still has to be read as the
    // decimal point. Skipping it as grouping would turn 1234.5 into 12345.
    ScopedSeparators separators(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(FormatDecimalText(QStringLiteral("1234.5"), 2, QLatin1Char('.'), QLatin1Char(',')),
              "1.234,50");
}

TEST(DecimalText, AddExamples) {
    // A real sum loses its trailing fraction zeros (1.50 + 1.50 gives 3), but if one operand is
    // zero the other keeps its own digits (0 + 1.50 gives 1.50). Text that is not a number counts
    // as zero.
    const struct {
        const char* a;
        const char* b;
        const char* sum;
    } cases[] = {
        {"1.50", "1.50", "3"},    {"0", "1.50", "1.50"},      {"1.50", "-0.00", "1.50"},
        {"5", "-5", "0"},         {"12.5", "-0.75", "11.75"}, {"-12.5", "0.75", "-11.75"},
        {"999.9", "0.1", "1000"}, {"-0.01", "-0.99", "-1"},   {"0.001", "-1000", "-999.999"},
        {"x", "2", "2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddDecimalTexts(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sum)
            << c.a << " + " << c.b;
    }
}

// Sum and both comparisons against exact scaled integers over many random texts.
TEST(DecimalText, RandomSumsAndComparisonsMatchExactIntegers) {
    platdoc::test::RandomNumberTexts texts(4242);
    for (int i = 0; i < 5000; ++i) {
        int fa = 0;
        int fb = 0;
        const QString a = texts.Next(&fa);
        const QString b = texts.Next(&fb);
        // A common scale makes the integers directly comparable: 1.5 and -0.25 become 150 and -25.
        const int scale = std::max(fa, fb);
        const Int128 x = platdoc::test::ParseScaled(a, scale);
        const Int128 y = platdoc::test::ParseScaled(b, scale);
        const std::string where = a.toStdString() + " , " + b.toStdString();

        QString expectedSum;
        // A zero operand is handled apart because the sum then keeps the fraction length of the
        // other one. With 0.000 and 1.50 the scale is 3, so y is 1500, and dividing by 10 gives
        // 150, printed as 1.50. If both are zero, the length of b decides.
        if (x == 0) {
            expectedSum =
                platdoc::test::ScaledText(y / platdoc::test::Pow10(scale - fb), fb, false);
        } else if (y == 0) {
            expectedSum =
                platdoc::test::ScaledText(x / platdoc::test::Pow10(scale - fa), fa, false);
        } else {
            expectedSum = platdoc::test::ScaledText(x + y, scale, true);
        }
        EXPECT_EQ(AddDecimalTexts(a, b), expectedSum) << where;
        // Only the value counts, not its spelling: 1.5 equals 1.50, and -0.00 equals 0.
        EXPECT_EQ(CompareDecimalTexts(a, b), x < y ? -1 : (x > y ? 1 : 0)) << where;
        const Int128 ax = x < 0 ? -x : x;
        const Int128 ay = y < 0 ? -y : y;
        EXPECT_EQ(CompareMagnitudes(a, b), ax < ay ? -1 : (ax > ay ? 1 : 0)) << where;
    }
}

TEST(DecimalText, TensComplementAndTruncate) {
    // The result is 10^width minus the magnitude, here 100000 - 123 = 99877.
    EXPECT_EQ(TensComplement(QStringLiteral("123"), 5), "99877");
    // A width smaller than the integer part gives way to the number's own length: 100 - 12.5 =
    // 87.5, with the sign kept.
    EXPECT_EQ(TensComplement(QStringLiteral("-12.5"), 0), "-87.5");
    EXPECT_EQ(TensComplement(QStringLiteral("0.25"), 1), "9.75");
    EXPECT_EQ(TensComplement(QStringLiteral("0.25"), 0), "9.75");
    // Zero stays 0 whatever the width, instead of becoming 1000.
    EXPECT_EQ(TensComplement(QStringLiteral("0"), 3), "0");
    EXPECT_EQ(TruncateDecimalText(QStringLiteral("1.999"), 2), "1.990");
    // Cut digits are replaced by zeros, so the length stays, and a result of zero loses its minus.
    EXPECT_EQ(TruncateDecimalText(QStringLiteral("-0.009"), 2), "0.000");
    EXPECT_EQ(TruncateDecimalText(QStringLiteral("12.5"), 3), "12.5");
}

TEST(DecimalText, Fields) {
    // Empty text has no fields, while a single separator makes two empty ones. An index below zero
    // or past the end gives an empty text, the same as a field that is really empty.
    const struct {
        const char* text;
        int count;
        int n;
        const char* field;
    } cases[] = {
        {"", 0, 0, ""},       {"a", 1, 0, "a"},    {"a;b;c", 3, 1, "b"},
        {"a;b;c", 3, 2, "c"}, {"a;b;c", 3, 3, ""}, {";", 2, 1, ""},
        {"a;;c", 3, 1, ""},   {"a;;c", 3, 2, "c"}, {"a;b", 2, -1, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CountFields(text, QLatin1Char(';')), c.count) << c.text;
        EXPECT_EQ(ExtractField(text, QLatin1Char(';'), c.n), c.field) << c.text << " field " << c.n;
    }
}
