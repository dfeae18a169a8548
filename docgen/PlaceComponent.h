#pragma once

#include <QImage>
#include <QWidget>

#include "Sheet.h"

namespace platdoc {

class TWorkPlace;

// The control showing a label or table of a work place, positioned at its screen pixels. A
// paint brings the component up to date and draws the part of it that is exposed. The work
// place has it lay out again (Relayout) or redraw at a new scale, even when locked (Rescale).
// The control is the component's view and does not own it: the component belongs to its sheet,
// the control to its work place, which frees it before the component goes.
class TPlaceComponent : public QWidget, public IComponentView {
    Q_OBJECT

  public:
    TPlaceComponent(TWorkPlace* owner, TSheetComponent& model);
    ~TPlaceComponent() override;

    TWorkPlace* WorkPlace() const { return FWorkPlace; }
    // The label or table this control shows.
    TSheetComponent& Model() const { return FModel; }

    // The whole component as the screen shows it, drawn now (screen pixels).
    virtual QImage Bitmap() const = 0;

    // Runs the paint routine now, also while the control is not shown.
    void RepaintView();
    // The sheet's metrics changed: the component is brought up to date and redrawn.
    void Relayout() { RepaintView(); }
    // The sheet's scale changed: the component redraws, also when it is locked.
    void Rescale();

    void ShowAt(int x, int y) override { move(x, y); }
    void ShowSized(int width, int height) override { resize(width, height); }
    void RepaintComponent() override { RepaintView(); }

    // A component control is inside its paint event: whatever would paint the window now (events
    // running, a repaint) must wait, as Qt refuses a paint inside a paint and loses the running
    // one.
    static bool Painting() { return GPaintDepth > 0; }

  protected:
    // The paint routine without drawing on the screen: brings the component up to date.
    virtual void PaintControl() = 0;
    // Draws the part of the component within rect (screen pixels) on the control's painter.
    virtual void PaintScreen(QPainter& painter, const QRect& rect) = 0;

    void paintEvent(QPaintEvent* event) override;

    // The size of a screen image of the control: the control's, cut to the top part of an
    // affordable image for a very tall one.
    QSize ScreenImageSize() const;
    // An empty (white) screen image of that size; null when the control has no area.
    QImage NewScreenImage() const;

  private:
    static int GPaintDepth;
    TWorkPlace* FWorkPlace;
    TSheetComponent& FModel;
    bool FInPaint = false;
};

}  // namespace platdoc
