#include "ProcessSettings.h"

#include <QLocale>

namespace platdoc {

ProcessSettings& ProcessSettings::Instance() {
    static ProcessSettings settings;
    return settings;
}

ProcessSettings::ProcessSettings() {
    ResetFromSystemLocale();
}

namespace {

// Turns a Qt short date format ("dd.MM.yyyy", "M/d/yy") into the program's notation, where
// month is "m" and the first separator found stands as "/".
QString ToProgramDateFormat(const QString& qtFormat, QChar* separator) {
    QString result;
    *separator = QLatin1Char('/');
    bool separatorFound = false;
    for (const QChar ch : qtFormat) {
        if (ch == QLatin1Char('d') || ch == QLatin1Char('y')) {
            result += ch;
        } else if (ch == QLatin1Char('M')) {
            result += QLatin1Char('m');
        } else if (!ch.isLetter() && !ch.isSpace()) {
            if (!separatorFound) {
                *separator = ch;
                separatorFound = true;
            }
            result += QLatin1Char('/');
        }
    }
    return result;
}

}  // namespace

void ProcessSettings::ResetFromSystemLocale() {
    const QLocale locale = QLocale::system();
    FShortDateFormat =
        ToProgramDateFormat(locale.dateFormat(QLocale::ShortFormat), &FDateSeparator);
    if (FShortDateFormat.isEmpty()) {
        FShortDateFormat = QStringLiteral("dd/mm/yyyy");
    }
    FDecimalSeparator =
        locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    FThousandSeparator =
        locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
}

}  // namespace platdoc
