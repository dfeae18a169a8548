/*
 * Checks tables on a sheet: cell access, growth, layout, spans, hit testing, mouse, progress
 * reports and drawing. Layout wraps the cell texts, gives a row the height of its tallest cell,
 * leaving out cells that span rows, and enlarges a later row when a spanning text needs it; the
 * table height and the hit tests follow from those rows. Spans are stored as the number of further
 * columns or rows, and the cells right beside or below that they cover stay in the table, marked
 * not Visible. The last part compares a printed page with the screen image.
 */
#include "BrixTable.h"

#include <gtest/gtest.h>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include "DocGenUnits.h"
#include "LayoutFixture.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

using test::SheetFixture;

struct TableFixture : SheetFixture {
    TableFixture() : Table(Place->NewTable()), Control(ControlOf(*Table)) {}

    // Line height of the cells' default font at printer resolution.
    int LineHeight() const {
        return TTextMeasure(Table->GetCell(0, 0)->Font.ForCanvas(600).ToQFont()).TextHeight();
    }
    // Height of a cell with one line, 0.1 spacing and frames of 2, the measure for rows of short
    // or empty cells.
    int OneLineCell() const {
        return units::CellTextHeightPx(1, LineHeight(), 0.1L, Place->PadY, 2, 2, 600);
    }
    int MinimalCell() const { return units::CellMinimalHeightPx(Place->PadY, 2, 2, 600); }

    TSheetTable* Table;
    TBrixTable* Control;  // shows Table
};

TEST(TableCells, NewTableIsOneEmptyFramedCellFourCellsWide) {
    TableFixture f;
    EXPECT_EQ(f.Table->ColCount(), 1);
    EXPECT_EQ(f.Table->RowCount(), 1);
    const TBrixCell& cell = *f.Table->GetCell(0, 0);
    EXPECT_EQ(cell.Text(), "");
    EXPECT_EQ(cell.Alignment, taLeftJustify);
    EXPECT_EQ(cell.FrameLeft + cell.FrameRight + cell.FrameTop + cell.FrameBottom, 8);
    EXPECT_EQ(cell.BackColor, QColor(Qt::white));
    EXPECT_EQ(cell.GridWidth, 4);
    EXPECT_EQ(cell.GridHeight, 2);
    EXPECT_EQ(cell.Font.Name, "Arial");
    EXPECT_EQ(cell.Font.Size, 10);
    EXPECT_EQ(f.Table->ColumnWidth(0), 462);  // 4 x 115.38
}

// Arguments are column, then row, each clamped by itself: (9, -3) lands in column 1, row 0. Code
// may therefore pass the (-1, -1) of "no cell" and get the first cell.
TEST(TableCells, AccessIsClampedIntoTheTable) {
    TableFixture f;
    f.Table->SetColCount(2);
    f.Table->SetRowCount(2);
    EXPECT_EQ(f.Table->GetCell(5, 7), f.Table->GetCell(1, 1));
    EXPECT_EQ(f.Table->GetCell(-1, -1), f.Table->GetCell(0, 0));
    auto replacement = std::make_unique<TBrixCell>(f.Place);
    TBrixCell* raw = replacement.get();
    f.Table->SetCell(9, -3, std::move(replacement));
    EXPECT_EQ(f.Table->GetCell(1, 0), raw);
}

