/*
 * Lays out and draws a block of wrapped text on a sheet, working in printer pixels and converting
 * to screen pixels for the bounds it shows. Setting the text or refreshing an unlocked label leads
 * to UpdateGeometry, which turns the grid position and width into pixels, has the text wrapped
 * into that width and then settles the height, from the grid or from the lines. Rendering repeats
 * that calculation first, so the box follows the current grid values, font and frames.
 */
#include "SheetLabel.h"

#include <QPainter>

#include "Exceptions.h"
#include "PrintDevice.h"

namespace platdoc {
namespace {

const QString kNoRoundKoef = QStringLiteral("WP.RoundKoef = 0 !!!");
const QString kGeometryFailed =
    QStringLiteral("Не удалось рассчитать положение надписи: нет масштаба листа");

}  // namespace

TSheetLabel::TSheetLabel(TSheet* owner) : TSheetComponent(owner) {
    GridWidth = 10;
    GridHeight = 5;
}

TSheetLabel::~TSheetLabel() = default;

void TSheetLabel::SetStr(const QString& value) {
    FStr = Place()->HostText(TTextPlace::Label, value, this, nullptr);
    LayoutDirty = true;
    UpdateGeometry();
}

void TSheetLabel::SetAutoHeight(bool value) {
    FAutoHeight = value;
    LayoutDirty = true;
}

void TSheetLabel::UpdateGeometry() {
    TSheet& wp = *Place();
    try {
        const int k = wp.RoundKoef();
        if (k == 0) {
            wp.Diagnostics().Error(kNoRoundKoef);
        }
        PrnLeft = wp.GridColToX(GridX);
        if (k == 0) {
            throw Exception(kGeometryFailed);
        }
        PrnTop = wp.GridRowToY(GridY);
        ShowAt(wp.ScreenX(PrnLeft), wp.ScreenY(PrnTop));
        PrnWidth = wp.GridWidthToPx(GridWidth);
        const int screenWidth = wp.ScreenX(PrnWidth);
        // The width has just been recalculated, and the font or frames may have changed without
        // marking anything; if the lines were not marked stale here, WrapText could return at once
        // and keep the old ones.
        LayoutDirty = true;
        WrapText();
        if (FAutoHeight) {
            // Whole cells that hold every line: what is anchored below never covers the last.
            GridHeight = wp.PxToGridHeight(PrnHeight);
            // If text 130 pixels high converts to 2 cells that give back only 100 pixels, the
            // label takes 3.
            if (int cells = GridHeight; wp.GridHeightToPx(cells) < PrnHeight) {
                ++GridHeight;
            }
        } else {
            PrnHeight = wp.GridHeightToPx(GridHeight);
        }
        ShowSized(screenWidth, wp.ScreenY(PrnHeight));
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

int TSheetLabel::LineExtra() const {
    return LineExtraPx(*Place(), *this);
}

void TSheetLabel::PrepareFonts() {
    FCanvasFont = Font.ForCanvas(Place()->PrinterDpiY).ToQFont();
}

int TSheetLabel::MeasureLine(const QString& s) {
    PrepareFonts();
    return TTextMeasure(FCanvasFont).TextWidth(s) + LineExtra();
}

// Breaks against PrnWidth as the last UpdateGeometry left it, so that must have run before.
QString TSheetLabel::BreakWord(const QString& word) {
    PrepareFonts();
    const TTextMeasure measure(FCanvasFont);
    return TTextWrapper(measure, LineExtra(), PrnWidth).BreakWord(word, Lines);
}

QVector<int> TSheetLabel::JustifyGaps(const QString& line, int available) {
    PrepareFonts();
    // The qualifier reaches the free function; without it the name would find this two-argument
    // method and the call would not compile.
    return platdoc::JustifyGaps(line, available, TTextMeasure(FCanvasFont));
}

void TSheetLabel::WrapText() {
    if (!LayoutDirty) {
        return;
    }
    LayoutDirty = false;
    PrepareFonts();
    const TTextMeasure measure(FCanvasFont);
    Lines = TTextWrapper(measure, LineExtra(), PrnWidth).Wrap(FStr);
    if (FAutoHeight) {
        const TSheet& wp = *Place();
        PrnHeight = units::LabelTextHeightPx(Lines.size(), measure.TextHeight(), LineSpacing,
                                             wp.PadY, FrameTop, FrameBottom, wp.PrinterDpiY);
    }
}

void TSheetLabel::Render(QPainter& canvas) {
    UpdateGeometry();
    const TSheet& wp = *Place();
    TBoxTarget target = BoxTarget(canvas);
    target.PrnWidth = PrnWidth;
    target.PrnHeight = PrnHeight;
    PrepareFonts();
    DrawTextBox(canvas, wp, *this, TTextMeasure(FCanvasFont), target);
    if (!target.Printer && View()) {
        View()->ScreenImageDrawn();
    }
}

void TSheetLabel::Refresh() {
    if (!Locked()) {
        UpdateGeometry();
    }
}

void TSheetLabel::Print() {
    // Without a print canvas nothing is recalculated or drawn.
    if (QPainter* canvas = Place()->Device().Canvas()) {
        Render(*canvas);
    }
}

}  // namespace platdoc
