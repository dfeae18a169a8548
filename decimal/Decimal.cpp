/*
 * Exact decimal arithmetic on a digit vector whose lowest fraction digit sits at index 0, so the
 * precision is also the index of the units digit. SetText parses into that vector, normalizes it,
 * and in the fixed layout fits it through SetIntLength and SetPrecision, the latter rounding with
 * Round. Resizing, rounding and digit edits can leave the sign out of step with the digits until
 * Normalize runs; AsText and AbsText run it themselves. A resize or rounding that overflows throws
 * after it has changed the digits, so a caller who needs the old value must keep it.
 */
#include "Decimal.h"

#include <algorithm>
#include <exception>

namespace platdoc {

namespace {

const QString kIntegerResizeOverflow = QStringLiteral("Integer part resize overflow");

QString RoundingOverflowMessage(int precision) {
    return QStringLiteral("Переполнение при округлении (точность : %1)").arg(precision);
}

QString TooManyDigitsMessage() {
    return QStringLiteral("Число не может содержать более %1 цифр в целой или дробной части")
        .arg(TDecimal::MaxLength);
}

void CheckLength(int length) {
    if (length < 0 || length > TDecimal::MaxLength) {
        throw EDecimalConvertError(TooManyDigitsMessage());
    }
}

// A stored digit outside 0..9 comes from a stray character of a text and counts as 0.
bool IsNonZeroDigit(std::uint8_t digit) {
    return digit >= 1 && digit <= 9;
}

}  // namespace

TDecimal::TDecimal() : FDigits(1, 0) {}

TDecimal::TDecimal(const QString& text) : TDecimal() {
    SetText(text);
}

// For "-12.5" the digits become 5, 2, 1 with integer length 2, precision 1 and sign -1. A leading
// sign is optional, an empty integer part reads as 0, and whatever follows a second point is
// ignored.
void TDecimal::SetText(const QString& text) {
    int start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))) {
        negative = text.at(0) == QLatin1Char('-');
        start = 1;
    }
    const QStringView rest = QStringView(text).mid(start);
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    QStringView integerPart = point < 0 ? rest : rest.left(point);
    QStringView fractionPart;
    if (point >= 0) {
        fractionPart = rest.mid(point + 1);
        const qsizetype second = fractionPart.indexOf(QLatin1Char('.'));
        if (second >= 0) {
            fractionPart = fractionPart.left(second);
        }
    }
    if (integerPart.trimmed().isEmpty()) {
        integerPart = u"0";
    }
    // Refused before anything changes: nothing is ever cut silently.
    if (integerPart.size() > MaxLength || fractionPart.size() > MaxLength) {
        throw EDecimalConvertError(TooManyDigitsMessage());
    }

    // Saved because the parse overwrites both lengths with those of the text.
    const int fixedIntLength = FIntLength;
    const int fixedPrecision = FPrecision;
    Clear();
    FIntLength = static_cast<int>(integerPart.size());
    FPrecision = static_cast<int>(fractionPart.size());
    FDigits.assign(FIntLength + FPrecision, 0);
    int position = 0;
    for (qsizetype i = fractionPart.size() - 1; i >= 0; --i) {
        FDigits[position++] = static_cast<std::uint8_t>(fractionPart.at(i).unicode() - u'0');
    }
    for (qsizetype i = integerPart.size() - 1; i >= 0; --i) {
        FDigits[position++] = static_cast<std::uint8_t>(integerPart.at(i).unicode() - u'0');
    }
    FSign = negative ? -1 : 1;
    // Stray characters become zero digits before rounding, so a carry never runs into one.
    Normalize();

    // The fixed layout is restored and the value normalized even when one of the steps fails,
    // so the value never keeps the text's layout; the first failure is passed on.
    std::exception_ptr failure;
    if (!FAutoResize) {
        // The integer part is fitted first so that a rounding carry has room: 9.99 in a layout of
        // three integer digits and one fraction digit becomes 10.0, while a single integer digit
        // would overflow.
        try {
            SetIntLength(fixedIntLength);
        } catch (const EDecimalConvertError&) {
            failure = std::current_exception();
        }
        try {
            SetPrecision(fixedPrecision);
        } catch (const EDecimalConvertError&) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    Normalize();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Expects normalized digits. Leading zeros are skipped down to the units digit, but fraction zeros
// stay: integer length 3 and precision 2 holding 7.5 give "7.50".
QString TDecimal::DigitsText() const {
    QString result;
    int top = FIntLength - 1;
    while (top > 0 && FDigits[FPrecision + top] == 0) {
        --top;
    }
    result.reserve(top + 2 + FPrecision);
    for (int i = top; i >= 0; --i) {
        result += QChar(u'0' + FDigits[FPrecision + i]);
    }
    if (FPrecision > 0) {
        result += QLatin1Char('.');
        for (int i = FPrecision - 1; i >= 0; --i) {
            result += QChar(u'0' + FDigits[i]);
        }
    }
    return result;
}

QString TDecimal::AsText() {
    // Clears the sign of a zero, so "-0" is not produced.
    Normalize();
    const QString digits = DigitsText();
    return FSign < 0 ? QLatin1Char('-') + digits : digits;
}

QString TDecimal::AbsText() {
    Normalize();
    return DigitsText();
}

// Keeps the layout: 12.50 becomes 00.00, which reads as "0.00".
void TDecimal::Clear() {
    std::fill(FDigits.begin(), FDigits.end(), 0);
    FSign = 0;
}

// Returns true for zero. A non-zero value whose sign is still 0 becomes positive.
bool TDecimal::Normalize() {
    bool allZero = true;
    for (std::uint8_t& digit : FDigits) {
        if (digit > 9) {
            digit = 0;
        }
        if (digit != 0) {
            allZero = false;
        }
    }
    if (allZero) {
        FSign = 0;
        return true;
    }
    FSign = FSign < 0 ? -1 : 1;
    return false;
}

// Only the direction of the sign counts: -5 is stored as -1, and 0 on a non-zero value gives +1. A
// zero value keeps sign 0.
void TDecimal::SetSign(int sign) {
    FSign = sign;
    Normalize();
}

void TDecimal::SetIntLength(int length) {
    CheckLength(length);
    if (length == 0) {
        length = 1;
    }
    if (length > FIntLength) {
        FDigits.resize(FPrecision + length, 0);
        FIntLength = length;
    } else if (length < FIntLength) {
        const bool lost =
            std::any_of(FDigits.begin() + FPrecision + length, FDigits.end(), IsNonZeroDigit);
        // The high digits sit at the end of the vector, so shrinking cuts them off. This happens
        // before the throw: 123 cut to two digits leaves 23 and raises the error.
        FDigits.resize(FPrecision + length);
        FIntLength = length;
        if (lost) {
            throw EDecimalConvertError(kIntegerResizeOverflow);
        }
    }
}

void TDecimal::SetPrecision(int precision) {
    CheckLength(precision);
    if (precision > FPrecision) {
        // New fraction digits go in below the lowest one: 1.5, stored as 5, 1, becomes 0, 0, 5, 1
        // at precision 3.
        FDigits.insert(FDigits.begin(), precision - FPrecision, 0);
        FPrecision = precision;
    } else if (precision < FPrecision) {
        // The digits are dropped even when rounding overflows, so the layout asked for holds.
        std::exception_ptr failure;
        try {
            Round(precision);
        } catch (const EDecimalConvertError&) {
            failure = std::current_exception();
        }
        FDigits.erase(FDigits.begin(), FDigits.begin() + (FPrecision - precision));
        FPrecision = precision;
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

void TDecimal::SetLayout(int intLength, int precision) {
    SetIntLength(intLength);
    SetPrecision(precision);
}

// Rounds in place and keeps the layout: 1.25 at precision 1 becomes 1.30, and SetPrecision then
// removes the zeroed digits. A value with sign 0 is taken as zero and left alone.
void TDecimal::Round(int precision) {
    if (FSign == 0 || precision < 0 || precision >= FPrecision) {
        return;
    }
    const int dropped = FPrecision - precision;
    for (int i = 0; i < dropped - 1; ++i) {
        FDigits[i] = 0;
    }
    // Only the first dropped digit decides; the sign is untouched, so halves go away from zero.
    bool carry = FDigits[dropped - 1] > 4 && FDigits[dropped - 1] <= 9;
    FDigits[dropped - 1] = 0;
    for (std::size_t i = dropped; carry && i < FDigits.size(); ++i) {
        if (++FDigits[i] >= 10) {
            FDigits[i] = 0;
        } else {
            carry = false;
        }
    }
    // The carry has left the top digit, and there is no place to store it: 9.99 with one integer
    // digit, rounded to precision 1, is now all zeros.
    if (carry) {
        throw EDecimalConvertError(RoundingOverflowMessage(precision));
    }
}

// Zeroes the fraction digits beyond the precision without rounding or changing the layout. The
// sign is not updated, so -0.04 cut to one digit stays negative until the next Normalize.
void TDecimal::Truncate(int precision) {
    if (precision < 0) {
        precision = 0;
    }
    for (int i = 0; i < FPrecision - precision; ++i) {
        FDigits[i] = 0;
    }
}

// Counts from the lowest fraction position up to the highest non-zero digit, so low zeros are
// included: 5.00 gives 3, and zero gives 0.
int TDecimal::SignificantLength() const {
    for (int i = static_cast<int>(FDigits.size()) - 1; i >= 0; --i) {
        if (IsNonZeroDigit(FDigits[i])) {
            return i + 1;
        }
    }
    return 0;
}

// Strips zeros at both ends but leaves one integer digit: 0012.50 becomes 12.5. SetIntLength
// cannot throw here, because only zeros are cut.
void TDecimal::Compact() {
    int intLength = FIntLength;
    while (intLength > 1 && !IsNonZeroDigit(FDigits[FPrecision + intLength - 1])) {
        --intLength;
    }
    SetIntLength(intLength);
    int lowest = 0;
    while (lowest < FPrecision && !IsNonZeroDigit(FDigits[lowest])) {
        ++lowest;
    }
    FDigits.erase(FDigits.begin(), FDigits.begin() + lowest);
    FPrecision -= lowest;
}

int TDecimal::DigitAt(int position) const {
    if (position < 0 || position >= static_cast<int>(FDigits.size())) {
        return 0;
    }
    return IsNonZeroDigit(FDigits[position]) ? FDigits[position] : 0;
}

// After writing into a zero value the sign is still 0, and Round would skip the value until
// SetSign or Normalize has run. Positions outside the layout are ignored.
void TDecimal::SetDigit(int position, int digit) {
    if (position >= 0 && position < static_cast<int>(FDigits.size())) {
        FDigits[position] = static_cast<std::uint8_t>(digit >= 0 && digit <= 9 ? digit : 0);
    }
}

// Groups count from 0 at the units: 1234567 gives 567, 234 and 1, then 0 for higher groups.
int TDecimal::GetTriad(int group) const {
    int value = 0;
    for (int i = 2; i >= 0; --i) {
        const int integerPosition = 3 * group + i;
        value *= 10;
        if (integerPosition < FIntLength) {
            value += DigitAt(FPrecision + integerPosition);
        }
    }
    return value;
}

// Changes the value itself to two fraction digits, and the rounding may carry into the integer
// part: 1.999 becomes 2.00 and returns 0. Read the integer triads after this call, not before.
int TDecimal::GetCents() {
    SetPrecision(2);
    return FDigits[1] * 10 + FDigits[0];
}

}  // namespace platdoc
