/*
 * Painting done through a QPainter ends up as a flat list of operations, each pointing into a
 * store of values, and the same list can later drive another QPainter. TRecordingPdfDevice opens a
 * job on a TRecordingPaintDevice, whose TRecordingEngine appends to the device's Record until
 * EndDoc; ReplayToPdf then walks that record from start to end. State changes and drawing share
 * one list because a draw depends on the pen, transform and clip set before it. The stores only
 * grow during a job, so an index taken at recording stays valid for playback.
 */
#pragma once

// The paint operations of a print job, recorded as the generator paints them and played back
// straight onto a QPdfWriter: the cost of the PDF engine alone for the same pages (the floor a
// render cannot go below). Text is kept as glyph runs shaped when it is recorded, so that the
// playback only draws.
#include <QBuffer>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <climits>
#include <memory>
#include <vector>

#include "OutputWriter.h"
#include "PrintDevice.h"

namespace platdoc::bench {

// What was painted, in order.
struct TPaintRecord {
    // The kind decides how Index and Extra are read. A new kind needs both a place that records it
    // and a case in ReplayToPdf, whose switch has no default.
    enum TKind {
        kPen,
        kBrush,
        kBrushOrigin,
        kTransform,
        kClipRegion,
        kClipPath,
        kClipEnabled,
        kBackground,
        kBackgroundMode,
        kOpacity,
        kRects,
        kPath,
        kPolygon,
        kLines,
        kGlyphs,
        kImage,
        kNewPage,
    };
    // kBackgroundMode and kClipEnabled use no store: their Index is the value itself.
    struct TOp {
        TKind Kind;
        int Index;  // into the store of its kind; the count for rects, lines and polygons
        // The count for rects and lines, count and mode packed together for polygons, the clip
        // operation for clips, and for glyphs the index of the origin in Points.
        int Extra = 0;
    };
    std::vector<TOp> Ops;
    std::vector<QPen> Pens;
    std::vector<QBrush> Brushes;
    // Three kinds of operation append here in turn, so a glyph run's origin cannot be found from
    // the run's own index and is stored separately in Extra.
    std::vector<QPointF> Points;  // brush origins, polygon points and glyph run origins
    std::vector<QTransform> Transforms;
    std::vector<QRegion> Regions;
    std::vector<QPainterPath> Paths;
    std::vector<QRectF> Rects;
    std::vector<QLineF> Lines;
    // Each text item twice: as glyph runs and as its text in its font.
    std::vector<QGlyphRun> Runs;
    // Runs, Texts and TextFonts run in parallel: entry i of each belongs to the same text item.
    std::vector<QString> Texts;
    std::vector<int> TextFonts;  // into Fonts
    std::vector<QFont> Fonts;
    std::vector<std::pair<QRectF, QImage>> Images;
    std::vector<qreal> Reals;  // opacities
    int Pages = 0;
};

// Holds a reference to the record, which must outlive the engine.
class TRecordingEngine : public QPaintEngine {
  public:
    // Claiming all features makes QPainter hand operations over as they are instead of emulating
    // some of them with simpler ones.
    explicit TRecordingEngine(TPaintRecord& record)
        : QPaintEngine(QPaintEngine::AllFeatures), FRecord(record) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // QPainter calls this before drawing, with flags for what has changed, so only changes are
    // recorded. A font change is not recorded here, because each text item carries its own font.
    void updateState(const QPaintEngineState& state) override {
        TPaintRecord& r = FRecord;
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) {
            Push(TPaintRecord::kPen, r.Pens, state.pen());
        }
        if (flags & DirtyBrush) {
            Push(TPaintRecord::kBrush, r.Brushes, state.brush());
        }
        if (flags & DirtyBrushOrigin) {
            Push(TPaintRecord::kBrushOrigin, r.Points, state.brushOrigin());
        }
        // Shares the Brushes store with the fill brush; the kind alone tells them apart at
        // playback.
        if (flags & DirtyBackground) {
            Push(TPaintRecord::kBackground, r.Brushes, state.backgroundBrush());
        }
        if (flags & DirtyBackgroundMode) {
            r.Ops.push_back({TPaintRecord::kBackgroundMode, state.backgroundMode()});
        }
        if (flags & DirtyOpacity) {
            Push(TPaintRecord::kOpacity, r.Reals, state.opacity());
        }
        // Recorded ahead of the clips, since setClipRegion and setClipPath read their shape in the
        // transform current at playback.
        if (flags & DirtyTransform) {
            Push(TPaintRecord::kTransform, r.Transforms, state.transform());
        }
        // The operation travels with the region, so playback can tell a clip that replaces the
        // current one from one that intersects it.
        if (flags & DirtyClipRegion) {
            Push(TPaintRecord::kClipRegion, r.Regions, state.clipRegion(), state.clipOperation());
        }
        if (flags & DirtyClipPath) {
            Push(TPaintRecord::kClipPath, r.Paths, state.clipPath(), state.clipOperation());
        }
        if (flags & DirtyClipEnabled) {
            r.Ops.push_back({TPaintRecord::kClipEnabled, state.isClipEnabled() ? 1 : 0});
        }
    }

