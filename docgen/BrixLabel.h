#pragma once

#include <QImage>

#include "PlaceComponent.h"
#include "SheetLabel.h"

namespace platdoc {

class TWorkPlace;

// The control showing a label of the work place's sheet: it renders the label into its image
// for the screen (a locked label keeps showing the one it has) and tells the host of a double
// click. The label belongs to the sheet; the control to the work place.
class TBrixLabel : public TPlaceComponent {
    Q_OBJECT

  public:
    TBrixLabel(TWorkPlace* owner, TSheetLabel& label);
    ~TBrixLabel() override;

    TSheetLabel& Label() const { return FLabel; }
    QImage Bitmap() const override { return FBitmap; }
    void ScreenImageDrawn() override { update(); }

  protected:
    void PaintControl() override;
    void PaintScreen(QPainter& painter, const QRect& rect) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The image takes the control's size (when positive); a new image is not drawn yet.
    void FitBitmap();
    TSheetLabel& FLabel;
    QImage FBitmap;
    // The image holds a rendering; a locked label that has none still renders once.
    bool FBitmapDrawn = false;
};

}  // namespace platdoc
