#pragma once

#include "Exceptions.h"

namespace platdoc {

// A file from outside (a bank statement, the BIK directory) that cannot be read as its format
// wants; the message names the line, so the clerk can show the bank where it went wrong.
class EExchangeFormatError : public Exception {
  public:
    // "Строка N: <reason>"; line 0 means the whole file.
    EExchangeFormatError(qint64 line, const QString& reason);
    qint64 Line() const { return FLine; }
    const QString& Reason() const { return FReason; }

  private:
    qint64 FLine;
    QString FReason;
};

}  // namespace platdoc
