#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "DocGenUnits.h"

namespace platdoc {

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Horizontal alignment of texts; the values are those stored in templates and documents.
enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2, taJustify = 3 };

// A font as the generator keeps it: name, size in points, colour, style flags, character set
// and the pixels per inch its pixel height is computed for.
struct TDocFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10;  // points
    QColor Color = Qt::black;
    int Style = 0;  // TFontStyle flags
    int Charset = units::kRussianCharset;
    int PixelsPerInch = 96;

    // Pixel height at PixelsPerInch.
    int PixelHeight() const { return units::FontPixelSize(Size, PixelsPerInch); }
    // The Qt font at the pixel height for PixelsPerInch. Hinting is off so that advances are the
    // same on the measuring image, the screen image and the printer.
    QFont ToQFont() const;
    // The font of a canvas of the given resolution: Russian character set, ppi pixels per inch.
    TDocFont ForCanvas(int ppi) const;

    bool operator==(const TDocFont& other) const;
    bool operator!=(const TDocFont& other) const { return !(*this == other); }
};

// Copies size, colour, name and style; the character set and pixels per inch of dest stay.
void CopyFont(TDocFont& dest, const TDocFont& src);

}  // namespace platdoc