// Format and width pass from neighbour to neighbour, but what belongs to one cell does not: text,
// MergeRows, GroupMode and the font's charset start at their defaults.
TEST(TableGrowth, NewColumnsCopyFormatAndWidthOfTheirLeftNeighbour) {
    TableFixture f;
    TBrixCell& model = *f.Table->GetCell(0, 0);
    model.Alignment = taCenter;
    model.FrameTop = 7;
    model.BackColor = Qt::yellow;
    model.Font.Name = "Times New Roman";
    model.Font.Size = 14;
    model.Font.Charset = 0;
    model.MergeRows = 1;
    model.GroupMode = 2;
    model.SetText("образец");
    f.Table->ColGridWidth[0] = 6;
    f.Table->SetColCount(3);
    for (int c = 1; c < 3; ++c) {
        const TBrixCell& cell = *f.Table->GetCell(c, 0);
        EXPECT_EQ(cell.Alignment, taCenter);
        EXPECT_EQ(cell.FrameTop, 7);
        EXPECT_EQ(cell.BackColor, QColor(Qt::yellow));
        EXPECT_EQ(cell.Font.Name, "Times New Roman");
        EXPECT_EQ(cell.Font.Size, 14);
        EXPECT_EQ(cell.Font.Charset, 204);  // not copied
        EXPECT_EQ(cell.MergeRows, 0);
        EXPECT_EQ(cell.GroupMode, 0);
        EXPECT_EQ(cell.Text(), "");
        EXPECT_EQ(f.Table->ColGridWidth[c], 6);
        EXPECT_EQ(f.Table->ColumnWidth(c), 692);
    }
    // The count is held between 1 and 100.
    f.Table->SetColCount(150);
    EXPECT_EQ(f.Table->ColCount(), 100);
    f.Table->SetColCount(0);
    EXPECT_EQ(f.Table->ColCount(), 1);
    EXPECT_EQ(f.Table->GetCell(1, 0), f.Table->GetCell(0, 0));
}

TEST(TableGrowth, NewRowsCopyTheRowAboveAndAtLeastOneRowStays) {
    TableFixture f;
    f.Table->SetColCount(2);
    f.Table->SetRowCount(2);
    // Row 1 is the last row and so the model for rows 2 to 4; row 0, with its own format, must be
    // neither used nor changed.
    f.Table->GetCell(0, 1)->Alignment = taRightJustify;
    f.Table->GetCell(1, 1)->LineSpacing = 0.5;
    f.Table->SetRowCount(5);
    for (int r = 2; r < 5; ++r) {
        EXPECT_EQ(f.Table->GetCell(0, r)->Alignment, taRightJustify);
        EXPECT_DOUBLE_EQ(static_cast<double>(f.Table->GetCell(1, r)->LineSpacing), 0.5);
    }
    EXPECT_EQ(f.Table->GetCell(0, 0)->Alignment, taLeftJustify);
    f.Table->SetRowCount(0);
    EXPECT_EQ(f.Table->RowCount(), 1);
}

TEST(TableLayout, RowsTakeTheTallestCellAndTheTableSumsThem) {
    TableFixture f;
    f.Table->SetColCount(3);
    f.Table->SetRowCount(2);
    f.Table->GetCell(1, 0)->SetText("один\rдва\rтри");
    f.Table->GetCell(2, 1)->SetText("строка");
    f.Table->Layout();
    const int h = f.LineHeight();
    const int three = units::CellTextHeightPx(3, h, 0.1L, f.Place->PadY, 2, 2, 600);
    EXPECT_EQ(f.Table->RowHeight(0), three);
    EXPECT_EQ(f.Table->RowHeight(1), f.OneLineCell());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(f.Table->GetCell(c, 0)->PrnHeight, three);
    }
    EXPECT_EQ(f.Table->PrnHeight, three + f.OneLineCell());
    // Columns are rounded before they are summed: 3 x 462 is 1386, while 12 cells of 115.38 would
    // give 1385.
    EXPECT_EQ(f.Table->PrnWidth, 3 * 462);
    EXPECT_EQ(f.Table->CellOrigin(2, 1), QPoint(924, three));
    EXPECT_EQ(f.Table->GridWidth, 12);
    EXPECT_EQ(f.Control->size(), QSize(231, f.Place->ScreenY(f.Table->PrnHeight)));
}

