/*
 * Finds a style by its exact name and copies its formatting onto a text box; the pointer returned
 * stays owned by the list and is valid only while its entry exists.
 */
#include "Style.h"

#include "TextBox.h"

namespace platdoc {

TStyle* FindStyle(const TStyleList& styles, const QString& name) {
    for (const auto& style : styles) {
        if (style->Name == name) {
            return style.get();
        }
    }
    return nullptr;
}

void ApplyStyle(const TStyle& style, TTextBox& box, bool withAlignment) {
    box.FrameColor = style.FrameColor;
    box.BackColor = style.BackColor;
    CopyFont(box.Font, style.Font);
    box.LineSpacing = style.LineSpacing;
    if (withAlignment) {
        box.Alignment = style.Alignment;
    }
}

}  // namespace platdoc
