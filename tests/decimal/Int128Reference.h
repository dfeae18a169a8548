#pragma once

#include <QString>
#include <random>

// Exact scaled 128-bit integers as the reference the decimal operations are checked against.
namespace platdoc::test {

using Int128 = __int128;

inline Int128 Pow10(int n) {
    Int128 result = 1;
    while (n-- > 0) {
        result *= 10;
    }
    return result;
}

// A number text as a scaled integer: value * 10^scale (the text must have at most `scale`
// fraction digits and only digits after an optional sign).
inline Int128 ParseScaled(const QString& text, int scale) {
    Int128 magnitude = 0;
    int fractionDigits = -1;
    bool negative = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('-')) {
            negative = true;
        } else if (ch == QLatin1Char('.')) {
            fractionDigits = 0;
        } else if (ch.isDigit()) {
            magnitude = magnitude * 10 + (ch.unicode() - u'0');
            if (fractionDigits >= 0) {
                ++fractionDigits;
            }
        }
    }
    magnitude *= Pow10(scale - std::max(fractionDigits, 0));
    return negative ? -magnitude : magnitude;
}

// Text of value / 10^scale: with `compact` trailing fraction zeros (and a bare point) go,
// otherwise exactly `scale` fraction digits are written.
inline QString ScaledText(Int128 value, int scale, bool compact) {
    const bool negative = value < 0;
    Int128 magnitude = negative ? -value : value;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= scale) {
        digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    }
    QString integerPart = digits.left(digits.size() - scale);
    QString fraction = digits.right(scale);
    if (compact) {
        while (fraction.endsWith(QLatin1Char('0'))) {
            fraction.chop(1);
        }
    }
    QString text = fraction.isEmpty() ? integerPart : integerPart + QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

// Random number texts: optional sign, 0..15 integer digits (leading zeros included), an
// optional fraction of 0..6 digits (trailing zeros included), and now and then all zeros.
class RandomNumberTexts {
  public:
    explicit RandomNumberTexts(unsigned seed) : FEngine(seed) {}

    QString Next(int* fractionDigits) {
        static const char* const signs[] = {"", "", "-", "+"};
        QString text = QString::fromLatin1(signs[Pick(0, 3)]);
        const bool zero = Pick(0, 7) == 0;
        const int integerDigits = Pick(0, 15);
        for (int i = 0; i < integerDigits; ++i) {
            text += QChar(u'0' + (zero ? 0 : Pick(0, 9)));
        }
        *fractionDigits = 0;
        if (Pick(0, 2) != 0) {
            *fractionDigits = Pick(0, 6);
            text += QLatin1Char('.');
            for (int i = 0; i < *fractionDigits; ++i) {
                text += QChar(u'0' + (zero ? 0 : Pick(0, 9)));
            }
        }
        return text;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FEngine); }

  private:
    std::mt19937 FEngine;
};

}  // namespace platdoc::test
