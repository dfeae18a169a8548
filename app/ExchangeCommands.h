#pragma once

#include <QStringList>
#include <QTextStream>

#include "CommandLine.h"

namespace platdoc {

// Exchange with the bank without a display; each returns the exit code: 0 done, 1 failed (the
// reason on `err`), 2 wrong usage.

// "export --from DD.MM.YYYY --to DD.MM.YYYY [--id N]... --out FILE [--skip-invalid]
// [--unsigned]": the orders signed twice, the others too with --unsigned
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// "import-statement FILE"
int RunImportStatementCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// "check KIND VALUE [--bik BIK]": the requisite's form, and for a BIK or an account what the BIK
// directory of the clerk's data source holds against its bank (closed, restricted), as warnings.
int RunCheckWithDirectoryCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// "bik import FILE.xml" and "bik show BIK"
int RunBikCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// Their option tables.
const TCommandSyntax& ExportCommandSyntax();
const TCommandSyntax& ImportStatementCommandSyntax();
const TCommandSyntax& BikCommandSyntax();

}  // namespace platdoc