    void drawRects(const QRectF* rects, int count) override {
        // The index is taken before the append. With 5 rects already stored, a call with 3 records
        // Index 5 and Extra 3, and the rects land at 5 to 7.
        FRecord.Ops.push_back(
            {TPaintRecord::kRects, static_cast<int>(FRecord.Rects.size()), count});
        FRecord.Rects.insert(FRecord.Rects.end(), rects, rects + count);
    }
    void drawRects(const QRect* rects, int count) override {
        FRecord.Ops.push_back(
            {TPaintRecord::kRects, static_cast<int>(FRecord.Rects.size()), count});
        for (int i = 0; i < count; ++i) {
            // Converted to QRectF so that both overloads share one store and one playback case.
            FRecord.Rects.emplace_back(rects[i]);
        }
    }
    void drawLines(const QLineF* lines, int count) override {
        FRecord.Ops.push_back(
            {TPaintRecord::kLines, static_cast<int>(FRecord.Lines.size()), count});
        FRecord.Lines.insert(FRecord.Lines.end(), lines, lines + count);
    }
    void drawPath(const QPainterPath& path) override {
        Push(TPaintRecord::kPath, FRecord.Paths, path);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // Packs two numbers into Extra; the mode is below 8, so it fits in the remainder. Five
        // points in WindingMode (1) give 41, and playback gets back 41 / 8 = 5 and 41 % 8 = 1.
        FRecord.Ops.push_back(
            {TPaintRecord::kPolygon, static_cast<int>(FRecord.Points.size()), count * 8 + mode});
        FRecord.Points.insert(FRecord.Points.end(), points, points + count);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
        // Only the source part is kept, rounded to whole pixels, so playback needs just the target
        // rectangle. Pixmaps become images and share their store.
        Push(TPaintRecord::kImage, FRecord.Images,
             std::make_pair(r, pixmap.toImage().copy(source.toRect())));
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        Push(TPaintRecord::kImage, FRecord.Images, std::make_pair(r, image.copy(source.toRect())));
    }
    // The text as glyphs of the font it is drawn in, each at its advance, starting at the
    // baseline point of the item.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QFont font = item.font();
        // The raw font is made once per distinct font. Both hashes and Fonts are filled together,
        // so a font found here also has its index in FFontIndex.
        auto raw = FRawFonts.find(font);
        if (raw == FRawFonts.end()) {
            raw = FRawFonts.insert(font, QRawFont::fromFont(font));
            FFontIndex.insert(font, static_cast<int>(FRecord.Fonts.size()));
            FRecord.Fonts.push_back(font);
        }
        const QList<quint32> glyphs = raw->glyphIndexesForString(item.text());
        const QList<QPointF> advances = raw->advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        // Positions are relative to the item's origin, each being the sum of the advances before
        // it: advances of 10, 12 and 9 give 0, 10 and 22.
        QPointF at(0, 0);
        for (const QPointF& advance : advances) {
            positions.append(at);
            at += advance;
        }
        QGlyphRun run;
        run.setRawFont(*raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // Both indices are the sizes before the pushes below. Those pushes must stay together, or
        // the text stores fall out of step.
        FRecord.Ops.push_back({TPaintRecord::kGlyphs, static_cast<int>(FRecord.Runs.size()),
                               static_cast<int>(FRecord.Points.size())});
        FRecord.Runs.push_back(std::move(run));
        FRecord.Texts.push_back(item.text());
        FRecord.TextFonts.push_back(FFontIndex.value(font));
        FRecord.Points.push_back(p);
    }

