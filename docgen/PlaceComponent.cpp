#include "PlaceComponent.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "DocGenMessages.h"
#include "Exceptions.h"
#include "Prompt.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {
// The images are exact reductions of printer geometry in a handful of colours; 16 bits per
// pixel keep tall labels affordable.
constexpr QImage::Format kBitmapFormat = QImage::Format_RGB16;
// An image is never larger than this many pixels (32 MB): a component taller than that shows
// its top part on the screen; the printer is drawn on directly and prints it whole.
constexpr qint64 kMaxBitmapPixels = qint64(1) << 24;
}  // namespace

TPlaceComponent::TPlaceComponent(TWorkPlace* owner) : QWidget(owner), FPlace(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Components are visible on their sheet from the start, also when placed on a shown sheet.
    show();
}

void TPlaceComponent::Repaint() {
    if (FInPaint) {
        return;  // a notification handled inside our own paint; the running paint covers it
    }
    if (isVisible()) {
        repaint();
    } else {
        FInPaint = true;
        PaintControl();
        FInPaint = false;
    }
}

bool TPlaceComponent::event(QEvent* e) {
    switch (static_cast<int>(e->type())) {
        case WPM_PRINT:
            PrintComponent();
            return true;
        case WPM_RELAYOUT:
            Repaint();
            return true;
        case WPM_RESCALE: {
            const bool locked = FLocked;
            FLocked = false;
            Repaint();
            FLocked = locked;
            return true;
        }
        default:
            return QWidget::event(e);
    }
}

void TPlaceComponent::paintEvent(QPaintEvent* event) {
    if (!FInPaint) {
        FInPaint = true;
        PaintControl();
        FInPaint = false;
    }
    QPainter painter(this);
    PaintScreen(painter, event->rect());
}

TBoxTarget TPlaceComponent::BoxTarget(const QPainter& canvas) const {
    const TWorkPlace& wp = *FPlace;
    TBoxTarget target;
    target.Printer = IsPrinterCanvas(canvas);
    target.Ox = target.Printer ? PrnLeft - wp.PhysOffsetX : 0;
    target.Oy = target.Printer ? PrnTop - wp.PhysOffsetY : 0;
    target.Scale = target.Printer ? 1 : wp.AspectRatio;
    target.K = target.Printer ? 0 : wp.RoundKoef();
    return target;
}

void TPlaceComponent::ReportFailure(const std::exception& failure) {
    const auto* own = dynamic_cast<const Exception*>(&failure);
    ShowError(QString(), own ? own->Message() : QString::fromLocal8Bit(failure.what()));
}

QSize TPlaceComponent::ScreenImageSize() const {
    QSize size(width(), height());
    if (size.width() > 0 && qint64(size.width()) * size.height() > kMaxBitmapPixels) {
        size.setHeight(static_cast<int>(std::max<qint64>(1, kMaxBitmapPixels / size.width())));
    }
    return size;
}

QImage TPlaceComponent::NewScreenImage() const {
    const QSize size = ScreenImageSize();
    if (size.width() <= 0 || size.height() <= 0) {
        return QImage();
    }
    QImage image(size, kBitmapFormat);
    image.fill(Qt::white);
    return image;
}

}  // namespace platdoc
