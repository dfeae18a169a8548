#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "Rounding.h"

namespace platdoc {

// Page units of the generator. Margins and the grid step are in 1/26 inch, frame line widths in
// 1/260 inch; derived geometry is in printer pixels. Arithmetic between conversions stays in
// extended precision; only values stored in integer fields are rounded (halves to even).
namespace units {

constexpr int kGridUnitsPerInch = 26;    // margins, grid step
constexpr int kFrameUnitsPerInch = 260;  // frame line widths
constexpr int kRussianCharset = 204;

// A length in 1/26 inch as unrounded printer pixels at dpi.
inline long double GridUnitsToPx(long double value, int dpi) {
    return value / kGridUnitsPerInch * dpi;
}

// A frame width in 1/260 inch as unrounded printer pixels at dpi.
inline long double FrameToPxF(long double frame, int dpi) {
    return dpi * frame / kFrameUnitsPerInch;
}

// Rounds to the nearest whole pixel, halves to even. Geometry past 32 bits cannot be drawn:
// such a value saturates instead of wrapping round to a small or negative size.
inline int Round(long double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<long double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<long double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(RoundHalfEven(static_cast<double>(value)));
}

// A frame width in 1/260 inch as a whole number of one-pixel lines at dpi.
inline int FrameToPx(long double frame, int dpi) {
    return Round(FrameToPxF(frame, dpi));
}

// Pixel height of a font of the given points at ppi pixels per inch.
inline int FontPixelSize(int points, int ppi) {
    return Round(static_cast<long double>(points) * ppi / 72);
}

// Height in printer pixels of a label whose height follows its n lines of text: the line
// spacing is counted between lines, n - 1 times. lineHeight and padY in printer pixels; frames
// in 1/260 inch.
inline int LabelTextHeightPx(int lines, int lineHeight, long double lineSpacing, int padY,
                             int frameTop, int frameBottom, int dpiY) {
    const long double h = lineHeight;
    return Round(lines * h + (lines - 1) * lineSpacing * h + 2 * padY + FrameToPxF(frameTop, dpiY) +
                 FrameToPxF(frameBottom, dpiY));
}

// Height in printer pixels of a table cell with n lines (at least 1): the spacing is counted
// n times, once above the first line as well.
inline int CellTextHeightPx(int lines, int lineHeight, long double lineSpacing, int padY,
                            int frameTop, int frameBottom, int dpiY) {
    const int n = lines < 1 ? 1 : lines;
    const long double h = lineHeight;
    return Round(n * h + n * lineSpacing * h + 2 * padY + FrameToPxF(frameTop, dpiY) +
                 FrameToPxF(frameBottom, dpiY));
}

// Height of a cell whose text does not size its row (hidden or spanning rows).
inline int CellMinimalHeightPx(int padY, int frameTop, int frameBottom, int dpiY) {
    return Round(2 * padY + FrameToPxF(frameTop, dpiY) + FrameToPxF(frameBottom, dpiY));
}

}  // namespace units
}  // namespace platdoc
