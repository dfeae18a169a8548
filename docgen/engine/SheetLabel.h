#pragma once

#include <QString>

#include "Sheet.h"
#include "TextBox.h"

class QPainter;

namespace platdoc {

// A block of text on a sheet: background, a frame of its own width on each side, a font, an
// alignment (left, right, centred, justified) and a line spacing. The text is wrapped into the
// label's width at printer resolution; the height is fixed in grid cells or follows the text
// (AutoHeight). It renders onto the print canvas or onto a screen image of its own size.
class TSheetLabel : public TSheetComponent, public TTextBox {
  public:
    explicit TSheetLabel(TSheet* owner);
    ~TSheetLabel() override;

    // The text; the setter passes it through the text host and re-lays the label out.
    const QString& Str() const { return FStr; }
    void SetStr(const QString& value);
    // The height follows the text; the setter only marks the lines for rebuilding.
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool value);
    // The panel caption: kept, never drawn.
    QString Caption;

    bool LayoutDirty = true;  // Lines must be rebuilt

    // Grid cells to printer pixels to screen bounds (clamping the grid values), re-wrapping.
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
    // Draws the label on the print canvas or on a screen image of the label.
    void Render(QPainter& canvas);

    // A locked label keeps its geometry.
    void Refresh() override;
    void Print() override;

  private:
    int LineExtra() const;
    QFont FCanvasFont;  // Font at the printer's vertical resolution
    QString FStr = QStringLiteral("Text");
    bool FAutoHeight = false;
};

}  // namespace platdoc
