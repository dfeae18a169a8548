/*
 * Builds the exception's message, prefixed with the line number only when that is positive.
 */
#include "ExchangeFormatError.h"

namespace platdoc {

EExchangeFormatError::EExchangeFormatError(qint64 line, const QString& reason)
    : Exception(line > 0 ? QStringLiteral("Строка %1: %2").arg(line).arg(reason) : reason),
      FLine(line),
      FReason(reason) {}

}  // namespace platdoc