  private:
    // Appends one value and an operation pointing at it; the store's size before the append is the
    // new value's index.
    template <typename T, typename V>
    void Push(TPaintRecord::TKind kind, std::vector<T>& store, V&& value, int extra = 0) {
        FRecord.Ops.push_back({kind, static_cast<int>(store.size()), extra});
        store.push_back(std::forward<V>(value));
    }

    TPaintRecord& FRecord;
    QHash<QFont, QRawFont> FRawFonts;
    QHash<QFont, int> FFontIndex;
};

// A canvas of the size and resolution of the PDF writer's printable area that records.
class TRecordingPaintDevice : public QPaintDevice {
  public:
    // The size leaves out the page margins, so painted coordinates start at the corner of the
    // printable area, as they do on a QPdfWriter with the same layout.
    TRecordingPaintDevice(TPaintRecord& record, const QPageLayout& layout, int dpi)
        : FEngine(record),
          FSize(layout.paintRectPixels(dpi).size()),
          FDpi(dpi),
          FSizeMM(layout.paintRect(QPageLayout::Millimeter).size().toSize()) {}
    ~TRecordingPaintDevice() override = default;
    QPaintEngine* paintEngine() const override { return &FEngine; }

  protected:
    // QPainter sizes fonts from these answers: at 600 dpi a 10 point font is 10 * 600 / 72, about
    // 83 pixels high.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return FSize.width();
            case PdmHeight:
                return FSize.height();
            case PdmWidthMM:
                return FSizeMM.width();
            case PdmHeightMM:
                return FSizeMM.height();
            case PdmNumColors:
                return INT_MAX;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return FDpi;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

  private:
    // Mutable because paintEngine() is const but has to return an engine that can be changed.
    mutable TRecordingEngine FEngine;
    QSize FSize;
    int FDpi;
    QSize FSizeMM;
};

// The generator's PDF device (same paper, resolution and layout) whose job is recorded instead
// of written.
class TRecordingPdfDevice : public TPdfDevice {
  public:
    // Used for recording and for playback alike: coordinates are recorded in device pixels, so
    // another resolution at playback would change the size of everything.
    static constexpr int kDpi = 600;
    TPaintRecord Record;

    bool BeginDoc() override {
        // Drops the previous job's record, so a replay of it has to come before the next BeginDoc.
        Record = TPaintRecord();
        // A job starts on its first page without a NewPage call, so Pages is one more than the
        // number of kNewPage operations.
        Record.Pages = 1;
        FDevice = std::make_unique<TRecordingPaintDevice>(Record, Layout(), kDpi);
        FCanvas = std::make_unique<QPainter>();
        return FCanvas->begin(FDevice.get());
    }
    // The painter stays active across the break, so pen, font and transform carry over to the next
    // page.
    void NewPage() override {
        Record.Ops.push_back({TPaintRecord::kNewPage, 0});
        ++Record.Pages;
    }
    bool EndDoc() override {
        // The painter is ended before its device is released. Without a running job the result is
        // false. Record is kept for playback.
        const bool ended = FCanvas && FCanvas->end();
        FCanvas.reset();
        FDevice.reset();
        return ended;
    }
    // Owned by the device; null outside a job.
    QPainter* Canvas() const override { return FCanvas.get(); }

  private:
    // Declared before FCanvas and after Record, so on destruction the painter goes first, then its
    // device, then the record the engine refers to.
    std::unique_ptr<TRecordingPaintDevice> FDevice;
    std::unique_ptr<QPainter> FCanvas;
};

// How text is played back: as its text at its baseline point in its font, shaped again as
// drawn (what a QPicture does), or as the glyph runs shaped when it was recorded (the PDF
// engine's cost alone).
enum class TTextPlayback { Text, GlyphRuns };

