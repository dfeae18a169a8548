/*
 * Checks one requisite value given on the command line and reports through text and exit code.
 * Arguments are first split into positional ones and the --bik option, then validated, and only
 * then passed to CheckRequisite. The verdict goes to the output stream with code 0 for ok or 1 for
 * a failed check; usage errors go to the error stream with code 2.
 */
#include "CheckCommand.h"

#include "Requisites.h"

namespace platdoc {

namespace {

const char* const kUsage =
    "usage: platdoc check KIND VALUE [--bik BIK]\n"
    "KIND: inn, kpp, bik, account, corr, kbk, oktmo, uin; account and corr need --bik\n";

int Usage(QTextStream& err, const QString& problem) {
    err << "platdoc check: " << problem << '\n' << kUsage;
    err.flush();
    return 2;
}

}  // namespace

int RunCheckCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList positional;
    QString bik;
    bool haveBik = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--bik")) {
            if (i + 1 >= arguments.size()) {
                return Usage(err, QStringLiteral("--bik needs a value"));
            }
            // The increment consumes the value, so it is not read again as a positional argument.
            // If the option is repeated, the last one wins.
            bik = arguments[++i];
            haveBik = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Usage(err, QStringLiteral("unknown option ") + arg);
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty()) {
        return Usage(err, QStringLiteral("no KIND given"));
    }
    TRequisiteKind kind;
    if (!RequisiteKindFromName(positional[0], kind)) {
        return Usage(err, QStringLiteral("unknown KIND ") + positional[0]);
    }
    if (positional.size() < 2) {
        return Usage(err, QStringLiteral("no VALUE given"));
    }
    if (positional.size() > 2) {
        return Usage(err, QStringLiteral("one VALUE only, not ") + positional.mid(2).join(' '));
    }
    // Both directions are errors: a kind that needs the BIK without the option, and the option
    // with a kind that has no use for it.
    if (RequisiteNeedsBik(kind) != haveBik) {
        return Usage(err, haveBik ? QStringLiteral("--bik is only for account and corr")
                                  : positional[0] + QStringLiteral(" needs --bik"));
    }
    // An empty reason means the value passed; otherwise the reason itself is the line printed.
    const QString reason = CheckRequisite(kind, positional[1], bik);
    out << (reason.isEmpty() ? QStringLiteral("ok") : reason) << '\n';
    out.flush();
    return reason.isEmpty() ? 0 : 1;
}

}  // namespace platdoc
