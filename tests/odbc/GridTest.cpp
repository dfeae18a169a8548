/*
 * Drives the ODBC grid with keys, mouse, wheel and scroll bar, and checks that the statement's
 * current record, the grid's current row and the painted cells agree. The fixture shows a real
 * grid, opens a statement over numbered rows and records what is painted in the first column. A
 * typical test opens the statement, links it to the grid, sizes the viewport to a known number of
 * rows, sends input and then compares. Record numbers start at 0 while ids and data rows start at
 * 1, so record 20 shows id 21.
 */
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <map>

#include "ODBCGrid.h"
#include "QStringPrinter.h"
#include "ScriptedPrompt.h"
#include "StatementFixture.h"

namespace platdoc::test {
namespace {

class Grid : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        FGrid = std::make_unique<TODBCGrid>();
        FGrid->resize(700, 200);
        FGrid->show();
        FGrid->activateWindow();
        // Later tests send input and grab pixels, which needs a window that is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FGrid.get()));
        // Every painted data cell of the first column, by grid row.
        FGrid->OnDrawColumnCell = [this](TCustomODBCGrid*, const QRect&, int col, int row,
                                         TODBCField* column, TGridDrawState) {
            // Column 0 is the indicator, so 1 is the first data column. A test that sets its own
            // OnDrawColumnCell stops this recording, and DrawnIds then returns an empty list.
            if (col == 1) {
                FDrawn[row] = column->AsString();
            }
        };
    }
    void TearDown() override {
        // The grid goes before the statement it is linked to, and both go before the base fixture
        // is torn down.
        FGrid.reset();
        FStatement.reset();
        DriverFixture::TearDown();
    }

    // An open statement over rows 1..count of a fresh table with a third column "amount".
    TODBCStatement& OpenNumbers(int count, int rowSetSize = 100) {
        const QString table = Table(QStringLiteral("grid"));
        CreateNumbers(table, count);
        // Ordering by id ties a record to its id: record n holds id n + 1. The tests' numbers rest
        // on this.
        FStatement = Statement(
            QStringLiteral("SELECT id, name, id * 2 AS twice FROM %1 ORDER BY id").arg(table));
        // The block size is set before Open, which fetches the first block.
        FStatement->SetRowSetSize(rowSetSize);
        FStatement->Open();
        return *FStatement;
    }
    // Makes the grid's viewport exactly tall enough for this many data rows.
    void RoomFor(int rows) {
        const int pitch = FGrid->DefaultRowHeight() + 1;  // the default options draw row lines
        // The title row with its line, then the data rows with theirs. If title and data rows were
        // 15 pixels high, 10 rows would need 16 + 10 * 16 = 176 pixels.
        const int wanted = FGrid->RowHeights(0) + 1 + rows * pitch;
        // Each turn corrects the widget height by what the viewport is still off. More than one
        // may be needed, since a resize can change the space taken by frame and scroll bars.
        for (int i = 0; i < 3 && FGrid->viewport()->height() != wanted; ++i) {
            FGrid->resize(FGrid->width(), FGrid->height() + wanted - FGrid->viewport()->height());
        }
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_EQ(FGrid->VisibleRowCount(), rows);
    }
    // The first column's texts of the data rows painted now, top to bottom.
    QStringList DrawnIds() {
        // Cleared first, so that rows painted earlier do not count. grab() paints at once through
        // OnDrawColumnCell, and the map's key order gives top to bottom.
        FDrawn.clear();
        FGrid->grab();
        QStringList ids;
        for (const auto& [row, text] : FDrawn) {
            ids << text;
        }
        return ids;
    }
    static QStringList Range(int first, int last) {
        QStringList ids;
        for (int i = first; i <= last; ++i) {
            ids << QString::number(i);
        }
        return ids;
    }
    // Whether the indicator cell of a grid row holds the dark pixels of the arrow.
    bool ArrowIn(int row) {
        const QImage image = FGrid->viewport()->grab().toImage();
        const QRect cell = FGrid->CellRect(0, row);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                // Looks for any dark pixel, not for the arrow's shape, so the cell's background
                // must be lighter than gray 60.
                if (qGray(image.pixel(x, y)) < 60) {
                    return true;
                }
            }
        }
        return false;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(FGrid.get(), Qt::Key(key), modifiers);
    }
    void Click(int col, int row) {
        QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          FGrid->CellRect(col, row).center());
    }
    std::int64_t RecNo() const { return FStatement->RecNo(); }

    std::unique_ptr<TODBCStatement> FStatement;
    std::unique_ptr<TODBCGrid> FGrid;
    std::map<int, QString> FDrawn;
};

