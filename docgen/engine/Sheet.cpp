/*
 * Keeps the geometry of a sheet and of the components it owns, and draws both on a screen or a
 * printer canvas. UpdateMetrics takes the resolution and paper size from the device and derives
 * the screen factor, the grid size and the text paddings; Bounds, the grid conversions, Paint and
 * PrintPage all work from those stored numbers. Property setters store a value and then call
 * Repaint, which leads back to UpdateMetrics when no view repaints the sheet. PrintPage does not
 * refresh the metrics itself, so they must already fit the device. Drawing goes through the same
 * band code for both targets, which tells them apart by comparing the painter with the device's
 * canvas.
 */
#include "Sheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>

#include "Exceptions.h"
#include "PrintDevice.h"
#include "SheetLabel.h"
#include "SheetTable.h"
#include "TextBox.h"

namespace platdoc {
namespace {

// Fallbacks for metrics the printer does not give: an A4 page at 600 dots per inch.
constexpr int kFallbackDpi = 600;
// These sizes are pixels at kFallbackDpi and have to change with it: 4962 / 600 is 8.27 inches,
// and the offset of 150 is a quarter inch.
constexpr int kFallbackPhysWidth = 4962;
constexpr int kFallbackPhysHeight = 7014;
constexpr int kFallbackPhysOffset = 150;

// Reported by Paint in place of the text of whatever exception it caught.
const QString kPaintFailed = QStringLiteral("Paint WP must die");
const QString kGridFailed = QStringLiteral("WP must die!!!");

using units::Round;

// Decreases value while limit < step * value: the largest value not above the given one that
// keeps step * value within limit. Done by division so that a huge value from a file costs
// nothing; the loop only settles rounding.
int ClampSteps(int value, long double limit, long double step) {
    // A step of zero or less cannot be divided by, so the value passes unchanged, as does one that
    // already fits.
    if (step <= 0 || !(limit < step * value)) {
        return value;
    }
    // With limit 50, step 10 and value 100 the quotient is 5, and neither loop moves it. A
    // negative limit gives a negative result, which the callers catch by comparing the pixel
    // position or size with its minimum.
    long double q = std::floor(limit / step);
    // The lower bound keeps the cast to int in range; the comparison with value on the next line
    // does the same for a large quotient.
    q = std::max<long double>(q, INT_MIN / 2);
    int result = q < value ? static_cast<int>(q) : value;
    while (limit < step * result) {
        --result;
    }
    // Undoes a quotient that came out one too low through rounding, without passing the value
    // asked for.
    while (result < value && !(limit < step * (result + 1))) {
        ++result;
    }
    return result;
}

// Gives the horizontal part only; the caller adds the vertical flag.
int AlignmentFlag(TAlignment alignment) {
    switch (alignment) {
        case taRightJustify:
            return Qt::AlignRight;
        case taCenter:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

// ---- component ----

TSheetComponent::TSheetComponent(TSheet* owner) : FPlace(owner) {
    // Only the base part exists at this point, so the view is not told here but in NewLabel and
    // NewTable, once the whole object is built.
    FPlace->FComponents.append(this);
}

// Runs after the derived part is gone, so a view told here can rely only on the base members.
// Removing the component from the list does nothing when DeleteComponents has already taken it
// out, and is needed when a component is deleted on its own.
TSheetComponent::~TSheetComponent() {
    if (ISheetView* view = FPlace->View()) {
        view->ComponentRemoved(*this);
    }
    FPlace->FComponents.removeOne(this);
}

// With a view, the control does both the update and the redraw; without one, only the layout is
// refreshed.
void TSheetComponent::Repaint() {
    if (FView) {
        FView->RepaintComponent();
    } else {
        Refresh();
    }
}

// The print canvas has its origin at the corner of the printable area, while PrnLeft and PrnTop
// count from the paper's corner. The unprintable edge is therefore subtracted: PrnLeft 650 with an
// offset of 150 gives 500. A screen image starts at its own origin and carries the aspect ratio
// and the reduction factor instead.
TBoxTarget TSheetComponent::BoxTarget(const QPainter& canvas) const {
    const TSheet& wp = *FPlace;
    TBoxTarget target;
    target.Printer = &canvas == wp.Device().Canvas();
    target.Ox = target.Printer ? PrnLeft - wp.PhysOffsetX : 0;
    target.Oy = target.Printer ? PrnTop - wp.PhysOffsetY : 0;
    target.Scale = target.Printer ? 1 : wp.AspectRatio;
    target.K = target.Printer ? 0 : wp.RoundKoef();
    return target;
}

// The engine's own exceptions carry a QString message; for others the bytes of what() are read in
// the local encoding.
void TSheetComponent::ReportFailure(const std::exception& failure) const {
    const auto* own = dynamic_cast<const Exception*>(&failure);
    FPlace->Diagnostics().Error(own ? own->Message() : QString::fromLocal8Bit(failure.what()));
}

// ---- sheet ----

TSheet::TSheet() {
    FFont.Size = 12;
    // Usable values before the first metrics update; RoundKoef stays 0 until then.
    PrinterDpiX = PrinterDpiY = kFallbackDpi;
    PhysWidth = kFallbackPhysWidth;
    PhysHeight = kFallbackPhysHeight;
    PhysOffsetX = PhysOffsetY = kFallbackPhysOffset;
}

// The components go while the view is still set, because each destructor reports to it and edits
// the list. SheetGone comes last, when nothing on the sheet is left to show.
TSheet::~TSheet() {
    DeleteComponents();
    if (FView) {
        FView->SheetGone();
    }
}

// Paint calls UpdateMetrics itself, so the metrics are recomputed here only when no view took the
// repaint.
void TSheet::Repaint() {
    if (!FView || !FView->RepaintSheet()) {
        UpdateMetrics();
    }
}

void TSheet::DeleteComponents() {
    while (!FComponents.isEmpty()) {
        // Taken off the list before it is deleted, so the destructor never finds itself there. The
        // emptiness test is repeated each time, which keeps the loop correct if deleting one
        // component removes another.
        delete FComponents.takeLast();
    }
}

TSheetLabel* TSheet::NewLabel() {
    auto* label = new TSheetLabel(this);
    if (FView) {
        FView->LabelAdded(*label);
    }
    return label;
}

TSheetTable* TSheet::NewTable() {
    auto* table = new TSheetTable(this);
    if (FView) {
        FView->TableAdded(*table);
    }
    return table;
}

void TSheet::ScreenDpi(int& x, int& y) const {
    if (FView) {
        FView->ScreenDpi(x, y);
        return;
    }
    // A sheet nobody shows still keeps the scale of the screen it would be shown on.
    x = y = 96;
    // The primary screen is asked for only under a GUI application. With a console application,
    // none at all, or no screen connected, 96 stays.
    if (const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                    ? QGuiApplication::primaryScreen()
                                    : nullptr) {
        x = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        y = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    }
}

void TSheet::SetScale(int value) {
    if (value >= 1 && value <= 400) {
        FScale = value;
    }
    // The new reduction factor must be in place before the view rescales its components, since
    // they are drawn with it.
    UpdateMetrics();
    if (FView) {
        FView->RescaleComponents();
    }
}

void TSheet::SetOutScaleNet(bool value) {
    FOutScaleNet = value;
    Repaint();
}

// Margins and the grid step feed Bounds, and NetWidth and NetTotal are derived from it, so each of
// these setters has to end in Repaint or those counts would stay at the old values.
void TSheet::SetBorderLeft(int value) {
    FBorderLeft = value;
    Repaint();
}

void TSheet::SetBorderRight(int value) {
    FBorderRight = value;
    Repaint();
}

void TSheet::SetBorderTop(int value) {
    FBorderTop = value;
    Repaint();
}

void TSheet::SetBorderBottom(int value) {
    FBorderBottom = value;
    Repaint();
}

void TSheet::SetNetConst(int value) {
    FNetConst = value;
    Repaint();
}

QString TSheet::HostText(TTextPlace place, const QString& text, TSheetLabel* label,
                         TBrixCell* cell) {
    return TextHost ? TextHost->SubstituteText(place, text, label, cell) : text;
}

// What is stored is the host's answer, not the text passed in. HeaderStr returns the substituted
// text, and a host set later does not change a header already stored. The footer works the same
// way.
void TSheet::SetHeaderStr(const QString& value) {
    FHeaderStr = HostText(TTextPlace::Header, value, nullptr, nullptr);
    Repaint();
}

void TSheet::SetFooterStr(const QString& value) {
    FFooterStr = HostText(TTextPlace::Footer, value, nullptr, nullptr);
    Repaint();
}

void TSheet::SetHeaderAlignment(TAlignment value) {
    FHeaderAlignment = value;
    Repaint();
}

void TSheet::SetFooterAlignment(TAlignment value) {
    FFooterAlignment = value;
    Repaint();
}

// The order matters: resolutions first, then the screen factor, then the grid counted from Bounds,
// and the relayout last, when every number is final.
void TSheet::UpdateMetrics() {
    ScreenDpi(ScreenDpiX, ScreenDpiY);

    const TPrinterMetrics metrics = Device().Metrics();
    PrinterDpiX = metrics.DpiX.value_or(kFallbackDpi);
    PrinterDpiY = metrics.DpiY.value_or(kFallbackDpi);
    PhysWidth = metrics.PhysWidth.value_or(kFallbackPhysWidth);
    PhysHeight = metrics.PhysHeight.value_or(kFallbackPhysHeight);
    PhysOffsetX = metrics.PhysOffsetX.value_or(kFallbackPhysOffset);
    PhysOffsetY = metrics.PhysOffsetY.value_or(kFallbackPhysOffset);
    // Printer X pixels are multiplied by this to get logical units, which are Y pixels. At 300 by
    // 600 dpi it is 2, so the image keeps its proportions on screen.
    AspectRatio = static_cast<long double>(PrinterDpiY) / PrinterDpiX;

    const long double screen = FScale / 100.0L * ScreenDpiY;
    // At 600 dpi, a 96 dpi screen and 100 percent, 600 / 96 = 6.25 gives 6. The factor is whole,
    // so close zoom values look the same: 104 percent gives 6 as well. SetRoundKoef stores at
    // least 1, which makes the divisions below possible.
    SetRoundKoef(screen > 0 ? Round(PrinterDpiY / screen) : 1);
    const int controlWidth = Round(PhysWidth * AspectRatio / FRoundKoef);

    const TBounds b = Bounds();
    NetWidth = b.CellX > 0 ? static_cast<int>(std::trunc((b.R - b.L) / b.CellX)) : 0;
    // A page gets its rows from the paper: with the fallback metrics and default margins, 6552 /
    // 115.4 = 56.8 is cut to 56 rows. The editor's sheet goes the other way and replaces the
    // device's paper height by one computed from NetTotal. Bounds was taken before that, so only
    // its CellY may be used there.
    if (FullPage) {
        NetTotal = b.CellY > 0 ? static_cast<int>(std::trunc((b.B - b.T) / b.CellY)) : 0;
    } else {
        PhysHeight = Round(b.CellY * NetTotal + units::GridUnitsToPx(FBorderTop, PrinterDpiY) +
                           units::GridUnitsToPx(FBorderBottom, PrinterDpiY));
    }
    const int controlHeight = Round(static_cast<long double>(PhysHeight) / FRoundKoef);
    if (FView) {
        FView->ScreenSized(controlWidth, controlHeight);
    }

    // The paddings are a tenth and a third of the height of 8 point text at printer resolution, so
    // they keep their size on paper whatever the device.
    TDocFont padFont;
    padFont.Size = 8;
    const TTextMeasure measure(padFont.ForCanvas(PrinterDpiY).ToQFont());
    PadY = measure.TextHeight() / 10;
    PadX = measure.TextHeight() / 3;

    if (FView) {
        FView->RelayoutComponents();
    }
}

// Cell sizes stay fractional and only finished positions are rounded. At 600 dpi a step of 5 is
// 115.38 pixels, so ten cells come to 1154 and not 1150.
TSheet::TBounds TSheet::Bounds() const {
    TBounds b;
    b.CellX = units::GridUnitsToPx(FNetConst, PrinterDpiX);
    b.CellY = units::GridUnitsToPx(FNetConst, PrinterDpiY);
    b.L = Round(units::GridUnitsToPx(FBorderLeft, PrinterDpiX));
    b.R = Round(PhysWidth - units::GridUnitsToPx(FBorderRight, PrinterDpiX));
    b.T = Round(units::GridUnitsToPx(FBorderTop, PrinterDpiY));
    b.B = Round(PhysHeight - units::GridUnitsToPx(FBorderBottom, PrinterDpiY));
    return b;
}

int TSheet::GridColToX(int& col) const {
    const TBounds b = Bounds();
    // One cell is taken off the limit because col is where a cell starts, and that cell must still
    // end inside the right margin.
    col = ClampSteps(col, b.R - b.CellX - b.L, b.CellX);
    const int x = Round(b.L + b.CellX * col);
    if (x < b.L) {
        col = 0;
        return b.L;
    }
    return x;
}

// Body row 0 lies below the header band and one gap row, so the clamping is done in sheet rows and
// the offset is taken off again afterwards. With a header of 2 rows, body row 0 is sheet row 3.
// The limit is the bottom margin, not the top of the footer band.
int TSheet::GridRowToY(int& row) const {
    const TBounds b = Bounds();
    const int offset = HeaderHeight + 1;
    const int f = ClampSteps(row + offset, b.B - b.CellY - b.T, b.CellY);
    row = f - offset;
    const int y = Round(b.T + b.CellY * f);
    if (y < b.T) {
        row = 0;
        return b.T;
    }
    return y;
}

int TSheet::GridWidthToPx(int& width) const {
    const TBounds b = Bounds();
    // Clamped to the whole printable width; where the block starts is not considered. The result
    // is at least one cell, so a width of 0 becomes 1.
    width = ClampSteps(width, b.R - b.L, b.CellX);
    const int px = Round(b.CellX * width);
    if (px < Round(b.CellX)) {
        width = 1;
        return Round(b.CellX);
    }
    return px;
}

int TSheet::GridHeightToPx(int& height) const {
    const TBounds b = Bounds();
    height = ClampSteps(height, b.B - b.T, b.CellY);
    const int px = Round(b.CellY * height);
    if (px < Round(b.CellY)) {
        height = 1;
        return Round(b.CellY);
    }
    return px;
}

int TSheet::PxToGridWidth(int px) const {
    const TBounds b = Bounds();
    if (b.CellX <= 0) {
        return 1;
    }
    // Rounds to the nearest cell, with a minimum of one: at 115.4 pixels per cell, 170 gives 1 and
    // 180 gives 2.
    return std::max(1, Round(px / b.CellX));
}

int TSheet::PxToGridHeight(int px) const {
    const TBounds b = Bounds();
    // The unusable grid step is reported here and not in PxToGridWidth, so converting both sizes
    // of a block yields one finding.
    if (b.CellY <= 0) {
        Diagnostics().Error(kGridFailed);
        return 1;
    }
    return std::max(1, Round(px / b.CellY));
}

int TSheet::ScreenX(long double printerX) const {
    // The factor is 0 until the first UpdateMetrics, hence the lower bound of 1 on the divisor.
    return Round(printerX * AspectRatio / std::max(1, FRoundKoef));
}

int TSheet::ScreenY(long double printerY) const {
    return Round(printerY / std::max(1, FRoundKoef));
}

void TSheet::Paint(QPainter& canvas, const QRect& exposed) {
    try {
        // Must come first: the scale below divides by the factor it sets.
        UpdateMetrics();
        canvas.save();
        canvas.setTransform(QTransform::fromScale(1.0 / FRoundKoef, 1.0 / FRoundKoef));
        canvas.fillRect(QRectF(0, 0, Round(PhysWidth * AspectRatio), PhysHeight), Qt::white);
        if (FOutScaleNet && NetWidth >= 0 && NetHeight() >= 0) {
            const QColor silver(192, 192, 192);
            const int k = FRoundKoef;
            const long double left =
                Round(units::GridUnitsToPx(FBorderLeft, PrinterDpiX) * AspectRatio);
            const long double top =
                Round((HeaderHeight + 1) * units::GridUnitsToPx(FNetConst, PrinterDpiY)) +
                Round(units::GridUnitsToPx(FBorderTop, PrinterDpiY));
            const long double stepX = units::GridUnitsToPx(FNetConst, PrinterDpiX) * AspectRatio;
            const long double stepY = units::GridUnitsToPx(FNetConst, PrinterDpiY);
            const int bottom = static_cast<int>(std::trunc(stepY * NetHeight() + top));
            const int right = static_cast<int>(std::trunc(stepX * NetWidth + left));
            // One-pixel lines as strips of screen pixels: stroking long lines on a tall sheet
            // is many times slower.
            // Only the lines within the exposed rows are filled; the positions still accumulate
            // over every line, so that each lies where it always does.
            const long double exposedTop = exposed.isNull() ? -1 : exposed.top() * k - k;
            const long double exposedBottom =
                exposed.isNull() ? PhysHeight + 1 : (exposed.bottom() + 2) * k;
            // The exposed rows arrive in screen pixels and were turned into logical units with a
            // pixel to spare on each side: rows 100 to 199 at factor 6 become 594 to 1206. If they
            // miss the grid, the strip is empty and the loop over vertical lines does not start.
            const int stripTop = static_cast<int>(std::max<long double>(Round(top), exposedTop));
            const int stripBottom = static_cast<int>(std::min<long double>(bottom, exposedBottom));
            long double x = left;
            for (int i = 0; i <= NetWidth && stripTop <= stripBottom; ++i, x += stepX) {
                FillScreenStrip(canvas, k, Round(x), stripTop, Round(x), stripBottom, silver);
            }
            long double y = top;
            // Lines below the exposed rows are not walked: a tall sheet has millions.
            for (int i = 0; i <= NetHeight() && y <= exposedBottom; ++i, y += stepY) {
                if (y >= exposedTop) {
                    FillScreenStrip(canvas, k, Round(left), Round(y), right, Round(y), silver);
                }
            }
        }
        // Drops the scale set above, since DrawHeaderFooter prepares the painter for itself.
        canvas.restore();
        DrawHeaderFooter(canvas);
    } catch (const std::exception&) {
        Diagnostics().Error(kPaintFailed);
    }
}

// The font is sized for the printer's resolution on both targets. On the screen the transform
// shrinks it together with everything else, so text is laid out in the same units as on paper.
void TSheet::PrepareCanvas(QPainter& canvas, bool printer) {
    if (!printer) {
        const int k = std::max(1, FRoundKoef);
        canvas.setTransform(QTransform::fromScale(1.0 / k, 1.0 / k));
    }
    canvas.setFont(FFont.ForCanvas(PrinterDpiY > 0 ? PrinterDpiY : kFallbackDpi).ToQFont());
}

void TSheet::DrawHeaderFooter(QPainter& canvas) {
    const bool printer = &canvas == Device().Canvas();
    canvas.save();
    PrepareCanvas(canvas, printer);
    // Only the vertical shift to the printable area is applied here; DrawBand applies the
    // horizontal one.
    const int oy = printer ? -PhysOffsetY : 0;
    const long double cellY = units::GridUnitsToPx(FNetConst, PrinterDpiY);
    const long double marginTop = units::GridUnitsToPx(FBorderTop, PrinterDpiY);

    const int headerTop = Round(marginTop) + oy;
    const int headerBottom = Round(HeaderHeight * cellY) + headerTop;
    DrawBand(canvas, printer, headerTop, headerBottom, HeaderFrameLeft, HeaderFrameRight,
             HeaderFrameTop, HeaderFrameBottom, HeaderColor, HeaderFrameColor, FHeaderStr,
             FHeaderAlignment);

    const int footerTop = FooterTopPx() + oy;
    const int footerBottom = Round(FooterHeight * cellY) + footerTop;
    DrawBand(canvas, printer, footerTop, footerBottom, FooterFrameLeft, FooterFrameRight,
             FooterFrameTop, FooterFrameBottom, FooterColor, FooterFrameColor, FFooterStr,
             FFooterAlignment);
    canvas.restore();
}

void TSheet::DrawBand(QPainter& canvas, bool printer, int top, int bottom, int frameLeft,
                      int frameRight, int frameTop, int frameBottom, const QColor& color,
                      const QColor& frameColor, const QString& text, TAlignment alignment) {
    const long double f = printer ? 1 : AspectRatio;
    const int ox = printer ? -PhysOffsetX : 0;
    const int k = printer ? 0 : FRoundKoef;
    const int left = Round(units::GridUnitsToPx(FBorderLeft, PrinterDpiX) * f) + ox;
    const int right =
        Round(PhysWidth * f - units::GridUnitsToPx(FBorderRight, PrinterDpiX) * f + ox);

    // A QRect built from two points includes the second one, hence the minus 1. A band without
    // rows has bottom equal to top and fills nothing.
    canvas.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), color);
    // The band covers [top, bottom) and [left, right): the bottom and right runs end one pixel
    // inside it on the printer as on the screen (k logical units are one screen pixel), as the
    // table cells' frames do.
    TFrameRuns runs{left,
                    top,
                    right,
                    bottom,
                    units::FrameToPx(frameTop, PrinterDpiY),
                    units::FrameToPx(frameBottom, PrinterDpiY),
                    units::FrameToPx(frameLeft * f, PrinterDpiX),
                    units::FrameToPx(frameRight * f, PrinterDpiX),
                    printer ? 1 : k,
                    k};
    DrawFrameRuns(canvas, printer, frameColor, runs);

    const int textLeft = Round(units::FrameToPxF(frameLeft * f, PrinterDpiX) + PadX + left);
    const int textRight = Round(right - units::FrameToPxF(frameRight * f, PrinterDpiX) - PadX);
    const int textTop = Round(units::FrameToPxF(frameTop, PrinterDpiY) + PadY + top);
    const int textBottom = bottom - Round(units::FrameToPxF(frameBottom, PrinterDpiY) + PadY);
    // Frames and paddings can use up a low or narrow band; its text is then left out.
    if (textRight > textLeft && textBottom > textTop && !text.isEmpty()) {
        canvas.setPen(FFont.Color);
        canvas.drawText(QRect(QPoint(textLeft, textTop), QPoint(textRight - 1, textBottom - 1)),
                        AlignmentFlag(alignment) | Qt::AlignTop | Qt::TextWordWrap,
                        DisplayText(text));
    }
}

void TSheet::PrintPage() {
    QPainter* canvas = Device().Canvas();
    if (!canvas) {
        return;
    }
    // The bands are printed before the clip is set, because the clip ends where the footer starts
    // and would cut it off.
    DrawHeaderFooter(*canvas);
    // Components end where the footer band starts: a row taller than a page is cut there, and
    // the page number stays readable.
    canvas->save();
    canvas->setClipRect(QRect(-PhysOffsetX, -PhysOffsetY, PhysWidth, FooterTopPx()),
                        Qt::IntersectClip);
    // Starting with the bands makes PaperBlank count them as printed before the first component
    // is.
    FPrinted = BandInk();
    FPrinting = true;
    // The destructor resets the state even when a component throws, so PaperBlank does not go on
    // answering for a page that is over.
    struct TDone {
        TSheet* Page;
        ~TDone() {
            Page->FPrinting = false;
            Page->FPrinted.clear();
        }
    } done{this};
    // A copy: a component printing itself may not add or remove components, but the list must
    // not change under the loop if one does.
    const QList<TSheetComponent*> components = FComponents;
    for (TSheetComponent* component : components) {
        component->Print();
        // Recorded after Print, so a component that asks PaperBlank while printing does not meet
        // its own rectangle, and any position or size that Print settles is the one stored.
        FPrinted.emplace_back(component->PrnLeft, component->PrnTop, component->PrnWidth,
                              component->PrnHeight);
    }
    canvas->restore();
}

// Outside PrintPage nothing is known about the page, so the answer is false. The rectangle counts
// from the paper's corner, as PrnLeft and PrnTop do, not from the canvas origin.
bool TSheet::PaperBlank(const QRect& rect) const {
    if (!FPrinting) {
        return false;
    }
    for (const QRect& printed : FPrinted) {
        if (printed.intersects(rect)) {
            return false;
        }
    }
    return true;
}

std::vector<QRect> TSheet::BandInk() const {
    std::vector<QRect> bands;
    const long double cellY = units::GridUnitsToPx(FNetConst, PrinterDpiY);
    const int left = Round(units::GridUnitsToPx(FBorderLeft, PrinterDpiX));
    const int right = Round(PhysWidth - units::GridUnitsToPx(FBorderRight, PrinterDpiX));
    const auto band = [&](int top, int height, const QString& text) {
        const int bottom = Round(height * cellY) + top;
        // A band with text but no rows is entered one pixel high; otherwise its rectangle would be
        // empty and intersect nothing.
        if (bottom > top || !text.isEmpty())
            bands.emplace_back(QPoint(left, top), QPoint(right - 1, std::max(top, bottom - 1)));
    };
    band(Round(units::GridUnitsToPx(FBorderTop, PrinterDpiY)), HeaderHeight, FHeaderStr);
    band(FooterTopPx(), FooterHeight, FFooterStr);
    return bands;
}

// Uses the positions of the last layout, so a component not yet laid out has no size and is left
// out.
QRect TSheet::InkRect() const {
    QRect ink;
    for (const TSheetComponent* component : FComponents) {
        if (component->PrnWidth > 0 && component->PrnHeight > 0) {
            ink |= QRect(component->PrnLeft, component->PrnTop, component->PrnWidth,
                         component->PrnHeight);
        }
    }
    for (const QRect& band : BandInk()) {
        ink |= band;
    }
    return ink;
}

int TSheet::FooterTopPx() const {
    const long double cellY = units::GridUnitsToPx(FNetConst, PrinterDpiY);
    const long double marginTop = units::GridUnitsToPx(FBorderTop, PrinterDpiY);
    // The 2 stands for the gap rows above and below the body. NetHeight already has them and both
    // bands taken off, so the sum is NetTotal minus FooterHeight: with 56 rows of 115.38 pixels,
    // no footer rows and a top margin of 231, the footer starts at 6692.
    return Round((NetHeight() + HeaderHeight + 2) * cellY + marginTop);
}

// Spaces and line feeds may be mixed at either end. A carriage return ends the trimming, so
// "a\r\n" keeps its "\r". A text of blanks alone gives an empty string, as the second loop stops
// at start.
QString TrimBlanks(const QString& s) {
    auto blank = [](QChar c) { return c == QChar(0x20) || c == QChar(0x0A); };
    int start = 0;
    int end = s.length();
    while (start < end && blank(s[start])) {
        ++start;
    }
    while (end > start && blank(s[end - 1])) {
        --end;
    }
    return s.mid(start, end - start);
}

}  // namespace platdoc
