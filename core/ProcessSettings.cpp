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

// A date text the program can show and read back: day, month and year apart, the day and the
// month in two digits (a month name would turn into digits).
bool UsableDateFormat(const QString& format) {
    const int day = format.indexOf(QLatin1String("dd"));
    const int month = format.indexOf(QLatin1String("mm"));
    return day >= 0 && month >= 0 && !format.contains(QLatin1String("ddd")) &&
           !format.contains(QLatin1String("mmm")) && format.contains(QLatin1Char('y')) &&
           format.count(QLatin1Char('/')) >= 2;
}

}  // namespace

void ProcessSettings::ResetFromSystemLocale() {
    ResetFromLocale(QLocale::system());
}

void ProcessSettings::ResetFromLocale(const QLocale& locale) {
    FShortDateFormat =
        ToProgramDateFormat(locale.dateFormat(QLocale::ShortFormat), &FDateSeparator);
    if (!UsableDateFormat(FShortDateFormat)) {
        FShortDateFormat = QStringLiteral("dd/mm/yyyy");
        FDateSeparator = QLatin1Char('/');
    }
    FDecimalSeparator =
        locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    FThousandSeparator =
        locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
}

}  // namespace platdoc