TEST_P(Grid, FewRowsFillOnlyTheirRowsWithTheArrowOnTheFirst) {
    OpenNumbers(3);
    FGrid->SetODBCStatement(FStatement.get());
    RoomFor(10);
    // Three data rows and the title row; likewise three fields and the indicator column give four
    // columns.
    EXPECT_EQ(FGrid->RowCount(), 4);
    EXPECT_EQ(FGrid->ColCount(), 4);
    EXPECT_EQ(FGrid->Row(), 1);
    EXPECT_EQ(DrawnIds(), Range(1, 3));
    EXPECT_TRUE(ArrowIn(1));
    EXPECT_FALSE(ArrowIn(2));
    EXPECT_EQ(FGrid->verticalScrollBar()->value(), 0);
    // The statement is told how many rows fit, 10, not how many are filled.
    EXPECT_EQ(FStatement->LinkRows(), 10);
}

TEST_P(Grid, StatementWithoutRowsShowsOneEmptyRowAndNoArrow) {
    const QString table = Table(QStringLiteral("none"));
    CreateNumbers(table, 2);
    FStatement = Statement(QStringLiteral("SELECT id, name FROM %1").arg(table));
    FGrid->SetODBCStatement(FStatement.get());  // not open yet
    // Without an open statement the layout is a title row with one empty row, and the indicator
    // with one empty column.
    EXPECT_EQ(FGrid->RowCount(), 2);
    EXPECT_EQ(FGrid->ColCount(), 2);
    EXPECT_EQ(FGrid->RowHeights(0), 15);
    EXPECT_EQ(FGrid->ColWidths(0), 12);
    EXPECT_TRUE(DrawnIds().isEmpty());
    EXPECT_FALSE(ArrowIn(1));

    // Linking before Open must work too: the grid follows the statement's opening and closing by
    // itself.
    FStatement->Open();  // the grid moves to the first row and takes the columns
    EXPECT_EQ(FGrid->ColCount(), 3);
    EXPECT_EQ(DrawnIds(), Range(1, 2));
    EXPECT_TRUE(ArrowIn(1));

    FStatement->Close();
    EXPECT_EQ(FGrid->RowCount(), 2);
    EXPECT_EQ(FGrid->ColCount(), 2);
    EXPECT_TRUE(DrawnIds().isEmpty());
    EXPECT_FALSE(ArrowIn(1));

    // An empty result: the columns are there, one data row, nothing written.
    FStatement->SetSQLText(QStringLiteral("SELECT id, name FROM %1 WHERE id < 0").arg(table));
    FStatement->Open();
    // Unlike a closed statement, an empty result keeps its two fields as columns beside the
    // indicator.
    EXPECT_EQ(FGrid->ColCount(), 3);
    EXPECT_EQ(FGrid->RowCount(), 2);
    EXPECT_TRUE(DrawnIds().isEmpty());
}

