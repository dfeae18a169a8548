/*
 * Prints one saved payment order from the command line, to a PDF file or on a print queue, and
 * returns the exit code. The options are checked first, then the data source, the queue and the
 * template are settled, so that the order is read only when it has somewhere to go. The values
 * taken from the record reach the render job through a callback. A failure in these steps ends the
 * run with 1; faulty requisites are only reported, and the printing goes on.
 */
#include "PrintOrderCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "BankExchange.h"
#include "CommandLine.h"
#include "CommandStartUp.h"
#include "ODBCStmt.h"
#include "OrderPrintValues.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "Prompt.h"
#include "RenderCommand.h"
#include "RenderJob.h"
#include "Requisites.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

struct TPrintOrderOptions {
    int Id = 0;
    QString PdfFile;
    bool Print = false;  // on a print queue
    QString Queue;       // empty: the server's default
    int Copies = 1;
};

// Reads the options; an error text when they are wrong.
QString ParseOptions(const TCommandLine& line, TPrintOrderOptions& options) {
    if (!line.Arguments().isEmpty()) {
        return QStringLiteral("unknown argument ") + line.Arguments().constFirst();
    }
    if (!line.IsSet(QStringLiteral("id"))) {
        return QStringLiteral("no --id given");
    }
    const QString id = line.Value(QStringLiteral("id"));
    bool ok = false;
    options.Id = id.toInt(&ok);
    // Text that is no whole number, or one too large for int, clears ok; 0 and negative numbers
    // convert well and need the second test.
    if (!ok || options.Id <= 0) {
        return QStringLiteral("--id needs an order number above 0, not ") + id;
    }
    if (line.IsSet(QStringLiteral("copies"))) {
        const QString copies = line.Value(QStringLiteral("copies"));
        options.Copies = copies.toInt(&ok);
        if (!ok || options.Copies < 1 || options.Copies > 99) {
            return QStringLiteral("--copies needs a number from 1 to 99, not ") + copies;
        }
    }
    // The switch is kept apart from the queue's name because --printer may come without one: Print
    // is then true and Queue empty.
    options.Print = line.IsSet(QStringLiteral("printer"));
    options.Queue = line.Value(QStringLiteral("printer"));
    options.PdfFile = line.Value(QStringLiteral("pdf"));
    // True when both or neither are given: with no --pdf and no --printer it compares true with
    // true, with both of them false with false. An empty --pdf value counts as none.
    if (options.PdfFile.isEmpty() == !options.Print) {
        return QStringLiteral("give either --pdf FILE or --printer [QUEUE]");
    }
    return QString();
}

}  // namespace

const TCommandSyntax& PrintOrderCommandSyntax() {
    static const TCommandSyntax syntax{
        QStringLiteral("print-order"),
        {QStringLiteral("--id N (--pdf FILE | --printer [QUEUE]) [--copies K]")},
        QStringLiteral("prints a saved payment order to a PDF file or a printer"),
        {{QStringLiteral("id"), QStringLiteral("N"),
          QStringLiteral("the order's code in the data source")},
         {QStringLiteral("pdf"), QStringLiteral("FILE"),
          QStringLiteral("the PDF file the order is printed to")},
         {QStringLiteral("printer"), QStringLiteral("QUEUE"),
          QStringLiteral("prints on this queue of the print server, its default one when none is "
                         "named"),
          true},
         {QStringLiteral("copies"), QStringLiteral("K"),
          QStringLiteral("the number of copies, 1 to 99; 1 when not given")}}};
    return syntax;
}

int RunPrintOrderCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    TCommandLine line(PrintOrderCommandSyntax());
    if (const std::optional<int> done = line.Parse(args, out, err)) {
        return *done;
    }
    TPrintOrderOptions options;
    const QString wrong = ParseOptions(line, options);
    if (!wrong.isEmpty()) {
        return line.Wrong(err, wrong);
    }
    // The command is the whole run of the program: its prompt stays for the rest of it.
    TCommandPrompt* prompt = &InstallCommandPrompt();
    const QString connectStr = CommandConnectString(
        err, QStringLiteral("no data source to read order %1 from").arg(options.Id));
    if (connectStr.isEmpty()) {
        return 1;
    }

    QString queue;
    if (options.Print) {
        queue = CommandQueue(options.Queue, err);
        if (queue.isEmpty())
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
    // Load leaves the object unchanged for a missing key, so id still holds the asked number; Eof
    // is what tells that no row came, and values then stays empty.
    const bool found = RunShowingErrors(QString(), [&] {
        order.id().SetValue(options.Id);
        order.Load();
        if (!order.ReadStatement()->Eof()) {
            values = PrintValuesOf(order);
        }
    });
    // An error shown through the prompt counts as a failure too, even when the reading itself came
    // to its end.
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
    // The lambda holds values by reference: the list must outlive the job's run, as it does here,
    // where both are locals of this function.
    job.OtherSources = [&values](const QString&, TVarList& varsOut, TDiagnostics&) {
        AppendPrintValues(values, varsOut);
    };
    if (options.Print) {
        return RunCommandJob(job, queue, false, out, err);
    }
    // A relative name is taken from the current directory: orders/7.pdf run in /home/clerk gives
    // /home/clerk/orders/7.pdf.
    const QString pdfPath = QFileInfo(options.PdfFile).absoluteFilePath();
    job.PdfFile = pdfPath;
    // The path is written to out only after the job succeeded; any other result of it becomes 1.
    if (RunCommandJob(job, QString(), false, out, err) != 0) {
        return 1;
    }
    out << pdfPath << Qt::endl;
    return 0;
}

}  // namespace platdoc
