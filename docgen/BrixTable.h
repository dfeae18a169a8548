#pragma once

#include <QCoreApplication>

#include <QImage>

#include "PlaceComponent.h"
#include "SheetTable.h"

namespace platdoc {

class TWorkPlace;

// A table of the work place shown as a control: the screen is drawn only where it is exposed,
// when it is exposed, and a double click names the cell under the pointer to the host.
class TBrixTable : public TPlaceComponent, public TSheetTable {
    Q_OBJECT

  public:
    explicit TBrixTable(TWorkPlace* owner);
    ~TBrixTable() override;

    TSheetComponent& Model() override { return *this; }
    void Repaint() override { RepaintView(); }
    // The whole table as the screen shows it, drawn now: a large table is never kept as one.
    QImage Bitmap() const override;

  protected:
    void PaintControl() override { Refresh(); }
    void PaintScreen(QPainter& painter, const QRect& rect) override;
    void ShowAt(int x, int y) override { move(x, y); }
    void ShowSized(int width, int height) override { resize(width, height); }
    // Not inside a paint: the events would paint the window inside it, which Qt refuses.
    void LetEventsRun() override {
        if (!Painting())
            QCoreApplication::processEvents();
    }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace platdoc