TEST_P(Grid, PageDownMovesByTheVisibleRowsAndFetchesOnlyAtTheBlockEnd) {
    OpenNumbers(1000);
    FGrid->SetODBCStatement(FStatement.get());
    RoomFor(20);
    int fetches = 0;
    // Set after the first block was fetched, so it counts later fetches only.
    FStatement->SetRowStatusHook([&](std::int64_t, std::uint16_t*, int) { ++fetches; });

    Key(Qt::Key_PageDown);
    // Records 0 to 19 were shown, so a page of 20 leads to record 20. The window scrolls by just
    // the one row needed to show it, hence ids 2 to 21.
    EXPECT_EQ(RecNo(), 20);
    EXPECT_EQ(FGrid->Row(), 20);  // the window scrolled: the current row is the last shown
    EXPECT_EQ(DrawnIds(), Range(2, 21));
    // The bar shows no exact position: 0 stands for the first record, 4 for the last and 2 for
    // those between.
    EXPECT_EQ(FGrid->verticalScrollBar()->value(), 2);
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_PageDown);
    }
    // Three more pages lead over 40 and 60 to 80, still inside the first block of records 0 to 99,
    // so nothing is fetched.
    EXPECT_EQ(RecNo(), 80);
    EXPECT_EQ(DrawnIds(), Range(62, 81));
    EXPECT_EQ(fetches, 0);

    Key(Qt::Key_PageDown);  // past the block's last row
    EXPECT_EQ(RecNo(), 100);
    EXPECT_EQ(fetches, 1);
    // The window reaches back across the block border to id 82, which works because neighbouring
    // blocks overlap.
    EXPECT_EQ(DrawnIds(), Range(82, 101));

    Key(Qt::Key_PageUp);
    // Record 80 lies just above the window of records 81 to 100, so it becomes the top row and ids
    // 81 to 100 are shown.
    EXPECT_EQ(RecNo(), 80);
    EXPECT_EQ(FGrid->Row(), 1);
    EXPECT_EQ(DrawnIds(), Range(81, 100));

    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(RecNo(), 999);
    EXPECT_EQ(FGrid->Row(), 20);
    EXPECT_EQ(DrawnIds(), Range(981, 1000));
    EXPECT_EQ(FGrid->verticalScrollBar()->value(), 4);

    Key(Qt::Key_Up, Qt::ControlModifier);  // to the first row shown
    // The window holds records 980 to 999, and the key moves within it without scrolling.
    EXPECT_EQ(RecNo(), 980);
    EXPECT_EQ(FGrid->Row(), 1);
    Key(Qt::Key_Down, Qt::ControlModifier);  // to the last row shown
    EXPECT_EQ(RecNo(), 999);
    EXPECT_EQ(FGrid->Row(), 20);

    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(RecNo(), 0);
    EXPECT_EQ(FGrid->Row(), 1);
    EXPECT_EQ(DrawnIds(), Range(1, 20));
    EXPECT_EQ(FGrid->verticalScrollBar()->value(), 0);
}

TEST_P(Grid, ScrollBarCommandsMoveTheStatement) {
    OpenNumbers(50);
    FGrid->SetODBCStatement(FStatement.get());
    RoomFor(10);
    QScrollBar* bar = FGrid->verticalScrollBar();

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(bar->value(), 2);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page is the 10 visible rows: 1 + 10 = 11. The step back then gives 10.
    EXPECT_EQ(RecNo(), 11);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(RecNo(), 10);
    // The bar returns to the middle after a command, however far the statement moved.
    EXPECT_EQ(bar->value(), 2);

    // Acts as a user's drag does: press, move, release. The position is a command, not a record: 4
    // goes to the last record, 1 a page up from 49 to 39, and 0 to the first.
    auto dragThumbTo = [&](int position) {
        bar->setSliderDown(true);
        bar->setSliderPosition(position);
        bar->setSliderDown(false);
    };
    dragThumbTo(4);
    EXPECT_EQ(RecNo(), 49);
    EXPECT_EQ(FGrid->Row(), 10);
    EXPECT_EQ(bar->value(), 4);
    dragThumbTo(1);  // a page up
    EXPECT_EQ(RecNo(), 39);
    dragThumbTo(0);
    EXPECT_EQ(RecNo(), 0);
    EXPECT_EQ(FGrid->Row(), 1);
    EXPECT_EQ(bar->value(), 0);
}

