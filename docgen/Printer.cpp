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
    FQueue.SetQueue(QString());
    if (FDevice->outputFormat() != QPrinter::PdfFormat) {
        ConfigurePdf(*FDevice);
        FDevice->setPageLayout(FLayout);
    }
    FPdfOutput = fileName;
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
    FQueue.SetQueue(name);
}

void TPrinter::PaperToQueue() {
    const TPaperAndOrientation codes = PaperCodesOf(FLayout);
    FQueue.ApplyPaper(codes.PaperSize, codes.Orientation);
}

const TPrintMedia* TPrinter::ReadQueueMedia() {
    PaperToQueue();
    return FQueue.ReadMedia() ? FQueue.Media() : nullptr;
}

bool TPrinter::Landscape() const {
    return FLayout.orientation() == QPageLayout::Landscape;
}

QPainter* TPrinter::Canvas() const {
    return Installed() ? FQueue.Canvas() : FCanvas.get();
}

QString TPrinter::JobProblem() const {
    return Installed() ? FQueue.JobProblem() : QString();
}

TPrinterMetrics TPrinter::JobDeviceMetrics() const {
    if (Installed() && FQueue.Canvas()) {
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
    if (Installed()) {
        if (!FQueue.Canvas()) {
            PaperToQueue();
            FQueue.SetTitle(FTitle);
        }
        return FQueue.BeginDoc();
    }
    if (FCanvas) {
        return true;
    }
    FOutputFailure.clear();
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
    if (Installed()) {
        FQueue.NewPage();
    } else if (FCanvas) {
        FDevice->newPage();
    }
}

bool TPrinter::EndDoc() {
    if (Installed()) {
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
        whole ? WriteOutputFile(FPdfOutput, bytes) : QStringLiteral("файл записан не полностью");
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
