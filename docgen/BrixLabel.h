#pragma once

#include <QString>

#include "PlaceComponent.h"
#include "TextBox.h"

class QPainter;

namespace platdoc {

class TWorkPlace;

// A block of text on a work place: background, a frame of its own width on each side, a font,
// an alignment (left, right, centred, justified) and a line spacing. The text is wrapped into
// the label's width at printer resolution; the height is fixed in grid cells or follows the text
// (AutoHeight). It renders into its image for the screen (a locked label keeps showing the one
// it has) and straight onto the printer canvas.
class TBrixLabel : public TPlaceComponent, public TTextBox {
    Q_OBJECT

  public:
    explicit TBrixLabel(TWorkPlace* owner);
    ~TBrixLabel() override;

    // The text; the setter passes it through the host (WPM_TEXTSET) and re-lays the label out.
    const QString& Str() const { return FStr; }
    void SetStr(const QString& value);
    // The height follows the text; the setter only marks the lines for rebuilding.
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool value);
    // The panel caption: kept, never drawn.
    QString Caption;

    bool LayoutDirty = true;  // Lines must be rebuilt

    // Grid cells to printer pixels to control bounds (clamping the grid values), re-wrapping.
    void UpdateGeometry();
    // Rebuilds Lines when LayoutDirty; with AutoHeight sets PrnHeight from them.
    void WrapText();
    // Printer pixels a line with text s needs, frames and paddings included.
    int MeasureLine(const QString& s);
    // Appends the leading pieces of word that fit to Lines; returns the rest.
    QString BreakWord(const QString& word);
    // One gap per word of a justified line filling available pixels.
    QVector<int> JustifyGaps(const QString& line, int available);
    // The font at printer resolution on both canvases.
    void PrepareFonts();
    // Draws the label on its image's canvas or on the printer canvas.
    void Render(QPainter& canvas);
    QImage Bitmap() const override { return FBitmap; }

  protected:
    void PaintControl() override;
    void PaintScreen(QPainter& painter, const QRect& rect) override;
    void PrintComponent() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The image takes the control's size (when positive); a new image is not drawn yet.
    void FitBitmap();
    QImage FBitmap;
    // The image holds a rendering; a locked label that has none still renders once.
    bool FBitmapDrawn = false;
    int LineExtra() const;
    QFont FCanvasFont;  // Font at the printer's vertical resolution
    QString FStr = QStringLiteral("Text");
    bool FAutoHeight = false;
};

}  // namespace platdoc
