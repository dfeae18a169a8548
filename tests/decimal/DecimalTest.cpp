/*
 * Pins down how TDecimal reads, stores, rounds, resizes and prints numbers, and which error it
 * raises when a number does not fit. Most tests run a table or a short chain of calls on one
 * value, so an expectation often depends on the state left by the calls before it. The last test
 * draws random number texts and works out the expected result in Int128 arithmetic, independently
 * of the digit array. Errors are compared by their exact message, which makes the wording part of
 * the contract.
 */
#include <gtest/gtest.h>

#include "Decimal.h"
#include "Int128Reference.h"
#include "QStringPrinter.h"

using namespace platdoc;
using platdoc::test::Int128;

namespace {

// Expects an EDecimalConvertError with exactly this message.
template <typename Call>
void ExpectConvertError(Call call, const QString& message) {
    // An exception of another type is not caught here and passes on to the test framework.
    try {
        call();
        ADD_FAILURE() << "no EDecimalConvertError, expected: " << message.toStdString();
    } catch (const EDecimalConvertError& error) {
        EXPECT_EQ(error.Message(), message);
    }
}

// The number in the message is the digit count being rounded to, not the precision of the value:
// Round(1) on 99.95 reports 1 although the value has two fraction digits.
QString RoundingOverflow(int precision) {
    return QStringLiteral("Переполнение при округлении (точность : %1)").arg(precision);
}

// With AutoResize off, a later SetText has to fit the text into this layout instead of taking over
// the layout of the text.
TDecimal FixedLayout(int intLength, int precision) {
    TDecimal value;
    value.SetAutoResize(false);
    value.SetLayout(intLength, precision);
    return value;
}

}  // namespace

TEST(Decimal, NewValueIsZeroInTheSmallestLayout) {
    TDecimal value;
    EXPECT_TRUE(value.AutoResize());
    EXPECT_EQ(value.IntLength(), 1);
    EXPECT_EQ(value.Precision(), 0);
    EXPECT_EQ(value.Sign(), 0);
    // Zero is held as one stored digit, not as an empty array, which matches the integer length of
    // 1.
    EXPECT_EQ(value.Digits(), TArrayOfByte{0});
    EXPECT_EQ(value.AsText(), "0");
}

TEST(Decimal, TextFormKeepsTheLayoutAndNeverSignsZero) {
    // Reading is lenient: everything from a second point on is dropped (1.2.3 gives 1.2), a
    // foreign character counts as the digit 0 (1x2 gives 102), and empty text, blanks or a lone
    // sign give zero without an error.
    const struct {
        const char* text;
        const char* asText;
        const char* absText;
        int sign;
    } cases[] = {
        {"1234.50", "1234.50", "1234.50", 1},
        {"-0.00", "0.00", "0.00", 0},
        {"0", "0", "0", 0},
        {"-12.5", "-12.5", "12.5", -1},
        {"+007.10", "7.10", "7.10", 1},
        {"", "0", "0", 0},
        {".5", "0.5", "0.5", 1},
        {"1.2.3", "1.2", "1.2", 1},
        {"1x2", "102", "102", 1},
        {"  ", "0", "0", 0},
        {"-", "0", "0", 0},
        {"12.", "12", "12", 1},
    };
    for (const auto& c : cases) {
        TDecimal value(QString::fromUtf8(c.text));
        EXPECT_EQ(value.AsText(), c.asText) << c.text;
        EXPECT_EQ(value.AbsText(), c.absText) << c.text;
        // Read after AsText, which settles the sign of a zero, so the order of these checks
        // matters for -0.00.
        EXPECT_EQ(value.Sign(), c.sign) << c.text;
    }
}

TEST(Decimal, DigitsAreStoredLeastSignificantFirst) {
    TDecimal value(QStringLiteral("12.345"));
    EXPECT_EQ(value.IntLength(), 2);
    EXPECT_EQ(value.Precision(), 3);
    // Index 0 is the last fraction digit, and the units digit sits at index Precision(): here
    // index 3 holds the 2 of 12.
    EXPECT_EQ(value.Digits(), (TArrayOfByte{5, 4, 3, 2, 1}));
}

TEST(Decimal, NormalizeSetsSignZeroExactlyWhenAllDigitsAreZero) {
    TDecimal value(QStringLiteral("0.001"));
    value.Truncate(2);  // does not normalize: the sign stays although the digits are zero
    EXPECT_EQ(value.Sign(), 1);
    EXPECT_EQ(value.AsText(), "0.000");
    // AsText normalizes the value as a side effect, which is why the sign is now 0 and no longer
    // 1.
    EXPECT_EQ(value.Sign(), 0);

    TDecimal negative(QStringLiteral("5"));
    negative.SetSign(-7);
    EXPECT_EQ(negative.Sign(), -1);
    negative.SetSign(0);  // any sign other than negative makes a non-zero value positive
    EXPECT_EQ(negative.Sign(), 1);
    // Normalize returns whether the value is zero: false for the 5, true after Clear.
    EXPECT_FALSE(negative.Normalize());
    negative.Clear();
    EXPECT_TRUE(negative.Normalize());
    EXPECT_EQ(negative.Sign(), 0);
    EXPECT_EQ(negative.IntLength(), 1);
}

