/*
 * Holds the message and a UTF-8 copy that what() builds on demand and SetMessage discards.
 */
#include "Exceptions.h"

namespace platdoc {

void Exception::SetMessage(const QString& message) {
    FMessage = message;
    FUtf8.clear();
}

const char* Exception::what() const noexcept {
    if (FUtf8.empty()) {
        FUtf8 = FMessage.toStdString();
    }
    return FUtf8.c_str();
}

}  // namespace platdoc
