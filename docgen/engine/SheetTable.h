#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "Sheet.h"
#include "TextBox.h"

class QPainter;

namespace platdoc {

class TSheetTable;

// One text cell of a table: a small text block laid out with the label's algorithms. Owned by
// its table.
class TBrixCell : public TTextBox {
  public:
    explicit TBrixCell(TSheet* place);

    TSheet* Place;
    TSheetTable* Table = nullptr;  // set by the table's first drawing
    const QString& Text() const { return FText; }
    int GridWidth = 0;                // its column's width, or the sum over the columns it spans
    int GridHeight = 0;               // kept and copied; not used by the layout
    int PrnWidth = 0, PrnHeight = 0;  // printer pixels; after layout PrnHeight is the row's
    int MergeCols = 0;                // further columns to the right this cell covers
    int MergeRows = 0;                // further rows below this cell covers
    bool Visible = true;              // false under another cell's span
    int GroupMode = 0;                // how a repeated result value is shown
    int GroupColumn = 0;
    int RefCol = 0, RefRow = 0;  // readers' bookkeeping

    // Passes the text through the text host, stores it and wraps it; the cell's table
    // is marked for layout and repaints.
    void SetText(const QString& s);
    // The same with the text of another cell, whose wrapped lines it takes over when they fit.
    void SetTextOf(const TBrixCell& from);
    // Rebuilds Lines and PrnHeight (spacing counted once per line).
    void Wrap();
    int MeasureLine(const QString& s);
    QString BreakWord(const QString& word);
    // The height the wrapped lines need, frames and paddings included (printer pixels).
    int TextHeightPx() const;
    // The font at printer resolution on the work place's canvas and the printer canvas.
    void PrepareFont();
    // The font prepared last, as drawn.
    const QFont& CanvasFont() const { return FCanvasFont; }

  private:
    int LineExtra() const;
    // Wraps the new text; the cell's table is marked for layout and repaints.
    void TextChanged();
    QFont FCanvasFont;
    QString FText;
    // What Lines were wrapped for.
    bool FLinesValid = false;
    int FLinesWidth = 0, FLinesExtra = 0;
    QFont FLinesFont;
};

// A grid of text cells on a sheet. Columns have widths in grid cells; a row is as high as
// its tallest cell that neither spans rows nor lies hidden. Cells may span columns and rows; a
// cell spanning rows is drawn over them, and the last of them grows when its text needs it.
class TSheetTable : public TSheetComponent {
  public:
    static constexpr int kMaxCols = 100;

    explicit TSheetTable(TSheet* owner);
    ~TSheetTable() override;

    int ColCount() const { return FColCount; }
    // Kept within 1..100; new columns copy the format and width of the column to their left.
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    // At least 1; new rows copy the format of the row above.
    void SetRowCount(int value);

    // The cell at (col, row), both clamped into the table.
    TBrixCell* GetCell(int col, int row) const;
    // Stores (and takes) a cell at (col, row) after the same clamping.
    void SetCell(int col, int row, std::unique_ptr<TBrixCell> cell);
    // A new cell formatted like the given one, stored at (col, row).
    TBrixCell* NewCellLike(const TBrixCell& model, int col, int row);

    // Takes rows first..first+count-1 away (a print that took them as they were made has printed
    // them); DroppedRows counts them.
    void DropRows(int first, int count);
    // Rows taken away so far: the table's rows as read are RowCount() + DroppedRows.
    int DroppedRows = 0;
    // Lays out rows first..last as Layout does, for a table whose rows are printed as they are
    // made (no cell spans rows); the rest of the table is left alone.
    void LayoutRows(int first, int last);

    void BeginUpdate() { UpdateLock = true; }
    void EndUpdate();