TEST(TableSpans, ColumnSpanWrapsIntoTheSumOfWidthsAndHidesCovered) {
    TableFixture f;
    f.Table->SetColCount(3);
    f.Table->ColGridWidth[1] = 6;
    f.Table->UpdateColumnWidths();
    TBrixCell& wide = *f.Table->GetCell(0, 0);
    wide.MergeCols = 2;
    wide.SetText("Получатель платежа общество с ограниченной ответственностью");
    f.Table->Layout();
    // 4 + 6 + 4 grid cells; the width is rounded once from the sum, so it is 1615 and not the 462
    // + 692 + 462 = 1616 of the separate columns.
    EXPECT_EQ(wide.GridWidth, 14);
    EXPECT_EQ(wide.PrnWidth, 1615);  // 14 x 115.38
    EXPECT_FALSE(f.Table->GetCell(1, 0)->Visible);
    EXPECT_FALSE(f.Table->GetCell(2, 0)->Visible);
    for (const QString& line : wide.Lines) {
        EXPECT_LE(wide.MeasureLine(line), 1615);
    }
    // Past the last column the span is cut.
    f.Table->SetColCount(4);
    wide.MergeCols = 0;
    // Only column 3 lies to the right, so a span of 5 covers that one and the width becomes 4 + 4.
    f.Table->GetCell(2, 0)->MergeCols = 5;
    f.Table->UpdateMergeVisibility();
    EXPECT_TRUE(f.Table->GetCell(1, 0)->Visible);
    EXPECT_TRUE(f.Table->GetCell(2, 0)->Visible);
    EXPECT_FALSE(f.Table->GetCell(3, 0)->Visible);
    f.Table->Layout();
    EXPECT_EQ(f.Table->GetCell(2, 0)->GridWidth, 8);
}

TEST(TableSpans, RowSpanDoesNotSizeItsFirstRowAndHidesTheCellBelow) {
    TableFixture f;
    f.Table->SetColCount(2);
    f.Table->SetRowCount(3);
    f.Table->ColGridWidth[0] = 8;  // wider than the cell's own GridWidth when its text is set
    // ColGridWidth was written directly, so the printer widths have to be brought up to date
    // before the text is wrapped.
    f.Table->UpdateColumnWidths();
    TBrixCell& tall = *f.Table->GetCell(0, 0);
    tall.MergeRows = 1;
    tall.SetText("раз\rдва\rтри\rчетыре");
    f.Table->GetCell(1, 0)->SetText("x");
    f.Table->Layout();
    EXPECT_EQ(tall.PrnWidth, f.Table->ColumnWidth(0));
    EXPECT_FALSE(f.Table->GetCell(0, 1)->Visible);
    // Row 0 takes its height from the "x" beside the span; the four lines count only when the
    // spanned rows are added up.
    EXPECT_EQ(f.Table->RowHeight(0), f.OneLineCell());
    EXPECT_EQ(tall.PrnHeight, f.OneLineCell());  // the row's height, as pagination reads it
    // Row 1 has the hidden cell and an empty one; it grows so that the two rows hold the four
    // lines, every cell of the row with it.
    const int four = units::CellTextHeightPx(4, f.LineHeight(), 0.1L, f.Place->PadY, 2, 2, 600);
    EXPECT_EQ(f.Table->RowHeight(0) + f.Table->RowHeight(1), four);
    EXPECT_EQ(f.Table->GetCell(0, 1)->PrnHeight, f.Table->RowHeight(1));
    EXPECT_EQ(f.Table->RowHeight(2), f.OneLineCell());
    // Text that fits the rows it spans leaves them alone.
    tall.SetText("раз");
    f.Table->Layout();
    EXPECT_EQ(f.Table->RowHeight(1), f.OneLineCell());
    // A spanning cell over a hidden one: the row has no cell to take its height from.
    f.Table->SetColCount(1);
    f.Table->SetRowCount(2);
    f.Table->Layout();
    EXPECT_EQ(f.Table->RowHeight(0), 0);
    EXPECT_EQ(f.Table->RowHeight(1), 0);
    EXPECT_EQ(f.Table->PrnHeight, 0);
}

