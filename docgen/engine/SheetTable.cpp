/*
 * Lays out, draws and hit-tests a table whose cells are stored column by column and measured in
 * printer pixels. Layout decides which cells merges hide, gives merged cells their summed width,
 * wraps the text and brings each row to one height. DrawPass then walks the result, drawing it or
 * only recording row tops, column lefts and row-spanning cells, which DrawRows later uses to
 * repaint a band. LayoutDirty tells the layout that ordinary cells must be wrapped again, while
 * UpdateLock and FBusy make Layout and DrawPass return at once.
 */
#include "SheetTable.h"

#include <QPainter>
#include <algorithm>

#include "PrintDevice.h"
#include "Progress.h"

namespace platdoc {

const QString kFormattingTableText = QStringLiteral("идет форматирование таблицы...");
const QString kDrawingTableText = QStringLiteral("идет отрисовка таблицы...");

namespace {

using units::Round;

// The array keeps one column more than a table can use.
constexpr int kArrayCols = TSheetTable::kMaxCols + 1;
constexpr int kDefaultColWidth = 4;  // grid cells
constexpr int kDefaultFrame = 2;     // 1/260 inch
constexpr qint64 kEventsIntervalMs = 16;

}  // namespace

// ---- cell ----

TBrixCell::TBrixCell(TSheet* place) : Place(place) {}

// The cached lines belong to the old text, so they are invalidated before TextChanged wraps; Wrap
// compares width, side extras and font but not the text itself.
void TBrixCell::SetText(const QString& s) {
    FText = Place->HostText(TTextPlace::Cell, s, nullptr, this);
    FLinesValid = false;
    TextChanged();
}

void TBrixCell::TextChanged() {
    Wrap();
    // DrawPass sets Table on cells that have none. Until then a text change wraps the cell alone
    // and neither marks nor repaints a table.
    if (Table) {
        Table->LayoutDirty = true;
        Table->Repaint();
    }
}

void TBrixCell::SetTextOf(const TBrixCell& from) {
    FText = Place->HostText(TTextPlace::Cell, from.FText, nullptr, this);
    // A page's copy of a cell keeps the lines of its source (one list, shared) when the text
    // came through unchanged; Wrap still checks that they fit this cell.
    FLinesValid = from.FLinesValid && FText == from.FText;
    // The width, extra and font travel with the lines because Wrap compares them with this cell's
    // own. Lines made for 200 pixels are therefore rebuilt if this cell turns out to be 150 wide.
    if (FLinesValid) {
        Lines = from.Lines;
        FLinesWidth = from.FLinesWidth;
        FLinesExtra = from.FLinesExtra;
        FLinesFont = from.FLinesFont;
    }
    TextChanged();
}

void TBrixCell::PrepareFont() {
    FCanvasFont = Font.ForCanvas(Place->PrinterDpiY).ToQFont();
}

int TBrixCell::LineExtra() const {
    return LineExtraPx(*Place, *this);
}

int TBrixCell::MeasureLine(const QString& s) {
    PrepareFont();
    return TTextMeasure(FCanvasFont).TextWidth(s) + LineExtra();
}

QString TBrixCell::BreakWord(const QString& word) {
    PrepareFont();
    const TTextMeasure measure(FCanvasFont);
    // The pieces are appended to Lines, which then no longer match a wrap of FText; dropping the
    // cache makes the next Wrap rebuild them.
    FLinesValid = false;
    return TTextWrapper(measure, LineExtra(), PrnWidth).BreakWord(word, Lines);
}

void TBrixCell::Wrap() {
    PrepareFont();
    PrnWidth = Place->GridWidthToPx(GridWidth);
    const int extra = LineExtra();
    // A table lays out every cell again and again (after filling, on each page piece); the lines
    // only change with the text, the width, the side frames and paddings or the font.
    if (!FLinesValid || PrnWidth != FLinesWidth || extra != FLinesExtra ||
        FCanvasFont != FLinesFont) {
        const TTextMeasure measure(FCanvasFont);
        Lines = TTextWrapper(measure, extra, PrnWidth).Wrap(FText);
        FLinesValid = true;
        FLinesWidth = PrnWidth;
        FLinesExtra = extra;
        FLinesFont = FCanvasFont;
    }
    // Recalculated even when the lines are kept: line spacing, vertical padding and the top and
    // bottom frames change the height but are not among the values compared above.
    PrnHeight = TextHeightPx();
}

// The height the text itself needs, whatever PrnHeight holds after Layout has levelled the row. It
// relies on Lines and FCanvasFont, so Wrap must have run first.
int TBrixCell::TextHeightPx() const {
    const int h = TTextMeasure(FCanvasFont).TextHeight();
    return units::CellTextHeightPx(Lines.size(), h, LineSpacing, Place->PadY, FrameTop, FrameBottom,
                                   Place->PrinterDpiY);
}

// ---- table ----

TSheetTable::TSheetTable(TSheet* owner) : TSheetComponent(owner) {
    // Only the columns in use hold rows: a long table or a page's piece of it must not pay for
    // a hundred columns of empty places.
    FCells.resize(kArrayCols);
    FCells[0].resize(1);
    auto cell = std::make_unique<TBrixCell>(owner);
    cell->Alignment = taLeftJustify;
    cell->FrameLeft = cell->FrameRight = cell->FrameTop = cell->FrameBottom = kDefaultFrame;
    cell->LineSpacing = 0.1;
    cell->BackColor = Qt::white;
    cell->FrameColor = Qt::black;
    cell->SetText(QString());
    cell->GridWidth = kDefaultColWidth;
    cell->GridHeight = 2;
    // This cell is the root of the table's look: SetColCount and SetRowCount build each new cell
    // from its neighbour, so its alignment, frames, colours and font spread as the table grows.
    FCells[0][0] = std::move(cell);
    ColGridWidth.fill(kDefaultColWidth);
    ColWidth.fill(0);
    UpdateColumnWidths();
    PrepareCellFont(*FCells[0][0]);
}

TSheetTable::~TSheetTable() = default;

// Indices outside the table are clamped, so column 7 of a 3-column table gives column 2. The
// result is null, after an error is reported, when the place holds no cell. The table keeps
// ownership of the cell.
TBrixCell* TSheetTable::GetCell(int col, int row) const {
    col = std::clamp(col, 0, FColCount - 1);
    row = std::clamp(row, 0, FRowCount - 1);
    TBrixCell* cell = nullptr;
    if (col < static_cast<int>(FCells.size()) && row < static_cast<int>(FCells[col].size())) {
        cell = FCells[col][row].get();
    }
    if (!cell) {
        Place()->Diagnostics().Error(
            QStringLiteral("Поймано!!! x=%1 y=%2rx =%3").arg(col).arg(row).arg(2));
    }
    return cell;
}

// Takes ownership and destroys the cell that was there, so pointers to that one become invalid.
// The column must already have been resized to hold the row.
void TSheetTable::SetCell(int col, int row, std::unique_ptr<TBrixCell> cell) {
    col = std::clamp(col, 0, FColCount - 1);
    row = std::clamp(row, 0, FRowCount - 1);
    FCells[col][row] = std::move(cell);
}

// Copies the model's look, grid size and font, but neither its text nor its merge spans: the new
// cell starts empty. The returned pointer stays owned by the table.
TBrixCell* TSheetTable::NewCellLike(const TBrixCell& model, int col, int row) {
    auto cell = std::make_unique<TBrixCell>(Place());
    cell->Alignment = model.Alignment;
    cell->FrameLeft = model.FrameLeft;
    cell->FrameRight = model.FrameRight;
    cell->FrameTop = model.FrameTop;
    cell->FrameBottom = model.FrameBottom;
    cell->LineSpacing = model.LineSpacing;
    cell->BackColor = model.BackColor;
    cell->FrameColor = model.FrameColor;
    cell->SetText(QString());
    cell->GridWidth = model.GridWidth;
    cell->GridHeight = model.GridHeight;
    cell->Font.Name = model.Font.Name;
    cell->Font.Size = model.Font.Size;
    cell->Font.Style = model.Font.Style;
    cell->Font.PixelsPerInch = model.Font.PixelsPerInch;
    cell->Font.Color = model.Font.Color;
    TBrixCell* result = cell.get();
    SetCell(col, row, std::move(cell));
    return result;
}

void TSheetTable::SetColCount(int value) {
    if (value == FColCount) {
        return;
    }
    value = std::clamp(value, 1, kMaxCols);
    for (int c = value; c < FColCount; ++c) {
        FCells[c].clear();
        FCells[c].shrink_to_fit();
    }
    const int old = FColCount;
    // The count has to change before the new columns are filled, because GetCell and SetCell clamp
    // to it. Growing from 2 to 4 with the old count in place, SetCell for column 2 would land on
    // column 1 and overwrite it.
    FColCount = value;
    // Left to right, since each new column copies the one before it: column 2 from column 1, then
    // column 3 from the new column 2.
    for (int c = old; c < value; ++c) {
        FCells[c].resize(FRowCount);
        for (int r = 0; r < FRowCount; ++r) {
            NewCellLike(*GetCell(c - 1, r), c, r);
        }
        ColGridWidth[c] = ColGridWidth[c - 1];
    }
    UpdateColumnWidths();
    Repaint();
}

void TSheetTable::SetRowCount(int value) {
    if (value == FRowCount) {
        return;
    }
    value = std::max(1, value);
    for (int c = 0; c < FColCount; ++c) {
        FCells[c].resize(value);  // frees the cells of removed rows
    }
    const int old = FRowCount;
    FRowCount = value;
    // All columns already have the new length, but the added places are empty pointers. Filling
    // row by row from the top means the row above is complete when it serves as the model.
    for (int r = old; r < value; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            NewCellLike(*GetCell(c, r - 1), c, r);
        }
    }
    Repaint();
}

