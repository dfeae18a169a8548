#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Exceptions.h"

namespace platdoc {

// A decimal text or layout that the exact decimal cannot hold, or an overflow while resizing
// or rounding it.
class EDecimalConvertError : public EConvertError {
  public:
    using EConvertError::EConvertError;
};

using TArrayOfByte = std::vector<std::uint8_t>;

// An exact signed decimal number held as a digit array, least significant digit first:
// positions 0 .. Precision-1 are the fraction, the positions above are the integer part.
// Invariant after every normalizing call: Sign is 0 exactly when all digits are 0.
class TDecimal {
  public:
    // Largest integer length and precision: both are bytes in the data model.
    static constexpr int MaxLength = 255;

    TDecimal();
    explicit TDecimal(const QString& text);
    virtual ~TDecimal() = default;
    TDecimal(const TDecimal&) = default;
    TDecimal& operator=(const TDecimal&) = default;

    // Assigns a decimal text. With AutoResize the text sets the layout; without it the value
    // is fitted into the current layout (rounded, or refused when the integer part overflows).
    void SetText(const QString& text);
    QString AsText();
    QString AbsText();

    void Clear();
    bool Normalize();
    void SetSign(int sign);
    void SetIntLength(int length);
    void SetPrecision(int precision);
    void SetLayout(int intLength, int precision);
    void Round(int precision);
    void Truncate(int precision);
    int SignificantLength() const;
    void Compact();
    int GetTriad(int group) const;
    int GetCents();

    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool autoResize) { FAutoResize = autoResize; }
    int IntLength() const { return FIntLength; }
    int Precision() const { return FPrecision; }
    int Sign() const { return FSign; }
    const TArrayOfByte& Digits() const { return FDigits; }
    // Digit at a position counted from the lowest fraction digit; 0 outside the layout.
    int DigitAt(int position) const;
    // Stores one digit (0..9) inside the layout; the sign is left to SetSign.
    void SetDigit(int position, int digit);

  private:
    QString DigitsText() const;

    bool FAutoResize = true;
    int FIntLength = 1;  // 1 .. MaxLength
    int FPrecision = 0;  // 0 .. MaxLength
    int FSign = 0;       // -1, 0 or +1 once normalized
    TArrayOfByte FDigits;
};

}  // namespace platdoc
