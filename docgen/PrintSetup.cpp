/*
 * Decides where a printing run goes, a print queue or a PDF file, and carries the run out.
 * PrepareOutput settles the output, asking the user where needed, and returns it as a
 * TPrintOutput; PrintToOutput later takes that record, sets the printer up again if another run
 * changed it, and prints. Both work on the one process-wide Printer(), so its state can change
 * between the two calls. The paper functions read and change the layout of that same printer.
 */
#include "PrintSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "OutputFile.h"
#include "Paginator.h"
#include "PrintSelPrnFrm.h"
#include "Printer.h"
#include "Prompt.h"
#include "QueueDevice.h"

namespace platdoc {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file only.
const QStringList kNoPrinterLines = {
    QStringLiteral("В операционной системе не установлен ни один принтер. "),
    QStringLiteral("Работа с отчетами без принтера не возможна."),
    QStringLiteral("Выйдите из программы, установите принтер и попробуйте "),
    QStringLiteral("еще раз."),
};

const QString kNoPrinterToPdf =
    QStringLiteral("Принтер не установлен: документ будет записан в файл PDF.");

namespace {

const QString kConfirmCaption = QStringLiteral("Подтверждение");
const QString kPrinterFailed = QStringLiteral("Не удалось начать печать на принтере \"%1\"");
// Both places are filled by one arg(queue, problem) call, which replaces them in a single pass, so
// a "%2" inside a queue name is not taken for a placeholder.
const QString kQueueProblem =
    QStringLiteral("Принтер \"%1\" %2.\nОтправить задание на этот принтер?");
const QString kDoesNotFit = QStringLiteral(
    "Форма не помещается в область печати принтера \"%1\": выходит за неё %2.\n"
    "Печатать всё равно?");
const QString kNothingPrinted = QStringLiteral("ничего не напечатано");
const QString kWrittenTo = QStringLiteral("Документ записан в файл \"%1\".");

bool GNoDeviceMode = false;

bool HasDeviceMode(const QPrinter& printer) {
    return !GNoDeviceMode && printer.isValid();
}

}  // namespace

bool SetPaperAndOrientation(int paperSize, int orientation) {
    try {
        TPrinter& printer = Printer();
        if (!HasDeviceMode(printer.Device())) {
            return true;
        }
        // The codes are applied to a copy, so an exception thrown by ApplyPaperCodes leaves the
        // printer's own layout untouched.
        QPageLayout layout = printer.PaperLayout();
        ApplyPaperCodes(layout, paperSize, orientation);
        printer.SetPaperLayout(layout);
    } catch (...) {
        // The printer settings stay as they were.
    }
    return true;
}

TPaperAndOrientation GetPaperAndOrientation() {
    TPrinter& printer = Printer();
    if (!HasDeviceMode(printer.Device())) {
        return TPaperAndOrientation();
    }
    return PaperCodesOf(printer.PaperLayout());
}

// The default queue is put in front and the others keep the server's order: A, B (default), C
// gives B, A, C.
QStringList InstalledPrinters() {
    const TQueueList list = ReadPrintQueues();
    QStringList names;
    for (const TPrintQueue& queue : list.Queues) {
        if (queue.IsDefault)
            names.prepend(queue.Name);
        else
            names << queue.Name;
    }
    return names;
}

bool SelectCurrentPrinter(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    // The name is not looked up on the server here; PrepareOutput checks it against the queues it
    // reads for the next run.
    Printer().SelectQueue(name);
    return true;
}

// Tries the outputs in a fixed order: the given PDF, a queue, then a file the user names. Each
// return without Ready means the user, or an unset askFileName, gave no output, and the caller has
// nothing to print to.
TPrintOutput PrepareOutput(const QString& givenPdf, const QString& proposedPdf,
                           const std::function<void()>& onNotFound,
                           const std::function<QString(const QString& proposed)>& askFileName,
                           const TChooseQueue& chooseQueue) {
    TPrinter& printer = Printer();
    TPrintOutput output;
    // A given file settles the run before the print server is asked, so Queues stays empty.
    if (!givenPdf.isEmpty()) {
        printer.SetPdfOutput(givenPdf);
        output.Ready = true;
        output.PdfFile = givenPdf;
        return output;
    }
    // The printers are read anew for every run: they come and go while the program runs.
    output.Queues = ReadPrintQueues();
    // The message does not end the run: without queues it goes on to the PDF file below.
    if (!output.Queues.Error.isEmpty() && PrintServerExpected()) {
        Prompt().Show(PromptKind::Warning, PromptButtons::Ok, QString(), output.Queues.Error);
    }
    if (!output.Queues.Queues.isEmpty()) {
        QString queue = printer.QueueName();
        if (!output.Queues.Find(queue))
            queue = output.Queues.DefaultName;
        // Still empty when the earlier queue is gone and the server names no default; only then is
        // the user asked.
        if (queue.isEmpty()) {
            queue = chooseQueue ? chooseQueue(output.Queues) : ChooseQueue(output.Queues);
            // Set before the answer is checked, so Chosen is also true when the user picked
            // nothing; Ready tells the two cases apart.
            output.Chosen = true;
            if (queue.isEmpty())
                return output;
        }
        printer.SelectQueue(queue);
        output.Ready = true;
        output.Queue = queue;
        return output;
    }
    if (onNotFound) {
        onNotFound();
    }
    QString proposed = proposedPdf;
    for (;;) {
        // Without askFileName the name is empty, which ends the loop at once.
        const QString fileName = askFileName ? askFileName(proposed) : QString();
        if (fileName.isEmpty()) {
            return output;
        }
        if (!QFileInfo::exists(fileName) ||
            AskYesNo(kConfirmCaption, QStringLiteral("Файл \"") + fileName +
                                          QStringLiteral("\" уже существует, заменить его?"))) {
            printer.SetPdfOutput(fileName);
            output.Ready = true;
            output.PdfFile = fileName;
            output.Asked = true;
            return output;
        }
        // After a refused replacement the next question starts from the name just entered, not
        // from the first proposal.
        proposed = fileName;
    }
}

namespace {

// Prints on the printer's queue after the user agreed to what stands in the way.
bool PrintToQueue(const TPrintOutput& output, TPaginator& pages, int copies, int first, int last) {
    TPrinter& printer = Printer();
    const QString queue = printer.QueueName();
    // A queue missing from the run's list has no known state, so it is printed to without this
    // question.
    if (const TPrintQueue* known = output.Queues.Find(queue)) {
        const QString problem = known->Problem();
        if (!problem.isEmpty() && !AskYesNo(kConfirmCaption, kQueueProblem.arg(queue, problem)))
            return false;
    }
    // The form is checked on the paper of these pages, whatever was laid out since.
    pages.PaperToDevice();
    // Reading the media also passes the printer's current layout to the queue, so it has to follow
    // PaperToDevice; otherwise the fit would be checked on an older paper.
    const TPrintMedia* media = printer.ReadQueueMedia();
    if (!media) {
        ShowError(QString(), printer.JobProblem());
        return false;
    }
    const QString overflow = FormOverflowText(pages, *media, printer.Landscape(), first, last);
    if (!overflow.isEmpty() && !AskYesNo(kConfirmCaption, kDoesNotFit.arg(queue, overflow)))
        return false;
    if (!pages.PrintPages(copies, first, last)) {
        const QString problem = printer.JobProblem();
        ShowError(QString(), problem.isEmpty() ? kPrinterFailed.arg(queue) : problem);
        return false;
    }
    return true;
}

}  // namespace

bool PrintToOutput(const TPrintOutput& output, TPaginator& pages, int copies, int first, int last) {
    if (Printer().Printing()) {
        // Another document began while this run's dialogs were open.
        ShowError(QString(), kAnotherDocumentPrinting);
        return false;
    }
    // Another run may have had the process printer since: this run's file or queue goes back on.
    if (output.PdfFile.isEmpty()) {
        // SetPdfOutput clears the queue name, so a PDF run in between leaves the printer not
        // Installed() and this run's queue has to be selected again.
        if (!Printer().Installed())
            Printer().SelectQueue(output.Queue);
        return PrintToQueue(output, pages, copies, first, last);
    }
    Printer().SetPdfOutput(output.PdfFile);
    const bool printed = pages.PrintPages(copies, first, last);
    // Read after PrintPages, since the printer's EndDoc sets the reason when the finished file
    // cannot be written.
    const QString problem = Printer().OutputFailure();
    if (!printed || !problem.isEmpty()) {
        ShowError(QString(),
                  CannotWriteText(output.PdfFile, problem.isEmpty() ? kNothingPrinted : problem));
        return false;
    }
    // A file given by the caller is written without a message.
    if (output.Asked) {
        Prompt().Show(PromptKind::Information, PromptButtons::Ok, QString(),
                      kWrittenTo.arg(QDir::toNativeSeparators(output.PdfFile)));
    }
    return true;
}

// The earlier value is kept so that guards can nest: when an inner one ends, the flag stays true
// for the outer one.
ScopedPrinterWithoutDeviceMode::ScopedPrinterWithoutDeviceMode() : FPrevious(GNoDeviceMode) {
    GNoDeviceMode = true;
}

ScopedPrinterWithoutDeviceMode::~ScopedPrinterWithoutDeviceMode() {
    GNoDeviceMode = FPrevious;
}

}  // namespace platdoc
