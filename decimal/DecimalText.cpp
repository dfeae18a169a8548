/*
 * Does exact arithmetic, comparison and formatting on numbers held as text. Typed input passes
 * through the character walk of NormalizeWith, while sums, comparisons and complements parse their
 * texts into TDecimal, work digit by digit and write the result back as text. Position 0 is the
 * last fraction digit, and operands with different fraction lengths are lined up through
 * AlignedDigit. Grouping and field cutting work on plain strings and check nothing.
 */
#include "DecimalText.h"

#include <algorithm>

#include "Decimal.h"
#include "ProcessSettings.h"

namespace platdoc {

namespace {

// Control characters such as tab and line feed count as blanks too; a no-break space does not.
bool IsBlank(QChar ch) {
    return ch.unicode() <= u' ';
}

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin))) {
        ++begin;
    }
    // For an all-blank text begin has already reached end, so this loop does not run and the
    // result is empty.
    while (end > begin && IsBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool IsDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// The walk of NormalizeNumberText; `skipGrouping` false means no character is taken as grouping.
bool NormalizeWith(QString& text, bool skipGrouping, QChar grouping, QChar point) {
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty()) {
        text.clear();
        return false;
    }
    QString result;
    // The extra character is for the zero put before a bare point, as when ".5" becomes "0.5".
    result.reserve(trimmed.size() + 1);
    bool hasPoint = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar ch = trimmed.at(i);
        if (i == 0 && ch == QLatin1Char('-')) {
            result += ch;
        } else if (i == 0 && ch == QLatin1Char('+')) {
            // The order of these tests matters: grouping is tried before the point, so a character
            // set as both is dropped and never seen as the point.
            continue;
        } else if (skipGrouping && ch == grouping) {
            continue;
        } else if (ch == point) {
            if (hasPoint) {
                return false;
            }
            // A point needs an integer digit before it: ".5" becomes "0.5" and "-.5" becomes
            // "-0.5".
            if (result.isEmpty() || result == QLatin1String("-")) {
                result += QLatin1Char('0');
            }
            result += QLatin1Char('.');
            hasPoint = true;
        } else if (ch == QLatin1Char('0')) {
            // A further zero is dropped while the result is just "0" or "-0", so "000" gives "0";
            // after a point zeros are kept, so "0.00" stays whole.
            if (result != QLatin1String("0") && result != QLatin1String("-0")) {
                result += ch;
            }
        } else if (IsDigit(ch)) {
            result += ch;
        } else {
            return false;
        }
    }
    text = result;
    return true;
}

// Digit of a value at a position of a common layout with `precision` fraction digits.
int AlignedDigit(const TDecimal& value, int precision, int position) {
    // The shift is the number of fraction digits the value lacks. With 3 in common and 1 in the
    // value, position 2 reads its digit 0, while positions 0 and 1 ask for digits -2 and -1, which
    // DigitAt must answer with 0 for the callers to be right.
    return value.DigitAt(position - (precision - value.Precision()));
}