TEST(Decimal, FixedLayoutFitsRoundsOrRefuses) {
    TDecimal value = FixedLayout(3, 2);
    value.SetText(QStringLiteral("12.345"));
    EXPECT_EQ(value.AsText(), "12.35");
    value.SetText(QStringLiteral("-0.125"));
    EXPECT_EQ(value.AsText(), "-0.13");
    value.SetText(QStringLiteral("000012"));  // leading zeros beyond the layout are not lost digits
    EXPECT_EQ(value.AsText(), "12.00");

    // 999.995 has only three integer digits, but rounding to two fraction digits carries it to
    // 1000.00, so the rounding error is expected and not the resize error.
    ExpectConvertError([&] { value.SetText(QStringLiteral("999.995")); }, RoundingOverflow(2));
    EXPECT_EQ(value.IntLength(), 3);
    EXPECT_EQ(value.Precision(), 2);

    ExpectConvertError([&] { value.SetText(QStringLiteral("1234")); },
                       QStringLiteral("Integer part resize overflow"));
    // The layout is restored even after the failure.
    EXPECT_EQ(value.IntLength(), 3);
    EXPECT_EQ(value.Precision(), 2);
}

TEST(Decimal, MoreThan255DigitsAreRefusedNotCut) {
    const QString message =
        QStringLiteral("Число не может содержать более 255 цифр в целой или дробной части");
    TDecimal value(QStringLiteral("7.5"));
    ExpectConvertError([&] { value.SetText(QString(256, QLatin1Char('1'))); }, message);
    ExpectConvertError(
        [&] { value.SetText(QStringLiteral("0.") + QString(256, QLatin1Char('1'))); }, message);
    EXPECT_EQ(value.AsText(), "7.5");  // untouched

    // The limit applies to each part by itself: 255 digits on both sides of the point, 510 in all,
    // are accepted.
    value.SetText(QString(255, QLatin1Char('9')) + QLatin1Char('.') +
                  QString(255, QLatin1Char('9')));
    EXPECT_EQ(value.IntLength(), 255);
    EXPECT_EQ(value.Precision(), 255);
    ExpectConvertError([&] { value.SetIntLength(256); }, message);
}

TEST(Decimal, RoundHalfUpOnTheMagnitudeKeepsPrecision) {
    // Round(n) clears the digits after the n-th but leaves the precision alone, so 0.125 to 2
    // prints as 0.130. An n at or beyond the precision changes nothing.
    const struct {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"0.125", 2, "0.130"},   {"-0.125", 2, "-0.130"}, {"0.1249", 2, "0.1200"},
        {"0.1251", 2, "0.1300"}, {"09.96", 1, "10.00"},   {"2.5", 0, "3.0"},
        {"1.25", 5, "1.25"},     {"0.00", 1, "0.00"},     {"19.999", 0, "20.000"},
    };
    for (const auto& c : cases) {
        TDecimal value(QString::fromUtf8(c.text));
        value.Round(c.n);
        EXPECT_EQ(value.AsText(), c.expected) << c.text << " to " << c.n;
    }
    // Rounding never widens the integer part, even with AutoResize.
    TDecimal full(QStringLiteral("99.95"));
    // 100.0 needs a third integer digit. 09.96 in the table succeeds because its leading zero
    // leaves room for the carry.
    ExpectConvertError([&] { full.Round(1); }, RoundingOverflow(1));
}

TEST(Decimal, LayoutChanges) {
    TDecimal value(QStringLiteral("-1234.5678"));
    value.SetPrecision(6);
    EXPECT_EQ(value.AsText(), "-1234.567800");
    value.SetPrecision(2);  // rounds before dropping
    EXPECT_EQ(value.AsText(), "-1234.57");
    // The added leading zeros are left out of the text, so only IntLength shows the change.
    value.SetIntLength(10);
    EXPECT_EQ(value.IntLength(), 10);
    EXPECT_EQ(value.AsText(), "-1234.57");
    value.SetIntLength(4);
    // Going from 10 to 4 dropped only zeros, but 3 cuts off the digit 1. Unlike a refused text of
    // 256 digits, this failure leaves a changed value behind.
    ExpectConvertError([&] { value.SetIntLength(3); },
                       QStringLiteral("Integer part resize overflow"));
    EXPECT_EQ(value.AsText(), "-234.57");  // the highest digit is gone with the failure
    TDecimal small(QStringLiteral("0.5"));
    small.SetIntLength(0);  // counts as 1
    EXPECT_EQ(small.IntLength(), 1);

    TDecimal truncated(QStringLiteral("1.999"));
    truncated.Truncate(1);
    EXPECT_EQ(truncated.AsText(), "1.900");
    truncated.Truncate(5);
    EXPECT_EQ(truncated.AsText(), "1.900");

    TDecimal padded(QStringLiteral("00120.0500"));
    // Counting starts at the first non-zero digit and includes trailing fraction zeros: 120.0500
    // has 3 + 4 = 7.
    EXPECT_EQ(padded.SignificantLength(), 7);
    padded.Compact();
    EXPECT_EQ(padded.IntLength(), 3);
    EXPECT_EQ(padded.Precision(), 2);
    EXPECT_EQ(padded.AsText(), "120.05");
    TDecimal zero(QStringLiteral("000.000"));
    EXPECT_EQ(zero.SignificantLength(), 0);
    zero.Compact();
    EXPECT_EQ(zero.AsText(), "0");
}

