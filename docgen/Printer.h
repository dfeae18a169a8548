#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <memory>
#include <optional>

#include "DocFont.h"

namespace platdoc {

// Whole-pixel character advances of one font at printer resolution, filled as characters are
// met.
struct TFontAdvances {
    QFontMetrics Metrics;
    QHash<char16_t, int> Advances;
};

// Metrics of the printer in printer pixels; a missing value means the printer could not be
// asked for it.
struct TPrinterMetrics {
    std::optional<int> DpiX;
    std::optional<int> DpiY;
    std::optional<int> PhysWidth;
    std::optional<int> PhysHeight;
    std::optional<int> PhysOffsetX;
    std::optional<int> PhysOffsetY;
};

// The process-wide printer: the default printer of the system, or PDF output at 600 dpi on A4
// when none is installed. A print job is BeginDoc, pages separated by NewPage, EndDoc; while it
// runs Canvas() is the painter on the printer.
class TPrinter {
  public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    QPrinter& Device() { return *FDevice; }
    // True when a system printer is the target; false for PDF output.
    bool Installed() const { return FInstalled; }

    // Switches output to a PDF file (600 dpi unless the resolution is changed on Device()).
    void SetPdfOutput(const QString& fileName);

    TPrinterMetrics Metrics() const;
    // Replaces the answers of the printer (tests: another resolution, or no printer at all).
    void SetMetricsOverride(std::optional<TPrinterMetrics> metrics) { FOverride = metrics; }

    QString Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }

    // Starts a print job; false when the printer cannot be opened.
    bool BeginDoc();
    void NewPage();
    void EndDoc();
    bool Printing() const { return FCanvas != nullptr; }
    // The painter of the running job, in printer pixels relative to the printable area; null
    // outside a job.
    QPainter* Canvas() const { return FCanvas.get(); }

    // Text metrics at printer resolution: fonts come in already sized in printer pixels, so the
    // extents are the same on the printer and on the reduced screen image.
    QFontMetrics FontMetrics(const QFont& font) const;
    // The advances of a font, kept while the printer lives (a document uses few fonts).
    TFontAdvances& FontAdvances(const QFont& font);

  private:
    std::unique_ptr<QPrinter> FDevice;
    std::unique_ptr<QPainter> FCanvas;
    std::optional<TPrinterMetrics> FOverride;
    QImage FMeasureDevice;
    // By the font itself: hashing its description is much cheaper than its key text, and a
    // long table asks for every cell it measures.
    QHash<QFont, std::shared_ptr<TFontAdvances>> FAdvances;
    QString FTitle;
    bool FInstalled = false;
};

// The process-wide printer object (created on first use; needs the Qt application).
TPrinter& Printer();

// Test seam: the printer answers with the given metrics while the guard lives.
class ScopedPrinterMetrics {
  public:
    explicit ScopedPrinterMetrics(const TPrinterMetrics& metrics);
    ~ScopedPrinterMetrics();
    ScopedPrinterMetrics(const ScopedPrinterMetrics&) = delete;
    ScopedPrinterMetrics& operator=(const ScopedPrinterMetrics&) = delete;
};

}  // namespace platdoc
