/*
 * Draws the rows of a TODBCStatement as a table with a title row and an indicator column, and
 * turns keys, mouse, wheel and scroll bar into moves of that statement. The grid holds no row
 * data: FRow says which window row shows the statement's current row, and other rows are read by
 * stepping the statement's row index away from it and back. A move goes out to the statement,
 * whose notification comes back through ODBCNotify and adjusts FRow. Layout changes end in
 * RecomputeRowCount or EmptyLayout, which keep FRow, FCol and FLeftCol in range for painting and
 * hit testing.
 */
#include "ODBCGrid.h"

#include "ODBCAccessible.h"

#include <sql.h>
#include <sqlext.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "Exceptions.h"
#include "ODBCStmt.h"
#include "Prompt.h"

namespace platdoc {

namespace {

// Layout of a grid without rows to show (pixels).
const int EmptyIndicatorWidth = 12;
const int EmptyRowHeight = 15;
// Width of the single data column kept when there is no open statement or its result has no
// visible column.
const int DefaultColWidth = 64;
const int IndicatorWidth = 12;
const int SizingMargin = 2;  // pixels either side of a column border that start sizing

const QColor LineColor(192, 192, 192);

// Decides the side a value is drawn on in DrawCell: character types go left, every other type goes
// right.
bool IsCharacterType(std::int16_t type) {
    switch (type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        // Unicode drivers (PostgreSQL's) describe text columns with the wide types.
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return true;
        default:
            return false;
    }
}

// Paints a triangle pointing right, which marks the current row in the indicator column. It is
// built for each grid in the constructor because a QPixmap needs a running QGuiApplication.
QPixmap MakeArrow() {
    QPixmap arrow(6, 9);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPoint points[3] = {QPoint(1, 0), QPoint(5, 4), QPoint(1, 8)};
    painter.drawPolygon(points, 3);
    return arrow;
}

}  // namespace

// While FUpdating is above zero resizeEvent stops after the base class call, so a resize caused by
// the set-up cannot recompute rows before EmptyLayout has supplied a layout.
TCustomODBCGrid::TCustomODBCGrid(QWidget* parent)
    : QAbstractScrollArea(parent),
      FTitleColor(palette().color(QPalette::Button)),
      FTitleFont(font()),
      FDetailColor(palette().color(QPalette::Base)),
      FDetailFont(font()),
      FColor(palette().color(QPalette::Base)),
      FFixedColor(palette().color(QPalette::Button)),
      FArrow(MakeArrow()) {
    ++FUpdating;
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only with a button held, and the split cursor
    // over a column border could not appear beforehand.
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QScrollBar* bar = verticalScrollBar();
    // The bar does not count rows. It rests at 0 (before the first row), 2 (somewhere between) or
    // 4 (at the end); dropping the thumb on 1 or 3 asks Scroll for a page up or down.
    bar->setRange(0, 4);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setTracking(false);
    // This signal comes before the bar's value changes. If Scroll returns early, for example
    // without a statement, the value is still the old one, and resetting the slider position to it
    // cancels the step.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                Scroll(scLineDown);
                break;
            case QAbstractSlider::SliderSingleStepSub:
                Scroll(scLineUp);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                Scroll(scPageDown);
                break;
            case QAbstractSlider::SliderPageStepSub:
                Scroll(scPageUp);
                break;
            case QAbstractSlider::SliderToMinimum:
                Scroll(scTop);
                break;
            case QAbstractSlider::SliderToMaximum:
                Scroll(scBottom);
                break;
            default:
                return;  // thumb drags act when the thumb is released
        }
        // The slider applies its position after this signal: make it the statement's.
        bar->setSliderPosition(bar->value());
    });
    // With tracking off, value() still holds the old position when the thumb is released, so the
    // place where it was dropped is read from sliderPosition().
    connect(bar, &QAbstractSlider::sliderReleased, this,
            [this, bar] { Scroll(scThumbPosition, bar->sliderPosition()); });

    // The horizontal bar counts columns, not pixels: value 0 means that column 1 is the first one
    // after the indicator.
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(1);

    SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                dgConfirmDelete, dgCancelOnExit});
    EmptyLayout();
    --FUpdating;
    InstallODBCAccessibility();
}

// Unlinks the grid so that the statement does not keep a pointer to a destroyed object. A
// statement that was destroyed first has already cleared FStatement through ncDestroying. An
// exception leaving a destructor would end the program, so failures are dropped here.
TCustomODBCGrid::~TCustomODBCGrid() {
    if (FStatement) {
        try {
            FStatement->RemoveLink(this);
        } catch (...) {
        }
        FStatement = nullptr;
    }
}

// ---- properties -----------------------------------------------------------------------------

void TCustomODBCGrid::SetODBCStatement(TODBCStatement* statement) {
    // Setting the same statement again must not add a second link or send it back to its first
    // row.
    if (statement == FStatement) {
        return;
    }
    if (FStatement) {
        TODBCStatement* old = FStatement;
        // Cleared before RemoveLink so that anything the call sets off in the grid no longer finds
        // the old statement.
        FStatement = nullptr;
        old->RemoveLink(this);
    }
    FStatement = statement;
    if (!statement) {
        EmptyLayout();
        return;
    }
    // The grid is not linked yet, so it gets no notification of this move and has to set FRow
    // itself.
    if (statement->Active()) {
        statement->First();
        FRow = 1;
    }
    // The layout comes before the link because it sets the row height from which VisibleRowCount
    // works out the number passed to AddLink.
    LayoutChanged();
    statement->AddLink(this, VisibleRowCount());
}