TEST(Decimal, TriadsAndCents) {
    TDecimal value(QStringLiteral("1234567.896"));
    // Triads are groups of three integer digits counted from the point leftwards, so 1234567
    // splits into 567, 234 and 1. An index past the last group gives 0.
    EXPECT_EQ(value.GetTriad(0), 567);
    EXPECT_EQ(value.GetTriad(1), 234);
    EXPECT_EQ(value.GetTriad(2), 1);
    EXPECT_EQ(value.GetTriad(5), 0);
    // This call changes the value: 7.896 becomes 7.90, and the precision stays at 2 afterwards.
    EXPECT_EQ(value.GetCents(), 90);  // rounds to two digits first
    EXPECT_EQ(value.Precision(), 2);
    EXPECT_EQ(TDecimal(QStringLiteral("999999999999999")).GetTriad(5), 0);
    EXPECT_EQ(TDecimal(QStringLiteral("0.05")).GetCents(), 5);
}

// Round and SetText into fixed layouts against exact scaled integers.
TEST(Decimal, RandomRoundingAndFixedLayoutsMatchExactIntegers) {
    platdoc::test::RandomNumberTexts texts(20261219);
    for (int i = 0; i < 3000; ++i) {
        int fraction = 0;
        const QString text = texts.Next(&fraction);
        const int intLength = texts.Pick(1, 8);
        const int precision = texts.Pick(0, 4);
        // Up to 15 integer and 6 fraction digits give values below 10^21, more than 64 bits can
        // hold.
        const Int128 exact = platdoc::test::ParseScaled(text, fraction);
        // Rounding works on the magnitude, so the sign is taken off here and put back only when
        // the expected text is built.
        const Int128 magnitude = exact < 0 ? -exact : exact;

        // Round keeps the precision of the text.
        const int n = texts.Pick(0, 6);
        TDecimal rounded(text);
        Int128 expectedRounded = magnitude;
        if (n < fraction) {
            // For 1.25 and n = 1 the unit is 10: 125 / 10 = 12, the remainder 5 reaches half the
            // unit, and 13 * 10 = 130 prints as 1.30.
            const Int128 unit = platdoc::test::Pow10(fraction - n);
            expectedRounded = (magnitude / unit + (magnitude % unit >= unit / 2 ? 1 : 0)) * unit;
        }
        // Taken before rounding, with leading zeros counted, because this is all the room a carry
        // has. 99.95 to one digit becomes 10000, which reaches 10^(2 + 2) and must fail.
        const int textIntLength = rounded.IntLength();
        if (expectedRounded >= platdoc::test::Pow10(textIntLength + fraction)) {
            ExpectConvertError([&] { rounded.Round(n); }, RoundingOverflow(n));
        } else {
            rounded.Round(n);
            EXPECT_EQ(rounded.AsText(),
                      platdoc::test::ScaledText(exact < 0 ? -expectedRounded : expectedRounded,
                                                fraction, false))
                << text.toStdString() << " round " << n;
        }

        // Fitting into a fixed layout: integer overflow first, then rounding.
        TDecimal fixed = FixedLayout(intLength, precision);
        const Int128 integerPart = magnitude / platdoc::test::Pow10(fraction);
        Int128 fitted = magnitude;
        if (precision < fraction) {
            // Here the result is not multiplied back, since it is scaled by the new precision:
            // 12.345 into two digits gives 1234 + 1 = 1235, read as 12.35.
            const Int128 unit = platdoc::test::Pow10(fraction - precision);
            fitted = magnitude / unit + (magnitude % unit >= unit / 2 ? 1 : 0);
        } else {
            fitted = magnitude * platdoc::test::Pow10(precision - fraction);
        }
        const std::string where = text.toStdString() + " into " + std::to_string(intLength) + "." +
                                  std::to_string(precision);
        if (integerPart >= platdoc::test::Pow10(intLength)) {
            ExpectConvertError([&] { fixed.SetText(text); },
                               QStringLiteral("Integer part resize overflow"));
        } else if (fitted >= platdoc::test::Pow10(intLength + precision)) {
            ExpectConvertError([&] { fixed.SetText(text); }, RoundingOverflow(precision));
        } else {
            fixed.SetText(text);
            EXPECT_EQ(fixed.AsText(),
                      platdoc::test::ScaledText(exact < 0 ? -fitted : fitted, precision, false))
                << where;
        }
        // Checked after success and after both kinds of failure, so a refused text must not alter
        // the fixed layout.
        EXPECT_EQ(fixed.IntLength(), intLength) << where;
        EXPECT_EQ(fixed.Precision(), precision) << where;
    }
}
