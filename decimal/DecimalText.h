#pragma once

#include <QChar>
#include <QString>

namespace platdoc {

// Operations on decimal texts ("-1234.50": "." as the point, a leading "-" for negatives).
// Each parses its texts with TDecimal, so a stray character counts as a zero digit, and a text
// with more than 255 integer or fraction digits raises EDecimalConvertError.

// Validates a number as typed and brings it into text form: blanks trimmed, grouping marks and
// a leading "+" dropped, the decimal character turned into ".", redundant leading zeros dropped.
// A NUL grouping character means the system's, a NUL decimal character means ".". On false the
// text is left as it was (or empty when it was blank).
bool NormalizeNumberText(QString& text, QChar grouping = QChar(), QChar point = QChar());

// Exact sum in compact form ("3" for 1.50 + 1.50); a zero operand returns the other one as it
// stands, trailing fraction zeros included.
QString AddDecimalTexts(const QString& a, const QString& b);

// -1, 0 or +1: signed comparison, and comparison of the absolute values.
int CompareDecimalTexts(const QString& a, const QString& b);
int CompareMagnitudes(const QString& a, const QString& b);

// Ten's complement of the digits over the integer length (raised to minIntLength first); the
// sign of the input stays.
QString TensComplement(const QString& text, int minIntLength);

// The fraction digits beyond n become "0"; the number of fraction digits stays.
QString TruncateDecimalText(const QString& text, int n);

// Display form: at least `digits` fraction digits, `grouping` between thousands (none when NUL),
// `point` as the decimal mark (NUL means "."). A text that is not a number shows as "0".
QString FormatDecimalText(const QString& text, int digits, QChar grouping, QChar point);

// Inserts `mark` between every three digits of an integer text, counted from the right; a
// leading "-" is not counted and never followed directly by the mark.
QString GroupThousands(const QString& integerPart, const QString& mark);

// Fields of a text cut at every separator: 0 fields for an empty text.
int CountFields(const QString& text, QChar separator);
// Field n (from 0); empty when there are fewer fields; the last field runs to the end.
QString ExtractField(const QString& text, QChar separator, int n);

}  // namespace platdoc
