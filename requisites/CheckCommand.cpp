/*
 * Checks a single value from the command line and reports the verdict. Arguments are parsed first,
 * then tested for kind, count and the --bik option, and each stage returns at once on a mistake.
 * Only a complete command reaches CheckRequisite, whose verdict goes to out while warnings go to
 * err.
 */
#include "CheckCommand.h"

#include "Requisites.h"

namespace platdoc {

const TCommandSyntax& CheckCommandSyntax() {
    static const TCommandSyntax syntax{
        QStringLiteral("check"),
        {QStringLiteral("KIND VALUE [--bik BIK]")},
        QStringLiteral("checks one requisite: KIND is inn, kpp, bik, account, corr, kbk, oktmo or "
                       "uin; account and corr need --bik"),
        {{QStringLiteral("bik"), QStringLiteral("BIK"),
          QStringLiteral("the bank whose key an account or correspondent account is checked "
                         "against")}}};
    return syntax;
}

int RunCheckCommand(const QStringList& arguments, QTextStream& out, QTextStream& err,
                    const TCheckWarnings& warnings) {
    TCommandLine line(CheckCommandSyntax());
    // A value from Parse ends the run with that exit code; an empty optional lets it go on.
    if (const std::optional<int> done = line.Parse(arguments, out, err)) {
        return *done;
    }
    const QStringList positional = line.Arguments();
    const bool haveBik = line.IsSet(QStringLiteral("bik"));
    const QString bik = line.Value(QStringLiteral("bik"));
    if (positional.isEmpty()) {
        return line.Wrong(err, QStringLiteral("no KIND given"));
    }
    TRequisiteKind kind;
    if (!RequisiteKindFromName(positional[0], kind)) {
        return line.Wrong(err, QStringLiteral("unknown KIND ") + positional[0]);
    }
    if (positional.size() < 2) {
        return line.Wrong(err, QStringLiteral("no VALUE given"));
    }
    if (positional.size() > 2) {
        return line.Wrong(err,
                          QStringLiteral("one VALUE only, not ") + positional.mid(2).join(' '));
    }
    // One comparison catches both mistakes: account without --bik, and kpp with it.
    if (RequisiteNeedsBik(kind) != haveBik) {
        return line.Wrong(err, haveBik ? QStringLiteral("--bik is only for account and corr")
                                       : positional[0] + QStringLiteral(" needs --bik"));
    }
    const QString reason = CheckRequisite(kind, positional[1], bik);
    out << (reason.isEmpty() ? QStringLiteral("ok") : reason) << '\n';
    // Flushed before the warnings are written, so the verdict comes first where both streams share
    // a terminal.
    out.flush();
    // The default argument is an empty function and tests false. A value that failed still gets
    // its warnings.
    if (warnings) {
        for (const QString& warning : warnings(kind, positional[1], bik)) {
            err << QStringLiteral("предупреждение: ") << warning << '\n';
        }
        err.flush();
    }
    return reason.isEmpty() ? 0 : 1;
}

}  // namespace platdoc
