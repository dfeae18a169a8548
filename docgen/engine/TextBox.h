#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <vector>

#include "DocFont.h"

class QPainter;

namespace platdoc {
class TSheet;
struct TFontAdvances;
struct TFontGlyphs;
}  // namespace platdoc

namespace platdoc {

// The format and the wrapped lines a label and a table cell share.
struct TTextBox {
    TDocFont Font;
    int Alignment = taLeftJustify;  // TAlignment
    long double LineSpacing = 0.1;  // extra space between lines, fraction of the line height
    QColor BackColor = Qt::white;
    QColor FrameColor = Qt::black;
    int FrameLeft = 0, FrameRight = 0, FrameTop = 0, FrameBottom = 0;  // 1/260 inch
    // Wrapped lines; a line ending with a carriage return is the last of its paragraph.
    QStringList Lines;
};

// Text extents of one font at printer resolution. A text is as wide as the sum of its
// characters' whole-pixel advances (no kerning), so that the width of a line is the sum of the
// widths of its words and justified lines end exactly where they are meant to.
class TTextMeasure {
  public:
    explicit TTextMeasure(const QFont& font);
    // The font as drawn: kerning off, like the measurement.
    const QFont& Font() const;
    // Advance of s; carriage returns take no room.
    int TextWidth(QStringView s) const;
    int TextWidth(const QString& s) const { return TextWidth(QStringView(s)); }
    // Height of a line, as of "W".
    int TextHeight() const;
    // The font's glyphs for drawing plain text, made when first asked for.
    TFontGlyphs& Glyphs() const;

  private:
    TFontAdvances* FFont;  // shared by every measure of the same font
};

// The word wrap of labels and cells. Measure gives the pixels a line with a text needs, frames
// and paddings included; Width is the box width in printer pixels.
class TTextWrapper {
  public:
    TTextWrapper(const TTextMeasure& measure, int extra, int width)
        : FMeasure(measure), FExtra(extra), FWidth(width) {}

    int MeasureLine(const QString& s) const { return FMeasure.TextWidth(s) + FExtra; }
    // Lines of a text: paragraphs at carriage returns (line feeds dropped), words at single
    // spaces, runs of spaces kept inside a line, over-long words broken at characters.
    QStringList Wrap(const QString& text) const;
    // Appends to lines the leading pieces of word that fit one line each and returns the rest
    // (which fits, or is a single character).
    QString BreakWord(QString word, QStringList& lines) const;

  private:
    const TTextMeasure& FMeasure;
    int FExtra;
    int FWidth;
};

// One gap per space-separated word of a justified line so that the words fill available pixels:
// the quotient of the spare room by the gap count, the leftmost gaps one pixel more for the
// remainder. A one-word line keeps gap 0. The last gap is not used.
QVector<int> JustifyGaps(const QString& line, int available, const TTextMeasure& measure);

// Where the lines of a box go on a canvas.
struct TLinePlacement {
    long double FirstY = 0;  // top of the first line, kept fractional
    int Left = 0;            // text rectangle left edge
    int Right = 0;           // text rectangle right edge
    int BottomLimit = 0;     // the rectangle's bottom is never lower than this
    int Available = 0;       // width a justified line fills
    long double Scale = 1;   // X scale of the canvas (AspectRatio on screen, 1 on the printer)
};

// Draws one line of text into a rectangle as the painter's drawText(rect, alignment |
// Qt::AlignTop, text) does, clipped to it when it does not fit. Plain text in a font that shapes
// it character by character is drawn on a PDF or an image from the font's glyphs without laying
// it out again.
void DrawLineText(QPainter& canvas, const TTextMeasure& measure, const QRect& rect, int alignment,
                  const QString& text);

// Draws the lines one below the other with pitch h * (1 + LineSpacing).
void DrawTextLines(QPainter& canvas, const TTextMeasure& measure, const TTextBox& box,
                   const TLinePlacement& placement);

// Fills the screen pixels that the logical rectangle (inclusive corners, logical units of a
// canvas reduced k times) falls on: at least one pixel each way, as a one-pixel pen draws.
void FillScreenStrip(QPainter& canvas, int k, int left, int top, int right, int bottom,
                     const QColor& color);

// Frame runs: widths in pixels (number of one-pixel lines) per side. The top and bottom runs go
// from left to right - endInset, the side runs from top to bottom - endInset; the bottom and
// right runs end K logical units before Bottom and Right, so that they stay within the box.
struct TFrameRuns {
    int Left, Top, Right, Bottom;  // box
    int TopCount, BottomCount, LeftCount, RightCount;
    int K;         // logical units the bottom and right runs are pulled in
    int EndInset;  // how far the line ends are pulled in
};
void DrawFrameRuns(QPainter& canvas, bool printer, const QColor& color, const TFrameRuns& runs);

// What a line of a box needs beside its text: both frame widths and PadX on each side.
int LineExtraPx(const TSheet& place, const TTextBox& box);

// Where a text box goes: on the printer canvas (origin ox, oy = the component's printer
// position less the unprintable offsets, no X scale) or on a component's screen image (origin 0,
// X scaled by AspectRatio, reduced by RoundKoef).
struct TBoxTarget {
    bool Printer = false;
    int Ox = 0, Oy = 0;
    long double Scale = 1;  // s
    int K = 0;              // 0 on the printer, RoundKoef on the screen
    int Left = 0, Top = 0;  // the box inside its component (a cell's origin), printer pixels
    int PrnWidth = 0, PrnHeight = 0;
    // Cells round the space above the first line to whole pixels, labels keep it fractional.
    bool RoundFirstSpacing = false;
};

// What boxes that do not overlap paint on the printer, gathered to be painted together: first
// every background, then every frame, then every text, each colour set once for all its strips
// instead of once for each. The boxes must live until Paint.
class TBoxBatch {
  public:
    // White backgrounds are left out: the paper beneath is blank, and they would not show.
    bool BlankPaper = false;

    void Fill(const QRect& rect, const QColor& color);
    void Frame(const QRect& rect, const QColor& color);
    void Text(const TTextBox& box, const TTextMeasure& measure, const TLinePlacement& placement);
    // Paints what was gathered, in that order, and forgets it.
    void Paint(QPainter& canvas);

  private:
    struct TStrips {
        QColor Color;
        std::vector<QRect> Rects;
    };
    struct TText {
        const TTextBox* Box;
        TTextMeasure Measure;
        TLinePlacement Placement;
    };
    static void Add(std::vector<TStrips>& layer, const QRect& rect, const QColor& color);
    std::vector<TStrips> FFills, FFrames;
    std::vector<TText> FTexts;
};

// Draws a label or a cell: background, frame runs, then the lines with their alignment. The
// text is inset by the frame width plus PadX on each side; the first line starts h x
// LineSpacing below the top frame and lines follow with pitch h x (1 + LineSpacing). On the
// printer a batch, when given, gathers what the box paints instead.
void DrawTextBox(QPainter& canvas, const TSheet& place, const TTextBox& box,
                 const TTextMeasure& measure, const TBoxTarget& target, TBoxBatch* batch = nullptr);

// Text as DrawText shows it: carriage returns and line feeds make line breaks.
QString DisplayText(const QString& s);

}  // namespace platdoc
