#include "BrixLabel.h"

#include <QPainter>

#include "Exceptions.h"
#include "Printer.h"
#include "Prompt.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

const QString kNoRoundKoef = QStringLiteral("WP.RoundKoef = 0 !!!");
const QString kGeometryFailed =
    QStringLiteral("Не удалось рассчитать положение надписи: нет масштаба листа");
const QString kPaintFailed = QStringLiteral("Paint must die!!!");

using units::FrameToPx;
using units::FrameToPxF;
using units::Round;

}  // namespace

TBrixLabel::TBrixLabel(TWorkPlace* owner) : TPlaceComponent(owner) {
    GridWidth = 10;
    GridHeight = 5;
}

TBrixLabel::~TBrixLabel() = default;

void TBrixLabel::SetStr(const QString& value) {
    FStr = NotifyText(Place()->NotifyHandle, WPM_TEXTSET, value, this, TWPMSender::Label);
    LayoutDirty = true;
    UpdateGeometry();
}

void TBrixLabel::SetAutoHeight(bool value) {
    FAutoHeight = value;
    LayoutDirty = true;
}

void TBrixLabel::UpdateGeometry() {
    TWorkPlace& wp = *Place();
    try {
        const int k = wp.RoundKoef();
        if (k == 0) {
            ShowError(QString(), kNoRoundKoef);
        }
        PrnLeft = wp.GridColToX(GridX);
        if (k == 0) {
            throw Exception(kGeometryFailed);
        }
        PrnTop = wp.GridRowToY(GridY);
        move(wp.ScreenX(PrnLeft), wp.ScreenY(PrnTop));
        PrnWidth = wp.GridWidthToPx(GridWidth);
        const int screenWidth = wp.ScreenX(PrnWidth);
        LayoutDirty = true;
        WrapText();
        if (FAutoHeight) {
            GridHeight = wp.PxToGridHeight(PrnHeight);
        } else {
            PrnHeight = wp.GridHeightToPx(GridHeight);
        }
        resize(screenWidth, wp.ScreenY(PrnHeight));
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

int TBrixLabel::LineExtra() const {
    const TWorkPlace& wp = *Place();
    return Round(FrameToPxF(FrameLeft, wp.PrinterDpiX) + FrameToPxF(FrameRight, wp.PrinterDpiX) +
                 2 * wp.PadX);
}

void TBrixLabel::PrepareFonts() {
    FCanvasFont = Font.ForCanvas(Place()->PrinterDpiY).ToQFont();
}

int TBrixLabel::MeasureLine(const QString& s) {
    PrepareFonts();
    return TTextMeasure(FCanvasFont).TextWidth(s) + LineExtra();
}

QString TBrixLabel::BreakWord(const QString& word) {
    PrepareFonts();
    const TTextMeasure measure(FCanvasFont);
    return TTextWrapper(measure, LineExtra(), PrnWidth).BreakWord(word, Lines);
}

QVector<int> TBrixLabel::JustifyGaps(const QString& line, int available) {
    PrepareFonts();
    return platdoc::JustifyGaps(line, available, TTextMeasure(FCanvasFont));
}

void TBrixLabel::WrapText() {
    if (!LayoutDirty) {
        return;
    }
    LayoutDirty = false;
    PrepareFonts();
    const TTextMeasure measure(FCanvasFont);
    Lines = TTextWrapper(measure, LineExtra(), PrnWidth).Wrap(FStr);
    if (FAutoHeight) {
        const TWorkPlace& wp = *Place();
        PrnHeight = units::LabelTextHeightPx(Lines.size(), measure.TextHeight(), LineSpacing,
                                             wp.PadY, FrameTop, FrameBottom, wp.PrinterDpiY);
    }
}

void TBrixLabel::Render(QPainter& canvas) {
    UpdateGeometry();
    const TWorkPlace& wp = *Place();
    const bool printer = IsPrinterCanvas(canvas);
    const int ox = printer ? PrnLeft - wp.PhysOffsetX : 0;
    const int oy = printer ? PrnTop - wp.PhysOffsetY : 0;
    const long double s = printer ? 1 : wp.AspectRatio;
    const int k = printer ? 0 : wp.RoundKoef();
    const int dpiX = wp.PrinterDpiX;
    const int dpiY = wp.PrinterDpiY;

    canvas.save();
    if (!printer) {
        canvas.setTransform(QTransform::fromScale(1.0 / std::max(1, k), 1.0 / std::max(1, k)));
    }
    const int left = ox;
    const int right = Round(PrnWidth * s + ox);
    const int top = oy;
    const int bottom = PrnHeight + oy;
    PrepareFonts();
    canvas.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), BackColor);
    DrawFrameRuns(canvas, printer, FrameColor,
                  TFrameRuns{left, top, right, bottom, FrameToPx(FrameTop, dpiY),
                             FrameToPx(FrameBottom, dpiY), FrameToPx(FrameLeft * s, dpiX),
                             FrameToPx(FrameRight * s, dpiX), k, 0});

    const TTextMeasure measure(FCanvasFont);
    const long double h = measure.TextHeight();
    const long double fl = FrameToPxF(FrameLeft, dpiX);
    const long double fr = FrameToPxF(FrameRight, dpiX);
    TLinePlacement placement;
    placement.Scale = s;
    placement.FirstY = h * LineSpacing + FrameToPxF(FrameTop, dpiY) + oy;
    placement.Left = Round(FrameToPxF(FrameLeft * s, dpiX) + wp.PadX + ox);
    placement.Right = Round(PrnWidth * s + placement.Left - FrameToPxF(FrameLeft * s, dpiX) -
                            FrameToPxF(FrameRight * s, dpiX) - 2 * wp.PadX);
    placement.BottomLimit = bottom - k - FrameToPx(FrameBottom, dpiY) + 1;
    placement.Available =
        Round(placement.Left + PrnWidth - fl - fr - 2 * wp.PadX - (fl + wp.PadX + ox));
    DrawTextLines(canvas, measure, *this, placement);
    canvas.restore();
    if (!printer) {
        update();
    }
}

void TBrixLabel::PaintControl() {
    try {
        if (!Locked()) {
            UpdateGeometry();
            FitBitmap();
            if (!FBitmap.isNull()) {
                QPainter painter(&FBitmap);
                Render(painter);
            }
        }
    } catch (const std::exception&) {
        ShowError(QString(), kPaintFailed);
    }
}

void TBrixLabel::PrintComponent() {
    if (QPainter* canvas = Printer().Canvas()) {
        Render(*canvas);
    }
}

void TBrixLabel::mouseDoubleClickEvent(QMouseEvent*) {
    TWorkPlace& wp = *Place();
    wp.CurrentComponent = this;
    SendWPM(wp.NotifyHandle, WPM_EDITTEXT, reinterpret_cast<qintptr>(this), this,
            TWPMSender::Label);
}

}  // namespace platdoc