// While UpdateLock is set, Layout, DrawPass and Refresh return without doing anything, so a series
// of changes costs one repaint here.
void TSheetTable::EndUpdate() {
    UpdateLock = false;
    Repaint();
}

// ColWidth holds ColGridWidth converted to printer pixels, and CellAt finds columns by it. After a
// change to the grid widths this must run again, or hits are judged by the old widths.
void TSheetTable::UpdateColumnWidths() {
    for (int c = 0; c < kMaxCols; ++c) {
        ColWidth[c] = Place()->GridWidthToPx(ColGridWidth[c]);
    }
}

void TSheetTable::UpdatePosition() {
    TSheet& wp = *Place();
    PrnLeft = wp.GridColToX(GridX);
    PrnTop = wp.GridRowToY(GridY);
    ShowAt(wp.ScreenX(PrnLeft), wp.ScreenY(PrnTop));
}

void TSheetTable::UpdateMergeVisibility() {
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            FCells[c][r]->Visible = true;
        }
    }
    // The order matters, because a cell that is already hidden is skipped and hides nothing
    // itself. Merge values count the extra cells: MergeCols of 2 covers three columns, cut off at
    // the table's edge. With one extra row and one extra column at 0,0, the cells at 1,0 and 0,1
    // are hidden, while 1,1 stays visible.
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            const TBrixCell& cell = *FCells[c][r];
            if (!cell.Visible) {
                continue;
            }
            if (cell.MergeRows > 0) {
                for (int i = r + 1; i <= std::min(r + cell.MergeRows, FRowCount - 1); ++i) {
                    FCells[c][i]->Visible = false;
                }
            }
            if (cell.MergeCols > 0) {
                for (int i = c + 1; i <= std::min(c + cell.MergeCols, FColCount - 1); ++i) {
                    FCells[i][r]->Visible = false;
                }
            }
        }
    }
}

