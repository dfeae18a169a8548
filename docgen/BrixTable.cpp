#include "BrixTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "WorkPlace.h"

namespace platdoc {

TBrixTable::TBrixTable(TWorkPlace* owner) : TPlaceComponent(owner), TSheetTable(owner) {}

TBrixTable::~TBrixTable() = default;

void TBrixTable::PaintScreen(QPainter& painter, const QRect& rect) {
    // Cells under spans are not drawn; they must not keep an earlier picture.
    painter.fillRect(rect, Qt::white);
    if (UpdateLock || Busy()) {
        return;
    }
    try {
        // One screen pixel is RoundKoef printer Y pixels; a cell reaching into the rows of
        // the exposed pixels is drawn whole, clipped by the painter.
        const int k = std::max(1, WorkPlace()->RoundKoef());
        DrawRows(painter, rect.top() * k - k, (rect.bottom() + 1) * k + k);
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

QImage TBrixTable::Bitmap() const {
    QImage image = NewScreenImage();
    if (!image.isNull()) {
        QPainter painter(&image);
        // Drawing changes nothing of the table but the fonts its cells keep ready.
        const_cast<TBrixTable*>(this)->PaintScreen(painter, image.rect());
    }
    return image;
}

void TBrixTable::mousePressEvent(QMouseEvent* event) {
    DownX = event->position().toPoint().x();
    DownY = event->position().toPoint().y();
    TPlaceComponent::mousePressEvent(event);
}

void TBrixTable::mouseDoubleClickEvent(QMouseEvent*) {
    TWorkPlace& wp = *WorkPlace();
    wp.CurrentComponent = this;
    const int k = wp.RoundKoef();
    const QPoint cell = CellAt(units::Round(k * static_cast<long double>(DownX) / wp.AspectRatio),
                               units::Round(k * DownY));
    CurCol = cell.x();
    CurRow = cell.y();
    // Once the mouse event has been handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (TWorkPlace& place = *WorkPlace(); place.OnEditText) {
                place.OnEditText();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace platdoc
