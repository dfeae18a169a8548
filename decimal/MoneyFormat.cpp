/*
 * Turns amounts into figures by two separate routes. A floating value is printed to 18 significant
 * digits, rebuilt as an exact TDecimal, rounded there, and then cut at the process's decimal
 * separator so that the thousands can be grouped and the caller's own separator put in. A decimal
 * text is reshaped purely as characters, its fraction cut and never rounded, and the screen form
 * then swaps the marks for those of the system locale. The settings and the locale are read anew
 * on each call.
 */
#include "MoneyFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Decimal.h"
#include "DecimalText.h"
#include "ProcessSettings.h"

namespace platdoc {

namespace {

constexpr int kSignificantDigits = 18;

// Fixed notation of a floating value as the runtime's fixed format writes it: the value is
// first taken to 18 significant decimal digits, which are then rounded half up to `digits`
// fraction places (exactly, by TDecimal). Beyond 18 integer digits the runtime falls back to
// scientific notation.
QString FixedFloatText(long double value, int digits, QChar point) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", kSignificantDigits - 1, std::fabs(value));
    // The C locale of the process may use another decimal point: read only digits and exponent.
    QString significand;
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9') {
            significand += QLatin1Char(*p);
        }
    }
    const int exponent =
        *p != '\0' ? std::atoi(p + 1) : 0;  // significand[0] stands for 10^exponent
    // 18 digits cannot fill an integer part of 19 or more places. The point is replaced here too,
    // whichever mark the C locale wrote, because the caller cuts the text at `point`.
    if (exponent >= kSignificantDigits) {
        std::snprintf(buffer, sizeof buffer, "%.*LE", kSignificantDigits - 1, value);
        return QString::fromLatin1(buffer)
            .replace(QLatin1Char('.'), point)
            .replace(QLatin1Char(','), point);
    }
    QString integerPart;
    QString fraction;
    // 1234.5 has exponent 3, so four digits go to the integer part; 0.05 has exponent -2, so one
    // zero is put before its digits, giving 0 and 0500...
    if (exponent >= 0) {
        integerPart = significand.left(exponent + 1);
        fraction = significand.mid(exponent + 1);
    } else {
        integerPart = QStringLiteral("0");
        fraction = QString(-exponent - 1, QLatin1Char('0')) + significand;
    }
    // Only the first dropped digit decides the rounding.
    fraction.truncate(digits + 1);
    TDecimal exact(integerPart + QLatin1Char('.') + fraction);
    exact.SetSign(std::signbit(value) ? -1 : 1);
    exact.SetIntLength(exact.IntLength() + 1);  // room for a carry of the rounding (9.996 -> 10.00)
    exact.SetPrecision(digits);
    QString text = exact.AsText();
    if (digits > 0) {
        text.replace(QLatin1Char('.'), point);
    }
    return text;
}

}  // namespace

QString FormatMoneyFigures(int digits, const QString& mark, const QString& separator,
                           long double value) {
    // FixedFloatText hands TDecimal one fraction digit more than asked for, hence the limit of one
    // below MaxLength.
    digits = std::clamp(digits, 0, TDecimal::MaxLength - 1);
    const QChar point = ProcessSettings::Instance().DecimalSeparator();
    // The text must be built and cut with the same character. NAN and INF hold no point, so their
    // fraction is empty and the result ends with the separator.
    const QString fixed = FixedFloatText(value, digits, point);
    const QString integerPart = ExtractField(fixed, point, 0);
    const QString fraction = ExtractField(fixed, point, 1);
    return GroupThousands(integerPart, mark) + separator + fraction;
}

// Brings the text to its shortest form first, then pads or cuts the fraction and groups the
// integer part: "0001234.5" with n = 2 becomes 1234.5, 1234.50 and finally 1,234.50.
QString FormatFixedText(const QString& text, int n) {
    if (n < 0) {
        n = 0;
    }
    QString result = text.isEmpty() ? QStringLiteral("0") : text;
    // The last character is never removed, so a text of commas alone ends as "," and is turned
    // into 0 below.
    for (qsizetype comma = result.indexOf(QLatin1Char(',')); comma >= 0 && result.size() > 1;
         comma = result.indexOf(QLatin1Char(','))) {
        result.remove(comma, 1);
    }
    if (result == QLatin1String(",")) {
        result = QStringLiteral("0");
    }
    while (result.size() > 1 && result.startsWith(QLatin1Char('0'))) {
        result.remove(0, 1);
    }
    // Zeros are dropped only behind a point, so 100 keeps its own. 0.50 arrives here as .50 and
    // gets its zero back; 0.00 shrinks to a bare point and ends as 0.
    if (result.contains(QLatin1Char('.'))) {
        while (result.endsWith(QLatin1Char('0'))) {
            result.chop(1);
        }
        if (result.startsWith(QLatin1Char('.'))) {
            result.prepend(QLatin1Char('0'));
        }
        if (result.endsWith(QLatin1Char('.'))) {
            result.chop(1);
        }
    }
    const qsizetype dot = result.indexOf(QLatin1Char('.'));
    const qsizetype fractionLength = dot < 0 ? 0 : result.size() - dot - 1;
    if (fractionLength < n) {
        if (dot < 0) {
            result += QLatin1Char('.');
        }
        result += QString(n - fractionLength, QLatin1Char('0'));
    } else if (fractionLength > n) {
        result.truncate(dot + 1 + n);
        // With n = 0 the cut leaves the point as the last character.
        if (n == 0) {
            result.chop(1);
        }
    }
    const qsizetype integerEnd = result.indexOf(QLatin1Char('.'));
    const QString integerPart = integerEnd < 0 ? result : result.left(integerEnd);
    return GroupThousands(integerPart, QStringLiteral(",")) +
           (integerEnd < 0 ? QString() : result.mid(integerEnd));
}

QChar ScreenGroupSeparator() {
    const QString separator = QLocale::system().groupSeparator();
    return separator.isEmpty() ? QLatin1Char(' ') : separator.at(0);
}

QChar ScreenDecimalPoint() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

QString FormatScreenAmount(const QString& decimalText) {
    QString text = FormatFixedText(decimalText, 2);
    const QChar group = ScreenGroupSeparator();
    const QChar point = ScreenDecimalPoint();
    // One pass replaces each mark once. Two replacements in a row would mix them up where the
    // locale groups with "." and has "," as the point: 1,234.50 must become 1.234,50.
    for (QChar& ch : text) {
        if (ch == QLatin1Char(',')) {
            ch = group;
        } else if (ch == QLatin1Char('.')) {
            ch = point;
        }
    }
    return text;
}

}  // namespace platdoc
