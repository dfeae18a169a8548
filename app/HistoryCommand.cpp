#include "HistoryCommand.h"

#include "CommandStartUp.h"
#include "Exceptions.h"
#include "OrderHistory.h"
#include "SqlSession.h"

namespace platdoc {

namespace {

const QString kUsage = QStringLiteral("usage: platdoc history --id N\n");

int Usage(QTextStream& err, const QString& wrong) {
    err << wrong << Qt::endl << kUsage;
    err.flush();
    return 2;
}

}  // namespace

int RunHistoryCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 2 || args[0] != QLatin1String("--id")) {
        return Usage(err, args.isEmpty() ? QStringLiteral("no --id given")
                                         : QStringLiteral("unknown argument ") + args.join(' '));
    }
    bool ok = false;
    const int id = args[1].toInt(&ok);
    if (!ok || id <= 0) {
        return Usage(err, QStringLiteral("--id needs an order number above 0, not ") + args[1]);
    }
    InstallCommandPrompt();
    try {
        const QString connectStr = CommandConnectString(
            err, QStringLiteral("Нет источника данных с платежными поручениями"));
        if (connectStr.isEmpty()) {
            return 1;
        }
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
    return 1;
}

}  // namespace platdoc