// A notch of the wheel moves the statement by the desktop's lines, as many arrow keys would;
// parts of a notch (a touchpad's) add up, and the top stops it.
TEST_P(Grid, WheelMovesTheStatementByLines) {
    OpenNumbers(50);
    FGrid->SetODBCStatement(FStatement.get());
    RoomFor(10);
    const int lines = QApplication::wheelScrollLines();
    const auto turn = [this](int delta) {
        QWheelEvent wheel(QPointF(20, 40), FGrid->viewport()->mapToGlobal(QPointF(20, 40)),
                          QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(FGrid->viewport(), &wheel);
    };
    // One notch is 120 units. With 3 lines a notch, -240 leads to record 6.
    turn(-240);  // two notches towards the user: down
    EXPECT_EQ(RecNo(), 2 * lines);
    // Half a notch moves nothing yet but is kept, so the next half completes it: record 9 with 3
    // lines a notch.
    turn(-60);
    EXPECT_EQ(RecNo(), 2 * lines);
    turn(-60);
    EXPECT_EQ(RecNo(), 3 * lines);
    // Row 0 is the title, so the current row's text is at index Row() - 1.
    EXPECT_EQ(DrawnIds().value(FGrid->Row() - 1), QString::number(3 * lines + 1));
    // Fifty notches up are far more than the way back, so this checks the stop at the first
    // record.
    turn(120 * 50);
    EXPECT_EQ(RecNo(), 0);
    EXPECT_EQ(FGrid->verticalScrollBar()->value(), 0);
}

TEST_P(Grid, FieldMadeInvisibleLeavesTheColumns) {
    OpenNumbers(5);
    FGrid->SetODBCStatement(FStatement.get());
    ASSERT_EQ(FGrid->ColCount(), 4);
    FStatement->Fields(1)->SetVisible(false);
    EXPECT_EQ(FGrid->ColCount(), 3);
    EXPECT_EQ(FGrid->ColumnField(1), FStatement->Fields(0));
    // Column numbers close up over the hidden field, so a column's number no longer tells its
    // field's index.
    EXPECT_EQ(FGrid->ColumnField(2), FStatement->Fields(2));

    // Widths follow the display widths, never narrower than the title.
    FStatement->Fields(2)->SetDisplayWidth(1);
    FStatement->Refresh();
    const QFontMetrics metrics(FGrid->TitleFont());
    // A display width of 1 is narrower than the title, so the title's width counts, plus 4 pixels.
    EXPECT_EQ(FGrid->ColWidths(2), metrics.horizontalAdvance(QStringLiteral("twice")) + 4);
    FStatement->Fields(2)->SetDisplayWidth(30);
    FStatement->Refresh();
    // Now the display width counts: 30 times the width of a zero digit, plus the same 4 pixels.
    EXPECT_EQ(FGrid->ColWidths(2), 30 * metrics.horizontalAdvance(QLatin1Char('0')) + 4);
}

TEST_P(Grid, ClickOnADataRowMovesByTheRowDistance) {
    OpenNumbers(20);
    FGrid->SetODBCStatement(FStatement.get());
    RoomFor(10);
    // Starts on row 2, so that a move by distance differs from a move to an absolute row.
    Key(Qt::Key_Down);
    ASSERT_EQ(FGrid->Row(), 2);
    std::int64_t recNoSeen = -1;
    FGrid->OnMouseDown = [&](TCustomODBCGrid*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        recNoSeen = RecNo();
    };
    int moves = 0;
    FStatement->OnChange = [&](TODBCStatement*) { ++moves; };

    Click(2, 5);
    // From record 1 on row 2, a click on row 5 moves by 5 - 2 = 3 to record 4.
    EXPECT_EQ(RecNo(), 4);
    EXPECT_EQ(moves, 1);  // one movement of 3 rows
    EXPECT_EQ(FGrid->Row(), 5);
    EXPECT_EQ(FGrid->Col(), 2);
    EXPECT_EQ(recNoSeen, 4);  // the handler runs after the move
    EXPECT_TRUE(ArrowIn(5));
    EXPECT_FALSE(ArrowIn(2));

    Click(1, 0);  // the title row does not move the statement
    EXPECT_EQ(RecNo(), 4);
}

TEST_P(Grid, ColumnKeysAndTabWrapToTheNeighbouringRow) {
    OpenNumbers(5);
    FGrid->SetODBCStatement(FStatement.get());
    QStringList log;
    FGrid->OnColExit = [&](TCustomODBCGrid* grid) {
        // The exit handler still sees the old column and the enter handler already the new one;
        // the log below depends on that.
        log << QStringLiteral("exit %1").arg(grid->Col());
    };
    FGrid->OnColEnter = [&](TCustomODBCGrid* grid) {
        log << QStringLiteral("enter %1").arg(grid->Col());
    };

    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    Key(Qt::Key_Home);
    Key(Qt::Key_Home);  // already there: no events
    // End goes from 1 to 3, Left to 2 and Home to 1, with one pair of events for each move.
    EXPECT_EQ(log, QStringList({"exit 1", "enter 3", "exit 3", "enter 2", "exit 2", "enter 1"}));

    Key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(FGrid->Col(), 3);
    Key(Qt::Key_Tab);  // past the last column: the next row's first
    EXPECT_EQ(FGrid->Col(), 1);
    EXPECT_EQ(RecNo(), 1);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);  // before the first: the previous row's last
    EXPECT_EQ(FGrid->Col(), 3);
    EXPECT_EQ(RecNo(), 0);
    Key(Qt::Key_Left, Qt::ControlModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);  // no row before the first: stays
    EXPECT_EQ(FGrid->Col(), 1);
    EXPECT_EQ(RecNo(), 0);
    EXPECT_TRUE(FGrid->hasFocus());  // Tab did not leave the grid

    // A handler that picks another column stops the move it was told about.
    log.clear();
    // Right would lead to column 2, but the handler chooses 3. This handler logs nothing, so the
    // log shows that column 3 was entered once and column 2 never.
    FGrid->OnColExit = [&](TCustomODBCGrid* grid) { grid->SetCol(3); };
    Key(Qt::Key_Right);
    EXPECT_EQ(FGrid->Col(), 3);
    EXPECT_EQ(log, QStringList({"enter 3"}));
}

