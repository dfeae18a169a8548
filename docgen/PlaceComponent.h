#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <exception>

#include "TextBox.h"

namespace platdoc {

class TWorkPlace;

// What labels and tables share: a control owned by and placed on a work place, positioned in
// grid cells. A paint brings the component up to date and draws the part of it that is exposed.
// It answers the work place's broadcasts: WPM_PRINT draws on the printer, WPM_RELAYOUT
// repaints, WPM_RESCALE repaints even when locked.
class TPlaceComponent : public QWidget {
    Q_OBJECT

  public:
    explicit TPlaceComponent(TWorkPlace* owner);

    TWorkPlace* Place() const { return FPlace; }

    int GridX = 0, GridY = 0;                                  // grid cells; GridY counts body rows
    int GridWidth = 0, GridHeight = 0;                         // grid cells
    int PrnLeft = 0, PrnTop = 0, PrnWidth = 0, PrnHeight = 0;  // printer pixels
    int AnchorId = 0;      // id of the component this one is placed under; 0: none
    int AnchorOffset = 0;  // rows below that component's bottom, or the body row

    bool Locked() const { return FLocked; }
    void SetLocked(bool flag) { FLocked = flag; }

    // The whole component as the screen shows it, drawn now (screen pixels).
    virtual QImage Bitmap() const = 0;

    // Runs the paint routine now, also while the control is not shown.
    void Repaint();

  protected:
    // The paint routine without drawing on the screen: brings the component up to date.
    virtual void PaintControl() = 0;
    // Draws the part of the component within rect (screen pixels) on the control's painter.
    virtual void PaintScreen(QPainter& painter, const QRect& rect) = 0;
    // Draws the component on the printer canvas of the running print job.
    virtual void PrintComponent() = 0;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Where this component's boxes go on a canvas: at its printer position on the printer
    // canvas, at the origin of its image otherwise.
    TBoxTarget BoxTarget(const QPainter& canvas) const;

    // Shows a failure in a message box: its own text, or the given one for foreign failures.
    static void ReportFailure(const std::exception& failure);

    // The size of a screen image of the control: the control's, cut to the top part of an
    // affordable image for a very tall one.
    QSize ScreenImageSize() const;
    // An empty (white) screen image of that size; null when the control has no area.
    QImage NewScreenImage() const;

  private:
    TWorkPlace* FPlace;
    bool FLocked = false;
    bool FInPaint = false;
};

}  // namespace platdoc