void TSheetTable::ProgressStart(int steps, int phase) {
    FProgress = 0;
    if (IProgress* progress = Place()->Progress) {
        progress->ShowProgress(phase == 0 ? kFormattingTableText : kDrawingTableText, steps, 0);
    }
    LetEventsRun();
    FEventsShown.start();
}

void TSheetTable::LetEventsRun() {
    // The engine runs no event loop: a window showing the table runs its own here.
    if (View()) {
        View()->LetEventsRun();
    }
}

void TSheetTable::ProgressStep() {
    ++FProgress;
    if (IProgress* progress = Place()->Progress) {
        progress->SetProgressPosition(FProgress);
    }
    // Pending events (a repaint, the abort button) run about once a frame: running them for
    // each of a long table's million cells cost more than laying the cells out.
    if (FEventsShown.hasExpired(kEventsIntervalMs)) {
        LetEventsRun();
        FEventsShown.start();
    }
}

void TSheetTable::ProgressEnd() {
    if (IProgress* progress = Place()->Progress) {
        progress->HideProgress();
    }
}

void TSheetTable::Layout() {
    // Progress steps let the window's events run in the middle of a pass, and such an event may
    // ask for another layout; FBusy turns that call away while the cells are half measured.
    if (UpdateLock || FBusy) {
        return;
    }
    FBusy = true;
    TSheet& wp = *Place();
    UpdatePosition();
    UpdateMergeVisibility();
    const bool progress = ShowProgress;
    if (progress) {
        // Two of the passes below step once per cell, hence the doubling: 10 columns by 100 rows
        // make 2000 steps.
        ProgressStart(FColCount * FRowCount * 2, 0);
    }
    // Every cell goes back to the width of its own column first, because a cell merged in an
    // earlier layout still carries the sum of several.
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            FCells[c][r]->GridWidth = ColGridWidth[c];
        }
    }
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            if (progress) {
                ProgressStep();
            }
            TBrixCell& cell = *FCells[c][r];
            if (cell.Visible && cell.MergeCols > 0) {
                int width = 0;
                for (int i = c; i <= std::min(c + cell.MergeCols, FColCount - 1); ++i) {
                    width += ColGridWidth[i];
                }
                // With columns of 4, 4 and 6 cells and MergeCols of 2, the first cell becomes 14
                // wide. It is wrapped at once, even when LayoutDirty is not set, because its span
                // may have changed.
                cell.GridWidth = width;
                cell.Wrap();
            }
        }
    }
    for (int r = 0; r < FRowCount; ++r) {
        int h = 0;
        for (int c = 0; c < FColCount; ++c) {
            if (progress) {
                ProgressStep();
            }
            TBrixCell& cell = *FCells[c][r];
            if (cell.MergeRows != 0 || !cell.Visible) {
                // A visible cell spanning rows still needs its lines for its current width,
                // else it is drawn with the width it had when its text was set.
                if (cell.Visible && LayoutDirty) {
                    cell.Wrap();
                }
                PrepareCellFont(cell);
                // Replaces the text height that Wrap may have set. Otherwise a long text spanning
                // three rows would stretch its first row alone; GrowRowsUnderSpans finds it room
                // afterwards.
                cell.PrnHeight = units::CellMinimalHeightPx(wp.PadY, cell.FrameTop,
                                                            cell.FrameBottom, wp.PrinterDpiY);
            } else if (LayoutDirty) {
                cell.Wrap();
            }
            h = std::max(h, cell.PrnHeight);
        }
        // Hidden and spanning cells get the row's height too, so RowHeight can read it from
        // whichever cell qualifies first.
        for (int c = 0; c < FColCount; ++c) {
            FCells[c][r]->PrnHeight = h;
        }
    }
    // Needs the final height of every row a span covers, so it follows the loop over all rows, and
    // it comes before the totals because it can make rows taller.
    GrowRowsUnderSpans();
    LayoutDirty = false;
    PrnHeight = 0;
    for (int r = 0; r < FRowCount; ++r) {
        PrnHeight += RowHeight(r);
    }
    PrnWidth = 0;
    for (int c = 0; c < FColCount; ++c) {
        PrnWidth += ColumnWidth(c);
    }
    FScreenWidth = std::max(0, wp.ScreenX(PrnWidth));
    FScreenHeight = std::max(0, wp.ScreenY(PrnHeight));
    ShowSized(FScreenWidth, FScreenHeight);
    GridWidth = wp.PxToGridWidth(PrnWidth);
    if (progress) {
        ProgressEnd();
    }
    FBusy = false;
}