TEST_P(Grid, RowsPastTheRowSetStayEmpty) {
    // 130 rows in blocks of 100: the second block holds rows 81..130 (20 rows overlap).
    OpenNumbers(130);
    FGrid->SetODBCStatement(FStatement.get());
    RoomFor(20);
    // Record 120 lies outside the first block, so the second one is loaded.
    FStatement->MoveBy(120);
    ASSERT_EQ(FGrid->Row(), 20);
    Key(Qt::Key_Up, Qt::ControlModifier);
    // The window of 20 rows ends at record 120, so its top is 120 - 19 = 101.
    ASSERT_EQ(RecNo(), 101);
    ASSERT_EQ(FGrid->Row(), 1);
    // A taller grid now reaches past the delivered rows of the block.
    RoomFor(40);
    // Forty rows from record 101 would reach 140, but the data ends at record 129. So 29 rows are
    // painted and 11 stay empty.
    EXPECT_EQ(DrawnIds(), Range(102, 130));
}

TEST_P(Grid, LinkingNeedsARowSetLargerThanTheVisibleRows) {
    // A row set of 5 cannot fill the 10 visible rows, so linking must be refused.
    OpenNumbers(20, 5);
    RoomFor(10);
    try {
        FGrid->SetODBCStatement(FStatement.get());
        // FAIL returns from the test and throws nothing, so the handler below does not see it.
        FAIL() << "linked";
    } catch (const EODBCFatalError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    }
}

