/*
 * Checks how a TODBCStatement moves through a result: First, Last, Next, Prior, MoveBy and moves
 * inside the fetched block, judged by row id, RecNo, RowIndex, Bof and Eof. The tests fill a table
 * through the fixture's helper connection, open a query sorted by id on the other connection and
 * compare where the cursor lands. A linked TRecordingLink logs notifications as "code:argument",
 * which shows how far a move went and how often it was announced. The row set size, meaning the
 * rows fetched as one block, and the number of linked rows decide where block boundaries fall, so
 * much of the arithmetic below starts from the initial size of 100.
 */
#include <sql.h>
#include <sqlext.h>

#include <QBuffer>
#include <algorithm>
#include <set>

#include "StatementFixture.h"

namespace platdoc::test {
namespace {

// Ids run from 1 upwards and the queries sort by them, so without deleted rows the id is RecNo +
// 1.
class Navigation : public DriverFixture {
  protected:
    // The statement comes back open but not positioned, so callers start with First. The table
    // name depends only on FSuffix, so a second call in one test needs a changed suffix or CREATE
    // TABLE meets an existing name.
    std::unique_ptr<TODBCStatement> OpenNumbers(int count) {
        const QString table = Table(QStringLiteral("nav"));
        CreateNumbers(table, count);
        auto statement =
            Statement(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(table));
        statement->Open();
        return statement;
    }
    // Reads the current row, so the value changes with each move although the field object stays
    // the same.
    static int Id(TODBCStatement& statement) { return statement.Fields(0)->AsInteger(); }
};

// Walks a result of each interesting size forwards, to the end and back, with a grid of 20 rows
// linked, and checks that every row is seen once, in order, with the right RecNo.
TEST_P(Navigation, WalksEveryResultSizeBothWays) {
    // The sizes surround the block of 100 rows: nothing, a part of a block, exactly one block, one
    // row more than a block, and many blocks.
    for (const int count : {0, 3, 100, 101, 1000}) {
        SCOPED_TRACE(count);
        FTables.clear();
        // A longer suffix gives this pass its own table name, since the table of the previous pass
        // still exists.
        FSuffix += QLatin1Char('x');
        // Declared before the statement so that it is destroyed after it. A statement notifies its
        // links when it is destroyed, and the pass with no rows leaves by continue with the link
        // still attached.
        TRecordingLink grid;
        auto statement = OpenNumbers(count);
        statement->AddLink(&grid, 20);

        statement->First();
        EXPECT_TRUE(statement->Bof());
        // With exactly 100 rows the block is full and is not reported as holding the end; with 3
        // rows it is.
        EXPECT_EQ(statement->EndInRowSet(), count < 100);
        std::vector<int> seen;
        while (!statement->Eof()) {
            // The count of rows seen so far is the zero-based number of the current one: 0 for id
            // 1, 100 for id 101.
            EXPECT_EQ(statement->RecNo(), std::int64_t(seen.size()));
            seen.push_back(Id(*statement));
            EXPECT_EQ(statement->Fields(1)->AsString(), QStringLiteral("row %1").arg(seen.back()));
            statement->Next();
        }
        // Must stop the test on a mismatch, because the loop below indexes seen up to count.
        ASSERT_EQ(int(seen.size()), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(seen[std::size_t(i)], i + 1);
        }
        if (count == 0) {
            EXPECT_TRUE(statement->Bof());
            // An empty result is at both ends at once and has no current row. The link was added
            // after the opening, so the log holds only what First sent.
            EXPECT_EQ(statement->RecNo(), -1);
            EXPECT_EQ(grid.Log, QStringList({"5:0"}));
            continue;
        }

        statement->Last();
        EXPECT_EQ(Id(*statement), count);
        EXPECT_EQ(statement->RecNo(), count - 1);
        // Last sets Eof at once but keeps the last row current, so the walk back starts by reading
        // that row.
        EXPECT_TRUE(statement->Eof());
        std::vector<int> back;
        // Bof turns true only when Prior is tried on the first row, so that row is still
        // collected. With 3 rows the list becomes 3, 2, 1 and the cursor stays on RecNo 0.
        while (!statement->Bof()) {
            back.push_back(Id(*statement));
            statement->Prior();
        }
        ASSERT_EQ(int(back.size()), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(back[std::size_t(i)], count - i);
        }
        EXPECT_EQ(statement->RecNo(), 0);
        EXPECT_EQ(statement->RowIndex(), 0);
        statement->RemoveLink(&grid);
    }
}

// When Next leaves a block, the new one starts early enough to keep the linked rows before the
// current row in memory. With 20 linked rows, id 101 lands at index 20 and the block begins at id
// 81, not at id 101.
TEST_P(Navigation, NextBlockOverlapsTheLinkedRows) {
    TRecordingLink grid;
    auto statement = OpenNumbers(1000);
    statement->AddLink(&grid, 20);
    statement->First();
    // From index 0 this reaches index 99, the last row of the first block, so no other block is
    // needed yet.
    EXPECT_EQ(statement->MoveBy(99), 99);
    EXPECT_EQ(statement->RowIndex(), 99);
    EXPECT_TRUE(statement->AtFirstRowSet());
    // Dropping the earlier entries leaves just what Next sends: a single move by one row, although
    // a new block was fetched for it.
    grid.Log.clear();
    statement->Next();
    EXPECT_EQ(statement->RowIndex(), 20);
    EXPECT_EQ(Id(*statement), 101);
    EXPECT_FALSE(statement->AtFirstRowSet());
    EXPECT_EQ(grid.Log, QStringList({"7:1"}));
    // The whole window of the grid lies inside the new block.
    statement->MoveInRowSet(-20);
    EXPECT_EQ(Id(*statement), 81);
    // MoveInRowSet is a temporary look at another row of the block; this returns to the row that
    // was current before it.
    statement->RestoreRowIndex();
    EXPECT_EQ(Id(*statement), 101);
    // Back over the block boundary.
    statement->MoveBy(-21);
    // 101 - 21 = 80, one row before the block that starts at id 81, so an earlier block has to be
    // read.
    EXPECT_EQ(Id(*statement), 80);
    EXPECT_EQ(statement->RecNo(), 79);
}

// MoveBy returns the signed number of rows it really moved, cut off at either end of the result.
// Links receive that number, not the one asked for, and OnChange fires once per move however long
// it is.
TEST_P(Navigation, MoveByCountsRowsAndNotifiesOnce) {
    TRecordingLink link;
    auto statement = OpenNumbers(10);
    statement->AddLink(&link, 2);
    int changes = 0;
    statement->OnChange = [&](TODBCStatement*) { ++changes; };
    statement->First();
    // From id 1 this goes to id 7, which leaves the rows 8, 9 and 10 after it.
    statement->MoveBy(6);
    link.Log.clear();
    changes = 0;

    EXPECT_EQ(statement->MoveBy(0), 0);
    EXPECT_TRUE(link.Log.isEmpty());
    EXPECT_EQ(statement->MoveBy(5), 3);  // three rows left
    EXPECT_EQ(link.Log, QStringList({"7:3"}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Id(*statement), 10);
    EXPECT_EQ(statement->MoveBy(-4), -4);
    EXPECT_EQ(Id(*statement), 6);
    // The cursor is on id 6, so only five of the hundred rows asked for exist before it.
    EXPECT_EQ(statement->MoveBy(-100), -5);
    EXPECT_EQ(Id(*statement), 1);
    EXPECT_EQ(link.Log, QStringList({"7:3", "7:-4", "7:-5"}));
    // Prior on the first row of the first block sets Bof and tells nobody.
    statement->Prior();
    EXPECT_TRUE(statement->Bof());
    EXPECT_EQ(link.Log.size(), 3);
}

// Rows the driver reports deleted (marked through the status seam) are never current.
TEST_P(Navigation, SkipsDeletedRows) {
    auto statement = OpenNumbers(250);
    // The chosen rows cover the start of the result, both sides of the boundary between 100 and
    // 101, a row inside a block, and the very last row.
    const std::set<std::int64_t> deleted{1, 2, 100, 101, 150, 250};
    // The first argument is the one-based number of the block's first row, so first + i equals the
    // id belonging to status[i]. The hook must be in place before the rows it should mark are
    // fetched, so it is set before First.
    statement->SetRowStatusHook([&](std::int64_t first, std::uint16_t* status, int delivered) {
        for (int i = 0; i < delivered; ++i) {
            if (deleted.count(first + i)) {
                status[i] = SQL_ROW_DELETED;
            }
        }
    });
    statement->First();
    EXPECT_EQ(Id(*statement), 3);
    // Deleted rows are not counted: id 3 is the first live row and so has RecNo 0.
    EXPECT_EQ(statement->RecNo(), 0);
    EXPECT_EQ(statement->ActualRowSetSize(), 100);
    // The driver delivered 100 rows, and ids 1, 2 and 100 are marked among them, which leaves 97.
    EXPECT_EQ(statement->ActualRowCount(), 97);
    std::vector<int> seen;
    while (!statement->Eof()) {
        seen.push_back(Id(*statement));
        statement->Next();
    }
    EXPECT_EQ(int(seen.size()), 250 - int(deleted.size()));
    for (int id : seen) {
        EXPECT_EQ(deleted.count(id), 0u) << id;
    }
    // Row 250 is deleted, so the walk has to end on 249 and must not stop on a marked row.
    EXPECT_EQ(seen.back(), 249);
    statement->Last();
    EXPECT_EQ(Id(*statement), 249);
    std::vector<int> back;
    while (!statement->Bof()) {
        back.push_back(Id(*statement));
        statement->Prior();
    }
    std::reverse(back.begin(), back.end());
    // Going backwards must skip the same rows, so the reversed list equals the forward one.
    EXPECT_EQ(back, seen);
}

// Without links, over results that exactly fill their row sets (and one that does not): past
// the end Eof is set and the last row stays current with its own RecNo.
TEST_P(Navigation, TheEndOfAResultThatFillsItsRowSets) {
    struct Case {
        int RowSetSize;
        int Rows;
    };
    // When rows are a multiple of the block size, the last block is full and the end shows only
    // when nothing follows it. The case of 13 rows in blocks of 7 ends inside a block of 6
    // instead.
    for (const Case c : {Case{100, 100}, Case{100, 200}, Case{7, 7}, Case{7, 14}, Case{7, 13}}) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.Rows).arg(c.RowSetSize).toStdString());
        FTables.clear();
        FSuffix += QLatin1Char('x');
        auto statement = OpenNumbers(c.Rows);
        // The row set size can be changed only while the statement is closed.
        statement->Close();
        statement->SetRowSetSize(c.RowSetSize);
        statement->Open();
        statement->First();
        EXPECT_EQ(statement->MoveBy(c.Rows - 1), c.Rows - 1);
        ASSERT_EQ(Id(*statement), c.Rows);
        statement->Next();
        EXPECT_TRUE(statement->Eof());
        EXPECT_EQ(Id(*statement), c.Rows);
        EXPECT_EQ(statement->RecNo(), c.Rows - 1);
        // Already past the end, a further move covers no rows and leaves the last row current.
        EXPECT_EQ(statement->MoveBy(5), 0);
        EXPECT_EQ(Id(*statement), c.Rows);

