#include "Printer.h"

#include "PrintSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include "OutputWriter.h"
#include "PrintServer.h"

namespace platdoc {

const QString kAnotherDocumentPrinting =
    QStringLiteral("Идет печать другого документа. Повторите печать, когда она закончится.");

namespace {

constexpr int kPdfDpi = 600;
constexpr double kPdfMarginMm = 25.4 / 4;  // 150 pixels at 600 dpi, a common unprintable edge

void ConfigurePdf(QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(kPdfDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                           QPageLayout::Millimeter);
}

TPrinter* GPrinter = nullptr;

void DestroyPrinter() {
    // Unregistered before deletion, so the installed device pointer does not outlive the object.
    InstallPrintDevice(nullptr);
    delete GPrinter;
    GPrinter = nullptr;
}

}  // namespace

TPrinter::TPrinter() {
    // Qt asks the print server for its default printer here, on the window's thread and
    // without a bound; jobs go to the server through PrintServer, never through QPrinter.
    WithoutPrintServer([this] {
        FDevice = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ConfigurePdf(*FDevice);
    });
    FLayout = FDevice->pageLayout();
}

void TPrinter::SetPaperLayout(const QPageLayout& layout) {
    FLayout = layout;
    if (!FCanvas) {
        FDevice->setPageLayout(FLayout);
    }
}

TPrinter::~TPrinter() {
    if (FCanvas) {
        FCanvas->end();
    }
}

void TPrinter::SetPdfOutput(const QString& fileName) {
    FQueueName.clear();
    FPdfOutput = fileName;
    if (FCanvas) {
        return;  // the device is writing a document: the name reaches it after that one
    }
    if (FDevice->outputFormat() != QPrinter::PdfFormat) {
        ConfigurePdf(*FDevice);
        FDevice->setPageLayout(FLayout);
    }
    // The name only keeps the device on PDF output: BeginDoc points it at a scratch file.
    FDevice->setOutputFileName(fileName);
}

bool TPrinter::BeginScratch() {
    // The scratch folder lives only while a document is written: a program that ends without
    // destroying the printer (an early exit) leaves nothing behind.
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid()) {
        FOutputFailure = QStringLiteral("не удалось создать временную папку");
        return false;
    }
    FScratch = std::move(scratch);
    FDevice->setOutputFileName(FScratch->filePath(QStringLiteral("document.pdf")));
    return true;
}

void TPrinter::EndScratch() {
    FScratch.reset();
    FDevice->setOutputFileName(FPdfOutput);
}

void TPrinter::SelectQueue(const QString& name) {
    FQueueName = name;
}

void TPrinter::PaperToQueue() {
    FQueue.SetQueue(FQueueName);
    const TPaperAndOrientation codes = PaperCodesOf(FLayout);
    FQueue.ApplyPaper(codes.PaperSize, codes.Orientation);
}

const TPrintMedia* TPrinter::ReadQueueMedia() {
    FBusyProblem.clear();
    if (Printing()) {
        // The running job's queue and paper stay as they are.
        FBusyProblem = kAnotherDocumentPrinting;
        return nullptr;
    }
    PaperToQueue();
    return FQueue.ReadMedia() ? FQueue.Media() : nullptr;
}

bool TPrinter::Landscape() const {
    return FLayout.orientation() == QPageLayout::Landscape;
}

// The running document's output is the one it began on, whatever was selected since.
QPainter* TPrinter::Canvas() const {
    return FQueue.Canvas() ? FQueue.Canvas() : FCanvas.get();
}

QString TPrinter::JobProblem() const {
    if (!FBusyProblem.isEmpty()) {
        return FBusyProblem;
    }
    return Installed() ? FQueue.JobProblem() : QString();
}

TPrinterMetrics TPrinter::JobDeviceMetrics() const {
    if (FQueue.Canvas()) {
        return FQueue.JobMetrics();
    }
    TPrinterMetrics metrics;
    const QPrinter& printer = *FDevice;
    if (!printer.isValid()) {
        return metrics;
    }
    // The paper the running document began on; the laid-out paper outside a document.
    return PageMetrics(printer.logicalDpiX(), printer.logicalDpiY(),
                       printer.paperRect(QPrinter::DevicePixel),
                       printer.pageRect(QPrinter::DevicePixel));
}

TPrinterMetrics TPrinter::DeviceMetrics() const {
    const QPrinter& printer = *FDevice;
    if (!printer.isValid()) {
        return TPrinterMetrics();
    }
    // Pages are laid out on the paper given last, also while another document prints.
    const int dpi = printer.resolution();
    return PageMetrics(dpi, dpi, FLayout.fullRectPixels(dpi), FLayout.paintRectPixels(dpi));
}

bool TPrinter::BeginDoc() {
    if (Printing()) {
        // Joining would let this document's end cut the running one short.
        return false;
    }
    FBusyProblem.clear();
    if (Installed()) {
        PaperToQueue();
        FQueue.SetTitle(FTitle);
        return FQueue.BeginDoc();
    }
    FOutputFailure.clear();
    FDocPdfOutput = FPdfOutput;
    FDevice->setPageLayout(FLayout);
    FDevice->setDocName(FTitle);
    const bool toFile = FDevice->outputFormat() == QPrinter::PdfFormat && !FPdfOutput.isEmpty();
    if (toFile && !BeginScratch()) {
        return false;
    }
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(FDevice.get())) {
        if (toFile) {
            EndScratch();
        }
        return false;
    }
    FCanvas = std::move(canvas);
    return true;
}

void TPrinter::NewPage() {
    if (FQueue.Canvas()) {
        FQueue.NewPage();
    } else if (FCanvas) {
        FDevice->newPage();
    }
}

bool TPrinter::EndDoc() {
    if (FQueue.Canvas()) {
        return FQueue.EndDoc();
    }
    if (!FCanvas) {
        return false;
    }
    const bool ended = FCanvas->end();
    FCanvas.reset();
    if (!FScratch) {
        return ended;
    }
    QFile scratch(FScratch->filePath(QStringLiteral("document.pdf")));
    const QByteArray bytes = scratch.open(QIODevice::ReadOnly) ? scratch.readAll() : QByteArray();
    scratch.close();
    EndScratch();
    // The printer reports no failure of its own: a document without its end was cut short.
    const bool whole = ended && bytes.startsWith("%PDF") && bytes.right(1024).contains("%%EOF");
    FOutputFailure =
        whole ? WriteOutputFile(FDocPdfOutput, bytes) : QStringLiteral("файл записан не полностью");
    return FOutputFailure.isEmpty();
}

void TPrinter::ApplyPaper(int paperSize, int orientation) {
    SetPaperAndOrientation(paperSize, orientation);
}

TPaperAndOrientation TPrinter::PaperAndOrientation() const {
    return GetPaperAndOrientation();
}

TPrinter& Printer() {
    if (!GPrinter) {
        GPrinter = new TPrinter();
        InstallPrintDevice(GPrinter);
        // The printer must go before the application object it relies on.
        qAddPostRoutine(DestroyPrinter);
    }
    return *GPrinter;
}

}  // namespace platdoc