// The last row is never removed: with 10 rows, first 4 and count 20 drop rows 4 to 8. Nothing is
// laid out again here, and the row tops from an earlier DrawPass no longer match the count, so
// DrawRows draws nothing until the next walk.
void TSheetTable::DropRows(int first, int count) {
    first = std::clamp(first, 0, FRowCount - 1);
    count = std::clamp(count, 0, FRowCount - 1 - first);  // a table keeps a row
    if (count == 0) {
        return;
    }
    for (int c = 0; c < FColCount; ++c) {
        FCells[c].erase(FCells[c].begin() + first, FCells[c].begin() + first + count);
    }
    FRowCount -= count;
    // Keeps a running total. After 100 rows have been dropped from the top, the row now at index 3
    // was once row 103.
    DroppedRows += count;
}

// Measures a range of rows without walking the whole table. Only column merges are considered: a
// cell with MergeRows is sized in its own row like the others. LayoutDirty is read but not
// cleared, so further ranges are wrapped as well, and the table's total size is left as it was.
void TSheetTable::LayoutRows(int first, int last) {
    TSheet& wp = *Place();
    first = std::max(0, first);
    last = std::min(last, FRowCount - 1);
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            FCells[c][r]->Visible = true;
            FCells[c][r]->GridWidth = ColGridWidth[c];
        }
        for (int c = 0; c < FColCount; ++c) {
            TBrixCell& cell = *FCells[c][r];
            if (cell.Visible && cell.MergeCols > 0) {
                const int end = std::min(c + cell.MergeCols, FColCount - 1);
                for (int i = c + 1; i <= end; ++i) {
                    FCells[i][r]->Visible = false;
                }
            }
        }
        for (int c = 0; c < FColCount; ++c) {
            TBrixCell& cell = *FCells[c][r];
            if (cell.Visible && cell.MergeCols > 0) {
                int width = 0;
                for (int i = c; i <= std::min(c + cell.MergeCols, FColCount - 1); ++i) {
                    width += ColGridWidth[i];
                }
                cell.GridWidth = width;
                cell.Wrap();
            }
        }
        int h = 0;
        for (int c = 0; c < FColCount; ++c) {
            TBrixCell& cell = *FCells[c][r];
            if (!cell.Visible) {
                PrepareCellFont(cell);
                cell.PrnHeight = units::CellMinimalHeightPx(wp.PadY, cell.FrameTop,
                                                            cell.FrameBottom, wp.PrinterDpiY);
            } else if (LayoutDirty) {
                cell.Wrap();
            }
            h = std::max(h, cell.PrnHeight);
        }
        for (int c = 0; c < FColCount; ++c) {
            FCells[c][r]->PrnHeight = h;
        }
    }
}

