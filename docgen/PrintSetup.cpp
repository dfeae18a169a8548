#include "PrintSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "OutputFile.h"
#include "Paginator.h"
#include "Printer.h"
#include "Prompt.h"

namespace platdoc {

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
const QString kNothingPrinted = QStringLiteral("ничего не напечатано");
const QString kWrittenTo = QStringLiteral("Документ записан в файл \"%1\".");

bool GNoDeviceMode = false;

bool HasDeviceMode(const QPrinter& printer) {
    return !GNoDeviceMode && printer.isValid();
}

}  // namespace

bool SetPaperAndOrientation(int paperSize, int orientation) {
    try {
        QPrinter& printer = Printer().Device();
        if (!HasDeviceMode(printer)) {
            return true;
        }
        const QPageSize::PageSizeId id = QPageSize::id(paperSize);
        if (paperSize > 0 && id != QPageSize::Custom) {
            printer.setPageSize(QPageSize(id));
        }
        if (orientation == 1 || orientation == 2) {
            printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
        }
    } catch (...) {
        // The printer settings stay as they were.
    }
    return true;
}

TPaperAndOrientation GetPaperAndOrientation() {
    TPaperAndOrientation result;
    const QPrinter& printer = Printer().Device();
    if (!HasDeviceMode(printer)) {
        return result;
    }
    const QPageLayout layout = printer.pageLayout();
    const int code = layout.pageSize().windowsId();
    result.PaperSize = code > 0 ? code : kUserPaperCode;
    result.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return result;
}

QStringList InstalledPrinters() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (names.removeOne(preferred)) {
        names.prepend(preferred);
    }
    return names;
}

bool SelectCurrentPrinter(const QString& name) {
    if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        return false;
    }
    QPrinter& printer = Printer().Device();
    // The page setup of the document goes over to the chosen printer.
    const QPageLayout layout = printer.pageLayout();
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    printer.setPageLayout(layout);
    return true;
}

TPrintOutput PrepareOutput(const QString& givenPdf, const QString& proposedPdf,
                           const std::function<void()>& onNotFound,
                           const std::function<QString(const QString& proposed)>& askFileName) {
    TPrinter& printer = Printer();
    TPrintOutput output;
    if (!givenPdf.isEmpty()) {
        printer.SetPdfOutput(givenPdf);
        output.Ready = true;
        output.PdfFile = givenPdf;
        return output;
    }
    if (printer.Installed()) {
        output.Ready = true;
        return output;
    }
    if (onNotFound) {
        onNotFound();
    }
    QString proposed = proposedPdf;
    for (;;) {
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
        proposed = fileName;
    }
}

bool PrintToOutput(const TPrintOutput& output, TPaginator& pages, int copies, int first, int last) {
    // Another run may have had the process printer since: this run's file goes back on.
    if (!output.PdfFile.isEmpty())
        Printer().SetPdfOutput(output.PdfFile);
    const bool printed = pages.PrintPages(copies, first, last);
    if (output.PdfFile.isEmpty()) {
        if (!printed)
            ShowError(QString(), kPrinterFailed.arg(Printer().Device().printerName()));
        return printed;
    }
    const QString problem = Printer().OutputFailure();
    if (!printed || !problem.isEmpty()) {
        ShowError(QString(),
                  CannotWriteText(output.PdfFile, problem.isEmpty() ? kNothingPrinted : problem));
        return false;
    }
    if (output.Asked) {
        Prompt().Show(PromptKind::Information, PromptButtons::Ok, QString(),
                      kWrittenTo.arg(QDir::toNativeSeparators(output.PdfFile)));
    }
    return true;
}

ScopedPrinterWithoutDeviceMode::ScopedPrinterWithoutDeviceMode() : FPrevious(GNoDeviceMode) {
    GNoDeviceMode = true;
}

ScopedPrinterWithoutDeviceMode::~ScopedPrinterWithoutDeviceMode() {
    GNoDeviceMode = FPrevious;
}

}  // namespace platdoc
