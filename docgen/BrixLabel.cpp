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
    return LineExtraPx(*Place(), *this);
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
    TBoxTarget target = BoxTarget(canvas);
    target.PrnWidth = PrnWidth;
    target.PrnHeight = PrnHeight;
    PrepareFonts();
    DrawTextBox(canvas, wp, *this, TTextMeasure(FCanvasFont), target);
    if (!target.Printer) {
        update();
    }
}

void TBrixLabel::PaintControl() {
    try {
        // Locked only keeps the last image; a label locked before its first paint reached the
        // screen (its sheet shown, the label out of view) has none yet and renders it now.
        if (!Locked() || !FBitmapDrawn) {
            UpdateGeometry();
            FitBitmap();
            if (!FBitmap.isNull()) {
                QPainter painter(&FBitmap);
                Render(painter);
                FBitmapDrawn = true;
            }
        }
    } catch (const std::exception&) {
        ShowError(QString(), kPaintFailed);
    }
}

void TBrixLabel::FitBitmap() {
    const QSize size = ScreenImageSize();
    if (size.width() > 0 && size.height() > 0 && FBitmap.size() != size) {
        FBitmap = NewScreenImage();
        FBitmapDrawn = false;
    }
}

void TBrixLabel::PaintScreen(QPainter& painter, const QRect&) {
    if (!FBitmap.isNull()) {
        painter.drawImage(0, 0, FBitmap);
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
