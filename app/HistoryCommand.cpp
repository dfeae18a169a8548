/*
 * Prints the recorded changes of one payment order, a line for each. The arguments are checked
 * before the prompt is installed and the database opened, so wrong usage costs no connection. The
 * history is read by the order's code alone, and the orders table is asked only when no entry is
 * found.
 */
#include "HistoryCommand.h"

#include "CommandLine.h"
#include "CommandStartUp.h"
#include "Exceptions.h"
#include "OrderHistory.h"
#include "SqlSession.h"

namespace platdoc {

const TCommandSyntax& HistoryCommandSyntax() {
    static const TCommandSyntax syntax{
        QStringLiteral("history"),
        {QStringLiteral("--id N")},
        QStringLiteral("every change of a payment order, who made it and when"),
        {{QStringLiteral("id"), QStringLiteral("N"), QStringLiteral("the order's code")}}};
    return syntax;
}

int RunHistoryCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TCommandLine line(HistoryCommandSyntax());
    if (const std::optional<int> done = line.Parse(args, out, err)) {
        return *done;
    }
    if (!line.Arguments().isEmpty()) {
        return line.Wrong(err, QStringLiteral("unknown argument ") + line.Arguments().constFirst());
    }
    if (!line.IsSet(QStringLiteral("id"))) {
        return line.Wrong(err, QStringLiteral("no --id given"));
    }
    const QString value = line.Value(QStringLiteral("id"));
    bool ok = false;
    const int id = value.toInt(&ok);
    // "abc" fails the conversion and "0" the range; from here on id is a plain positive number,
    // fit to be put into the SQL text below.
    if (!ok || id <= 0) {
        return line.Wrong(err, QStringLiteral("--id needs an order number above 0, not ") + value);
    }
    InstallCommandPrompt();
    try {
        const QString connectStr = CommandConnectString(
            err, QStringLiteral("Нет источника данных с платежными поручениями"));
        if (connectStr.isEmpty()) {
            return 1;
        }
        // An order that exists but has no entries prints nothing and still ends with code 0.
        const std::vector<TOrderHistoryEntry> entries = ReadOrderHistory(connectStr, id);
        // A deleted order still has its history; an order that never was has neither.
        if (entries.empty() &&
            TSqlSession(connectStr)
                .Rows(QStringLiteral("SELECT id FROM Platechky WHERE id = %1").arg(id))
                .empty()) {
            err << QStringLiteral("Поручения с кодом %1 нет").arg(id) << Qt::endl;
            return 1;
        }
        for (const TOrderHistoryEntry& entry : entries) {
            out << entry.ChangedAt << "  " << entry.ChangedBy << "  " << entry.Description()
                << Qt::endl;
        }
        return 0;
    } catch (const Exception& error) {
        err << error.Message() << Qt::endl;
    }
    // Reached only after a caught Exception, whose message is already written.
    return 1;
}

}  // namespace platdoc