TEST_P(Grid, DestroyedStatementLeavesTheEmptyLayout) {
    OpenNumbers(5);
    FGrid->SetODBCStatement(FStatement.get());
    ASSERT_EQ(FGrid->ColCount(), 4);
    // The statement goes first here, against the order in TearDown: the grid must drop its pointer
    // and columns by itself.
    FStatement.reset();
    EXPECT_EQ(FGrid->ODBCStatement(), nullptr);
    EXPECT_EQ(FGrid->ColCount(), 2);
    EXPECT_EQ(FGrid->RowCount(), 2);
    EXPECT_TRUE(DrawnIds().isEmpty());
}

TEST_P(Grid, DataCellTextAlignmentAndSelection) {
    OpenNumbers(3);
    FGrid->SetODBCStatement(FStatement.get());
    FGrid->setFocus();
    std::map<int, Qt::Alignment> alignments;
    FGrid->OnDrawDataCell = [&](TCustomODBCGrid*, int dataCol, TODBCField*, QString& value,
                                Qt::Alignment& alignment) {
        alignments[dataCol] = alignment;
        // The value is passed by reference, so the handler can change the text to be painted.
        value = QStringLiteral("<%1>").arg(value);
    };
    std::vector<std::pair<int, int>> selected;
    FGrid->CheckSelected = [&](TCustomODBCGrid*, int col, int row, TODBCField* column,
                               bool& isSelected) {
        // The grid's own decision arrives in isSelected and is recorded before the handler changes
        // it.
        if (isSelected) {
            selected.emplace_back(col, row);
        }
        // Marks the row of id 3 as selected too.
        if (column->Statement()->Fields(0)->AsInteger() == 3) {
            isSelected = true;
        }
    };
    std::vector<std::pair<int, int>> stateSelected;
    // Takes the place of the fixture's recording handler and sees the selection after
    // CheckSelected has had its say.
    FGrid->OnDrawColumnCell = [&](TCustomODBCGrid*, const QRect&, int col, int row, TODBCField*,
                                  TGridDrawState state) {
        if (state.Contains(gdSelected)) {
            stateSelected.emplace_back(col, row);
        }
    };
    FGrid->grab();
    EXPECT_EQ(alignments[1], Qt::AlignRight);  // integer
    EXPECT_EQ(alignments[2], Qt::AlignLeft);   // text, also as the wide types of Unicode drivers
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{1, 1}}));
    // The current cell comes from the grid, and the three cells of row 3 from the handler above.
    EXPECT_EQ(stateSelected, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 3}, {3, 3}}));

    // Whole-row selection, and no editing with it.
    selected.clear();
    FGrid->SetOptions(FGrid->Options() + dgRowSelect);
    // Whole-row selection switches editing off in the options themselves.
    EXPECT_FALSE(FGrid->Options().Contains(dgEditing));
    FGrid->grab();
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
}

