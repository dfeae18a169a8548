#pragma once

#include <QString>

namespace platdoc {

// The printed figure form of an amount: 1.234=50 with mark "." and separator "=". The value is
// written as the fixed floating-point format does with 18 significant digits, rounded half up
// to `digits` fraction places; with 0 digits the result ends with the separator.
QString FormatMoneyFigures(int digits, const QString& mark, const QString& separator,
                           long double value);

// The list form of a decimal text: exactly n fraction digits (cut, not rounded) and "," between
// thousands (1,234.50). The text is not checked: other characters pass through.
QString FormatFixedText(const QString& text, int n);

// The marks the session shows numbers with, from its locale: "\u00a0" and "," in a Russian one,
// "," and "." under C.
QChar ScreenGroupSeparator();
QChar ScreenDecimalPoint();
// An amount on screen: two fraction digits (cut, not rounded) with the session's marks,
// "1 234 567,89" in a Russian session.
QString FormatScreenAmount(const QString& decimalText);

}  // namespace platdoc
