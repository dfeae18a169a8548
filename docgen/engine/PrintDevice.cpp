#include "PrintDevice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QThread>
#include <array>
#include <atomic>
#include <mutex>

#include "OutputWriter.h"
#include "Rounding.h"

namespace platdoc {
namespace {

constexpr int kPdfDpi = 600;
constexpr double kPdfMarginMm = 25.4 / 4;  // 150 pixels at 600 dpi, a common unprintable edge

// Zero, negative and NaN values all fail the comparison and come back as missing.
std::optional<int> Positive(double value) {
    if (value > 0) {
        return static_cast<int>(RoundHalfEven(value));
    }
    return std::nullopt;
}

// Zero counts here, since a page may start right at the paper's edge.
std::optional<int> NonNegative(double value) {
    if (value >= 0) {
        return static_cast<int>(RoundHalfEven(value));
    }
    return std::nullopt;
}

std::optional<TPrinterMetrics> GOverride;
TPrintDevice* GInstalled = nullptr;

// The process-wide state that needs the application: freed before the application object.
struct TEngineGlobals {
    TPdfDevice OwnDevice;
    QImage MeasureDevice{1, 1, QImage::Format_RGB32};
    // By the font itself: hashing its description is much cheaper than its key text, and a
    // long table asks for every cell it measures.
    QHash<QFont, std::shared_ptr<TFontAdvances>> Advances;
};

TEngineGlobals* GGlobals = nullptr;
// Counts the application's font caches made: what a thread remembers of an earlier one is gone.
std::atomic<unsigned> GGeneration{1};

void DestroyGlobals() {
    delete GGlobals;
    GGlobals = nullptr;
    ++GGeneration;
}

TEngineGlobals& Globals() {
    if (!GGlobals) {
        GGlobals = new TEngineGlobals;
        qAddPostRoutine(DestroyGlobals);
    }
    return *GGlobals;
}

}  // namespace

void ApplyPaperCodes(QPageLayout& layout, int paperSize, int orientation) {
    const QPageSize::PageSizeId id = QPageSize::id(paperSize);
    if (paperSize > 0 && id != QPageSize::Custom) {
        layout.setPageSize(QPageSize(id));
    }
    if (orientation == 1 || orientation == 2) {
        layout.setOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
}

bool KnownPaperCode(int paperSize) {
    return paperSize == -1 || paperSize == kUserPaperCode ||
           (paperSize > 0 && QPageSize::id(paperSize) != QPageSize::Custom);
}

bool KnownOrientationCode(int orientation) {
    return orientation == -1 || orientation == 1 || orientation == 2;
}

TPaperAndOrientation PaperCodesOf(const QPageLayout& layout) {
    TPaperAndOrientation result;
    // A size without a Windows code gives 0 or less and is reported as the custom paper code.
    const int code = layout.pageSize().windowsId();
    result.PaperSize = code > 0 ? code : kUserPaperCode;
    result.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return result;
}

TPrinterMetrics PageMetrics(double dpiX, double dpiY, const QRectF& paper, const QRectF& page) {
    TPrinterMetrics metrics;
    metrics.DpiX = Positive(dpiX);
    metrics.DpiY = Positive(dpiY);
    metrics.PhysWidth = Positive(paper.width());
    metrics.PhysHeight = Positive(paper.height());
    // Paper starting at 0 and a printable area starting at 150 give an offset of 150.
    metrics.PhysOffsetX = NonNegative(page.left() - paper.left());
    metrics.PhysOffsetY = NonNegative(page.top() - paper.top());
    return metrics;
}

TPrinterMetrics TPrintDevice::Metrics() const {
    return GOverride ? *GOverride : DeviceMetrics();
}

TPrinterMetrics TPrintDevice::JobMetrics() const {
    return GOverride ? *GOverride : JobDeviceMetrics();
}

TPdfDevice::TPdfDevice()
    : FLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
              QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
              QPageLayout::Millimeter) {}

TPdfDevice::~TPdfDevice() {
    // A job still open here was broken off: its half document is not written anywhere.
    FCanvas.reset();
    FWriter.reset();
    FOutput.reset();
}

void TPdfDevice::ApplyPaper(int paperSize, int orientation) {
    ApplyPaperCodes(FLayout, paperSize, orientation);
}

TPaperAndOrientation TPdfDevice::PaperAndOrientation() const {
    return PaperCodesOf(FLayout);
}

TPrinterMetrics TPdfDevice::DeviceMetrics() const {
    return PageMetrics(kPdfDpi, kPdfDpi, FLayout.fullRectPixels(kPdfDpi),
                       FLayout.paintRectPixels(kPdfDpi));
}

bool TPdfDevice::BeginDoc() {
    if (FCanvas) {
        return true;
    }
    FOutputFailure.clear();
    if (FFileName.isEmpty()) {
        return false;
    }
    auto output = std::make_unique<TOutputFileWriter>(FFileName);
    FOutputFailure = output->Open();
    if (!FOutputFailure.isEmpty()) {
        return false;
    }
    auto writer = std::make_unique<QPdfWriter>(output->Device());
    writer->setResolution(kPdfDpi);
    FJobLayout = JobLayout();
    writer->setPageLayout(FJobLayout);
    writer->setTitle(FTitle);
    writer->setCreator(QCoreApplication::applicationName());
    auto canvas = std::make_unique<QPainter>();
    {
        // Starting a PDF reads the time zone, which the C library keeps for the whole process:
        // jobs on other threads start theirs one at a time.
        static std::mutex starting;
        const std::lock_guard<std::mutex> lock(starting);
        if (!canvas->begin(writer.get())) {
            return false;
        }
    }
    FOutput = std::move(output);
    FWriter = std::move(writer);
    FCanvas = std::move(canvas);
    return true;
}

void TPdfDevice::NewPage() {
    if (FCanvas) {
        FWriter->newPage();
    }
}

bool TPdfDevice::EndDoc() {
    if (!FCanvas) {
        return false;
    }
    const bool ended = FCanvas->end();
    FCanvas.reset();
    FWriter.reset();
    FOutputFailure = ended ? FOutput->Commit() : QStringLiteral("документ не напечатан");
    FOutput.reset();
    return FOutputFailure.isEmpty();
}

void TPdfDevice::AbandonDoc() {
    FCanvas.reset();
    FWriter.reset();
    FOutput.reset();
}

TPrinterMetrics TPdfDevice::JobDeviceMetrics() const {
    if (!FCanvas) {
        return DeviceMetrics();
    }
    return PageMetrics(kPdfDpi, kPdfDpi, FJobLayout.fullRectPixels(kPdfDpi),
                       FJobLayout.paintRectPixels(kPdfDpi));
}

TPrintDevice& PrintDevice() {
    return GInstalled ? *GInstalled : Globals().OwnDevice;
}

void InstallPrintDevice(TPrintDevice* device) {
    GInstalled = device;
}

// Nested guards must end in reverse order, or an older device comes back.
TScopedPrintDevice::TScopedPrintDevice(TPrintDevice* device) : FPrevious(GInstalled) {
    GInstalled = device;
}

TScopedPrintDevice::~TScopedPrintDevice() {
    GInstalled = FPrevious;
}

QFontMetrics PrinterFontMetrics(const QFont& font) {
    if (QCoreApplication::instance() && QThread::currentThread() != qApp->thread()) {
        thread_local QImage measureDevice(1, 1, QImage::Format_RGB32);
        return QFontMetrics(font, &measureDevice);
    }
    return QFontMetrics(font, &Globals().MeasureDevice);
}

TFontAdvances& FontAdvances(const QFont& font) {
    // Every cell asks for its font's advances each time it is measured or drawn: the few fonts
    // asked for last are found without hashing the font (a font shared with the one asked for
    // compares at once).
    struct TRecent {
        unsigned Generation = 0;
        std::array<TFontAdvances*, 4> Fonts{};
        size_t Next = 0;
    };
    thread_local TRecent recent;
    if (recent.Generation == GGeneration) {
        for (TFontAdvances* known : recent.Fonts) {
            if (known && known->Key == font) {
                return *known;
            }
        }
    } else {
        recent = TRecent();
        recent.Generation = GGeneration;
    }
    // Jobs on other threads measure with caches of their own: the cache grows as characters are
    // met, and the application's is freed with the application.
    thread_local QHash<QFont, std::shared_ptr<TFontAdvances>> threadAdvances;
    const bool applicationThread =
        !QCoreApplication::instance() || QThread::currentThread() == qApp->thread();
    auto& advances = applicationThread ? Globals().Advances : threadAdvances;
    auto it = advances.find(font);
    if (it == advances.end()) {
        QFont measured = font;
        measured.setKerning(false);
        const QFontMetrics metrics = PrinterFontMetrics(measured);
        it = advances.insert(font, std::make_shared<TFontAdvances>(TFontAdvances{
                                       font, measured, metrics, metrics.height(), {}, {}}));
    }
    recent.Fonts[recent.Next] = it->get();
    recent.Next = (recent.Next + 1) % recent.Fonts.size();
    return **it;
}

void SetPrinterMetricsOverride(std::optional<TPrinterMetrics> metrics) {
    GOverride = metrics;
}

ScopedPrinterMetrics::ScopedPrinterMetrics(const TPrinterMetrics& metrics) : FPrevious(GOverride) {
    GOverride = metrics;
}

ScopedPrinterMetrics::~ScopedPrinterMetrics() {
    GOverride = FPrevious;
}

}  // namespace platdoc
