#include "PrintOrderCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "BankExchange.h"
#include "CommandStartUp.h"
#include "ODBCStmt.h"
#include "OrderPrintValues.h"
#include "OutputWriter.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "Prompt.h"
#include "RenderCommand.h"
#include "RenderJob.h"
#include "Requisites.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

const QString kUsage = QStringLiteral(
    "usage: platdoc print-order --id N (--pdf FILE | --printer [QUEUE]) [--copies K]\n"
    "--printer without a queue prints on the print server's default printer.\n");

struct TPrintOrderOptions {
    int Id = 0;
    QString PdfFile;
    bool Print = false;  // on a print queue
    QString Queue;       // empty: the server's default
    int Copies = 1;
};

// Reads the options; an error text when they are wrong.
QString ParseOptions(const QStringList& args, TPrintOrderOptions& options) {
    bool haveId = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--printer")) {
            options.Print = true;
            // The queue is optional: a following option or nothing means the default one.
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                options.Queue = args[++i];
            continue;
        }
        if (arg != QLatin1String("--id") && arg != QLatin1String("--pdf") &&
            arg != QLatin1String("--copies")) {
            return QStringLiteral("unknown argument ") + arg;
        }
        if (i + 1 >= args.size()) {
            return arg + QStringLiteral(" needs a value");
        }
        const QString value = args[++i];
        if (arg == QLatin1String("--id")) {
            bool ok = false;
            options.Id = value.toInt(&ok);
            if (!ok || options.Id <= 0) {
                return QStringLiteral("--id needs an order number above 0, not ") + value;
            }
            haveId = true;
        } else if (arg == QLatin1String("--copies")) {
            bool ok = false;
            options.Copies = value.toInt(&ok);
            if (!ok || options.Copies < 1 || options.Copies > 99) {
                return QStringLiteral("--copies needs a number from 1 to 99, not ") + value;
            }
        } else {
            options.PdfFile = value;
        }
    }
    if (!haveId) {
        return QStringLiteral("no --id given");
    }
    if (options.PdfFile.isEmpty() == !options.Print) {
        return QStringLiteral("give either --pdf FILE or --printer [QUEUE]");
    }
    return QString();
}

}  // namespace

int RunPrintOrderCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TPrintOrderOptions options;
    const QString wrong = ParseOptions(args, options);
    if (!wrong.isEmpty()) {
        err << wrong << Qt::endl << kUsage;
        err.flush();
        return 2;
    }
    // The command is the whole run of the program: its prompt stays for the rest of it.
    TCommandPrompt* prompt = &InstallCommandPrompt();
    const QString connectStr = CommandConnectString(
        err, QStringLiteral("no data source to read order %1 from").arg(options.Id));
    if (connectStr.isEmpty()) {
        return 1;
    }

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString templateName = TFormPPOnly::FindTemplate(programDir);
    if (templateName.isEmpty()) {
        err << TFormPPOnly::TemplateNotFoundMessage(programDir) << Qt::endl;
        return 1;
    }
    // The values come from the record itself, as the order window prints them.
    TPlatDocOne order(connectStr);
    QStringList values;
    const bool found = RunShowingErrors(QString(), [&] {
        order.id().SetValue(options.Id);
        order.Load();
        if (!order.ReadStatement()->Eof()) {
            values = PrintValuesOf(order);
        }
    });
    if (!found || prompt->Failed) {
        return 1;
    }
    if (values.isEmpty()) {
        err << QStringLiteral("there is no order %1").arg(options.Id) << Qt::endl;
        return 1;
    }

    // Unattended, the order prints whatever its requisites; their failures are told as warnings.
    const std::vector<TRequisiteFailure> failures =
        CheckOrderRequisites(RequisitesOf(ExchangeOrderOf(order)));
    if (!failures.empty()) {
        err << QStringLiteral("Реквизиты с ошибками:\n") << FailureList(failures) << Qt::endl;
    }
    // Laid out as for the PDF file, with no preview and no printer choice, and printed there or
    // on the queue.
    TRenderJob job;
    job.TemplateName = templateName;
    job.ConnectionString = connectStr;
    job.Copies = options.Copies;
    job.Title = PrintedOrderName(order);
    job.OtherSources = [&values](TVarList& varsOut, TDiagnostics&) {
        AppendPrintValues(values, varsOut);
    };
    if (options.Print) {
        const QString queue = CommandQueue(options.Queue, err);
        return queue.isEmpty() ? 1 : RunCommandJob(job, queue, false, out, err);
    }
    const QString pdfPath = QFileInfo(options.PdfFile).absoluteFilePath();
    job.PdfFile = pdfPath;
    if (RunCommandJob(job, QString(), false, out, err) != 0) {
        return 1;
    }
    out << pdfPath << Qt::endl;
    return 0;
}

}  // namespace platdoc
