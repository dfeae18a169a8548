#pragma once

#include <QImage>

#include "PlaceComponent.h"
#include "SheetTable.h"

namespace platdoc {

class TWorkPlace;

// The control showing a table of the work place's sheet: the screen is drawn only where it is
// exposed, when it is exposed, and a double click names the cell under the pointer to the host.
// The table belongs to the sheet; the control to the work place.
class TBrixTable : public TPlaceComponent {
    Q_OBJECT

  public:
    TBrixTable(TWorkPlace* owner, TSheetTable& table);
    ~TBrixTable() override;

    TSheetTable& Table() const { return FTable; }
    // The whole table as the screen shows it, drawn now: a large table is never kept as one.
    QImage Bitmap() const override;
    // Not inside a paint: the events would paint the window inside it, which Qt refuses.
    void LetEventsRun() override;

  protected:
    void PaintControl() override { FTable.Refresh(); }
    void PaintScreen(QPainter& painter, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // Draws the cells within rect (screen pixels) on the painter.
    void DrawScreen(QPainter& painter, const QRect& rect) const;
    TSheetTable& FTable;
};

}  // namespace platdoc