TEST(TableSpans, CellSpanningBothWaysLiesOverTheCellsDiagonallyBelow) {
    TableFixture f;
    f.Table->SetColCount(2);
    f.Table->SetRowCount(2);
    TBrixCell& block = *f.Table->GetCell(0, 0);
    block.MergeCols = 1;
    block.MergeRows = 1;
    block.SetText("шапка");
    f.Table->GetCell(1, 1)->SetText("ЖЖЖЖЖЖ");  // visible, but under the block
    f.Table->Repaint();
    const QImage& image = f.Control->Bitmap();
    const QPoint corner(f.Place->ScreenX(f.Table->ColumnWidth(0)),
                        f.Place->ScreenY(f.Table->RowHeight(0)));
    int ink = 0;
    // Starts two pixels past the corner and stops two short of the edges, so the block's frames
    // are not counted and a dark pixel would come from the covered text.
    for (int y = corner.y() + 2; y < image.height() - 2; ++y) {
        for (int x = corner.x() + 2; x < image.width() - 2; ++x) {
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_EQ(ink, 0);
    // The block's bottom frame runs under both columns.
    EXPECT_LT(qGray(image.pixel(image.width() - 3, image.height() - 1)), 128);
}

// Without this rule the MergeRows of the covered cell (1, 0) would hide (1, 1) and (1, 2),
// although no visible cell spans them.
TEST(TableSpans, HiddenCellsSpansAreIgnored) {
    TableFixture f;
    f.Table->SetColCount(3);
    f.Table->SetRowCount(3);
    f.Table->GetCell(0, 0)->MergeCols = 1;
    f.Table->GetCell(0, 0)->MergeRows = 1;
    f.Table->GetCell(1, 0)->MergeRows = 2;  // hidden: no effect
    f.Table->UpdateMergeVisibility();
    EXPECT_FALSE(f.Table->GetCell(1, 0)->Visible);
    EXPECT_FALSE(f.Table->GetCell(0, 1)->Visible);
    EXPECT_TRUE(f.Table->GetCell(1, 1)->Visible);  // only its own row and column
    EXPECT_TRUE(f.Table->GetCell(1, 2)->Visible);
}

// A point relative to the table (printer pixels) and the cell it hits.
struct HitCase {
    int X, Y;
    // (-1, -1) means that nothing is hit.
    QPoint Cell;
};

template <size_t N>
void ExpectHits(const TSheetTable& table, const HitCase (&cases)[N]) {
    for (const HitCase& c : cases) {
        EXPECT_EQ(table.CellAt(c.X, c.Y), c.Cell) << c.X << "," << c.Y;
    }
}

TEST(TableHitTest, CellAtFindsCellsAndNothingBeside) {
    TableFixture f;
    f.Table->SetColCount(2);
    f.Table->SetRowCount(2);
    f.Table->Layout();
    const int h = f.OneLineCell();
    // The two columns end at 924, so 900 hits and 925 does not. The lower edge still belongs to
    // the last row: y = 2h finds row 1 and 2h + 1 finds nothing.
    const HitCase cases[] = {{10, 10, {0, 0}},     {470, 10, {1, 0}},   {10, h + 5, {0, 1}},
                             {900, 2 * h, {1, 1}}, {925, 10, {-1, -1}}, {10, 2 * h + 1, {-1, -1}},
                             {-1, 10, {-1, -1}}};
    ExpectHits(*f.Table, cases);
}

TEST(TableHitTest, PointsUnderASpanFindTheSpanningCell) {
    TableFixture f;
    f.Table->SetColCount(3);
    f.Table->SetRowCount(3);
    f.Table->GetCell(0, 0)->MergeRows = 2;
    f.Table->GetCell(1, 1)->MergeCols = 1;
    f.Table->Layout();
    const int h = f.OneLineCell();
    // The first cell covers column 0 in all three rows. The cell (1, 1) covers columns 1 and 2 of
    // row 1 only, so x = 1000 finds it there but finds (2, 2) one row further down.
    const HitCase cases[] = {{10, h + 10, {0, 0}},       {10, 2 * h + 10, {0, 0}},
                             {1000, h + 10, {1, 1}},     {700, h + 10, {1, 1}},
                             {1000, 2 * h + 10, {2, 2}}, {700, 10, {1, 0}}};
    ExpectHits(*f.Table, cases);
}

TEST(TableMouse, DoubleClickBesideTheCellsEditsTheFirstCell) {
    TableFixture f;
    f.Table->Layout();
    f.Table->SetLocked(true);
    const QPointF inside(40, 5);  // screen pixels: 240, 30 printer pixels
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(f.Control, &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, inside, inside, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(f.Control, &dbl);
    EXPECT_EQ(f.View->CurrentComponent, f.Control);
    EXPECT_EQ(QPoint(f.Table->CurCol, f.Table->CurRow), QPoint(0, 0));
    EXPECT_EQ(f.Host.Edits, 0);  // once the mouse event has been handled
    SheetFixture::Drain();
    EXPECT_EQ(f.Host.Edits, 1);

    const QPointF beside(120, 5);
    QMouseEvent press2(QEvent::MouseButtonPress, beside, beside, Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(f.Control, &press2);
    // The same double click event as before, at a point inside the cell: the current cell stays
    // (-1, -1), so the press chooses it and the double click does not.
    QCoreApplication::sendEvent(f.Control, &dbl);
    EXPECT_EQ(QPoint(f.Table->CurCol, f.Table->CurRow), QPoint(-1, -1));
    EXPECT_EQ(f.Table->GetCell(f.Table->CurCol, f.Table->CurRow), f.Table->GetCell(0, 0));
}

TEST(TableProgress, LayoutAndDrawingReportEveryCellPrintingNothing) {
    TableFixture f;
    f.Table->SetColCount(3);
    f.Table->SetRowCount(2);
    f.Table->ShowProgress = true;
    f.Host.Progress.clear();
    f.Table->Repaint();  // layout and drawing on the image
    using TStep = test::RecordingHost::TStep;
    ASSERT_EQ(f.Host.Count(TStep::Show), 2);
    // Layout takes two steps for each of the 6 cells, drawing one.
    EXPECT_EQ(f.Host.Count(TStep::Position), 12 + 6);
    EXPECT_EQ(f.Host.Count(TStep::Hide), 2);
    EXPECT_EQ(f.Host.Progress.front().Value, 12);
    EXPECT_EQ(f.Host.Progress.front().Text, kFormattingTableText);
    // Skips the first report's Show, its 12 positions and its Hide.
    const auto& drawing = f.Host.Progress[1 + 12 + 1];
    EXPECT_EQ(drawing.Kind, TStep::Show);
    EXPECT_EQ(drawing.Value, 6);
    EXPECT_EQ(drawing.Text, kDrawingTableText);
    EXPECT_EQ(f.Host.Progress[1 + 12 + 1 + 6].Value, 6);  // the last step's count

    f.Host.Progress.clear();
    // Printing must stay silent without switching the flag off for later repaints.
    f.Table->PrintOn();
    EXPECT_TRUE(f.Host.Progress.empty());
    EXPECT_TRUE(f.Table->ShowProgress);
}

TEST(TableUpdate, BulkFillingLaysOutOnceAtTheEnd) {
    TableFixture f;
    f.Table->Repaint();  // cells learn their table
    f.Table->ShowProgress = true;
    f.Table->BeginUpdate();
    f.Host.Progress.clear();
    f.Table->SetRowCount(50);
    // BeginUpdate holds back the layout that fifty changed texts could each set off.
    for (int r = 0; r < 50; ++r) {
        f.Table->GetCell(0, r)->SetText(QString::number(r));
    }
    using TStep = test::RecordingHost::TStep;
    EXPECT_EQ(f.Host.Count(TStep::Show), 0);
    f.Table->EndUpdate();
    EXPECT_EQ(f.Host.Count(TStep::Show), 2);
    EXPECT_EQ(f.Table->PrnHeight, 50 * f.OneLineCell());
    EXPECT_EQ(f.Table->GridHeight, f.Place->PxToGridHeight(f.Table->PrnHeight) + 1);
}

TEST(TableText, CellTextsPassThroughTheHost) {
    TableFixture f;
    f.Host.Rewrite = [](const QString& s) { return s.toUpper(); };
    TBrixCell& cell = *f.Table->GetCell(0, 0);
    cell.SetText("итого");
    // The host's answer replaces the text, and the call names the cell it came from.
    EXPECT_EQ(cell.Text(), "ИТОГО");
    EXPECT_EQ(f.Host.Texts.back().Place, TTextPlace::Cell);
    EXPECT_EQ(f.Host.Texts.back().Cell, &cell);
}

}  // namespace
}  // namespace platdoc

namespace platdoc {
namespace {

// Splits the grey range in the middle, so softened edge pixels count as either ink or paper.
bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// Rows (or columns) of a one-pixel-wide line through an image that are dark, as offsets from
// the given start.
std::vector<int> DarkRun(const QImage& image, QPoint from, QPoint step, int count) {
    // Offsets and not coordinates, so a frame of the right place and thickness is simply {0, 1, 2,
    // 3, 4}. The run has to stay inside the image, because QImage::pixel needs valid coordinates.
    std::vector<int> dark;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        if (Dark(image, p.x(), p.y())) {
            dark.push_back(i);
        }
    }
    return dark;
}

// A row sized by its tall first cell over a cell spanning the two rows below it; the cells
// right of the span have no top or left frames, so every line seen there is a bottom or right
// frame of the cell above or to the left.
struct DrawnTableFixture {
    DrawnTableFixture() {
        // The metrics come before the table, since its geometry cannot be worked out without them.
        Place.UpdateMetrics();
        Table = Place.NewTable();
        Table->GridX = 1;
        Table->GridY = 1;
        Table->SetColCount(2);
        // Everything from here to EndUpdate is laid out in one go, with the texts, the span and
        // the removed frames in place.
        Table->BeginUpdate();
        Table->SetRowCount(3);
        Table->GetCell(0, 0)->SetText("один\rдва\rтри");
        Table->GetCell(1, 0)->SetText("x");
        TBrixCell& span = *Table->GetCell(0, 1);
        span.MergeRows = 1;
        span.SetText("раз\rдва\rтри");
        for (int r = 1; r < 3; ++r) {
            Table->GetCell(1, r)->FrameTop = 0;
            Table->GetCell(1, r)->FrameLeft = 0;
        }
        Table->EndUpdate();
        Table->SetLocked(true);
    }

    int Top(int row) const { return Table->CellOrigin(0, row).y(); }
    int ColumnEdge() const { return Table->ColumnWidth(0); }
    int Frame() const { return units::FrameToPx(2, 600); }  // 5 lines at 600 dpi

    TWorkPlace View;  // shows the sheet and owns it
    // Refers into View, so View must stay declared above it.
    TSheet& Place = View.Sheet();
    TSheetTable* Table;
};

TEST(TableDrawing, FramesAndRowSpansOnPaperAndScreen) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("table.pdf");
    // The PDF output is chosen before the fixture updates its metrics, and the pixel arithmetic
    // below relies on the 600 dpi asserted next.
    Printer().SetPdfOutput(pdf);
    DrawnTableFixture f;
    TSheetTable& t = *f.Table;
    ASSERT_EQ(f.Place.PrinterDpiY, 600);
    // Row 0 has three lines and sets the measure: the span over rows 1 and 2 also needs three, so
    // both halves of the table are equally high.
    const int three = t.GetCell(0, 0)->PrnHeight;
    ASSERT_GT(three, 2 * t.RowHeight(1));  // the span needs more than two one-line rows
    EXPECT_EQ(t.RowHeight(1) + t.RowHeight(2), three);
    EXPECT_EQ(t.PrnHeight, 2 * three);

    ASSERT_TRUE(Printer().BeginDoc());
    t.PrintOn();
    Printer().EndDoc();
    // The table at 600 dpi, in printer pixels relative to the table.
    const QString png = dir.filePath("table");
    // Renders at 600 dpi, so an image pixel is a printer pixel, and crops so that (0, 0) is the
    // table's corner. The extra 20 pixels give the runs room to go past the right and bottom
    // edges.
    QProcess::execute("pdftoppm",
                      {"-r", "600", "-png", "-singlefile", "-x", QString::number(t.PrnLeft), "-y",
                       QString::number(t.PrnTop), "-W", QString::number(t.PrnWidth + 20), "-H",
                       QString::number(t.PrnHeight + 20), pdf, png});
    const QImage paper(png + ".png");
    // A null image means that pdftoppm was missing or failed, so the pixel checks end here.
    ASSERT_FALSE(paper.isNull());
    const int n = f.Frame();
    const std::vector<int> frame = {0, 1, 2, 3, 4};
    ASSERT_EQ(n, 5);

    // The bottom frame of the short cell ends at its row's edge, not under the row below.
    const int midRight = f.ColumnEdge() + t.ColumnWidth(1) / 2;
    // The run begins 5 pixels above the edge of row 1 and covers 10: the first five are the frame,
    // and the five below must be light. A frame that moved or grew would shift or lengthen the
    // list.
    EXPECT_EQ(DarkRun(paper, {midRight, f.Top(1) - n}, {0, 1}, 2 * n), frame);
    // The spanning cell is drawn over both rows: its right frame runs down beside the last row,
    // its third line shows there, and its bottom frame closes the table.
    const int midLast = f.Top(2) + t.RowHeight(2) / 2;
    EXPECT_EQ(DarkRun(paper, {f.ColumnEdge() - n, midLast}, {1, 0}, 2 * n), frame);
    EXPECT_EQ(DarkRun(paper, {f.ColumnEdge() / 2, t.PrnHeight - n}, {0, 1}, 2 * n), frame);
    int ink = 0;
    for (int y = f.Top(2); y < t.PrnHeight - n; ++y) {
        // Leaves out 5 pixels on either side and, by the loop's end, the bottom frame, so only
        // text is counted.
        ink += static_cast<int>(DarkRun(paper, {n, y}, {1, 0}, f.ColumnEdge() - 2 * n).size());
    }
    EXPECT_GT(ink, 100);

    // The screen image is drawn by the same path.
    const QImage& screen = f.View.ControlOf(t)->Bitmap();
    // Frames are probed in the one screen pixel before an edge, as five printer lines shrink to
    // about that much.
    EXPECT_TRUE(Dark(screen, f.Place.ScreenX(midRight), f.Place.ScreenY(f.Top(1)) - 1));
    EXPECT_FALSE(Dark(screen, f.Place.ScreenX(midRight), f.Place.ScreenY(f.Top(1)) + 1));
    EXPECT_TRUE(Dark(screen, f.Place.ScreenX(f.ColumnEdge()) - 1, f.Place.ScreenY(midLast)));
    EXPECT_TRUE(Dark(screen, f.Place.ScreenX(f.ColumnEdge() / 2), screen.height() - 1));
    ink = 0;
    for (int y = f.Place.ScreenY(f.Top(2)) + 1; y < screen.height() - 1; ++y) {
        for (int x = 1; x < f.Place.ScreenX(f.ColumnEdge()) - 1; ++x) {
            ink += Dark(screen, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 10);
}

}  // namespace
}  // namespace platdoc