// The result is inclusive: MergeRows of 2 at row 3 gives row 5, or row 4 if the table has only
// five rows.
int TSheetTable::LastSpannedRow(int col, int row) const {
    return std::min(row + FCells[col][row]->MergeRows, FRowCount - 1);
}

int TSheetTable::SpanHeight(int col, int row) const {
    int height = 0;
    for (int r = row; r <= LastSpannedRow(col, row); ++r) {
        height += RowHeight(r);
    }
    return height;
}

void TSheetTable::GrowRowsUnderSpans() {
    // A cell spanning rows is drawn over all of them; when its text needs more room than they
    // give together, the last of them grows (unless no cell there sizes it: it stays 0 high).
    for (int r = 0; r < FRowCount; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            const TBrixCell& cell = *FCells[c][r];
            if (!cell.Visible || cell.MergeRows <= 0) {
                continue;
            }
            // If the text needs 90 pixels and its two rows give 30 each, 30 are missing and the
            // second row grows to 60. Spans examined later see the grown height, so another cell
            // over the same rows that needs 80 adds nothing.
            const int missing = cell.TextHeightPx() - SpanHeight(c, r);
            const int last = LastSpannedRow(c, r);
            if (missing > 0 && RowHeight(last) > 0) {
                // The whole row grows, not just one cell, which keeps the equal heights that
                // RowHeight depends on.
                for (int i = 0; i < FColCount; ++i) {
                    FCells[i][last]->PrnHeight += missing;
                }
            }
        }
    }
}

void TSheetTable::Render(QPainter& canvas) {
    DrawPass(&canvas);
}

