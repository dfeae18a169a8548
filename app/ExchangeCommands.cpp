#include "ExchangeCommands.h"

#include <QDate>
#include <algorithm>

#include "BankExchange.h"
#include "BankTable.h"
#include "BikDirectory.h"
#include "CommandStartUp.h"
#include "Exceptions.h"

namespace platdoc {

namespace {

const QString ExportUsage = QStringLiteral(
    "usage: platdoc export --from DD.MM.YYYY --to DD.MM.YYYY [--id N]... --out FILE "
    "[--skip-invalid]\n");
const QString StatementUsage = QStringLiteral("usage: platdoc import-statement FILE\n");
const QString BikUsage =
    QStringLiteral("usage: platdoc bik import FILE.xml|FILE.zip\n       platdoc bik show BIK\n");

struct TExportOptions {
    QDate From;
    QDate To;
    QList<int> Ids;
    QString Out;
    bool SkipInvalid = false;
};

QString ParseExportOptions(const QStringList& args, TExportOptions& options) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--skip-invalid")) {
            options.SkipInvalid = true;
            continue;
        }
        if (arg != QLatin1String("--from") && arg != QLatin1String("--to") &&
            arg != QLatin1String("--id") && arg != QLatin1String("--out")) {
            return QStringLiteral("unknown argument ") + arg;
        }
        if (i + 1 >= args.size()) {
            return arg + QStringLiteral(" needs a value");
        }
        const QString value = args[++i];
        if (arg == QLatin1String("--id")) {
            bool ok = false;
            const int id = value.toInt(&ok);
            if (!ok || id <= 0) {
                return QStringLiteral("--id needs an order number above 0, not ") + value;
            }
            options.Ids.append(id);
        } else if (arg == QLatin1String("--out")) {
            options.Out = value;
        } else {
            const QDate date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
            if (!date.isValid()) {
                return arg + QStringLiteral(" needs a date DD.MM.YYYY, not ") + value;
            }
            (arg == QLatin1String("--from") ? options.From : options.To) = date;
        }
    }
    if (!options.From.isValid() || !options.To.isValid()) {
        return QStringLiteral("--from and --to are both needed");
    }
    if (options.Out.isEmpty()) {
        return QStringLiteral("no --out given");
    }
    return QString();
}

// The database of the start-up's data source, or empty with the reason written.
QString ConnectOrExplain(QTextStream& err) {
    return CommandConnectString(err,
                                QStringLiteral("Нет источника данных с платежными поручениями"));
}

int Usage(QTextStream& err, const QString& wrong, const QString& usage) {
    if (!wrong.isEmpty()) {
        err << wrong << Qt::endl;
    }
    err << usage;
    err.flush();
    return 2;
}

int BikImport(const QString& path, QTextStream& out, QTextStream& err) {
    // The whole file is read before the table is touched: a broken one changes nothing.
    const TBikDirectory directory = ReadBikDirectoryFile(path);
    const QString connectStr = ConnectOrExplain(err);
    if (connectStr.isEmpty()) {
        return 1;
    }
    const TBankImportCounts counts = TBankTable(connectStr).Import(directory);
    out << (directory.Changes ? QStringLiteral("Изменения справочника БИК: ")
                              : QStringLiteral("Справочник БИК: "))
        << counts.Text() << Qt::endl;
    return 0;
}

int BikShow(const QString& bik, QTextStream& out, QTextStream& err) {
    const QString connectStr = ConnectOrExplain(err);
    if (connectStr.isEmpty()) {
        return 1;
    }
    const std::optional<TBankEntry> bank = TBankTable(connectStr).Find(bik);
    if (!bank) {
        err << QStringLiteral("БИК %1 нет в справочнике").arg(bik) << Qt::endl;
        return 1;
    }
    out << bank->Name << Qt::endl << bank->Settlement << Qt::endl << bank->CorrAccount << Qt::endl;
    if (!bank->Active) {
        out << QStringLiteral("Участник исключен из справочника") << Qt::endl;
    }
    for (const TBankRestriction& restriction : bank->Restrictions) {
        out << QStringLiteral("Ограничение: ") << restriction.Text() << Qt::endl;
    }
    return 0;
}

