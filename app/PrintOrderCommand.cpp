#include "PrintOrderCommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QToolButton>
#include <memory>

#include "CommandStartUp.h"
#include "DocPrint.h"
#include "DocumentRun.h"
#include "ODBCStmt.h"
#include "OutputFile.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "PrintDevice.h"
#include "Prompt.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

const QString kUsage = QStringLiteral("usage: platdoc print-order --id N --pdf FILE\n");

// The window's print run without the generator's windows: the document is laid out for and
// printed on the PDF file, with no preview and no printer choice. Failures go to the prompt.
class TPrintModeDocPrint : public TDocPrint {
  protected:
    void Run() override {
        TPdfDevice pdf;
        pdf.SetFileName(PdfFileName());
        TScopedPrintDevice device(&pdf);
        try {
            TDocumentRun run;
            run.Title = DocumentName();
            run.Connect(ConnectionString());
            bool declined = false;
            if (run.Build(TemplateName(), Params, OnExecuteQuery, declined) &&
                !run.Print(NumberCopies())) {
                ShowError(QString(), CannotWriteText(PdfFileName(),
                                                     pdf.OutputFailure().isEmpty()
                                                         ? QStringLiteral("документ не напечатан")
                                                         : pdf.OutputFailure()));
            }
        } catch (const std::exception& failure) {
            ShowError(QString(), failure);
        }
    }
};

struct TPrintOrderOptions {
    int Id = 0;
    QString PdfFile;
};

// Reads the options; an error text when they are wrong.
QString ParseOptions(const QStringList& args, TPrintOrderOptions& options) {
    bool haveId = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg != QLatin1String("--id") && arg != QLatin1String("--pdf")) {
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
        } else {
            options.PdfFile = value;
        }
    }
    if (!haveId) {
        return QStringLiteral("no --id given");
    }
    if (options.PdfFile.isEmpty()) {
        return QStringLiteral("no --pdf given");
    }
    return QString();
}

void Send(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0) {
    TWindowMessage message(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &message);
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

    TFormPPOnly form;
    if (!form.SBPrint->isEnabled()) {
        err << QStringLiteral("the order cannot be printed without its template") << Qt::endl;
        return 1;
    }
    form.SetConnectStr(connectStr);
    form.SetDocPrint(std::make_unique<TPrintModeDocPrint>());
    Send(&form, amCreateObject);
    Send(&form, amLoadOrder, 0, options.Id);
    if (prompt->Failed || !form.PlatDoc()) {
        return 1;
    }
    if (form.PlatDoc()->ReadStatement()->Eof()) {
        err << QStringLiteral("there is no order %1").arg(options.Id) << Qt::endl;
        return 1;
    }

    const QString pdfPath = QFileInfo(options.PdfFile).absoluteFilePath();
    // An earlier file of that name stays until the new one is written whole in its place.
    const QString problem = OutputTargetProblem(pdfPath);
    if (!problem.isEmpty()) {
        err << CannotWriteText(pdfPath, problem) << Qt::endl;
        return 1;
    }
    form.DocPrint()->SetPdfFileName(pdfPath);
    // Unattended, the order prints whatever its requisites; their failures are told as warnings.
    const std::vector<TRequisiteFailure> failures = form.RequisiteFailures();
    if (!failures.empty()) {
        err << QStringLiteral("Реквизиты с ошибками:\n") << FailureList(failures) << Qt::endl;
    }
    form.Print();
    QCoreApplication::processEvents();
    if (prompt->Failed) {
        return 1;
    }
    out << pdfPath << Qt::endl;
    return 0;
}

}  // namespace platdoc
