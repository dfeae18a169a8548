#include "Printer.h"

#include "PrintSetup.h"

#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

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

TPrinter::TPrinter() : FDevice(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    ConfigurePdf(*FDevice);
}

TPrinter::~TPrinter() {
    if (FCanvas) {
        FCanvas->end();
    }
}

void TPrinter::SetPdfOutput(const QString& fileName) {
    FQueue.SetQueue(QString());
    FDevice->setOutputFileName(fileName);
}

void TPrinter::SelectQueue(const QString& name) {
    FQueue.SetQueue(name);
}

void TPrinter::PaperToQueue() {
    const QPageLayout layout = FDevice->pageLayout();
    const TPaperAndOrientation codes = PaperCodesOf(layout);
    FQueue.ApplyPaper(codes.PaperSize, codes.Orientation);
}

const TPrintMedia* TPrinter::ReadQueueMedia() {
    PaperToQueue();
    return FQueue.ReadMedia() ? FQueue.Media() : nullptr;
}

bool TPrinter::Landscape() const {
    return FDevice->pageLayout().orientation() == QPageLayout::Landscape;
}

QPainter* TPrinter::Canvas() const {
    return Installed() ? FQueue.Canvas() : FCanvas.get();
}

QString TPrinter::JobProblem() const {
    return Installed() ? FQueue.JobProblem() : QString();
}

TPrinterMetrics TPrinter::JobDeviceMetrics() const {
    return Installed() && FQueue.Canvas() ? FQueue.JobMetrics() : DeviceMetrics();
}

TPrinterMetrics TPrinter::DeviceMetrics() const {
    TPrinterMetrics metrics;
    const QPrinter& printer = *FDevice;
    if (!printer.isValid()) {
        return metrics;
    }
    return PageMetrics(printer.logicalDpiX(), printer.logicalDpiY(),
                       printer.paperRect(QPrinter::DevicePixel),
                       printer.pageRect(QPrinter::DevicePixel));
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
    FDevice->setDocName(FTitle);
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(FDevice.get())) {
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
    return ended;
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
