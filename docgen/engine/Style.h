#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "DocFont.h"

namespace platdoc {

struct TTextBox;

// A named set of cell formatting declared in a template.
class TStyle {
  public:
    TDocFont Font;  // "Arial", 10 pt
    QColor BackColor = Qt::white;
    QColor FrameColor = Qt::black;
    long double LineSpacing = 0.1;  // gap between lines as a fraction of the line height
    int Alignment = taLeftJustify;  // 0 left, 1 right, 2 centre, 3 justified
    QString Name = QStringLiteral("Normal");
};

// The styles of a document in template order; owns them.
using TStyleList = std::vector<std::unique_ptr<TStyle>>;

// The first style named exactly `name` (case-sensitive), or null.
TStyle* FindStyle(const TStyleList& styles, const QString& name);

// Gives a cell (or any text box) the style's frame and background colours, font and line
// spacing, and its alignment when the markup asks for it. The box keeps its own character set
// and resolution of the font.
void ApplyStyle(const TStyle& style, TTextBox& box, bool withAlignment);

}  // namespace platdoc
