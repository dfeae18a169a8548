/*
 * Turns a stored font description into a QFont, and compares, copies and adapts such descriptions.
 */
#include "DocFont.h"

namespace platdoc {

QFont TDocFont::ToQFont() const {
    QFont font(Name);
    // Qt refuses a pixel size of zero or less, so one pixel is the floor.
    font.setPixelSize(std::max(1, PixelHeight()));
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TDocFont TDocFont::ForCanvas(int ppi) const {
    TDocFont font = *this;
    font.Charset = units::kRussianCharset;
    font.PixelsPerInch = ppi;
    return font;
}

bool TDocFont::operator==(const TDocFont& other) const {
    return Name == other.Name && Size == other.Size && Color == other.Color &&
           Style == other.Style && Charset == other.Charset && PixelsPerInch == other.PixelsPerInch;
}

// Charset and PixelsPerInch of dest stay as they were, so operator== may still report a difference
// afterwards.
void CopyFont(TDocFont& dest, const TDocFont& src) {
    dest.Size = src.Size;
    dest.Color = src.Color;
    dest.Name = src.Name;
    dest.Style = src.Style;
}

}  // namespace platdoc
