/*
 * Builds the Russian messages for a bad number in a template or document file; nothing here checks
 * a value or throws. AtFileLine puts the file and line in front of a text made by the others.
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
    // One pass of arg: a "%1" inside the line stays as it is.
    return QStringLiteral("'%1' - значение вне диапазона %2..%3")
        .arg(line, QString::number(min), QString::number(max));
}

QString OutOfRangeText(const QString& line, double min, double max) {
    return QStringLiteral("'%1' - значение вне диапазона %2..%3")
        .arg(line, QString::number(min), QString::number(max));
}

QString AtFileLine(const QString& fileName, int line, const QString& text) {
    // One arg call fills all three places, so a "%1" in the file name or text stays as it is.
    return QStringLiteral("%1:%2: %3").arg(fileName, QString::number(line), text);
}

}  // namespace platdoc