void TCustomODBCGrid::SetOptions(TDBGridOptions value) {
    // Selecting whole rows rules out editing a cell, so the two editing options are dropped from
    // the value before it is compared and stored.
    if (value.Contains(dgRowSelect)) {
        value.Exclude(dgEditing).Exclude(dgAlwaysShowEditor);
    }
    const TDBGridOptions layoutOptions{dgEditing,   dgAlwaysShowEditor,   dgTitles,
                                       dgIndicator, dgColLines,           dgRowLines,
                                       dgRowSelect, dgAlwaysShowSelection};
    // The XOR leaves the bits that differ between the old and new sets, and the mask keeps those
    // that affect the layout. Switching dgTabs alone gives zero here and just repaints; switching
    // dgTitles computes the layout again.
    const bool relayout = ((FOptions.Bits() ^ value.Bits()) & layoutOptions.Bits()) != 0;
    FOptions = value;

    // FGridOptions is derived from FOptions on each call and should not be changed on its own. The
    // code for tabs, editing and column sizing tests this derived set.
    TGridOptions grid;
    if (value.Contains(dgColLines)) {
        grid.Include(goFixedVertLine).Include(goVertLine);
    }
    if (value.Contains(dgRowLines)) {
        grid.Include(goFixedHorzLine).Include(goHorzLine);
    }
    if (value.Contains(dgColumnResize)) {
        grid.Include(goColSizing);
    }
    if (value.Contains(dgTabs)) {
        grid.Include(goTabs);
    }
    if (value.Contains(dgRowSelect)) {
        grid.Include(goRowSelect);
    }
    if (value.Contains(dgEditing)) {
        grid.Include(goEditing);
    }
    if (value.Contains(dgAlwaysShowEditor)) {
        grid.Include(goAlwaysShowEditor);
    }
    FGridOptions = grid;
    if (!grid.Contains(goEditing)) {
        HideEditor();
    }
    // Without column widths there is no layout to redo. The constructor calls this method before
    // EmptyLayout supplies the first ones.
    if (relayout && !FColWidths.empty()) {
        LayoutChanged();
    } else {
        viewport()->update();
    }
}

void TCustomODBCGrid::SetTitleColor(const QColor& value) {
    FTitleColor = value;
    viewport()->update();
}

// The title font determines the title height and the column widths, so the layout must be redone.
// The detail font needs just a repaint, because LayoutChanged takes the row height from the
// widget's own font.
void TCustomODBCGrid::SetTitleFont(const QFont& value) {
    FTitleFont = value;
    LayoutChanged();
}

void TCustomODBCGrid::SetDetailColor(const QColor& value) {
    FDetailColor = value;
    viewport()->update();
}

void TCustomODBCGrid::SetDetailFont(const QFont& value) {
    FDetailFont = value;
    viewport()->update();
}

void TCustomODBCGrid::SetColor(const QColor& value) {
    FColor = value;
    viewport()->update();
}

void TCustomODBCGrid::SetFixedColor(const QColor& value) {
    FFixedColor = value;
    viewport()->update();
}

void TCustomODBCGrid::SetDefaultDrawing(bool value) {
    FDefaultDrawing = value;
    viewport()->update();
}

// With the default layout off, LayoutChanged leaves widths and heights alone and recounts the
// rows, so widths set through SetColWidths survive a reopening of the statement.
void TCustomODBCGrid::SetDefaultLayout(bool value) {
    FDefaultLayout = value;
    if (value) {
        LayoutChanged();
    }
}

// Column 0 is the indicator and data columns start at 1. An index outside the grid gives 0, so
// callers adding up widths need no check of their own.
int TCustomODBCGrid::ColWidths(int col) const {
    return col >= 0 && col < ColCount() ? FColWidths[std::size_t(col)] : 0;
}

// Negative widths become 0. CellRect returns an empty rectangle for such a column, so it is
// neither drawn nor found by the mouse.
void TCustomODBCGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= ColCount()) {
        return;
    }
    FColWidths[std::size_t(col)] = std::max(0, width);
    UpdateHorizontalBar();
    viewport()->update();
}

// The indicator does not scroll, so the first scrolled column is at least 1. Moving the bar calls
// scrollContentsBy, which sets FLeftCol again from the bar: column 3 gives bar value 2, and 2 + 1
// gives 3 back.
void TCustomODBCGrid::SetLeftCol(int col) {
    col = std::clamp(col, 1, std::max(1, ColCount() - 1));
    if (col == FLeftCol) {
        return;
    }
    FLeftCol = col;
    horizontalScrollBar()->setValue(col - 1);
    viewport()->update();
}

// ---- layout ---------------------------------------------------------------------------------

bool TCustomODBCGrid::StatementShowsRows() const {
    // Bof and Eof both true mean an empty result. One of them alone means that the statement
    // stands at an end of a result that has rows.
    return FStatement && FStatement->Active() && !(FStatement->Bof() && FStatement->Eof());
}

// Height of the title row with the line under it, or 0 without titles, which makes the data rows
// start at the top edge.
int TCustomODBCGrid::TitleExtent() const {
    return FOptions.Contains(dgTitles) ? FTitleHeight + HorizontalLine() : 0;
}

int TCustomODBCGrid::IndicatorExtent() const {
    return FOptions.Contains(dgIndicator) ? ColWidths(0) + VerticalLine() : 0;
}

// Counts the rows that fit whole. With a viewport of 300, a title extent of 20, rows of 20 and a
// line of 1, it is 280 / 21 = 13. It can be 0 in a very low window, so RecomputeRowCount raises
// its own count to 1.
int TCustomODBCGrid::VisibleRowCount() const {
    const int pitch = FDataRowHeight + HorizontalLine();
    return std::max(0, (viewport()->height() - TitleExtent()) / std::max(1, pitch));
}