// A null canvas draws nothing but still records the row tops, column lefts and spans that DrawRows
// needs, and gives cells without a Table this one. Heights and widths are taken as they stand, so
// Layout must come first.
void TSheetTable::DrawPass(QPainter* canvas) {
    if (UpdateLock || FBusy) {
        return;
    }
    FBusy = true;
    const bool progress = ShowProgress;
    if (progress) {
        ProgressStart(FRowCount * FColCount, 1);
    }
    // Origins accumulate as CellOrigin gives them, once for the whole drawing.
    FColLefts.assign(FColCount + 1, 0);
    for (int c = 0; c < FColCount; ++c) {
        FColLefts[c + 1] = FColLefts[c] + ColumnWidth(c);
    }
    // Cells spanning rows are drawn after the rows they cover: a cell spanning columns too
    // leaves the cells diagonally below it visible, and it must lie over them.
    FSpans.clear();
    // On the printer the other cells, which never overlap, paint together: backgrounds, frames,
    // then texts. The paper shows through white backgrounds where nothing was printed before.
    const bool printer = canvas && canvas == Place()->Device().Canvas();
    TBoxBatch batch;
    if (printer) {
        // Asked before any cell paints, so the answer describes the paper beneath the table and
        // not the table itself.
        batch.BlankPaper = Place()->PaperBlank(QRect(PrnLeft, PrnTop, PrnWidth, PrnHeight));
    }
    FRowTops.assign(FRowCount + 1, 0);
    int top = 0;
    for (int r = 0; r < FRowCount; ++r) {
        FRowTops[r] = top;
        for (int c = 0; c < FColCount; ++c) {
            TBrixCell& cell = *FCells[c][r];
            if (!cell.Table) {
                cell.Table = this;
                // A newly adopted cell makes the next Layout wrap the visible cells again.
                LayoutDirty = true;
            }
            if (progress) {
                ProgressStep();
            }
            if (cell.Visible && cell.MergeRows > 0) {
                FSpans.push_back({c, r, top, FColLefts[c], SpanHeight(c, r)});
            } else if (canvas) {
                DrawCell(*canvas, cell, top, FColLefts[c], cell.PrnHeight,
                         printer ? &batch : nullptr);
            }
        }
        top += RowHeight(r);
    }
    // The extra entry is the table's bottom edge, so every row has both a top and a bottom here:
    // heights of 20, 30 and 10 give 0, 20, 50, 60.
    FRowTops[FRowCount] = top;
    if (printer) {
        // The batch goes out before the row-spanning cells, which have to lie over it.
        batch.Paint(*canvas);
    }
    if (canvas) {
        for (const TSpanCell& span : FSpans) {
            DrawCell(*canvas, *FCells[span.Col][span.Row], span.Top, span.Left, span.Height);
        }
    }
    GridHeight = Place()->PxToGridHeight(PrnHeight) + 1;
    if (progress) {
        ProgressEnd();
    }
    FBusy = false;
}

// Repaints the band from top to bottom, both inclusive, using the positions of the last DrawPass.
// The check below notices a changed number of rows or columns but not changed heights, so after a
// new Layout a DrawPass must run first.
void TSheetTable::DrawRows(QPainter& canvas, int top, int bottom) {
    if (static_cast<int>(FRowTops.size()) != FRowCount + 1 ||
        static_cast<int>(FColLefts.size()) != FColCount + 1) {
        return;  // not walked yet at this shape: nothing laid out to draw
    }
    // The first row whose bottom reaches top, by the row tops (they never decrease); rows no
    // pixel high there still draw their frames.
    int r = static_cast<int>(std::lower_bound(FRowTops.begin() + 1, FRowTops.end(), top) -
                             (FRowTops.begin() + 1));
    for (; r < FRowCount && FRowTops[r] <= bottom; ++r) {
        for (int c = 0; c < FColCount; ++c) {
            TBrixCell& cell = *FCells[c][r];
            if (!(cell.Visible && cell.MergeRows > 0)) {
                DrawCell(canvas, cell, FRowTops[r], FColLefts[c], cell.PrnHeight);
            }
        }
    }
    // Spans are tested on their own because one may begin far above the band and still reach into
    // it. They come last here too, over the ordinary cells.
    for (const TSpanCell& span : FSpans) {
        if (span.Top <= bottom && span.Top + span.Height >= top) {
            DrawCell(canvas, *FCells[span.Col][span.Row], span.Top, span.Left, span.Height);
        }
    }
}

void TSheetTable::PrepareCellFont(TBrixCell& cell) {
    cell.PrepareFont();
}

void TSheetTable::RenderCell(QPainter& canvas, TBrixCell& cell, int top, int left) {
    DrawCell(canvas, cell, top, left, cell.PrnHeight);
}