TEST_P(Grid, HeaderDoubleClickAndColumnSizing) {
    OpenNumbers(3);
    FGrid->SetODBCStatement(FStatement.get());
    int header = -1;
    int plainDoubleClicks = 0;
    FGrid->OnHeaderDblClick = [&](TCustomODBCGrid*, int col) { header = col; };
    FGrid->OnDblClick = [&](TCustomODBCGrid*) { ++plainDoubleClicks; };
    QTest::mouseDClick(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                       FGrid->CellRect(2, 0).center());
    EXPECT_EQ(header, 2);
    QTest::mouseDClick(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                       FGrid->CellRect(2, 1).center());
    // Exactly one: the double click on the title did not count as a plain one.
    EXPECT_EQ(plainDoubleClicks, 1);

    // Dragging the right border of column 1 in the title row sizes it.
    const QRect title = FGrid->CellRect(1, 0);
    // One pixel past the cell, on the line between the columns, where sizing starts.
    const QPoint border(title.right() + 1, title.center().y());
    QTest::mousePress(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier, border);
    // Built by hand so that the move carries the held left button, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(25, 0)),
                     FGrid->viewport()->mapToGlobal(QPointF(border + QPoint(25, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FGrid->viewport(), &move);
    QTest::mouseRelease(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier, border + QPoint(25, 0));
    EXPECT_EQ(FGrid->ColWidths(1), title.width() + 25);
    // Pressing in the title row to size a column leaves the statement where it was.
    EXPECT_EQ(RecNo(), 0);

    FGrid->SetOptions(FGrid->Options() - dgColumnResize);
    EXPECT_FALSE(FGrid->GridOptions().Contains(goColSizing));
}

TEST_P(Grid, F2OpensTheEditorUnlessReadOnly) {
    OpenNumbers(3);
    FGrid->SetODBCStatement(FStatement.get());
    FGrid->setFocus();
    FGrid->SetReadOnly(true);
    Key(Qt::Key_F2);
    // With ReadOnly set, F2 does nothing, although dgEditing is still among the options.
    EXPECT_FALSE(FGrid->EditorMode());
    FGrid->SetReadOnly(false);
    Key(Qt::Key_F2);
    EXPECT_TRUE(FGrid->EditorMode());
    // Escape closes it; nothing is written anywhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(FGrid->EditorMode());
    // The grid takes keys again once the editor has closed.
    Key(Qt::Key_Down);
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(FStatement->Fields(0)->AsString(), QStringLiteral("2"));
}

TEST(GridOptions, MapToTheDrawingGridsOptions) {
    TODBCGrid grid;
    EXPECT_EQ(grid.Options(),
              TDBGridOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                              dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit}));
    // A line option of the data grid stands for two of the drawing grid: dgColLines gives
    // goFixedVertLine and goVertLine, dgRowLines the two horizontal ones.
    EXPECT_EQ(grid.GridOptions(), TGridOptions({goFixedVertLine, goVertLine, goFixedHorzLine,
                                                goHorzLine, goColSizing, goTabs, goEditing}));
    grid.SetOptions({dgRowSelect, dgEditing, dgAlwaysShowEditor, dgColLines});
    // dgRowSelect rules out dgEditing and dgAlwaysShowEditor, so both are dropped from the set.
    EXPECT_EQ(grid.Options(), TDBGridOptions({dgRowSelect, dgColLines}));
    EXPECT_EQ(grid.GridOptions(), TGridOptions({goRowSelect, goFixedVertLine, goVertLine}));
    EXPECT_EQ(grid.TitleColor(), grid.palette().color(QPalette::Button));
    EXPECT_EQ(grid.DetailColor(), grid.palette().color(QPalette::Base));
    EXPECT_TRUE(grid.DefaultDrawing());
    EXPECT_TRUE(grid.DefaultLayout());
    EXPECT_FALSE(grid.ReadOnly());
}

// A picture of the grid as a clerk sees it, for looking at after a run.
TEST_P(Grid, Screenshot) {
    OpenNumbers(40);
    FGrid->SetODBCStatement(FStatement.get());
    FGrid->resize(360, 200);
    FGrid->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    const QString dir = QStringLiteral(PLATDOC_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The database kind is part of the file name, so the runs do not overwrite each other's
    // pictures.
    EXPECT_TRUE(FGrid->grab().save(dir + QStringLiteral("/odbc-grid-%1.png").arg(GetParam())));
    FGrid->SetOptions(FGrid->Options() + dgRowSelect);
    // Reopening checks that the row selection survives a new layout before the second picture.
    FStatement->Close();
    FStatement->Open();
    Key(Qt::Key_PageDown);
    EXPECT_TRUE(
        FGrid->grab().save(dir + QStringLiteral("/odbc-grid-rowselect-%1.png").arg(GetParam())));
}

// Runs the fixture's tests once for each database kind. GridOptions stands apart as a plain test
// because it needs no database.
INSTANTIATE_TEST_SUITE_P(Drivers, Grid, ::testing::ValuesIn(DatabaseKinds()), DriverName);

}  // namespace
}  // namespace platdoc::test