// Leaves the smallest grid the other methods can work with: the indicator and one column, the
// title row and one data row. FRowCount counts the title row, hence 2. Current cell and scroll
// position go back to 1, inside those limits.
void TCustomODBCGrid::EmptyLayout() {
    HideEditor();
    FColWidths = {EmptyIndicatorWidth, DefaultColWidth};
    FTitleHeight = EmptyRowHeight;
    FDataRowHeight = EmptyRowHeight;
    FRowCount = 2;
    FRow = 1;
    FCol = 1;
    FLeftCol = 1;
    UpdateScrollBar();
    UpdateHorizontalBar();
    viewport()->update();
}

void TCustomODBCGrid::LayoutChanged() {
    if (!FDefaultLayout) {
        RecomputeRowCount();
        return;
    }
    if (!FStatement || !FStatement->Active()) {
        EmptyLayout();
        return;
    }
    const QFontMetrics gridMetrics(font());
    const QFontMetrics titleMetrics(FTitleFont);
    // The height already includes the line width, and the distance between rows adds it once more.
    // A font height of 16 with a line of 1 gives rows of 20, set 21 apart.
    FDataRowHeight = gridMetrics.height() + 3 + HorizontalLine();
    FTitleHeight = titleMetrics.height() + 4;
    // Qt's fonts report no overhang, so the width is DisplayWidth digits plus the margin.
    const int digit = titleMetrics.horizontalAdvance(QLatin1Char('0'));
    // The indicator's entry stays in the list even when dgIndicator is off; IndicatorExtent and
    // CellRect then count it as zero wide. This keeps data columns numbered from 1 in either case.
    std::vector<int> widths{IndicatorWidth};
    for (int i = 0; i < FStatement->FieldCount(); ++i) {
        const TODBCField* field = FStatement->Fields(i);
        if (!field->Visible()) {
            continue;
        }
        // The product is formed in 64 bits and capped at 1 << 20, because a long text column can
        // report a DisplayWidth that would overflow an int. A width of 10 with digits of 7 pixels
        // gives 74; a wider label takes over below.
        const int byDigits =
            int(std::min<std::int64_t>(std::int64_t(field->DisplayWidth()) * digit + 4, 1 << 20));
        widths.push_back(
            std::max(byDigits, titleMetrics.horizontalAdvance(field->DisplayLabel()) + 4));
    }
    if (widths.size() < 2) {
        widths.push_back(DefaultColWidth);  // a result without visible columns keeps one
    }
    FColWidths = widths;
    // A new result can have fewer columns than the last one, so the current and first columns are
    // pulled back into range before anything draws with them.
    FCol = std::clamp(FCol, 1, ColCount() - 1);
    FLeftCol = std::clamp(FLeftCol, 1, ColCount() - 1);
    RecomputeRowCount();
}

void TCustomODBCGrid::RecomputeRowCount() {
    // Shows as many rows as fit, but no more than the statement has: 13 that fit and 5 present
    // give 5 rows and an FRowCount of 6 with the title.
    int rows = VisibleRowCount();
    if (StatementShowsRows()) {
        rows = std::min(rows, FStatement->ActualRowCount());
    }
    // At least one row remains in a window too low for any, because std::clamp below needs an
    // upper limit that is not less than 1.
    rows = std::max(rows, 1);
    if (!StatementShowsRows()) {
        rows = 1;
    }
    FRowCount = rows + 1;
    FRow = std::clamp(FRow, 1, rows);
    UpdateScrollBar();
    UpdateHorizontalBar();
    viewport()->update();
}

void TCustomODBCGrid::UpdateScrollBar() {
    int position = 0;
    if (FStatement && FStatement->Active()) {
        position = FStatement->Bof() ? 0 : FStatement->Eof() ? 4 : 2;
    }
    QScrollBar* bar = verticalScrollBar();
    // While the user holds the thumb it is left where it is; otherwise a repaint or notification
    // would pull it from under the mouse.
    if (!bar->isSliderDown()) {
        bar->setValue(position);
    }
}

void TCustomODBCGrid::UpdateHorizontalBar() {
    // The largest first column that still shows the last column whole.
    const int available = viewport()->width() - IndicatorExtent();
    // Adds up widths from the last column backwards until the view is full. With four columns of
    // 100 plus a line of 1 and 250 pixels available, columns 4 and 3 take 202 and column 2 would
    // need 303, so maxLeft is 3 and the range 0 to 2. A last column wider than the view leaves
    // maxLeft on that column.
    int maxLeft = std::max(1, ColCount() - 1);
    int used = 0;
    for (int col = ColCount() - 1; col >= 1; --col) {
        used += ColWidths(col) + VerticalLine();
        if (used > available) {
            break;
        }
        maxLeft = col;
    }
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, maxLeft - 1);
    FLeftCol = std::clamp(FLeftCol, 1, maxLeft);
    bar->setValue(FLeftCol - 1);
}

void TCustomODBCGrid::scrollContentsBy(int, int) {
    // Only the horizontal bar scrolls the view; the vertical one moves the statement.
    FLeftCol = horizontalScrollBar()->value() + 1;
    viewport()->update();
}

// Gives a cell's place in viewport coordinates without its grid lines. An empty result means the
// cell takes no space: outside the grid, scrolled off to the left, switched off or of zero width.
// Cells beyond the right edge still get a rectangle. With an indicator extent of 13, FLeftCol 2
// and column 2 being 100 wide plus a line of 1, column 3 starts at 13 + 101 = 114.
QRect TCustomODBCGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) {
        return {};
    }
    int x = 0;
    int width = 0;
    if (col == 0) {
        width = FOptions.Contains(dgIndicator) ? ColWidths(0) : 0;
    } else {
        if (col < FLeftCol) {
            return {};
        }
        x = IndicatorExtent();
        for (int c = FLeftCol; c < col; ++c) {
            x += ColWidths(c) + VerticalLine();
        }
        width = ColWidths(col);
    }
    int y = 0;
    int height = 0;
    if (row == 0) {
        height = FOptions.Contains(dgTitles) ? FTitleHeight : 0;
    } else {
        y = TitleExtent() + (row - 1) * (FDataRowHeight + HorizontalLine());
        height = FDataRowHeight;
    }
    if (width <= 0 || height <= 0) {
        return {};
    }
    return QRect(x, y, width, height);
}

