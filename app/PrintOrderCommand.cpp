#include "PrintOrderCommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QToolButton>
#include <memory>

#include "CommandLine.h"
#include "CommandStartUp.h"
#include "DocPrint.h"
#include "DocumentRun.h"
#include "ODBCStmt.h"
#include "OutputFile.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "PrintDevice.h"
#include "Prompt.h"
#include "RenderCommand.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

// The window's print run without the generator's windows: the document is laid out as for the
// PDF file and printed there or on the queue, with no preview and no printer choice. Failures
// go to the prompt, or to err for the queue.
class TPrintModeDocPrint : public TDocPrint {
  public:
    TPrintModeDocPrint(const QString& queue, QTextStream& out, QTextStream& err)
        : FQueue(queue), FOut(out), FErr(err) {}
    bool Printed = false;

  protected:
    void Run() override {
        TPdfDevice pdf;
        pdf.SetFileName(PdfFileName());
        TScopedPrintDevice device(&pdf);
        try {
            TDocumentRun run;
            run.Title = PrintTitle();
            run.Connect(ConnectionString());
            bool declined = false;
            if (!run.Build(TemplateName(), Params, OnExecuteQuery, declined))
                return;
            if (!FQueue.isEmpty()) {
                Printed = PrintRunOnQueue(run, FQueue, NumberCopies(), FOut, FErr);
            } else if (!run.Print(NumberCopies())) {
                ShowError(QString(), CannotWriteText(PdfFileName(),
                                                     pdf.OutputFailure().isEmpty()
                                                         ? QStringLiteral("документ не напечатан")
                                                         : pdf.OutputFailure()));
            } else {
                Printed = true;
            }
        } catch (const std::exception& failure) {
            ShowError(QString(), failure);
        }
    }

  private:
    QString FQueue;
    QTextStream& FOut;
    QTextStream& FErr;
};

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
    options.Print = line.IsSet(QStringLiteral("printer"));
    options.Queue = line.Value(QStringLiteral("printer"));
    options.PdfFile = line.Value(QStringLiteral("pdf"));
    if (options.PdfFile.isEmpty() == !options.Print) {
        return QStringLiteral("give either --pdf FILE or --printer [QUEUE]");
    }
    return QString();
}

void Send(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0) {
    TWindowMessage message(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &message);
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

    TFormPPOnly form;
    if (!form.SBPrint->isEnabled()) {
        err << QStringLiteral("the order cannot be printed without its template") << Qt::endl;
        return 1;
    }
    QString queue;
    if (options.Print) {
        queue = CommandQueue(options.Queue, err);
        if (queue.isEmpty())
            return 1;
    }
    form.SetConnectStr(connectStr);
    auto docPrint = std::make_unique<TPrintModeDocPrint>(queue, out, err);
    TPrintModeDocPrint* run = docPrint.get();
    docPrint->SetNumberCopies(options.Copies);
    form.SetDocPrint(std::move(docPrint));
    Send(&form, amCreateObject);
    Send(&form, amLoadOrder, 0, options.Id);
    if (prompt->Failed || !form.PlatDoc()) {
        return 1;
    }
    if (form.PlatDoc()->ReadStatement()->Eof()) {
        err << QStringLiteral("there is no order %1").arg(options.Id) << Qt::endl;
        return 1;
    }

    // Unattended, the order prints whatever its requisites; their failures are told as warnings.
    const std::vector<TRequisiteFailure> failures = form.RequisiteFailures();
    if (!failures.empty()) {
        err << QStringLiteral("Реквизиты с ошибками:\n") << FailureList(failures) << Qt::endl;
    }
    if (options.Print) {
        form.Print();
        QCoreApplication::processEvents();
        return prompt->Failed || !run->Printed ? 1 : 0;
    }
    const QString pdfPath = QFileInfo(options.PdfFile).absoluteFilePath();
    // An earlier file of that name stays until the new one is written whole in its place.
    const QString problem = OutputTargetProblem(pdfPath);
    if (!problem.isEmpty()) {
        err << CannotWriteText(pdfPath, problem) << Qt::endl;
        return 1;
    }
    form.DocPrint()->SetPdfFileName(pdfPath);
    form.Print();
    QCoreApplication::processEvents();
    if (prompt->Failed) {
        return 1;
    }
    out << pdfPath << Qt::endl;
    return 0;
}

}  // namespace platdoc