        // MoveBy from the last row and a walk with Next end the same way.
        statement->First();
        statement->MoveBy(c.Rows - 1);
        EXPECT_EQ(statement->MoveBy(5), 0);
        EXPECT_TRUE(statement->Eof());
        EXPECT_EQ(Id(*statement), c.Rows);
        EXPECT_EQ(statement->RecNo(), c.Rows - 1);
        // The last row was still current, so Prior goes to the one before it: with 7 rows, to id 6
        // and RecNo 5.
        statement->Prior();
        EXPECT_EQ(Id(*statement), c.Rows - 1);
        EXPECT_EQ(statement->RecNo(), c.Rows - 2);
        statement->Close();
    }
}

TEST_P(Navigation, UniDirectionalReadsForwardOnly) {
    const QString table = Table(QStringLiteral("uni"));
    CreateNumbers(table, 5);
    auto statement = Statement(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
    statement->SetUniDirectional(true);
    // Choosing a forward-only statement brings the row set down to a single row.
    EXPECT_EQ(statement->RowSetSize(), 1);
    statement->Open();
    statement->First();
    int sum = 0;
    while (!statement->Eof()) {
        sum += Id(*statement);
        statement->Next();
    }
    // 1 + 2 + 3 + 4 + 5 = 15, so no row was skipped or read twice.
    EXPECT_EQ(sum, 15);
    const QString text = QStringLiteral("Не могу выполнить при unidirectional SQL предложении");
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list. MoveBy is refused even for a step
    // forward.
    for (auto move : {+[](TODBCStatement& s) { s.Prior(); }, +[](TODBCStatement& s) { s.Last(); },
                      +[](TODBCStatement& s) { s.MoveBy(1); }}) {
        try {
            move(*statement);
            ADD_FAILURE() << "no error";
        } catch (const EODBCFatalError& error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
}

// The row set must be strictly larger than the linked rows, and the rule is applied from both
// sides: when a link is added and when the size is set. 100 linked rows fail against the initial
// 100, 10 fail against 10, and 11 is the smallest size that fits.
TEST_P(Navigation, RowSetSizeMustExceedTheLinkedRows) {
    TRecordingLink small, large;
    auto statement = OpenNumbers(3);
    statement->AddLink(&small, 10);
    const QString text = QStringLiteral("Очень мало значение RowSetSize в ODBCStatement");
    try {
        statement->AddLink(&large, 100);
        ADD_FAILURE() << "no error";
    } catch (const EODBCFatalError& error) {
        EXPECT_EQ(error.Message(), text);
    }
    // The refused link must not raise the number of linked rows, or the sizes tried below would be
    // measured against 100.
    EXPECT_EQ(statement->LinkRows(), 10);
    statement->RemoveLink(&large);
    statement->Close();
    try {
        statement->SetRowSetSize(10);
        ADD_FAILURE() << "no error";
    } catch (const EODBCFatalError& error) {
        EXPECT_EQ(error.Message(), text);
    }
    statement->SetRowSetSize(11);
    statement->Open();
    try {
        statement->SetRowSetSize(50);
        ADD_FAILURE() << "no error";
    } catch (const EODBCFatalError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Не могу выполнить при открытом SQL предложении"));
    }
    // A smaller block still reads every row.
    statement->First();
    EXPECT_EQ(statement->MoveBy(5), 2);
}

// Blob columns are read with SQLGetData from rows anywhere in the block, and reading them leaves
// the bound columns of the block intact.
TEST_P(Navigation, BlobsOfRowsInsideTheBlock) {
    const QString table = Table(QStringLiteral("blobs"));
    const QString blobType = IsPostgres() ? QStringLiteral("bytea") : QStringLiteral("blob");
    Exec(QStringLiteral("CREATE TABLE %1 (id integer, data %2)").arg(table, blobType));
    FTables << table;
    TODBCStatement insert;
    insert.SetODBCConnection(FHelper.get());
    insert.SetSQLText(QStringLiteral("INSERT INTO %1 (id, data) VALUES (?, ?)").arg(table));
    // Each row has its own length and letter, from 300 bytes of 'b' to 2100 bytes of 'h', so data
    // taken from a wrong row cannot pass. Row 4 is NULL.
    for (int i = 1; i <= 7; ++i) {
        QBuffer stream;
        stream.setData(QByteArray(i * 300, char('a' + i)));
        if (i == 4) {
            insert.ExecWithParams({TODBCArg(i), TODBCArg::Null()});
        } else {
            insert.ExecWithParams({TODBCArg(i), TODBCArg(&stream)});
        }
    }
    auto statement = Statement(QStringLiteral("SELECT id, data FROM %1 ORDER BY id").arg(table));
    // Seven rows in blocks of five give one full block and one of two rows, so blobs are read at
    // several positions in both.
    statement->SetRowSetSize(5);
    statement->Open();
    // One field object serves the whole result and reads the blob of whichever row is current.
    auto* blob = dynamic_cast<TODBCBlobField*>(statement->Fields(1));
    ASSERT_NE(blob, nullptr);
    statement->First();
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(statement->Eof());
        EXPECT_EQ(blob->IsNull(), i == 4);
        const QByteArray expected = i == 4 ? QByteArray() : QByteArray(i * 300, char('a' + i));
        EXPECT_EQ(blob->ReadBytes(), expected);
        EXPECT_EQ(blob->AsString(), QString::fromLatin1(expected));  // a second read of the row
        EXPECT_EQ(Id(*statement), i);
        statement->Next();
    }
    // Row 6 is reached backwards here, so its blob is read after the cursor has already been on a
    // later row.
    statement->Last();
    statement->Prior();
    EXPECT_EQ(blob->ReadBytes(), QByteArray(6 * 300, char('a' + 6)));
    EXPECT_EQ(Id(*statement), 6);
}

// The driver name becomes the last part of the test name, so a run can be filtered to one
// database.
INSTANTIATE_TEST_SUITE_P(Drivers, Navigation, ::testing::ValuesIn(DatabaseKinds()), DriverName);

}  // namespace
}  // namespace platdoc::test
