#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ODBCLink.h"

class QLineEdit;
class QPainter;

namespace platdoc {

class TODBCStatement;
class TODBCField;

// A small set of enumeration values (the enumerators are bit numbers).
template <typename E>
class TEnumSet {
  public:
    TEnumSet() = default;
    TEnumSet(std::initializer_list<E> values) {
        for (E value : values) {
            Include(value);
        }
    }
    bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
    TEnumSet& Include(E value) {
        FBits |= Bit(value);
        return *this;
    }
    TEnumSet& Exclude(E value) {
        FBits &= ~Bit(value);
        return *this;
    }
    TEnumSet operator+(E value) const { return TEnumSet(*this).Include(value); }
    TEnumSet operator-(E value) const { return TEnumSet(*this).Exclude(value); }
    bool operator==(const TEnumSet& other) const { return FBits == other.FBits; }
    bool operator!=(const TEnumSet& other) const { return FBits != other.FBits; }
    unsigned Bits() const { return FBits; }

  private:
    static unsigned Bit(E value) { return 1u << unsigned(value); }
    unsigned FBits = 0;
};

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
};
using TDBGridOptions = TEnumSet<TDBGridOption>;

// Behaviour of the underlying drawing grid, derived from the grid's Options.
enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goColSizing,
    goTabs,
    goRowSelect,
    goEditing,
    goAlwaysShowEditor,
};
using TGridOptions = TEnumSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TEnumSet<TGridDrawStateItem>;

class TCustomODBCGrid;

using TCheckSelected = std::function<void(TCustomODBCGrid* sender, int aCol, int aRow,
                                          TODBCField* column, bool& isSelected)>;
// May change the text and the horizontal alignment of a data cell before it is written.
using TDrawDataCellEvent =
    std::function<void(TCustomODBCGrid* sender, int dataCol, TODBCField* column, QString& value,
                       Qt::Alignment& alignment)>;
// Custom drawing after the default drawing; the grid's Canvas() paints into the cell.
using TDrawColumnCellEvent =
    std::function<void(TCustomODBCGrid* sender, const QRect& rect, int aCol, int aRow,
                       TODBCField* column, TGridDrawState state)>;
using THeaderDblClick = std::function<void(TCustomODBCGrid* sender, int col)>;
using TGridNotifyEvent = std::function<void(TCustomODBCGrid* sender)>;
// Setting key to 0 stops the grid's own handling.
using TGridKeyEvent =
    std::function<void(TCustomODBCGrid* sender, int& key, Qt::KeyboardModifiers shift)>;
