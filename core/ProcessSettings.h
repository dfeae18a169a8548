#pragma once

#include <QChar>
#include <QString>

class QLocale;

namespace platdoc {

// The process-wide formatting settings (short date format, separators). They start from the
// system locale; the date edit and the document editor change them later, as the program expects.
class ProcessSettings {
  public:
    static ProcessSettings& Instance();

    // Re-reads every value from the system locale (done once at first use; tests call it to reset).
    void ResetFromSystemLocale();
    // The same from a given locale. A short date format without separators or without two-digit
    // day and month (the C locale's "d MMM yyyy") is taken as "dd/mm/yyyy".
    void ResetFromLocale(const QLocale& locale);

    // Short date format in the program's own notation: "dd/mm/yyyy", "/" standing for
    // DateSeparator.
    const QString& ShortDateFormat() const { return FShortDateFormat; }
    void SetShortDateFormat(const QString& format) { FShortDateFormat = format; }
    QChar DateSeparator() const { return FDateSeparator; }
    void SetDateSeparator(QChar separator) { FDateSeparator = separator; }
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar separator) { FDecimalSeparator = separator; }
    QChar ThousandSeparator() const { return FThousandSeparator; }
    void SetThousandSeparator(QChar separator) { FThousandSeparator = separator; }

  private:
    ProcessSettings();

    QString FShortDateFormat;
    QChar FDateSeparator;
    QChar FDecimalSeparator;
    QChar FThousandSeparator;
};

}  // namespace platdoc