// Runs a command body; a failure is its reason on the error stream and exit code 1.
template <class Body>
int Guarded(QTextStream& err, Body body) {
    InstallCommandPrompt();
    try {
        return body();
    } catch (const Exception& error) {
        err << error.Message() << Qt::endl;
    } catch (const std::exception& error) {
        err << QString::fromUtf8(error.what()) << Qt::endl;
    }
    return 1;
}

}  // namespace

int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TExportOptions options;
    const QString wrong = ParseExportOptions(args, options);
    if (!wrong.isEmpty()) {
        return Usage(err, wrong, ExportUsage);
    }
    return Guarded(err, [&] {
        const QString connectStr = ConnectOrExplain(err);
        if (connectStr.isEmpty()) {
            return 1;
        }
        const std::vector<TBankOrder> found =
            OrdersForBank(connectStr, options.From, options.To, options.Ids);
        for (int id : options.Ids) {
            const bool listed = std::any_of(found.begin(), found.end(),
                                            [id](const TBankOrder& o) { return o.Id == id; });
            if (!listed) {
                err << QStringLiteral("Поручения с кодом %1 нет за этот период").arg(id)
                    << Qt::endl;
                return 1;
            }
        }
        std::vector<TExchangeOrder> orders;
        QList<int> sent;
        for (const TBankOrder& order : found) {
            if (!order.Problems.isEmpty()) {
                err << order.Title() << QStringLiteral(": ")
                    << order.Problems.join(QStringLiteral("; "))
                    << (options.SkipInvalid ? QStringLiteral(" — не выгружено") : QString())
                    << Qt::endl;
                if (options.SkipInvalid) {
                    continue;
                }
            }
            orders.push_back(order.Order);
            sent.append(order.Id);
        }
        if (orders.empty()) {
            err << QStringLiteral("Нет поручений для выгрузки за %1–%2")
                       .arg(options.From.toString(QStringLiteral("dd.MM.yyyy")),
                            options.To.toString(QStringLiteral("dd.MM.yyyy")))
                << Qt::endl;
            return 1;
        }
        WriteClientBankFile(options.Out, BankFileHeader(options.From, options.To), orders);
        MarkOrdersSent(connectStr, sent, QDate::currentDate());
        out << QStringLiteral("Выгружено поручений: %1").arg(orders.size()) << Qt::endl;
        return 0;
    });
}

int RunImportStatementCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        return Usage(err, args.size() > 1 ? QStringLiteral("one file only") : QString(),
                     StatementUsage);
    }
    return Guarded(err, [&] {
        const QString connectStr = ConnectOrExplain(err);
        if (connectStr.isEmpty()) {
            return 1;
        }
        // Read a document at a time inside one transaction: a broken file changes nothing.
        const TStatementResult result = ImportBankStatementFile(connectStr, args[0]);
        out << QStringLiteral("Отмечено исполненными: %1").arg(result.Executed) << Qt::endl;
        if (result.Repeated > 0) {
            out << QStringLiteral("Повторные копии документов, учтены один раз: %1")
                       .arg(result.Repeated)
                << Qt::endl;
        }
        const std::pair<QString, const QStringList*> lists[] = {
            {QStringLiteral("Поступления на счет"), &result.Incoming},
            {QStringLiteral("Не сопоставлены с поручениями"), &result.Unmatched},
            {QStringLiteral("Расхождения в выписке"), &result.Problems}};
        for (const auto& [caption, lines] : lists) {
            if (lines->isEmpty()) {
                continue;
            }
            out << caption << QStringLiteral(": ") << lines->size() << Qt::endl;
            for (const QString& line : *lines) {
                out << line << Qt::endl;
            }
        }
        return 0;
    });
}

int RunBikCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 2 ||
        (args[0] != QLatin1String("import") && args[0] != QLatin1String("show"))) {
        return Usage(err, QString(), BikUsage);
    }
    return Guarded(err, [&] {
        return args[0] == QLatin1String("import") ? BikImport(args[1], out, err)
                                                  : BikShow(args[1], out, err);
    });
}

}  // namespace platdoc