using TGridMouseEvent = std::function<void(TCustomODBCGrid* sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

// A read-only table view of a statement: a title row, an indicator column with an arrow at the
// current row, and the current row with its neighbours from the statement's row set. The grid
// never fetches: every movement is the statement's navigation, and the grid follows the
// statement's link notifications. Data rows are drawn relative to the statement's current row.
class TCustomODBCGrid : public QAbstractScrollArea, public TODBCLink {
  public:
    explicit TCustomODBCGrid(QWidget* parent = nullptr);
    ~TCustomODBCGrid() override;
    TCustomODBCGrid(const TCustomODBCGrid&) = delete;
    TCustomODBCGrid& operator=(const TCustomODBCGrid&) = delete;

    // ---- properties -------------------------------------------------------------------------
    TODBCStatement* ODBCStatement() const { return FStatement; }
    // Registers with the statement for the visible row count; raises the statement's
    // EODBCFatalError when its RowSetSize is not larger than that.
    void SetODBCStatement(TODBCStatement* statement);

    TDBGridOptions Options() const { return FOptions; }
    // dgRowSelect removes dgEditing and dgAlwaysShowEditor.
    void SetOptions(TDBGridOptions value);
    TGridOptions GridOptions() const { return FGridOptions; }

    QColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(const QColor& value);
    QFont TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont& value);
    QColor DetailColor() const { return FDetailColor; }
    void SetDetailColor(const QColor& value);
    QFont DetailFont() const { return FDetailFont; }
    void SetDetailFont(const QFont& value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& value);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor& value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    bool DefaultLayout() const { return FDefaultLayout; }
    void SetDefaultLayout(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    // ---- events -----------------------------------------------------------------------------
    TCheckSelected CheckSelected;
    TDrawDataCellEvent OnDrawDataCell;
    TDrawColumnCellEvent OnDrawColumnCell;
    THeaderDblClick OnHeaderDblClick;
    TGridNotifyEvent OnColEnter;
    TGridNotifyEvent OnColExit;
    TGridNotifyEvent OnDblClick;
    TGridNotifyEvent OnEnter;
    TGridNotifyEvent OnExit;
    TGridKeyEvent OnKeyDown;
    TGridKeyEvent OnKeyUp;
    TGridMouseEvent OnMouseDown;

    // ---- the drawing grid -------------------------------------------------------------------
    int ColCount() const { return int(FColWidths.size()); }
    // Title row plus data rows.
    int RowCount() const { return FRowCount; }
    int FixedCols() const { return 1; }
    int FixedRows() const { return 1; }
    // Selected cell; data rows are 1..RowCount()-1, data columns 1..ColCount()-1.
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Selects a data column (clamped), with OnColExit and OnColEnter around the change.
    void SetCol(int col);
    // First data column shown after the indicator (horizontal scrolling).
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int col);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    // Row heights in pixels: 0 is the title row; every data row has DefaultRowHeight().
    int RowHeights(int row) const { return row == 0 ? FTitleHeight : FDataRowHeight; }
    int DefaultRowHeight() const { return FDataRowHeight; }
    // Whole data rows that fit into the viewport.
    int VisibleRowCount() const;
    // The cell's rectangle in viewport pixels; empty when the cell is not shown.
    QRect CellRect(int col, int row) const;
    // The text painted in a cell (the title in row 0), after OnDrawDataCell; empty outside the
    // rows shown.
    QString CellText(int col, int row) const;
    // Data rows shown: 0 without a statement that has rows.
    int DataRowCount() const { return StatementShowsRows() ? RowCount() - 1 : 0; }
    // The field of a data column: the col-th visible field of the statement.
    TODBCField* ColumnField(int col) const;
    // The painter of the cell being drawn, for OnDrawColumnCell; none outside painting.
    QPainter* Canvas() const { return FCanvas; }
    // True while the in-place editor (F2) is shown.
    bool EditorMode() const;

    // Recomputes column count, widths and row heights from the statement (with DefaultLayout).
    void LayoutChanged();

    void ODBCNotify(TODBCStatement* sender, TODBCNotifyCode code, int argument) override;

    // Scroll commands of the vertical bar, whose range 0..4 shows Bof (0), Eof (4) or between.
    enum TScrollCode {
        scLineUp,
        scLineDown,
        scPageUp,
        scPageDown,
        scThumbPosition,
        scTop,
        scBottom
    };
    void Scroll(TScrollCode code, int position = 0);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The wheel moves the statement by the desktop's lines per notch, as the arrows do.
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    bool StatementShowsRows() const;
    void EmptyLayout();
    void RecomputeRowCount();
    void UpdateScrollBar();
    void UpdateHorizontalBar();
    void FollowMovement(int rows);
    void MoveStatement(int rows);
    bool FocusForCommand();
    int TitleExtent() const;
    int IndicatorExtent() const;
    int HorizontalLine() const { return FOptions.Contains(dgRowLines) ? 1 : 0; }
    int VerticalLine() const { return FOptions.Contains(dgColLines) ? 1 : 0; }
    bool CellAt(const QPoint& pos, int& col, int& row) const;
    int SizingBorderAt(const QPoint& pos) const;
    void MakeColumnVisible(int col);
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect);
    void DrawFixedFrame(QPainter& painter, QRect& rect, int& inset) const;
    void WriteText(QPainter& painter, const QRect& rect, int inset, const QString& text,
                   Qt::Alignment alignment) const;
    bool Highlighted(int col, int row) const;
    void ShowEditor();
    void HideEditor();
    void KeyDownAction(int key, Qt::KeyboardModifiers shift);
    void TabAction(bool backwards);

    TODBCStatement* FStatement = nullptr;  // not owned
    TDBGridOptions FOptions;
    TGridOptions FGridOptions;
    QColor FTitleColor;
    QFont FTitleFont;
    QColor FDetailColor;
    QFont FDetailFont;
    QColor FColor;
    QColor FFixedColor;
    bool FDefaultDrawing = true;
    bool FDefaultLayout = true;
    bool FReadOnly = false;

    std::vector<int> FColWidths;  // pixels; 0 is the indicator column
    int FTitleHeight = 15;        // pixels
    int FDataRowHeight = 15;      // pixels
    int FRowCount = 2;
    int FCol = 1;
    int FRow = 1;
    int FLeftCol = 1;
    int FUpdating = 0;
    bool FInColExit = false;
    bool FCreated = false;
    int FWheelDelta = 0;           // eighths of a degree not yet turned into rows
    int FSizingCol = -1;           // column being sized by the mouse, or -1
    int FSizingOrigin = 0;         // pixel x of the sized column's left edge
    QPixmap FArrow;                // the indicator's current-row arrow
    QLineEdit* FEditor = nullptr;  // in-place editor, owned by the viewport
    QPainter* FCanvas = nullptr;
};

// The published form of the grid.
class TODBCGrid : public TCustomODBCGrid {
  public:
    using TCustomODBCGrid::TCustomODBCGrid;
};

}  // namespace platdoc