// Tests the rectangles of CellRect so that hit testing and painting agree. It can also report the
// title row (0) and the indicator (column 0), which callers must rule out themselves. On false,
// col and row are left unchanged.
bool TCustomODBCGrid::CellAt(const QPoint& pos, int& col, int& row) const {
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            const QRect rect = CellRect(c, r);
            // A cell owns the grid line after it.
            if (!rect.isEmpty() &&
                rect.adjusted(0, 0, VerticalLine(), HorizontalLine()).contains(pos)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

// Returns the column to the left of the border near pos, or -1. QRect::right() is the last pixel
// inside, hence the + 1: a column at 13 with width 100 has its border at 113, and positions 111 to
// 115 hit it. The search starts at FLeftCol, so the indicator cannot be sized.
int TCustomODBCGrid::SizingBorderAt(const QPoint& pos) const {
    if (!FGridOptions.Contains(goColSizing) || !FOptions.Contains(dgTitles) || pos.y() < 0 ||
        pos.y() >= TitleExtent()) {
        return -1;
    }
    for (int col = FLeftCol; col < ColCount(); ++col) {
        const QRect rect = CellRect(col, 0);
        if (rect.isEmpty()) {
            continue;
        }
        if (std::abs(pos.x() - (rect.right() + 1)) <= SizingMargin) {
            return col;
        }
    }
    return -1;
}

// Returns the text of a cell as painting would show it, including changes made by OnDrawDataCell.
// Rows outside the fetched block and values that raise an Exception give an empty string.
QString TCustomODBCGrid::CellText(int col, int row) const {
    TODBCField* field = ColumnField(col);
    if (!field || row < 0 || row >= RowCount()) {
        return QString();
    }
    if (row == 0) {
        return field->DisplayLabel();
    }
    if (!StatementShowsRows()) {
        return QString();
    }
    // Rows are addressed relative to the current one: with FRow at 3, window row 5 is offset 2 and
    // row 1 is offset -2.
    const int offset = row - FRow;
    QString value;
    // Borrows the statement's row index. RestoreRowIndex below must follow on the way out, or the
    // statement would be left on another row than the one it considers current.
    const int moved = FStatement->MoveInRowSet(offset);
    try {
        if (moved == offset && FStatement->RowIndex() >= 0 &&
            FStatement->RowIndex() < FStatement->ActualRowSetSize()) {
            value = field->AsString();
            // Needed just as an argument for the handler; the alignment is not part of the result.
            Qt::Alignment alignment = Qt::AlignLeft;
            if (OnDrawDataCell) {
                OnDrawDataCell(const_cast<TCustomODBCGrid*>(this), col, field, value, alignment);
            }
        }
    } catch (const Exception&) {
        value.clear();  // as painting shows it: empty
    }
    FStatement->RestoreRowIndex();
    return value;
}

// Maps a grid column to its field by counting visible fields, in the same order in which
// LayoutChanged lists the widths. If the second of three fields is hidden, column 2 is the third
// field. The indicator and the placeholder column of a result without visible fields give null.
TODBCField* TCustomODBCGrid::ColumnField(int col) const {
    if (!FStatement || col < 1) {
        return nullptr;
    }
    int visible = 0;
    for (int i = 0; i < FStatement->FieldCount(); ++i) {
        TODBCField* field = FStatement->Fields(i);
        if (field->Visible() && ++visible == col) {
            return field;
        }
    }
    return nullptr;
}

void TCustomODBCGrid::MakeColumnVisible(int col) {
    if (col < 1) {
        return;
    }
    int left = FLeftCol;
    // A column hidden on the left becomes the first one. Otherwise the view moves right one column
    // at a time until the right edge of col fits, stopping at col itself so that a column wider
    // than the view shows its beginning.
    if (col < left) {
        left = col;
    } else {
        const int available = viewport()->width() - IndicatorExtent();
        auto rightEdge = [&](int first) {
            int x = 0;
            for (int c = first; c <= col; ++c) {
                x += ColWidths(c) + VerticalLine();
            }
            return x;
        };
        while (left < col && rightEdge(left) > available) {
            ++left;
        }
    }
    SetLeftCol(left);
}

void TCustomODBCGrid::InvalidateCell(int col, int row) {
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty()) {
        viewport()->update(rect.adjusted(-1, -1, 1, 1));
    }
}

void TCustomODBCGrid::InvalidateRow(int row) {
    // The row's position comes from the indicator cell, or from the first scrolled column when the
    // indicator is off. The area then spans the full width plus a pixel above and below for the
    // grid lines.
    const QRect first = CellRect(0, row).isEmpty() ? CellRect(FLeftCol, row) : CellRect(0, row);
    if (!first.isEmpty()) {
        viewport()->update(QRect(0, first.top() - 1, viewport()->width(), first.height() + 2));
    }
}

// ---- following the statement ----------------------------------------------------------------

void TCustomODBCGrid::ODBCNotify(TODBCStatement*, TODBCNotifyCode code, int argument) {
    // The cast to int allows the plain number 1 as a case beside the named codes.
    switch (int(code)) {
        case ncRefresh:
        case ncClosed:
            LayoutChanged();
            break;
        case 1:  // rows changed: no statement sends it, kept for callers of the grid's protocol
            RecomputeRowCount();
            break;
        case ncOpened:
            // The position is set before the layout, which reads Bof and Eof to find out whether
            // there are rows to show.
            FStatement->First();
            LayoutChanged();
            break;
        case ncDestroying:
            // Must come before EmptyLayout, which updates the scroll bar and would otherwise ask
            // the statement being destroyed for its state.
            FStatement = nullptr;
            EmptyLayout();
            break;
        case ncFirst:
            // A step of a whole window is enough to bring FRow to the edge: from row 4 with 13
            // visible rows, 4 - 13 = -9 is held at 1. ncLast does the same downwards.
            FollowMovement(-VisibleRowCount());
            break;
        case ncLast:
            FollowMovement(VisibleRowCount());
            break;
        case ncMoved:
            FollowMovement(argument);
            break;
        default:
            break;
    }
}

// Follows a move of the statement by the given number of rows. While the target lies in the
// window, just the old and new rows are repainted; past an edge FRow stops there and the contents
// shift. With FRow 5 and last row 13, a move of 3 gives row 8, while a move of 10 stops at 13 and
// scrolls by 2. The editor is hidden first because it sits over the old cell.
void TCustomODBCGrid::FollowMovement(int rows) {
    HideEditor();
    const int target = FRow + rows;
    const int last = RowCount() - 1;
    if (target < 1 || target > last) {
        // The window scrolled: every row is drawn relative to the current row.
        FRow = target < 1 ? 1 : last;
        viewport()->update();
    } else {
        InvalidateRow(FRow);
        FRow = target;
        InvalidateRow(FRow);
    }
    UpdateScrollBar();
}

// Moves the statement with FUpdating raised, which suspends the single-cell highlight and the
// resize work meanwhile. The count must come down on an exception too, or both would stay off.
// FRow is not touched here; it follows through ODBCNotify. Callers make sure that there is a
// statement.
void TCustomODBCGrid::MoveStatement(int rows) {
    ++FUpdating;
    try {
        FStatement->MoveBy(rows);
    } catch (...) {
        --FUpdating;
        throw;
    }
    --FUpdating;
}

// Returns false when the grid cannot take the focus, and Scroll then ignores the command.
bool TCustomODBCGrid::FocusForCommand() {
    if (focusPolicy() == Qt::NoFocus || !isEnabled() || !isVisible()) {
        return false;
    }
    setFocus(Qt::OtherFocusReason);
    return true;
}

void TCustomODBCGrid::Scroll(TScrollCode code, int position) {
    if (!FocusForCommand() || !FStatement || !FStatement->Active()) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [&] {
        switch (code) {
            case scLineUp:
                MoveStatement(-1);
                break;
            case scLineDown:
                MoveStatement(1);
                break;
            case scPageUp:
                MoveStatement(-VisibleRowCount());
                break;
            case scPageDown:
                MoveStatement(VisibleRowCount());
                break;
            case scThumbPosition:
                // Positions are those of the vertical bar, 0 to 4. The ends go to the first or
                // last row, 1 and 3 move by a page, and 2 falls to the default and moves nothing.
                switch (position) {
                    case 0:
                        FRow = 1;
                        FStatement->First();
                        break;
                    case 1:
                        MoveStatement(-VisibleRowCount());
                        break;
                    case 3:
                        MoveStatement(VisibleRowCount());
                        break;
                    case 4:
                        FRow = RowCount() - 1;
                        FStatement->Last();
                        break;
                    default:
                        break;
                }
                break;
            case scTop:
                FStatement->First();
                break;
            case scBottom:
                FStatement->Last();
                break;
        }
    });
    // The thumb returns to a resting position that matches the statement: dropped on 3 it moves
    // down a page, then goes back to 2, or to 4 at the end.
    UpdateScrollBar();
}

