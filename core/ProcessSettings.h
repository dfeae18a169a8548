#pragma once

#include <QChar>
#include <QString>

namespace platdoc {

// The process-wide formatting settings (short date format, separators). They start from the
// system locale; the date edit and the document editor change them later, as the program expects.
class ProcessSettings {
  public:
    static ProcessSettings& Instance();

    // Re-reads every value from the system locale (done once at first use; tests call it to reset).
    void ResetFromSystemLocale();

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
