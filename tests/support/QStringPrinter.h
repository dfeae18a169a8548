#pragma once

#include <QString>
#include <ostream>

// Failure messages show texts as text, not as arrays of 2-byte objects.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
