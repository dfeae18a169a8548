#pragma once

namespace platdoc {

// Makes the C library's character set UTF-8 when the caller's locale has another (LANG unset in
// a fresh container, LANG=C): the ODBC driver manager converts every text between a driver's
// UTF-16 and the program by that character set, and under ASCII each Cyrillic letter of a
// server's message or a value became "?". Only the character set changes (LC_CTYPE to
// C.UTF-8); numbers, dates and messages keep the caller's locale. Called first in main, before
// the driver manager or Qt read the locale.
void UseUtf8Charset();

}  // namespace platdoc
