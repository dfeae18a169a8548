#pragma once

#include <QString>

#include "Decimal.h"

namespace platdoc {

// What a money text may hold beyond plain digits.
struct TMoneyTextRules {
    // Fraction digits allowed; -1 for any number (an edit cuts them to its own precision).
    int MaxFractionDigits = 2;
    bool AllowNegative = true;
};

// The outcome of reading a money text: the exact value, or the reason the text is not an amount.
class TMoneyReading {
  public:
    static TMoneyReading Amount(const TDecimal& value);
    static TMoneyReading Refusal(const QString& reason);

    bool Ok() const { return FReason.isEmpty(); }
    explicit operator bool() const { return Ok(); }
    // The value as read, with as many fraction digits as the text had.
    const TDecimal& Value() const { return FValue; }
    // Decimal text form ("-1234.05": "." as the point, the text's own fraction digits).
    QString Text() const;
    // The text form with exactly `digits` fraction digits (fewer in the text are filled up).
    QString TextWithFraction(int digits) const;
    bool Negative() const { return FValue.Sign() < 0; }
    // Russian, without a place: "«1,5,0»: два десятичных разделителя". The caller adds its file
    // and line.
    const QString& Reason() const { return FReason; }

  private:
    TDecimal FValue;
    QString FReason;
};

// The one reader of money written by people and other programs (statements, CSV, the words
// command, the edits), never through double. Blanks around the text are dropped. The decimal
// mark is "," or "."; a blank or a no-break space may separate groups of three digits in the
// integer part. "70,00", "70.00" and "1 234,05" are amounts; a text holding both "," and "."
// ("1.234,05", "1,234.05") is refused as ambiguous, as are two decimal marks, letters, an
// exponent, misplaced groups and more fraction digits than the rules allow. Never a silent 0.
TMoneyReading ReadMoneyText(const QString& text, const TMoneyTextRules& rules = {});

}  // namespace platdoc
