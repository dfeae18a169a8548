/*
 * Runs the bank exchange from the command line: exporting orders, marking those a statement shows
 * executed, loading or showing the BIK directory, and checking a requisite against it. A run
 * parses its arguments first and answers wrong usage before any prompt or database is involved.
 * The work of export, import-statement and bik then goes through Guarded, which turns an exception
 * into a line on the error stream and exit code 1. Inside it, an empty connection string means the
 * reason is already written, so the body just returns 1. The check command differs: without a
 * usable database it falls back to the form alone.
 */
#include "ExchangeCommands.h"

#include "CheckCommand.h"

#include <QDate>
#include <algorithm>
#include <cstring>

#include "BankExchange.h"
#include "BankTable.h"
#include "BikDirectory.h"
#include "CommandLine.h"
#include "CommandStartUp.h"
#include "Exceptions.h"
#include "OrderSignatures.h"
#include "ServerRights.h"

namespace platdoc {

namespace {

// What the export's arguments come to. The values count only after ParseExportOptions has returned
// an empty string; on a mistake some members may be filled and others not. Ids stays empty when no
// --id is given.
struct TExportOptions {
    QDate From;
    QDate To;
    QList<int> Ids;
    QString Out;
    bool SkipInvalid = false;
    bool Unsigned = false;
};

// Returns the text of the first mistake it meets, or an empty string when the options can be used.
// The caller hands the text to Wrong, so every refusal made here is a usage error and not a failed
// export.
QString ParseExportOptions(const TCommandLine& line, TExportOptions& options) {
    if (!line.Arguments().isEmpty()) {
        return QStringLiteral("unknown argument ") + line.Arguments().constFirst();
    }
    options.SkipInvalid = line.IsSet(QStringLiteral("skip-invalid"));
    options.Unsigned = line.IsSet(QStringLiteral("unsigned"));
    for (const QString& value : line.Values(QStringLiteral("id"))) {
        bool ok = false;
        const int id = value.toInt(&ok);
        // Both tests are needed: "12x" or a number too large for an int clears ok, while "0" and
        // "-5" convert well and are stopped by the range.
        if (!ok || id <= 0) {
            return QStringLiteral("--id needs an order number above 0, not ") + value;
        }
        options.Ids.append(id);
    }
    options.Out = line.Value(QStringLiteral("out"));
    // Both dates take the same path, and the name decides at the end which member is set. An
    // absent option is skipped here and shows below as an invalid date, since a default QDate is
    // not valid.
    for (const char* name : {"from", "to"}) {
        const QString value = line.Value(QString::fromLatin1(name));
        if (value.isEmpty()) {
            continue;
        }
        // The calendar is checked as well as the pattern: 31.02.2024 has the right form but gives
        // an invalid date and is refused.
        const QDate date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid()) {
            return QStringLiteral("--%1 needs a date DD.MM.YYYY, not ").arg(QLatin1String(name)) +
                   value;
        }
        (std::strcmp(name, "from") == 0 ? options.From : options.To) = date;
    }
    if (!options.From.isValid() || !options.To.isValid()) {
        return QStringLiteral("--from and --to are both needed");
    }
    // Equal dates pass, so a range of one day is written as the same date twice.
    if (options.From > options.To) {
        return QStringLiteral("--from %1 is after --to %2")
            .arg(options.From.toString(QStringLiteral("dd.MM.yyyy")),
                 options.To.toString(QStringLiteral("dd.MM.yyyy")));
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

int BikImport(const QString& path, QTextStream& out, QTextStream& err) {
    // The whole file is read before the table is touched: a broken one changes nothing.
    const TBikDirectory directory = ReadBikDirectoryFile(path);
    // Reading comes before this call also because connecting may create or upgrade the database,
    // which a file that cannot be read should not cause.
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
    // An unknown BIK is reported on the error stream with code 1, so a script reading the output
    // gets nothing instead of half an answer.
    if (!bank) {
        err << QStringLiteral("БИК %1 нет в справочнике").arg(bik) << Qt::endl;
        return 1;
    }
    out << bank->Name << Qt::endl << bank->Settlement << Qt::endl << bank->CorrAccount << Qt::endl;
    // A bank struck off is still found and shown with exit code 0; the extra line is what tells it
    // from an active one.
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
    // Installed before the body, whose first step is to connect and may already have something to
    // show.
    InstallCommandPrompt();
    try {
        // Exception is caught first because its text is ready as a QString in Message(), while the
        // text of other standard exceptions has to be read from what() as UTF-8.
        return body();
    } catch (const Exception& error) {
        err << error.Message() << Qt::endl;
    } catch (const std::exception& error) {
        err << QString::fromUtf8(error.what()) << Qt::endl;
    }
    return 1;
}

}  // namespace

const TCommandSyntax& ExportCommandSyntax() {
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid for any TCommandLine made from it. The options with an empty value name are the two
    // read as plain flags by IsSet.
    static const TCommandSyntax syntax{
        QStringLiteral("export"),
        {QStringLiteral("--from DD.MM.YYYY --to DD.MM.YYYY [--id N]... --out FILE [--skip-invalid] "
                        "[--unsigned]")},
        QStringLiteral("writes the orders of a date range to the bank's exchange file"),
        {{QStringLiteral("from"), QStringLiteral("DD.MM.YYYY"),
          QStringLiteral("the first day of the range")},
         {QStringLiteral("to"), QStringLiteral("DD.MM.YYYY"),
          QStringLiteral("the last day of the range")},
         {QStringLiteral("id"), QStringLiteral("N"),
          QStringLiteral("only order N of the range; may be given again for more orders")},
         {QStringLiteral("out"), QStringLiteral("FILE"),
          QStringLiteral("the exchange file written")},
         {QStringLiteral("skip-invalid"), QString(),
          QStringLiteral("leaves out the orders whose requisites fail their checks")},
         {QStringLiteral("unsigned"), QString(),
          QStringLiteral("writes the orders without their two signatures too")}}};
    return syntax;
}

const TCommandSyntax& ImportStatementCommandSyntax() {
    // There are no options to declare: the file is a plain argument, and RunImportStatementCommand
    // itself checks that there is exactly one.
    static const TCommandSyntax syntax{
        QStringLiteral("import-statement"),
        {QStringLiteral("FILE")},
        QStringLiteral("marks the orders the bank's statement shows executed"),
        {}};
    return syntax;
}

const TCommandSyntax& BikCommandSyntax() {
    // The action word and its operand are plain arguments too, so RunBikCommand checks them by
    // hand; the table only describes the two forms.
    static const TCommandSyntax syntax{
        QStringLiteral("bik"),
        {QStringLiteral("import FILE.xml|FILE.zip"), QStringLiteral("show BIK")},
        QStringLiteral("loads the Bank of Russia's BIK directory or shows one of its banks"),
        {}};
    return syntax;
}

int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TCommandLine line(ExportCommandSyntax());
    // A value here means that parsing has already settled the run, and it is the exit code to
    // return; without one the command goes on.
    if (const std::optional<int> done = line.Parse(args, out, err)) {
        return *done;
    }
    TExportOptions options;
    const QString wrong = ParseExportOptions(line, options);
    if (!wrong.isEmpty()) {
        return line.Wrong(err, wrong);
    }
    return Guarded(err, [&] {
        const QString connectStr = ConnectOrExplain(err);
        if (connectStr.isEmpty()) {
            return 1;
        }
        // Checked first: a login that may not mark orders sent writes no file either.
        if (!ReadSessionRights(connectStr).BankExchange) {
            err << MissingRightText(TRight::BankExchange) << Qt::endl;
            return 1;
        }
        const std::vector<TBankOrder> found =
            OrdersForBank(connectStr, options.From, options.To, options.Ids);
        // Each order asked for by number must be in the range. With --id 5 --id 9 and only 5
        // found, the export stops with code 1 before anything is written, instead of quietly
        // sending one order of two.
        for (int id : options.Ids) {
            const bool listed = std::any_of(found.begin(), found.end(),
                                            [id](const TBankOrder& o) { return o.Id == id; });
            if (!listed) {
                err << QStringLiteral("Поручения с кодом %1 нет за этот период").arg(id)
                    << Qt::endl;
                return 1;
            }
        }
        // The codes are gathered first so that the signatures are asked for once for the whole
        // list and not order by order.
        QList<int> foundIds;
        for (const TBankOrder& order : found) {
            foundIds.append(order.Id);
        }
        const QSet<int> signedOrders = TOrderSignatures(connectStr).SignedAmong(foundIds);
        std::vector<TExchangeOrder> orders;
        QList<int> sent;
        // An order passes two tests, and a failed one is always reported. Unsigned, it is left out
        // unless --unsigned is given; with requisite problems, it is left out only with
        // --skip-invalid. An unsigned order let through by --unsigned still meets the second test,
        // so it can be reported twice.
        for (const TBankOrder& order : found) {
            if (!signedOrders.contains(order.Id)) {
                err << order.Title() << QStringLiteral(": не подписано")
                    << (options.Unsigned ? QString() : QStringLiteral(" — не выгружено"))
                    << Qt::endl;
                if (!options.Unsigned) {
                    continue;
                }
            }
            if (!order.Problems.isEmpty()) {
                err << order.Title() << QStringLiteral(": ")
                    << order.Problems.join(QStringLiteral("; "))
                    << (options.SkipInvalid ? QStringLiteral(" — не выгружено") : QString())
                    << Qt::endl;
                if (options.SkipInvalid) {
                    continue;
                }
            }
            // The two lists grow together: whatever goes to the file is also marked sent, and an
            // order left out above is in neither.
            orders.push_back(order.Order);
            sent.append(order.Id);
        }
        // Reached when the range holds no orders or when every one was left out; no file is
        // written then.
        if (orders.empty()) {
            err << QStringLiteral("Нет поручений для выгрузки за %1–%2")
                       .arg(options.From.toString(QStringLiteral("dd.MM.yyyy")),
                            options.To.toString(QStringLiteral("dd.MM.yyyy")))
                << Qt::endl;
            return 1;
        }
        // The file comes before the marks: if writing it throws, Guarded reports that and no order
        // is recorded as sent.
        WriteClientBankFile(options.Out, BankFileHeader(options.From, options.To), orders);
        MarkOrdersSent(connectStr, sent, QDate::currentDate());
        out << QStringLiteral("Выгружено поручений: %1").arg(orders.size()) << Qt::endl;
        return 0;
    });
}

int RunImportStatementCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TCommandLine line(ImportStatementCommandSyntax());
    if (const std::optional<int> done = line.Parse(args, out, err)) {
        return *done;
    }
    const QStringList files = line.Arguments();
    if (files.size() != 1) {
        return line.Wrong(err, files.isEmpty() ? QStringLiteral("no FILE given")
                                               : QStringLiteral("one file only"));
    }
    return Guarded(err, [&] {
        const QString connectStr = ConnectOrExplain(err);
        if (connectStr.isEmpty()) {
            return 1;
        }
        // Read a document at a time inside one transaction: a broken file changes nothing.
        const TStatementResult result = ImportBankStatementFile(connectStr, files[0]);
        out << QStringLiteral("Отмечено исполненными: %1").arg(result.Executed) << Qt::endl;
        if (result.Repeated > 0) {
            out << QStringLiteral("Повторные копии документов, учтены один раз: %1")
                       .arg(result.Repeated)
                << Qt::endl;
        }
        // The lists are pointed to, not copied, and result outlives the loop. An empty list prints
        // nothing, not even its caption; a list of three prints its caption with 3 and then three
        // lines.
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

// Passes RunCheckCommand a function that adds the directory's warnings. Its empty list means there
// is nothing to add, whatever the cause: another kind of requisite, no data source, or a bank that
// is not listed.
int RunCheckWithDirectoryCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    InstallCommandPrompt();
    return RunCheckCommand(
        args, out, err, [](TRequisiteKind kind, const QString& value, const QString& bik) {
            // A BIK names its own bank, while an account needs the BIK given beside it. If
            // CheckBik objects to that BIK, the function returns before any database is opened.
            const QString bankBik = kind == rkBik ? value : bik;
            if ((kind != rkBik && kind != rkAccount && kind != rkCorr) ||
                !CheckBik(bankBik).isEmpty()) {
                return QStringList();
            }
            try {
                // The existing source only: checking a value must not create a database or upgrade
                // one.
                const QString connectStr = ExistingConnectString();
                if (connectStr.isEmpty()) {
                    return QStringList();
                }
                const std::optional<TBankEntry> bank = TBankTable(connectStr).Find(bankBik);
                // An account is passed on so that the warnings can concern it; for a BIK there is
                // no account to pass.
                return bank ? bank->Warnings(kind == rkBik ? QStringList() : QStringList{value})
                            : QStringList();
            } catch (const Exception&) {
                return QStringList();  // no directory to ask: the form alone is checked
            }
        });
}

int RunBikCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TCommandLine line(BikCommandSyntax());
    if (const std::optional<int> done = line.Parse(args, out, err)) {
        return *done;
    }
    const QStringList words = line.Arguments();
    // Emptiness is tested first because words[0] may not be read from an empty list.
    if (words.isEmpty() ||
        (words[0] != QLatin1String("import") && words[0] != QLatin1String("show"))) {
        return line.Wrong(err, words.isEmpty() ? QStringLiteral("import or show?")
                                               : QStringLiteral("unknown action ") + words[0]);
    }
    // The action is known by now, so the message can name the operand that is missing or given too
    // often.
    if (words.size() != 2) {
        return line.Wrong(err, words[0] == QLatin1String("import")
                                   ? QStringLiteral("import needs one FILE.xml or FILE.zip")
                                   : QStringLiteral("show needs one BIK"));
    }
    return Guarded(err, [&] {
        return words[0] == QLatin1String("import") ? BikImport(words[1], out, err)
                                                   : BikShow(words[1], out, err);
    });
}

}  // namespace platdoc
