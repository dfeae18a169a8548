#pragma once

#include <QImage>

#include "PlaceComponent.h"
#include "SheetLabel.h"

namespace platdoc {

class TWorkPlace;

// A label of the work place shown as a control: it renders into its image for the screen (a
// locked label keeps showing the one it has) and tells the host of a double click.
class TBrixLabel : public TPlaceComponent, public TSheetLabel {
    Q_OBJECT

  public:
    explicit TBrixLabel(TWorkPlace* owner);
    ~TBrixLabel() override;

    TSheetComponent& Model() override { return *this; }
    void Repaint() override { RepaintView(); }
    QImage Bitmap() const override { return FBitmap; }

  protected:
    void PaintControl() override;
    void PaintScreen(QPainter& painter, const QRect& rect) override;
    void ShowAt(int x, int y) override { move(x, y); }
    void ShowSized(int width, int height) override { resize(width, height); }
    void ScreenImageDrawn() override { update(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The image takes the control's size (when positive); a new image is not drawn yet.
    void FitBitmap();
    QImage FBitmap;
    // The image holds a rendering; a locked label that has none still renders once.
    bool FBitmapDrawn = false;
};

}  // namespace platdoc
