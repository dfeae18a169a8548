#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include <vector>

namespace platdoc {

// A named set of cell formatting declared in a template.
class TStyle {
  public:
    TStyle();

    QFont Font;
    QColor BackColor;
    QColor FrameColor;
    double LineSpacing = 0.1;  // gap between lines as a fraction of the line height
    int Alignment = 0;         // 0 left, 1 right, 2 centre, 3 justified
    QString Name;
};

// The styles of a document in template order; owns them.
using TStyleList = std::vector<std::unique_ptr<TStyle>>;

// The first style named exactly `name` (case-sensitive), or null.
TStyle* FindStyle(const TStyleList& styles, const QString& name);

// Gives a cell the style's frame and background colours, font and line spacing, and its
// alignment when the markup asks for it. Works with any cell class that has these setters.
template <class Cell>
void ApplyStyle(const TStyle& style, Cell& cell, bool withAlignment) {
    cell.SetFrameColor(style.FrameColor);
    cell.SetBackColor(style.BackColor);
    cell.SetFont(style.Font);
    cell.SetLineSpacing(style.LineSpacing);
    if (withAlignment) {
        cell.SetAlignment(style.Alignment);
    }
}

}  // namespace platdoc