    std::array<int, kMaxCols> ColGridWidth;  // grid cells
    std::array<int, kMaxCols> ColWidth;      // printer pixels
    bool RepeatHeader = false;
    int HeaderFirst = 0, HeaderLast = 0;  // 1-based header rows
    bool InsertData = false;
    int DataRow = 0;
    bool UpdateLock = false;     // layout and drawing suspended
    bool ShowProgress = false;   // layout and drawing report progress to the host
    bool LayoutDirty = true;     // every cell is re-wrapped at the next layout
    int CurCol = 0, CurRow = 0;  // the cell of the last double click
    int DownX = 0, DownY = 0;    // last mouse-down point, screen pixels

    // Column widths in printer pixels from ColGridWidth (correcting ColGridWidth).
    void UpdateColumnWidths();
    void UpdatePosition();
    // Shows every cell, then hides those under the spans of visible cells.
    void UpdateMergeVisibility();
    void Layout();
    // Draws every cell on a canvas (the printer's, or an image of the whole table).
    void Render(QPainter& canvas);
    // Draws a cell as high as its PrnHeight (a cell spanning rows is drawn by Render over the
    // rows it covers).
    void RenderCell(QPainter& canvas, TBrixCell& cell, int top, int left);
    // Lays out and draws on the printer canvas, without reporting progress.
    void PrintOn();

    // Height of a row: the first visible cell without a row span, from the left; 0 if none.
    int RowHeight(int row) const;
    int ColumnWidth(int col) const { return ColWidth[col]; }
    // Top left of a cell relative to the table, printer pixels.
    QPoint CellOrigin(int col, int row) const;
    // The cell under a point relative to the table (printer pixels); (-1, -1) when none. A point
    // on a cell hidden under a span gives the spanning cell, whose text is shown there.
    QPoint CellAt(int x, int y) const;
    void PrepareCellFont(TBrixCell& cell);

    // Lays out and walks every cell as the drawing does (progress included), unless locked.
    void Refresh() override;
    void Print() override;

    // Laying out or drawing: nested repaints wait.
    bool Busy() const { return FBusy; }
    // Draws the cells of the rows between the printer Y pixels top and bottom (inclusive), as
    // the last drawing walk placed them: a screen draws only what it shows.
    void DrawRows(QPainter& canvas, int top, int bottom);

  private:
    // Lets pending events (a repaint, the abort button) run during a long layout or drawing:
    // the control showing the table runs its window's loop there.
    void LetEventsRun();
    void ProgressStart(int steps, int phase);
    void ProgressStep();
    void ProgressEnd();
    // The last row a cell's row span reaches, and the height of the rows it covers.
    int LastSpannedRow(int col, int row) const;
    int SpanHeight(int col, int row) const;
    void GrowRowsUnderSpans();
    // The visible cell whose span hides the given cell.
    QPoint CoveringCell(int col, int row) const;
    void DrawCell(QPainter& canvas, TBrixCell& cell, int top, int left, int height,
                  TBoxBatch* batch = nullptr);
    // The drawing walk over every cell: cells learn their table, the rows their tops and the
    // cells spanning rows are kept to be drawn after the rows they cover. With a canvas every
    // cell is drawn on it.
    void DrawPass(QPainter* canvas);

    // What the last drawing walk found, printer pixels relative to the table.
    struct TSpanCell {
        int Col, Row, Top, Left, Height;
    };
    std::vector<int> FRowTops;      // top of each row, and the bottom of the last one
    std::vector<int> FColLefts;     // left of each column, and the right of the last one
    std::vector<TSpanCell> FSpans;  // visible cells spanning rows, in drawing order

    // Cells[col][row]; the row dimension is the one that is resized.
    std::vector<std::vector<std::unique_ptr<TBrixCell>>> FCells;
    int FColCount = 1;
    int FRowCount = 1;
    int FProgress = 0;
    QElapsedTimer FEventsShown;  // since pending events last ran during a progress run
    bool FBusy = false;
    bool FHadArea = false;
    int FScreenWidth = 0, FScreenHeight = 0;  // screen size of the last layout
};

// What the progress of a table's layout and drawing walk is shown with.
extern const QString kFormattingTableText;  // "идет форматирование таблицы..."
extern const QString kDrawingTableText;  // "идет отрисовка таблицы..."

}  // namespace platdoc
