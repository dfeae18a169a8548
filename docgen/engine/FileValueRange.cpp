/*
 * Builds the Russian error texts for values that are not numbers or lie outside their range, and
 * prefixes such a text with its file and line.
 */
#include "FileValueRange.h"

namespace platdoc {

QString NotIntegerText(const QString& line) {
    return QStringLiteral("'") + line + QStringLiteral("' - неверное целое число");
}

QString NotFloatText(const QString& line) {
    return QStringLiteral("'") + line + QStringLiteral("' - неверное число с плавающей точкой");
}

QString OutOfRangeText(const QString& line, qint64 min, qint64 max) {
    return QStringLiteral("'%1' - значение вне диапазона %2..%3").arg(line).arg(min).arg(max);
}

// Whole bounds print without decimals: the range 0 to 10 reads 0..10, as in the integer form.
QString OutOfRangeText(const QString& line, double min, double max) {
    return QStringLiteral("'%1' - значение вне диапазона %2..%3").arg(line).arg(min).arg(max);
}

QString AtFileLine(const QString& fileName, int line, const QString& text) {
    return QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(text);
}

}  // namespace platdoc
