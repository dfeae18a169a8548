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
#include "RenderJob.h"
#include "Requisites.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

const QString kUsage = QStringLiteral("usage: platdoc print-order --id N --pdf FILE\n");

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

    const QString pdfPath = QFileInfo(options.PdfFile).absoluteFilePath();
    // An earlier file of that name stays until the new one is written whole in its place.
    const QString problem = OutputTargetProblem(pdfPath);
    if (!problem.isEmpty()) {
        err << CannotWriteText(pdfPath, problem) << Qt::endl;
        return 1;
    }
    // Unattended, the order prints whatever its requisites; their failures are told as warnings.
    const std::vector<TRequisiteFailure> failures =
        CheckOrderRequisites(RequisitesOf(ExchangeOrderOf(order)));
    if (!failures.empty()) {
        err << QStringLiteral("Реквизиты с ошибками:\n") << FailureList(failures) << Qt::endl;
    }
    // Laid out for and printed on the PDF file, with no preview and no printer choice.
    TRenderJob job;
    job.TemplateName = templateName;
    job.ConnectionString = connectStr;
    job.PdfFile = pdfPath;
    job.Title = PrintedOrderName(order);
    job.OtherSources = [&values](TVarList& varsOut, TDiagnostics&) {
        AppendPrintValues(values, varsOut);
    };
    const TRenderResult result = RunRenderJob(job);
    for (const TDiagnostic& diagnostic : result.Diagnostics) {
        err << diagnostic.Text() << Qt::endl;
    }
    if (!result.Ok) {
        return 1;
    }
    out << pdfPath << Qt::endl;
    return 0;
}

}  // namespace platdoc
