#pragma once

#include <QString>
#include <QtGlobal>

namespace platdoc {

// The range a number read from a template or document file must lie in. A value outside it is
// refused with the file and the line, so that no image, loop, count or sum is ever sized from a
// value the layout cannot hold.
struct TValueRange {
    qint64 Min;
    qint64 Max;
    bool Contains(qint64 value) const { return Min <= value && value <= Max; }
};

struct TFloatRange {
    double Min;
    double Max;
    bool Contains(double value) const { return Min <= value && value <= Max; }
};

namespace file_ranges {

// Any 32-bit value: fields that only select or are compared (paper codes, query kinds).
inline constexpr TValueRange kAnyInt{INT32_MIN, INT32_MAX};
// Frame line widths, 1/260 inch: up to one inch, far beyond any ruled line of a form.
inline constexpr TValueRange kFrame{0, 260};
// Margins, 1/26 inch: up to five inches on each side.
inline constexpr TValueRange kBorder{0, 130};
// Font size in points: up to 200 (about 7 cm letters).
inline constexpr TValueRange kFontSize{1, 200};
// Line spacing as a fraction of the line height.
inline constexpr TFloatRange kLineSpacing{0, 10};
// Alignment 0..3, group mode 0..3, variable kind 0..3.
inline constexpr TValueRange kAlignment{0, 3};
inline constexpr TValueRange kGroupMode{0, 3};
inline constexpr TValueRange kVarKind{0, 3};
// Columns and rows a table is saved with: as many columns as a table can have, and rows within
// the grid's rows.
inline constexpr TValueRange kTableColumns{1, 100};
inline constexpr TValueRange kTableRows{1, 1000000};
// Columns of a table; a column number (group column) and a column span.
inline constexpr TValueRange kColumnIndex{0, 99};
// Horizontal grid cells: positions and widths (wider than any paper; the sheet clamps them).
inline constexpr TValueRange kGridX{-1000, 1000};
inline constexpr TValueRange kGridWidth{0, 1000};
// Vertical grid rows of the sheet: heights, the rows a cell spans, 1-based table rows. A
// million rows at the usual grid step is more than a hundred thousand A4 pages, and positions
// built from them stay far inside 32 bits.
inline constexpr TValueRange kGridRows{0, 1000000};
// Anchor offsets: rows below the anchor (or the body row); negative ones reach into the header.
inline constexpr TValueRange kAnchorOffset{-1000000, 1000000};
inline constexpr TValueRange kAnchorId{0, INT32_MAX};
// Header and footer band heights in grid rows.
inline constexpr TValueRange kBandHeight{0, 100};
// Input and output variables of one query.
inline constexpr TValueRange kVarCount{0, 10000};
// A component's place on the sheet, anchor included.
inline constexpr TValueRange kSheetRow{-1000000, 2000000};

}  // namespace file_ranges

// "'9x' - неверное целое число"
QString NotIntegerText(const QString& line);
// "'9x' - неверное число с плавающей точкой"
QString NotFloatText(const QString& line);
// "'2147483647' - значение вне диапазона 0..260"
QString OutOfRangeText(const QString& line, qint64 min, qint64 max);
QString OutOfRangeText(const QString& line, double min, double max);
// "file:17: text"; the line is 1-based.
QString AtFileLine(const QString& fileName, int line, const QString& text);

}  // namespace platdoc
