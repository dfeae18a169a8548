#pragma once

#include <QStringList>
#include <QTextStream>

#include "CommandLine.h"

namespace platdoc {

// platdoc history --id N: the history of one order, oldest first, one change a line. Exit 0;
// 1 for an order that neither exists nor ever existed, or a database that cannot be read; 2 for
// wrong arguments.
int RunHistoryCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// Its option table.
const TCommandSyntax& HistoryCommandSyntax();

}  // namespace platdoc
