#include "PlaceComponent.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "PrintDevice.h"
#include "Sheet.h"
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

int TPlaceComponent::GPaintDepth = 0;

TPlaceComponent::TPlaceComponent(TWorkPlace* owner, TSheetComponent& model)
    : QWidget(owner), FWorkPlace(owner), FModel(model) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    FModel.SetView(this);
    // Components are visible on their sheet from the start, also when placed on a shown sheet.
    show();
}

TPlaceComponent::~TPlaceComponent() {
    if (FModel.View() == this) {
        FModel.SetView(nullptr);
    }
}

void TPlaceComponent::RepaintView() {
    if (FInPaint) {
        return;  // asked for inside our own paint; the running paint covers it
    }
    if (isVisible()) {
        repaint();
    } else {
        FInPaint = true;
        PaintControl();
        FInPaint = false;
    }
}

void TPlaceComponent::Rescale() {
    TSheetComponent& model = FModel;
    const bool locked = model.Locked();
    model.SetLocked(false);
    RepaintView();
    model.SetLocked(locked);
}

void TPlaceComponent::paintEvent(QPaintEvent* event) {
    struct TDepth {
        TDepth() { ++GPaintDepth; }
        ~TDepth() { --GPaintDepth; }
    } depth;
    if (!FInPaint) {
        FInPaint = true;
        PaintControl();
        FInPaint = false;
    }
    QPainter painter(this);
    PaintScreen(painter, event->rect());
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
