#pragma once

#include <QStringList>
#include <QTextStream>
#include <functional>

#include "Requisites.h"

#include "CommandLine.h"

namespace platdoc {

// The "check" subcommand: `check KIND VALUE [--bik BIK]` with KIND one of inn, kpp, bik,
// account, corr, kbk, oktmo, uin (account and corr need the bank's --bik). Writes "ok" and
// returns 0 when the value passes, writes the reason in Russian and returns 1 when it fails; a
// wrong kind, a missing value or a wrong option writes the usage to `err` and returns 2.
// `arguments` are those after "check". Needs no display and no database.
// `warnings` adds what is known of the value beyond its form (the BIK directory's closings and
// restrictions of a bank or account), each as a line "предупреждение: …" on `err`; they never
// change the exit code.
using TCheckWarnings =
    std::function<QStringList(TRequisiteKind kind, const QString& value, const QString& bik)>;
int RunCheckCommand(const QStringList& arguments, QTextStream& out, QTextStream& err,
                    const TCheckWarnings& warnings = {});
// Its option table.
const TCommandSyntax& CheckCommandSyntax();

}  // namespace platdoc
