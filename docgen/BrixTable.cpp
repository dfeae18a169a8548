#include "BrixTable.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "WorkPlace.h"

namespace platdoc {

TBrixTable::TBrixTable(TWorkPlace* owner, TSheetTable& table)
    : TPlaceComponent(owner, table), FTable(table) {}

TBrixTable::~TBrixTable() = default;

void TBrixTable::PaintScreen(QPainter& painter, const QRect& rect) {
    DrawScreen(painter, rect);
}

void TBrixTable::DrawScreen(QPainter& painter, const QRect& rect) const {
    // Cells under spans are not drawn; they must not keep an earlier picture.
    painter.fillRect(rect, Qt::white);
    if (FTable.UpdateLock || FTable.Busy()) {
        return;
    }
    try {
        // One screen pixel is RoundKoef printer Y pixels; a cell reaching into the rows of
        // the exposed pixels is drawn whole, clipped by the painter.
        const int k = std::max(1, FTable.Place()->RoundKoef());
        FTable.DrawRows(painter, rect.top() * k - k, (rect.bottom() + 1) * k + k);
    } catch (const std::exception& e) {
        FTable.ReportFailure(e);
    }
}

QImage TBrixTable::Bitmap() const {
    QImage image = NewScreenImage();
    if (!image.isNull()) {
        QPainter painter(&image);
        // Drawing changes nothing of the table but the fonts its cells keep ready.
        DrawScreen(painter, image.rect());
    }
    return image;
}

void TBrixTable::LetEventsRun() {
    if (!Painting()) {
        QCoreApplication::processEvents();
    }
}

void TBrixTable::mousePressEvent(QMouseEvent* event) {
    FTable.DownX = event->position().toPoint().x();
    FTable.DownY = event->position().toPoint().y();
    TPlaceComponent::mousePressEvent(event);
}

void TBrixTable::mouseDoubleClickEvent(QMouseEvent*) {
    WorkPlace()->CurrentComponent = this;
    const TSheet& sheet = *FTable.Place();
    const int k = sheet.RoundKoef();
    const QPoint cell =
        FTable.CellAt(units::Round(k * static_cast<long double>(FTable.DownX) / sheet.AspectRatio),
                      units::Round(k * FTable.DownY));
    FTable.CurCol = cell.x();
    FTable.CurRow = cell.y();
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