// Plays the record back onto a PDF of that layout and title and writes it to the file through
// the output writer, as the generator's PDF device does. Empty when written, else why not.
inline QString ReplayToPdf(const TPaintRecord& r, const QPageLayout& layout, const QString& title,
                           const QString& file, TTextPlayback text) {
    // Outlives the block below, in which the painter, writer and buffer finish and are destroyed
    // before the bytes are written out. An early return leaves the file untouched.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(TRecordingPdfDevice::kDpi);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setCreator(QCoreApplication::applicationName());
        // Declared after the writer so that it is destroyed first, on an early return as well.
        QPainter p;
        if (!p.begin(&writer)) {
            return QStringLiteral("the PDF writer did not start");
        }
        for (const TPaintRecord::TOp& op : r.Ops) {
            switch (op.Kind) {
                case TPaintRecord::kPen:
                    p.setPen(r.Pens[op.Index]);
                    break;
                case TPaintRecord::kBrush:
                    p.setBrush(r.Brushes[op.Index]);
                    break;
                case TPaintRecord::kBrushOrigin:
                    p.setBrushOrigin(r.Points[op.Index]);
                    break;
                case TPaintRecord::kBackground:
                    p.setBackground(r.Brushes[op.Index]);
                    break;
                case TPaintRecord::kBackgroundMode:
                    p.setBackgroundMode(static_cast<Qt::BGMode>(op.Index));
                    break;
                case TPaintRecord::kOpacity:
                    p.setOpacity(r.Reals[op.Index]);
                    break;
                case TPaintRecord::kTransform:
                    p.setTransform(r.Transforms[op.Index]);
                    // Replaces the transform rather than adding to it, which fits because the
                    // recorded one is already the complete transform.
                    break;
                case TPaintRecord::kClipRegion:
                    p.setClipRegion(r.Regions[op.Index], static_cast<Qt::ClipOperation>(op.Extra));
                    break;
                case TPaintRecord::kClipPath:
                    p.setClipPath(r.Paths[op.Index], static_cast<Qt::ClipOperation>(op.Extra));
                    break;
                case TPaintRecord::kClipEnabled:
                    p.setClipping(op.Index != 0);
                    break;
                case TPaintRecord::kRects:
                    // The rects of one call lie side by side in the store, so a pointer to the
                    // first and the count are enough.
                    p.drawRects(&r.Rects[static_cast<size_t>(op.Index)], op.Extra);
                    break;
                case TPaintRecord::kLines:
                    p.drawLines(&r.Lines[static_cast<size_t>(op.Index)], op.Extra);
                    break;
                case TPaintRecord::kPath:
                    p.drawPath(r.Paths[op.Index]);
                    break;
                case TPaintRecord::kPolygon: {
                    const QPointF* points = &r.Points[static_cast<size_t>(op.Index)];
                    const int count = op.Extra / 8;
                    const auto mode = static_cast<QPaintEngine::PolygonDrawMode>(op.Extra % 8);
                    // A polyline is left open and unfilled, so it cannot go through drawPolygon,
                    // which closes and fills the shape.
                    if (mode == QPaintEngine::PolylineMode) {
                        p.drawPolyline(points, count);
                    } else {
                        p.drawPolygon(
                            points, count,
                            mode == QPaintEngine::WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
                    }
                    break;
                }
                case TPaintRecord::kGlyphs:
                    // Both ways start from the same recorded baseline point; only the source of
                    // the glyphs differs.
                    if (text == TTextPlayback::GlyphRuns) {
                        p.drawGlyphRun(r.Points[static_cast<size_t>(op.Extra)], r.Runs[op.Index]);
                    } else {
                        const size_t i = static_cast<size_t>(op.Index);
                        p.setFont(r.Fonts[static_cast<size_t>(r.TextFonts[i])]);
                        p.drawText(r.Points[static_cast<size_t>(op.Extra)], r.Texts[i]);
                    }
                    break;
                case TPaintRecord::kImage:
                    p.drawImage(r.Images[op.Index].first, r.Images[op.Index].second);
                    break;
                case TPaintRecord::kNewPage:
                    // The page break goes to the writer, not the painter, which stays active just
                    // as it did during recording.
                    writer.newPage();
                    break;
            }
        }
        // Ending the painter completes the PDF in the buffer, so this must succeed before the
        // bytes are used.
        if (!p.end()) {
            return QStringLiteral("the PDF was not finished");
        }
    }
    return WriteOutputFile(file, bytes);
}

}  // namespace platdoc::bench