// ---- selection ------------------------------------------------------------------------------

void TCustomODBCGrid::SetCol(int col) {
    // Clamping lets callers pass FCol - 1 or FCol + 1 without a check: at an edge the result
    // equals FCol and nothing happens. The indicator column cannot become current.
    col = std::clamp(col, 1, std::max(1, ColCount() - 1));
    if (col == FCol) {
        return;
    }
    // FInColExit keeps a handler that calls SetCol itself from being called again. Going from
    // column 2 to 3, a handler that calls SetCol(5) sets FCol to 5 in the inner call; the outer
    // call then sees 5 instead of 2 and gives up its own move. If the handler throws, the column
    // stays and the flag is reset.
    if (OnColExit && !FInColExit) {
        const int before = FCol;
        FInColExit = true;
        try {
            OnColExit(this);
        } catch (...) {
            FInColExit = false;
            throw;
        }
        FInColExit = false;
        if (FCol != before) {
            return;  // the handler chose another column
        }
    }
    HideEditor();
    InvalidateRow(FRow);
    FCol = col;
    MakeColumnVisible(col);
    InvalidateRow(FRow);
    if (OnColEnter) {
        OnColEnter(this);
    }
}

// A cell counts as highlighted with the focus in the grid or with dgAlwaysShowSelection. During
// MoveStatement the single-cell highlight is off, but a whole-row selection stays on.
bool TCustomODBCGrid::Highlighted(int col, int row) const {
    const bool inSelection =
        row == FRow && col >= 1 && (col == FCol || FOptions.Contains(dgRowSelect));
    return inSelection && (hasFocus() || FOptions.Contains(dgAlwaysShowSelection)) &&
           (FUpdating == 0 || FOptions.Contains(dgRowSelect));
}

// ---- drawing --------------------------------------------------------------------------------

void TCustomODBCGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), FColor);
    // Set just for the length of the painting: OnDrawColumnCell gets no painter as an argument,
    // and the local painter is gone after this method.
    FCanvas = &painter;
    const int width = viewport()->width();
    // Without rows only the title row is drawn, its cells filled like every cell of an empty
    // result (no labels); an empty data row would read as an order.
    const int paintedRows = StatementShowsRows() ? RowCount() : std::min(RowCount(), 1);
    for (int row = 0; row < paintedRows; ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            // The indicator is drawn at any scroll position, while data columns before FLeftCol
            // are skipped.
            if (col > 0 && col < FLeftCol) {
                continue;
            }
            const QRect rect = CellRect(col, row);
            if (rect.isEmpty()) {
                continue;
            }
            if (rect.left() >= width) {
                break;
            }
            // The clip keeps long text out of the neighbouring cells. It is lifted again before
            // the grid lines are drawn, as they lie just outside the cell's rectangle.
            painter.save();
            painter.setClipRect(rect);
            DrawCell(painter, col, row, rect);
            painter.restore();
            painter.setPen(LineColor);
            if (VerticalLine() > 0) {
                painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1,
                                 rect.bottom() + HorizontalLine());
            }
            if (HorizontalLine() > 0) {
                painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + VerticalLine(),
                                 rect.bottom() + 1);
            }
        }
    }
    // The focus rectangle, when the grid is its window's active control.
    if (FDefaultDrawing && StatementShowsRows() && window()->focusWidget() == this &&
        (hasFocus() || FOptions.Contains(dgAlwaysShowSelection))) {
        QRect focus = CellRect(FCol, FRow);
        if (FOptions.Contains(dgRowSelect)) {
            QRect first = CellRect(FLeftCol, FRow);
            QRect last = CellRect(ColCount() - 1, FRow);
            // A last column of zero width has no rectangle, so the frame of the whole row is
            // stretched to the right edge of the viewport instead.
            if (last.isEmpty()) {
                last = QRect(width - 1, first.top(), 1, first.height());
            }
            focus = first.united(last);
        }
        if (!focus.isEmpty()) {
            QPen pen(palette().color(QPalette::HighlightedText));
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // QPainter draws the outline of a rectangle one pixel beyond its width and height,
            // hence the reduction by 1.
            painter.drawRect(focus.adjusted(0, 0, -1, -1));
        }
    }
    FCanvas = nullptr;
}

// Works when both kinds of grid lines are on; otherwise rect and inset stay as they are. The frame
// takes a pixel on each side, and the inset drops from 2 to 1, so text starts 2 pixels from the
// cell's edge with or without it.
void TCustomODBCGrid::DrawFixedFrame(QPainter& painter, QRect& rect, int& inset) const {
    if (!(FOptions.Contains(dgColLines) && FOptions.Contains(dgRowLines))) {
        return;
    }
    // A raised edge: dark at the bottom and right, light at the top and left.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1);
    rect.adjust(1, 1, -1, -1);
    inset = 1;
}

// Reduces the alignment to left, right or centre and places the text at the top on a single line.
// A cell 100 wide with an inset of 2 gives a text area of 95, which leaves 3 pixels free on the
// right.
void TCustomODBCGrid::WriteText(QPainter& painter, const QRect& rect, int inset,
                                const QString& text, Qt::Alignment alignment) const {
    QRect area(rect.left() + inset, rect.top() + 2, rect.width() - inset - 3, rect.height() - 2);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment & Qt::AlignRight) {
        horizontal = Qt::AlignRight;
    } else if (alignment & Qt::AlignHCenter) {
        horizontal = Qt::AlignHCenter;
    }
    painter.drawText(area, int(horizontal | Qt::AlignTop | Qt::TextSingleLine), text);
}

