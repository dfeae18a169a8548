#pragma once

#include <QStringList>
#include <QTextStream>

#include "CommandLine.h"

namespace platdoc {

// The "words" subcommand: `words AMOUNT [--currency RUB|USD|DM] [--no-minor]` writes the amount
// in words as one line to `out` and returns 0; a text that is not a number, an amount too large
// for words or a wrong argument writes a message to `err` and returns 2. `arguments` are those
// after "words". A negative amount such as -11 is an amount, not an option. Needs no display.
int RunWordsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
// Its option table.
const TCommandSyntax& WordsCommandSyntax();

}  // namespace platdoc
