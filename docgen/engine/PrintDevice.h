#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class QPdfWriter;

namespace platdoc {

class TOutputFileWriter;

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

// The metrics of a page of that resolution, paper and printable area (device pixels); a value
// that does not make sense is missing.
TPrinterMetrics PageMetrics(double dpiX, double dpiY, const QRectF& paper, const QRectF& page);

// Paper size and orientation as the printer driver's device-mode codes: paper as dmPaperSize
// (9 A4, 8 A3, 11 A5, 1 Letter, 5 Legal, ...), orientation 1 portrait, 2 landscape; -1 when
// the printer reports none.
struct TPaperAndOrientation {
    int PaperSize = -1;
    int Orientation = -1;
};

// The paper code of the custom size a printer may use (a size that has no code of its own).
constexpr int kUserPaperCode = 256;

// Applies the codes to a page layout: a paper code Qt has no size for, or an orientation other
// than 1 or 2, leaves that setting as it is.
void ApplyPaperCodes(QPageLayout& layout, int paperSize, int orientation);
TPaperAndOrientation PaperCodesOf(const QPageLayout& layout);
// A paper code a page can be laid out on: one with a size of its own, the custom size, or -1
// (none given); an orientation 1, 2 or -1.
bool KnownPaperCode(int paperSize);
bool KnownOrientationCode(int orientation);

// What documents are printed on: the system printer of the windows, or a PDF file. Pages
// take their geometry from it; a print job is BeginDoc, pages separated by NewPage, EndDoc,
// and while it runs Canvas() paints in printer pixels relative to the printable area.
class TPrintDevice {
  public:
    virtual ~TPrintDevice() = default;

    // The device's answers, or those of the test override (ScopedPrinterMetrics).
    TPrinterMetrics Metrics() const;

    virtual void ApplyPaper(int paperSize, int orientation) = 0;
    virtual TPaperAndOrientation PaperAndOrientation() const = 0;
    virtual void SetTitle(const QString& title) = 0;
    // False when the device cannot be opened.
    virtual bool BeginDoc() = 0;
    virtual void NewPage() = 0;
    // False when the job did not reach its paper (JobProblem or OutputFailure says why).
    virtual bool EndDoc() = 0;
    // Breaks the running job off: what it printed goes nowhere, as far as the device can take
    // it back (a printer cannot); by default the job is ended.
    virtual void AbandonDoc() { EndDoc(); }
    // Why the last job's output could not be written where it goes; empty when it was.
    virtual QString OutputFailure() const { return QString(); }
    // The painter of the running job; null outside a job.
    virtual QPainter* Canvas() const = 0;
    // Why the latest job failed, in the words shown to the user; empty when it did not.
    virtual QString JobProblem() const { return QString(); }

    // The geometry of the running job's canvas: pages laid out for Metrics() are moved and scaled
    // onto it, so that they sit on the paper where the layout put them.
    TPrinterMetrics JobMetrics() const;

  protected:
    virtual TPrinterMetrics DeviceMetrics() const = 0;
    virtual TPrinterMetrics JobDeviceMetrics() const { return DeviceMetrics(); }
};

// PDF output at 600 dots per inch on A4 with quarter-inch unprintable edges, as a printer
// driver writing PDF gives it.
class TPdfDevice : public TPrintDevice {
  public:
    TPdfDevice();
    ~TPdfDevice() override;

    void SetFileName(const QString& fileName) { FFileName = fileName; }
    const QString& FileName() const { return FFileName; }
    const QPageLayout& Layout() const { return FLayout; }

    void ApplyPaper(int paperSize, int orientation) override;
    TPaperAndOrientation PaperAndOrientation() const override;
    void SetTitle(const QString& title) override { FTitle = title; }
    const QString& Title() const { return FTitle; }
    bool BeginDoc() override;
    void NewPage() override;
    // The pages go to the output writer's temporary file as they are finished; EndDoc makes it
    // the file, AbandonDoc removes it and leaves an earlier file whole.
    bool EndDoc() override;
    void AbandonDoc() override;
    QString OutputFailure() const override { return FOutputFailure; }
    QPainter* Canvas() const override { return FCanvas.get(); }

  protected:
    TPrinterMetrics DeviceMetrics() const override;
    TPrinterMetrics JobDeviceMetrics() const override;
    // The paper of the job's file; the layout's paper unless a printer needs its own.
    virtual QPageLayout JobLayout() const { return FLayout; }

  private:
    QPageLayout FLayout;
    QPageLayout FJobLayout;
    QString FFileName;
    QString FTitle;
    QString FOutputFailure;
    std::unique_ptr<TOutputFileWriter> FOutput;  // the document being printed
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FCanvas;
};

// The device documents are laid out for and printed on: the installed one, else a PDF device
// of the engine's own.
TPrintDevice& PrintDevice();
// Makes device the current one (null: the engine's own again). The caller keeps ownership.
void InstallPrintDevice(TPrintDevice* device);

// Makes a device the current one while the guard lives.
class TScopedPrintDevice {
  public:
    explicit TScopedPrintDevice(TPrintDevice* device);
    ~TScopedPrintDevice();
    TScopedPrintDevice(const TScopedPrintDevice&) = delete;
    TScopedPrintDevice& operator=(const TScopedPrintDevice&) = delete;

  private:
    TPrintDevice* FPrevious;
};

// The glyphs of a font as it draws plain text, filled as characters are met.
struct TFontGlyphs {
    struct TGlyph {
        quint32 Index = 0;  // 0: the font has none for the character
        qreal Advance = 0;
        qreal Overhang = 0;  // how far its ink reaches beyond its advance
    };
    bool Made = false;
    // Shaping plain text in this font gives each character its own glyph at its own advance
    // (the font substitutes and positions nothing once kerning is off).
    bool OneByOne = false;
    QRawFont Raw;
    qreal Ascent = 0;      // of a line of text, as laid out
    qreal LineHeight = 0;  // the same
    QHash<char16_t, TGlyph> Glyphs;
};

// Whole-pixel character advances of one font at printer resolution, filled as characters are
// met.
struct TFontAdvances {
    QFont Key;   // the font as asked for
    QFont Font;  // as measured and drawn: kerning off
    QFontMetrics Metrics;
    int Height = 0;  // of a line, as of "W"
    QHash<char16_t, int> Advances;
    TFontGlyphs Glyphs;
};

// Text metrics at printer resolution: fonts come in already sized in printer pixels, so the
// extents are the same on the printer and on the reduced screen image.
QFontMetrics PrinterFontMetrics(const QFont& font);
// The advances of a font (as measured: kerning off), kept for the process (a document uses few
// fonts).
TFontAdvances& FontAdvances(const QFont& font);

// Test seam: the current device answers with the given metrics while the guard lives.
class ScopedPrinterMetrics {
  public:
    explicit ScopedPrinterMetrics(const TPrinterMetrics& metrics);
    ~ScopedPrinterMetrics();
    ScopedPrinterMetrics(const ScopedPrinterMetrics&) = delete;
    ScopedPrinterMetrics& operator=(const ScopedPrinterMetrics&) = delete;

  private:
    std::optional<TPrinterMetrics> FPrevious;
};

// Replaces the answers of every device (tests: another resolution, or no printer at all).
void SetPrinterMetricsOverride(std::optional<TPrinterMetrics> metrics);

}  // namespace platdoc