// Fills the background first, so cells without a value still get their colour. The indicator and
// title cells are finished without moving the statement; for data cells the row index is stepped
// to the wanted row and back.
void TCustomODBCGrid::DrawCell(QPainter& painter, int col, int row, const QRect& cell) {
    QRect rect = cell;
    int inset = 2;
    if (col == 0) {
        painter.fillRect(rect, FFixedColor);
        DrawFixedFrame(painter, rect, inset);
        if (row >= 1 && row == FRow && FStatement && FStatement->Active()) {
            const int x = rect.right() + 1 - FArrow.width();
            const int y = rect.top() + (rect.height() - FArrow.height()) / 2;
            painter.drawPixmap(x, y, FArrow);
        }
        return;
    }
    if (row == 0) {
        painter.fillRect(rect, FTitleColor);
        DrawFixedFrame(painter, rect, inset);
    } else {
        painter.fillRect(rect, FDetailColor);
    }
    // An empty result gets coloured cells but no labels or values.
    if (!StatementShowsRows()) {
        return;
    }
    TODBCField* field = ColumnField(col);
    if (!field) {
        return;
    }
    if (row == 0) {
        painter.setFont(FTitleFont);
        painter.setPen(palette().color(QPalette::ButtonText));
        WriteText(painter, rect, inset, field->DisplayLabel(), Qt::AlignLeft);
        return;
    }

    const int offset = row - FRow;
    // MoveInRowSet returns how far it got, and a smaller step than asked for means that the row is
    // not in the fetched block. From here on the code must reach RestoreRowIndex at the end, so do
    // not add a return in between.
    const int moved = FStatement->MoveInRowSet(offset);
    // The row index can stop on the entry after the delivered rows, which holds no row of
    // this block: such a row is not in the row set either.
    const bool inRowSet = moved == offset && FStatement->RowIndex() >= 0 &&
                          FStatement->RowIndex() < FStatement->ActualRowSetSize();
    try {
        bool selected = Highlighted(col, row);
        // The handler receives the grid's own decision in selected, and the highlight is drawn
        // from that variable after the call. Rows outside the block are not offered to it.
        if (CheckSelected && inRowSet) {
            CheckSelected(this, col, row, field, selected);
        }
        TGridDrawState state;
        if (selected) {
            state.Include(gdSelected);
            painter.fillRect(rect, palette().color(QPalette::Highlight));
        }
        // gdFocused requires the real keyboard focus, while gdSelected can also come from
        // dgAlwaysShowSelection or the CheckSelected handler.
        if (row == FRow && (col == FCol || FOptions.Contains(dgRowSelect)) && hasFocus()) {
            state.Include(gdFocused);
        }
        if (inRowSet) {
            // With default drawing off, the value is neither read nor written here, and
            // OnDrawColumnCell is left to draw the cell's contents.
            if (FDefaultDrawing) {
                QString value = field->AsString();
                Qt::Alignment alignment =
                    IsCharacterType(field->SQLType()) ? Qt::AlignLeft : Qt::AlignRight;
                if (OnDrawDataCell) {
                    OnDrawDataCell(this, col, field, value, alignment);
                }
                painter.setFont(FDetailFont);
                painter.setPen(
                    palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
                WriteText(painter, rect, inset, value, alignment);
            }
            if (OnDrawColumnCell) {
                OnDrawColumnCell(this, rect, col, row, field, state);
            }
        }
    } catch (const Exception&) {
        // A value that cannot be read shows as an empty cell; painting must go on.
    }
    FStatement->RestoreRowIndex();
}

// ---- keyboard -------------------------------------------------------------------------------

bool TCustomODBCGrid::focusNextPrevChild(bool next) {
    // Qt asks this method first when Tab is pressed. Returning false lets the key go on to
    // keyPressEvent, where TabAction handles it.
    if (FGridOptions.Contains(goTabs)) {
        return false;  // Tab moves between cells
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TCustomODBCGrid::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();
    // The handler sees the key before the grid, even without an open statement. It can replace the
    // key, which KeyDownAction then acts on, or set it to 0 to stop the processing.
    if (OnKeyDown) {
        OnKeyDown(this, key, shift);
        if (key == 0) {
            return;
        }
    }
    if (!FStatement || !FStatement->Active()) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [&] { KeyDownAction(key, shift); });
}

void TCustomODBCGrid::keyReleaseEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyUp) {
        OnKeyUp(this, key, event->modifiers());
    }
}

void TCustomODBCGrid::KeyDownAction(int key, Qt::KeyboardModifiers shift) {
    if (shift & Qt::ControlModifier) {
        switch (key) {
            case Qt::Key_Home:
                FStatement->First();
                break;
            case Qt::Key_End:
                FStatement->Last();
                break;
            case Qt::Key_PageDown:
            case Qt::Key_Down:
                // With Ctrl these keys stay inside the window. For a RowCount of 14 and FRow 5,
                // down moves by 14 - 1 - 5 = 8 to row 13, and up moves by 1 - 5 = -4 to row 1.
                MoveStatement(RowCount() - 1 - FRow);
                break;
            case Qt::Key_PageUp:
            case Qt::Key_Up:
                MoveStatement(1 - FRow);
                break;
            case Qt::Key_Left:
                SetCol(1);
                break;
            case Qt::Key_Right:
                SetCol(ColCount() - 1);
                break;
            default:
                break;
        }
        UpdateScrollBar();
        return;
    }
    switch (key) {
        case Qt::Key_Up:
            MoveStatement(-1);
            break;
        case Qt::Key_Down:
            MoveStatement(1);
            break;
        case Qt::Key_PageUp:
            MoveStatement(-VisibleRowCount());
            break;
        case Qt::Key_PageDown:
            MoveStatement(VisibleRowCount());
            break;
        case Qt::Key_Left:
            SetCol(FCol - 1);
            break;
        case Qt::Key_Right:
            SetCol(FCol + 1);
            break;
        case Qt::Key_Home:
            SetCol(1);
            break;
        case Qt::Key_End:
            SetCol(ColCount() - 1);
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Alt with Tab is left alone. Shift can arrive as Key_Backtab or as Tab with the
            // modifier, and both go backwards.
            if (FGridOptions.Contains(goTabs) && !(shift & Qt::AltModifier)) {
                TabAction(key == Qt::Key_Backtab || (shift & Qt::ShiftModifier));
            }
            break;
        case Qt::Key_F2:
            if (!FReadOnly) {
                ShowEditor();
            }
            break;
        default:
            break;
    }
    UpdateScrollBar();
}

// Tab runs through the columns and goes on to the next row's first column, or backwards to the
// previous row's last one. MoveBy returning 0 means that there is no further row, and the current
// cell stays put. Relies on keyPressEvent having checked the statement.
void TCustomODBCGrid::TabAction(bool backwards) {
    if (!backwards) {
        if (FCol < ColCount() - 1) {
            SetCol(FCol + 1);
        } else if (FStatement->MoveBy(1) != 0) {
            SetCol(1);
        }
    } else {
        if (FCol > 1) {
            SetCol(FCol - 1);
        } else if (FStatement->MoveBy(-1) != 0) {
            SetCol(ColCount() - 1);
        }
    }
}

// ---- in-place editor ------------------------------------------------------------------------

bool TCustomODBCGrid::EditorMode() const {
    return FEditor && FEditor->isVisible();
}