// The height is a separate argument because a row-spanning cell is drawn over all its rows, while
// its PrnHeight is that of its first row.
void TSheetTable::DrawCell(QPainter& canvas, TBrixCell& cell, int top, int left, int height,
                           TBoxBatch* batch) {
    PrepareCellFont(cell);
    if (!cell.Visible) {
        return;
    }
    const TSheet& wp = *Place();
    TBoxTarget target = BoxTarget(canvas);
    target.Left = left;
    target.Top = top;
    target.PrnWidth = cell.PrnWidth;
    target.PrnHeight = height;
    target.RoundFirstSpacing = true;
    DrawTextBox(canvas, wp, cell, TTextMeasure(cell.CanvasFont()), target, batch);
}

void TSheetTable::PrintOn() {
    QPainter* canvas = Place()->Device().Canvas();
    const bool progress = ShowProgress;
    // Layout and Render read ShowProgress, so it is switched off for both and put back afterwards.
    // Without a print canvas the table is still laid out.
    ShowProgress = false;
    Layout();
    if (canvas) {
        Render(*canvas);
    }
    ShowProgress = progress;
}

// Reads the first visible cell that spans no further rows, which is enough once a layout has
// levelled the row. A row with no such cell, one wholly covered by spans for instance, is 0 high.
int TSheetTable::RowHeight(int row) const {
    for (int c = 0; c < FColCount; ++c) {
        const TBrixCell& cell = *FCells[c][row];
        if (cell.Visible && cell.MergeRows == 0) {
            return cell.PrnHeight;
        }
    }
    return 0;
}

// The offset is relative to the table's own corner. Each call adds up all columns and rows before
// the cell, which is why DrawPass accumulates the sums itself instead of calling this for each
// cell.
QPoint TSheetTable::CellOrigin(int col, int row) const {
    int left = 0;
    for (int c = 0; c < col; ++c) {
        left += ColumnWidth(c);
    }
    int top = 0;
    for (int r = 0; r < row; ++r) {
        top += RowHeight(r);
    }
    return QPoint(left, top);
}

QPoint TSheetTable::CellAt(int x, int y) const {
    int top = 0;
    for (int r = 0; r < FRowCount; ++r) {
        int left = 0;
        for (int c = 0; c < FColCount; ++c) {
            const TBrixCell& cell = *FCells[c][r];
            // Both edges count as inside, so a point on a shared border goes to the cell found
            // first: with two columns 50 wide, x of 50 belongs to column 0.
            if (left <= x && x <= left + ColWidth[c] && top <= y && y <= top + cell.PrnHeight) {
                return cell.Visible ? QPoint(c, r) : CoveringCell(c, r);
            }
            left += ColWidth[c];
        }
        top += RowHeight(r);
    }
    // Callers must test for this value before passing it on, since GetCell would clamp it to the
    // first cell.
    return QPoint(-1, -1);
}

QPoint TSheetTable::CoveringCell(int col, int row) const {
    // Visibility is decided top to bottom, left to right, and a visible cell hides everything
    // its spans reach, so the nearest visible cell above or to the left reaching here is it.
    for (int r = row - 1; r >= 0; --r) {
        // A visible cell that does not reach this far is passed over: from row 1, MergeRows of 2
        // reaches row 3 but not row 4.
        const TBrixCell& cell = *FCells[col][r];
        if (cell.Visible && r + cell.MergeRows >= row) {
            return QPoint(col, r);
        }
    }
    for (int c = col - 1; c >= 0; --c) {
        const TBrixCell& cell = *FCells[c][row];
        if (cell.Visible && c + cell.MergeCols >= col) {
            return QPoint(c, row);
        }
    }
    return QPoint(col, row);
}

void TSheetTable::Refresh() {
    if (Locked() || UpdateLock) {
        return;
    }
    try {
        Layout();
        // A table that never had an area on the screen had nothing to draw on.
        FHadArea = FHadArea || (FScreenWidth > 0 && FScreenHeight > 0);
        if (FHadArea) {
            // The walk without a canvas brings the recorded positions into line with the layout
            // just made.
            DrawPass(nullptr);
        }
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

void TSheetTable::Print() {
    PrintOn();
}

}  // namespace platdoc