// Ignores the signs and lets the highest differing digit decide. The common layout spans the
// longer integer part and the longer fraction, so 1.5 and 1.50 compare as equal.
int CompareAbs(const TDecimal& a, const TDecimal& b) {
    const int precision = std::max(a.Precision(), b.Precision());
    const int length = precision + std::max(a.IntLength(), b.IntLength());
    for (int i = length - 1; i >= 0; --i) {
        const int da = AlignedDigit(a, precision, i);
        const int db = AlignedDigit(b, precision, i);
        if (da != db) {
            return da < db ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

bool NormalizeNumberText(QString& text, QChar grouping, QChar point) {
    if (grouping.isNull()) {
        grouping = ProcessSettings::Instance().ThousandSeparator();
    }
    if (point.isNull()) {
        point = QLatin1Char('.');
    }
    return NormalizeWith(text, true, grouping, point);
}

QString AddDecimalTexts(const QString& a, const QString& b) {
    TDecimal da(a);
    TDecimal db(b);
    // Past these two returns both signs are non-zero, so the branches below only have to tell like
    // signs from opposite ones.
    if (da.Sign() == 0) {
        return db.AsText();
    }
    if (db.Sign() == 0) {
        return da.AsText();
    }
    const int precision = std::max(da.Precision(), db.Precision());
    const int intLength = std::max(da.IntLength(), db.IntLength());
    const int length = precision + intLength;
    TDecimal sum;
    int sign = da.Sign();
    if (da.Sign() == db.Sign()) {
        // One more digit for the carry out of the top position.
        sum.SetLayout(std::min(intLength + 1, TDecimal::MaxLength), precision);
        // 9.5 + 0.75 runs over 950 and 075: 5, then 12 leaves 2 and carries 1, then 10 leaves 0
        // and carries 1 into the extra digit, giving 10.25.
        int carry = 0;
        for (int i = 0; i < length; ++i) {
            const int digit =
                AlignedDigit(da, precision, i) + AlignedDigit(db, precision, i) + carry;
            sum.SetDigit(i, digit % 10);
            carry = digit / 10;
        }
        if (carry != 0) {
            // With the integer part already at MaxLength the layout got no extra digit, so a carry
            // has nowhere to go; a sum without one still fits.
            if (intLength + 1 > TDecimal::MaxLength) {
                throw EDecimalConvertError(QStringLiteral("Integer part resize overflow"));
            }
            sum.SetDigit(length, carry);
        }
    } else {
        // Taking the smaller magnitude from the larger guarantees that no borrow is left after the
        // top digit; the result then has the sign of the larger.
        const int order = CompareAbs(da, db);
        if (order == 0) {
            return QStringLiteral("0");
        }
        const TDecimal& larger = order > 0 ? da : db;
        const TDecimal& smaller = order > 0 ? db : da;
        sign = larger.Sign();
        sum.SetLayout(intLength, precision);
        int borrow = 0;
        for (int i = 0; i < length; ++i) {
            int digit =
                AlignedDigit(larger, precision, i) - AlignedDigit(smaller, precision, i) - borrow;
            // 3 - 0.25 runs over 300 and 025: -5 becomes 5 with a borrow, -3 becomes 7 with a
            // borrow, and 2 remains, giving 2.75.
            borrow = digit < 0 ? 1 : 0;
            sum.SetDigit(i, digit + 10 * borrow);
        }
    }
    sum.SetSign(sign);
    sum.Compact();
    return sum.AsText();
}

int CompareDecimalTexts(const QString& a, const QString& b) {
    const TDecimal da(a);
    const TDecimal db(b);
    if (da.Sign() != db.Sign()) {
        // A non-zero first operand decides by its own sign; if it is zero, the answer is the
        // opposite of the second sign, so 0 against -2 gives 1.
        return da.Sign() != 0 ? da.Sign() : -db.Sign();
    }
    if (da.Sign() == 0) {
        return 0;
    }
    // For two negatives the larger magnitude is the smaller number: -3 against -2 gives 1 * -1 =
    // -1.
    return CompareAbs(da, db) * da.Sign();
}

int CompareMagnitudes(const QString& a, const QString& b) {
    return CompareAbs(TDecimal(a), TDecimal(b));
}

QString TensComplement(const QString& text, int minIntLength) {
    TDecimal value(text);
    const int sign = value.Sign();
    // Only widens the number; a longer integer part keeps all its digits.
    if (minIntLength > value.IntLength()) {
        value.SetIntLength(minIntLength);
    }
    const int length = value.IntLength() + value.Precision();
    // Nine's complement plus one, the one entering as the first carry. "25" over 3 digits is 025
    // and gives 5, 7, 9 from the right, so 975. A carry out of the top digit is dropped, which
    // turns zero into zero.
    int carry = 1;
    for (int i = 0; i < length; ++i) {
        const int digit = 9 - value.DigitAt(i) + carry;
        value.SetDigit(i, digit % 10);
        carry = digit / 10;
    }
    value.SetSign(sign);
    return value.AsText();
}

QString TruncateDecimalText(const QString& text, int n) {
    TDecimal value(text);
    value.Truncate(n);
    return value.AsText();
}

QString FormatDecimalText(const QString& text, int digits, QChar grouping, QChar point) {
    const QChar systemGrouping = ProcessSettings::Instance().ThousandSeparator();
    QString normalized = text;
    // When the system groups with ".", skipping grouping marks would swallow the point of the text
    // and turn "1234.50" into "123450", so skipping is switched off.
    if (!NormalizeWith(normalized, systemGrouping != QLatin1Char('.'), systemGrouping,
                       QLatin1Char('.'))) {
        normalized = QStringLiteral("0");
    }
    if (point.isNull()) {
        point = QLatin1Char('.');
    }
    const qsizetype dot = normalized.indexOf(QLatin1Char('.'));
    QString integerPart = TrimBlanks(dot < 0 ? normalized : normalized.left(dot));
    QString fraction = dot < 0 ? QString() : TrimBlanks(normalized.mid(dot + 1));
    // A text such as "+" passes the walk with nothing left and shows as 0.
    if (integerPart.isEmpty()) {
        integerPart = QStringLiteral("0");
    }
    // Only pads: a fraction longer than `digits` is shown whole, neither cut nor rounded.
    if (fraction.size() < digits) {
        fraction += QString(digits - fraction.size(), QLatin1Char('0'));
    }
    if (!grouping.isNull()) {
        integerPart = GroupThousands(integerPart, QString(grouping));
    }
    return fraction.isEmpty() ? integerPart : integerPart + point + fraction;
}

QString GroupThousands(const QString& integerPart, const QString& mark) {
    const qsizetype signLength = integerPart.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString result = integerPart;
    // Going from the right keeps the positions still to come valid after each insertion. "1234567"
    // gets marks at 4 and 1; "-123456" gets one at 4 and stops at 1, right after the sign.
    for (qsizetype i = integerPart.size() - 3; i > signLength; i -= 3) {
        result.insert(i, mark);
    }
    return result;
}

int CountFields(const QString& text, QChar separator) {
    return text.isEmpty() ? 0 : static_cast<int>(text.count(separator)) + 1;
}

QString ExtractField(const QString& text, QChar separator, int n) {
    if (n < 0) {
        return QString();
    }
    qsizetype begin = 0;
    // Each round steps over one separator, so begin ends up at the start of field n; field 1 of
    // "12.50" cut at "." begins at 3.
    for (int field = 0; field < n; ++field) {
        const qsizetype next = text.indexOf(separator, begin);
        if (next < 0) {
            return QString();
        }
        begin = next + 1;
    }
    const qsizetype end = text.indexOf(separator, begin);
    // A length of -1 makes mid run to the end of the text.
    return text.mid(begin, end < 0 ? -1 : end - begin);
}

}  // namespace platdoc
