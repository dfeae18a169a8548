#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "CommandLine.h"

namespace platdoc {

// "platdoc print-order --id N --pdf FILE": prints order N of the start-up data source to a PDF
// file as the order window's print button does, without a display. Start-up registers the data
// source when it is missing, as on an ordinary start. The system's messages go to err; an
// unknown order, no data source or a missing template give a non-zero result.
int RunPrintOrderCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// Its option table.
const TCommandSyntax& PrintOrderCommandSyntax();

}  // namespace platdoc
