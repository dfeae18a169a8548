/*
 * Presents the data grid and the status text to assistive technology through Qt's accessibility
 * interfaces. Once installed, Factory is asked by Qt for an interface and answers with a
 * TGridAccessible or a TTextAccessible, or null for other objects. The grid's interface creates a
 * TGridCellAccessible when cellAt first needs it and remembers its id; the cell then reads text,
 * place and selection from the grid at each call. Rows and columns count from 0 here, while the
 * grid has a title row 0 and a column 0 that is left out, hence the + 1 and - 1 throughout.
 */
#include "ODBCAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <algorithm>

#include "ODBCGrid.h"
#include "ODBCText.h"

namespace platdoc {

namespace {

class TGridCellAccessible;

// The grid's data rows and columns; the title row gives the column descriptions.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TGridAccessible(TCustomODBCGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~TGridAccessible() override;

    // The cast holds because the constructor accepts no other kind of widget.
    TCustomODBCGrid* Grid() const { return static_cast<TCustomODBCGrid*>(widget()); }

    // The table interface is a second base with its own address inside the object, so the pointer
    // must be cast to it before it becomes void*. Returning plain this would give Qt a wrong
    // pointer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return rowCount() * columnCount(); }
    // Children are numbered row by row: with 4 columns, index 6 is row 1, column 2. An index out
    // of range gives null.
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        return columns > 0 && index >= 0 && index < childCount()
                   ? cellAt(index / columns, index % columns)
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    // Leaves out the grid's column 0; the lower bound keeps a grid without columns from reporting
    // -1.
    int columnCount() const override { return std::max(0, Grid()->ColCount() - 1); }
    int rowCount() const override { return Grid()->DataRowCount(); }
    QString columnDescription(int column) const override { return Grid()->CellText(column + 1, 0); }
    QString rowDescription(int) const override { return QString(); }
    // The grid's current row is the selection, so the selected cells are one full row, or none
    // when there is no data.
    int selectedCellCount() const override { return rowCount() > 0 ? columnCount() : 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return rowCount() > 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int column = 0; rowCount() > 0 && column < columnCount(); ++column) {
            // With the grid on its row 3, the cells come from table row 2.
            cells.append(cellAt(Grid()->Row() - 1, column));
        }
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        return rowCount() > 0 ? QList<int>{Grid()->Row() - 1} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return rowCount() > 0 && row == Grid()->Row() - 1;
    }
    // This and the three methods below answer false: the selection cannot be changed through this
    // interface.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to update: the counts are asked from the grid each time, and a stored cell knows
    // only its position, not its text.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    // Cells are made on demand and registered with Qt's cache, which owns them.
    mutable QHash<qint64, QAccessible::Id> FCells;
};

// One cell: the text the grid paints there.
class TGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    TGridCellAccessible(TCustomODBCGrid* grid, int row, int column)
        : FGrid(grid), FRow(row), FColumn(column) {}

    // The guarded pointer turns null when the grid is destroyed, so a cell that Qt still holds
    // reports itself invalid. The other methods that use the grid test it for the same reason.
    bool isValid() const override { return !FGrid.isNull(); }
    // A cell has no QObject behind it; Qt knows it by the id given at registration.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return FGrid ? QAccessible::queryAccessibleInterface(FGrid.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return FGrid && (t == QAccessible::Name || t == QAccessible::Value)
                   ? FGrid->CellText(FColumn + 1, FRow + 1)
                   : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!FGrid) {
            return QRect();
        }
        const QRect cell = FGrid->CellRect(FColumn + 1, FRow + 1);
        // Accessibility wants screen coordinates, while the grid's rectangle is relative to its
        // viewport. Only the corner needs mapping, as the size is the same in both.
        return QRect(FGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selected = isSelected();
        s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // Selection is by row, so every cell of the current row answers true.
    bool isSelected() const override { return FGrid && FGrid->Row() - 1 == FRow; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    QPointer<TCustomODBCGrid> FGrid;
    int FRow;
    int FColumn;
};

// Qt's cache would keep the cells after the grid's interface is gone; deleting by id removes each
// from the cache and frees it.
TGridAccessible::~TGridAccessible() {
    for (const QAccessible::Id id : std::as_const(FCells)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* TGridAccessible::cellAt(int row, int column) const {
    // Checked before the lookup, so a cell stored for a row that has since disappeared is not
    // handed out.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return nullptr;
    }
    // The row fills the upper 32 bits and the column the lower ones, so no two positions share a
    // key: row 2, column 3 gives 2 * 4294967296 + 3 = 8589934595.
    const qint64 key = (qint64(row) << 32) | quint32(column);
    auto it = FCells.constFind(key);
    if (it == FCells.constEnd()) {
        auto* cell = new TGridCellAccessible(Grid(), row, column);
        // Registration hands the new cell to Qt. Only the id is kept, so asking for the same
        // position again yields the same object.
        it = FCells.insert(key, QAccessible::registerAccessibleInterface(cell));
    }
    return QAccessible::accessibleInterface(*it);
}

// The reverse of child(): row 1, column 2 of 4 columns gives 1 * 4 + 2 = 6. Null or an interface
// of another type gives -1.
int TGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const TGridCellAccessible*>(child);
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
}

// The status text reads as what it paints.
class TTextAccessible : public QAccessibleWidget {
  public:
    explicit TTextAccessible(TODBCText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<TODBCText*>(widget());
        QString shown;
        try {
            // May throw; the exception must not escape into Qt's accessibility code, so the text
            // then stays empty.
            shown = label->DisplayText();
        } catch (...) {
            // An unknown field name shows nothing.
        }
        if (t == QAccessible::Value) {
            return shown;
        }
        if (t == QAccessible::Name) {
            // An accessible name set on the label wins here, while Value still tells the text on
            // display.
            return label->accessibleName().isEmpty() ? shown : label->accessibleName();
        }
        if (t == QAccessible::Description) {
            return shown;
        }
        return QAccessibleWidget::text(t);
    }
};

// The grid and the text have no meta-object of their own: Qt asks with their Qt base's name.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("QAbstractScrollArea")) {
        // The class name alone does not decide, since other scroll areas can arrive under it too;
        // the dynamic type does.
        if (auto* grid = dynamic_cast<TCustomODBCGrid*>(object)) {
            return new TGridAccessible(grid);
        }
    }
    if (className == QLatin1String("QLabel")) {
        if (auto* text = dynamic_cast<TODBCText*>(object)) {
            return new TTextAccessible(text);
        }
    }
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void InstallODBCAccessibility() {
    // A local static is initialized on the first call only, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace platdoc