// Opens the editor over the current cell with the field's text. It does nothing when editing is
// off, when there is no row or when the current column has no field or no visible rectangle.
void TCustomODBCGrid::ShowEditor() {
    if (!FGridOptions.Contains(goEditing) || !StatementShowsRows()) {
        return;
    }
    TODBCField* field = ColumnField(FCol);
    const QRect rect = CellRect(FCol, FRow);
    if (!field || rect.isEmpty()) {
        return;
    }
    // One editor is created on first use and then reused. As a child of the viewport it shares the
    // coordinates of CellRect and is deleted by Qt together with it.
    if (!FEditor) {
        FEditor = new QLineEdit(viewport());
        FEditor->setFrame(false);
        // The grid writes no edited value anywhere: leaving the editor drops it.
        connect(FEditor, &QLineEdit::editingFinished, this, [this] { HideEditor(); });
        auto* cancel = new QAction(FEditor);
        cancel->setShortcut(Qt::Key_Escape);
        // Escape acts just while the editor itself has the focus, so the shortcut does not take
        // the key from the rest of the window.
        cancel->setShortcutContext(Qt::WidgetShortcut);
        connect(cancel, &QAction::triggered, this, [this] { HideEditor(); });
        FEditor->addAction(cancel);
    }
    FEditor->setFont(FDetailFont);
    FEditor->setText(field->AsString());
    FEditor->setGeometry(rect);
    FEditor->show();
    FEditor->setFocus();
}

void TCustomODBCGrid::HideEditor() {
    if (FEditor && FEditor->isVisible()) {
        // Read before hiding, since a hidden widget loses the focus. The grid takes it back just
        // when the editor had it, so hiding the editor does not steal the focus from another
        // control.
        const bool hadFocus = FEditor->hasFocus();
        FEditor->hide();
        if (hadFocus) {
            setFocus();
        }
    }
}

// ---- mouse ----------------------------------------------------------------------------------

void TCustomODBCGrid::mousePressEvent(QMouseEvent* event) {
    if (focusPolicy() != Qt::NoFocus && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
    }
    HideEditor();
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Borders are tested before cells because the sizing area overlaps the title cells. A
        // press that starts sizing ends here: it moves no row and does not reach OnMouseDown.
        const int border = SizingBorderAt(pos);
        if (border >= 0) {
            FSizingCol = border;
            FSizingOrigin = CellRect(border, 0).left();
            return;
        }
    }
    int col = 0;
    int row = 0;
    // Title and indicator cells do not move the statement, but the press is still reported to
    // OnMouseDown below.
    if (CellAt(pos, col, row) && row >= 1 && col >= 1 && FStatement && FStatement->Active()) {
        RunShowingErrors(QApplication::applicationDisplayName(), [&] {
            // The row comes first: if the move throws, the column change is skipped as well.
            MoveStatement(row - FRow);
            SetCol(col);
            UpdateScrollBar();
        });
    }
    if (OnMouseDown) {
        OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    }
}

void TCustomODBCGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // FSizingCol is -1 unless a column is being sized. The width is the distance from the column's
    // left edge, so with an origin of 113 a pointer at 180 gives 67. The minimum of 1 matters
    // because a column of width 0 has no rectangle and therefore no border to drag it open again.
    if (FSizingCol >= 0) {
        SetColWidths(FSizingCol, std::max(1, pos.x() - FSizingOrigin));
        return;
    }
    viewport()->setCursor(SizingBorderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TCustomODBCGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (FSizingCol >= 0) {
        SetColWidths(FSizingCol, std::max(1, event->position().toPoint().x() - FSizingOrigin));
        FSizingCol = -1;
    }
}

void TCustomODBCGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row) &&
        row == 0 && FOptions.Contains(dgTitles)) {
        // A double click on the title is reported with its column, 0 being the indicator. It does
        // not reach OnDblClick, even when no header handler is set.
        if (OnHeaderDblClick) {
            OnHeaderDblClick(this, col);
        }
        return;
    }
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TCustomODBCGrid::wheelEvent(QWheelEvent* event) {
    // Accepted in every case, so that a surrounding scroll area does not scroll when the grid has
    // nothing to move.
    event->accept();
    if (!FStatement || !FStatement->Active()) {
        return;
    }
    // A notch is 120; a touchpad sends parts of one, which add up.
    FWheelDelta += event->angleDelta().y();
    // Division rounds towards zero and the rest is kept with its sign: three steps of 50 make 150,
    // which is one notch with 30 left over; -150 gives -1 and -30.
    const int notches = FWheelDelta / 120;
    FWheelDelta -= notches * 120;
    if (notches == 0) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [&] {
        HideEditor();
        // Turning the wheel up gives a positive delta, which means going back in the rows: one
        // notch with 3 lines set moves the statement by -3.
        MoveStatement(-notches * QApplication::wheelScrollLines());
    });
    UpdateScrollBar();
}

// ---- window ---------------------------------------------------------------------------------

void TCustomODBCGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (FUpdating > 0) {
        return;
    }
    // Column widths do not depend on the window size, so counting the rows again is enough. The
    // statement is then told how many rows the window can now show.
    RecomputeRowCount();
    if (FStatement) {
        try {
            FStatement->SetLinkRows(this, VisibleRowCount());
        } catch (const Exception&) {
            // Too many rows for the statement's row set: the rows past it stay empty. A box
            // on every step of a window resize would help nobody.
        }
    }
}

void TCustomODBCGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The row count is taken again on the first showing, when the viewport has its real size;
    // later showings skip this.
    if (!FCreated) {
        FCreated = true;
        RecomputeRowCount();
    }
}

void TCustomODBCGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The highlight and the focus rectangle depend on hasFocus(), so gaining or losing the focus
    // repaints the grid before the handler runs.
    viewport()->update();
    if (OnEnter) {
        OnEnter(this);
    }
}

void TCustomODBCGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    if (OnExit) {
        OnExit(this);
    }
}

}  // namespace platdoc
