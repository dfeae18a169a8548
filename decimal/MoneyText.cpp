/*
 * Reads a typed amount in one pass over its characters, gathering integer and fraction digits
 * apart while checking the grouping and the decimal mark. The first broken rule ends the reading
 * with a Russian reason; only a text that passes every check is handed to TDecimal, in plain form
 * with "." as the point. The outcome carries either the value or the reason, and an empty reason
 * is what marks success.
 */
#include "MoneyText.h"

namespace platdoc {

namespace {

// ASCII digits only: digits of other scripts are refused as invalid characters, since TDecimal is
// given these characters as they stand.
bool IsDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// A blank, a no-break space or a narrow no-break space between digit groups: what people and
// spreadsheets put between thousands. "," and "." are never taken as grouping: either may be
// the decimal mark, and guessing would turn 1,234 into a thousand times the money.
bool IsGroupMark(QChar ch) {
    return ch == QLatin1Char(' ') || ch == QChar(0x00A0) || ch == QChar(0x202F) ||
           ch == QChar(0x2009);
}

bool IsDecimalMark(QChar ch) {
    return ch == QLatin1Char(',') || ch == QLatin1Char('.');
}

QString FractionLimitText(int digits) {
    switch (digits) {
        case 0:
            return QStringLiteral("сумма без дробной части");
        case 1:
            return QStringLiteral("больше одного знака после запятой");
        case 2:
            return QStringLiteral("больше двух знаков после запятой");
        default:
            return QStringLiteral("больше %1 знаков после запятой").arg(digits);
    }
}

}  // namespace

TMoneyReading TMoneyReading::Amount(const TDecimal& value) {
    TMoneyReading reading;
    reading.FValue = value;
    return reading;
}

// The reason must not be empty, or Ok() would take the refusal for an amount of the default value.
TMoneyReading TMoneyReading::Refusal(const QString& reason) {
    TMoneyReading reading;
    reading.FReason = reason;
    return reading;
}

QString TMoneyReading::Text() const {
    TDecimal copy = FValue;
    return copy.AsText();
}

// Precision is only ever raised, and on a copy, so Value() keeps the digits as read: 1.5 with 2
// gives 1.50, while 1.234 keeps its three digits.
QString TMoneyReading::TextWithFraction(int digits) const {
    TDecimal copy = FValue;
    if (copy.Precision() < digits) {
        copy.SetPrecision(digits);
    }
    return copy.AsText();
}

TMoneyReading ReadMoneyText(const QString& input, const TMoneyTextRules& rules) {
    const QString text = input.trimmed();
    const auto refuse = [&](const QString& reason) {
        // The two-argument arg() fills both places at once, so a "%2" typed by the user is quoted
        // and not replaced.
        return TMoneyReading::Refusal(
            QStringLiteral("«%1» не является суммой: %2").arg(text, reason));
    };
    if (text.isEmpty()) {
        return TMoneyReading::Refusal(QStringLiteral("сумма не указана"));
    }
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')) {
        negative = text.at(0) == QLatin1Char('-');
        ++i;
    }
    QString integer;
    QString fraction;
    QChar mark;
    // Together with afterGroupMark this tracks the grouping; a null `mark` means that the integer
    // part is still being read.
    int groupDigits = -1;  // digits since the last group mark; -1 while no mark was met
    bool afterGroupMark = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (IsDigit(ch)) {
            if (mark.isNull()) {
                integer += ch;
                if (groupDigits >= 0) {
                    ++groupDigits;
                }
            } else {
                fraction += ch;
            }
            afterGroupMark = false;
        } else if (IsGroupMark(ch)) {
            if (!mark.isNull()) {
                return refuse(QStringLiteral("пробел в дробной части"));
            }
            // The first group may have one to three digits, later ones exactly three: "1 234 567"
            // passes, "1234 567" fails at its blank. A blank right after the sign fails too, as no
            // digit has come yet.
            if (integer.isEmpty() || afterGroupMark ||
                (groupDigits < 0 ? integer.size() > 3 : groupDigits != 3)) {
                return refuse(QStringLiteral("разряды разделены не по три цифры"));
            }
            groupDigits = 0;
            afterGroupMark = true;
        } else if (IsDecimalMark(ch)) {
            if (!mark.isNull()) {
                return refuse(ch == mark ? QStringLiteral("два десятичных разделителя")
                                         : QStringLiteral("и точка, и запятая: неясно, какая "
                                                          "из них отделяет копейки"));
            }
            if (afterGroupMark) {
                return refuse(QStringLiteral("пробел перед десятичным разделителем"));
            }
            mark = ch;
        } else {
            return refuse(QStringLiteral("недопустимый знак «%1»").arg(ch));
        }
    }
    // The last group has no blank after it to check it, so "1 23" and "1 23,05" are caught here;
    // fraction digits do not count towards the group.
    if (afterGroupMark || (groupDigits >= 0 && groupDigits != 3)) {
        return refuse(QStringLiteral("разряды разделены не по три цифры"));
    }
    if (integer.isEmpty() && fraction.isEmpty()) {
        return refuse(QStringLiteral("нет цифр"));
    }
    // Trailing zeros count as well. With the default limit of two, "1,234" is refused here instead
    // of passing as 1.234.
    if (rules.MaxFractionDigits >= 0 && fraction.size() > rules.MaxFractionDigits) {
        return refuse(FractionLimitText(rules.MaxFractionDigits));
    }
    // Checked before the conversion, because TDecimal raises an exception on longer parts. Leading
    // zeros count towards the length.
    if (integer.size() > TDecimal::MaxLength || fraction.size() > TDecimal::MaxLength) {
        return refuse(QStringLiteral("слишком много цифр"));
    }
    // An empty side is allowed as long as the other has digits: ",5" becomes 0.5 and "5," becomes
    // 5.
    TDecimal value(QString(negative ? QStringLiteral("-") : QString()) +
                   (integer.isEmpty() ? QStringLiteral("0") : integer) +
                   (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction));
    if (value.Sign() < 0 && !rules.AllowNegative) {
        return refuse(QStringLiteral("сумма отрицательна"));
    }
    return TMoneyReading::Amount(value);
}

}  // namespace platdoc
