// A result read block by block by its keys visits the rows the whole ordered result has, in the
// same order, with the same RecNo, whichever way it is walked.
#include <QDate>
#include <algorithm>
#include <tuple>

#include "DateTime.h"
#include "StatementFixture.h"

namespace platdoc::test {
namespace {

// One table row as the tests compute it. Both the INSERT and the expected order are built from it,
// so the two stay in step.
struct TRow {
    int Id;
    int Day;      // days after 1 January 2026
    QString Grp;  // empty for NULL
};

class Keyset : public DriverFixture {
  protected:
    // Rows with repeated days and groups, and groups that are NULL: every key decides somewhere.
    std::vector<TRow> CreateRows(int count) {
        // The name is kept in FTable because Keys() builds its SELECT from it later, so CreateRows
        // has to run first.
        FTable = Table(QStringLiteral("keys"));
        Exec(QStringLiteral("CREATE TABLE %1 (id integer, day date not null, grp varchar(10), "
                            "name varchar(20))")
                 .arg(FTable));
        FTables << FTable;
        std::vector<TRow> rows;
        QStringList values;
        for (int id = 1; id <= count; ++id) {
            // Days cycle through 0 to 4 and every fourth id has a NULL group: id 1 gives day 2 and
            // g1, id 3 day 1 and g0, id 20 day 0 and NULL.
            TRow row{id, (id * 7) % 5, id % 4 == 0 ? QString() : QStringLiteral("g%1").arg(id % 3)};
            rows.push_back(row);
            // Both %1 places take the id, so row 7 is named "row 7".
            values << QStringLiteral("(%1, '%2', %3, 'row %1')")
                          .arg(id)
                          .arg(QDate(2026, 1, 1).addDays(row.Day).toString(Qt::ISODate))
                          .arg(row.Grp.isEmpty() ? QStringLiteral("NULL")
                                                 : QLatin1Char('\'') + row.Grp + QLatin1Char('\''));
        }
        // Batches of 200 keep one statement from growing with the count: 250 rows go in as 200 and
        // 50, and with no rows no INSERT is sent at all.
        for (int i = 0; i < values.size(); i += 200) {
            Exec(QStringLiteral("INSERT INTO %1 (id, day, grp, name) VALUES %2")
                     .arg(FTable, values.mid(i, 200).join(QStringLiteral(", "))));
        }
        return rows;
    }

    // Describes the result by its query and its ordering keys. In each key the first flag marks
    // descending order and the second a column that may hold NULL, which here is grp alone. The
    // unique id comes last, so no two rows tie and the order is fully determined.
    TODBCKeyset Keys(bool descending) const {
        TODBCKeyset keyset;
        keyset.Select = {QStringLiteral("SELECT id, day, grp, name FROM %1").arg(FTable),
                         QStringLiteral("WHERE id > ?")};
        // Ids start at 1, so this condition keeps every row; it is there to have a bound parameter
        // alongside the keys.
        keyset.Args = {TODBCArg(0)};
        if (descending) {
            keyset.Keys = {{QStringLiteral("grp"), QStringLiteral("grp"), true, true},
                           {QStringLiteral("id"), QStringLiteral("id"), true, false}};
        } else {
            keyset.Keys = {{QStringLiteral("day"), QStringLiteral("day"), false, false},
                           {QStringLiteral("grp"), QStringLiteral("grp"), false, true},
                           {QStringLiteral("id"), QStringLiteral("id"), false, false}};
        }
        return keyset;
    }

    // The ids in the keys' order, NULL groups first ascending and last descending.
    static std::vector<int> Expected(std::vector<TRow> rows, bool descending) {
        // The flag in front of the group sorts false before true, which puts NULL first.
        // Descending compares b with a, which reverses every part, so NULL comes last. Three rows
        // give 3, 1, 2 ascending (days 1, 2, 4) and 2, 1, 3 descending (g2, g1, g0).
        std::sort(rows.begin(), rows.end(), [descending](const TRow& a, const TRow& b) {
            const auto grp = [](const TRow& row) {
                return std::make_tuple(!row.Grp.isEmpty(), row.Grp);
            };
            if (descending) {
                return std::make_tuple(grp(b), b.Id) < std::make_tuple(grp(a), a.Id);
            }
            return std::make_tuple(a.Day, grp(a), a.Id) < std::make_tuple(b.Day, grp(b), b.Id);
        });
        std::vector<int> ids;
        for (const TRow& row : rows) {
            ids.push_back(row.Id);
        }
        return ids;
    }

    static int Id(TODBCStatement& statement) { return statement.FieldByName("id")->AsInteger(); }

    QString FTable;
};

TEST_P(Keyset, WalksTheOrderedResultBothWays) {
    for (const int count : {0, 3, 100, 101, 250}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("%1 rows, descending %2").arg(count).arg(descending).toStdString());
            FTables.clear();
            // The rounds share one fixture and each creates a table, so the suffix gains a letter
            // per round.
            FSuffix += QLatin1Char('x');
            const std::vector<int> expected = Expected(CreateRows(count), descending);
            // Declared before the statement and therefore destroyed after it; the empty round
            // leaves the loop body without RemoveLink.
            TRecordingLink grid;
            auto statement = Statement(QString());
            statement->AddLink(&grid, 20);
            statement->OpenKeyset(Keys(descending));
            // The walk below would look the same over an ordinary result, so paging by keys has to
            // be confirmed first.
            ASSERT_TRUE(statement->KeysetPaging());

            statement->First();
            std::vector<int> seen;
            while (!statement->Eof()) {
                // RecNo counts from 0, so it equals the number of rows already seen.
                ASSERT_EQ(statement->RecNo(), std::int64_t(seen.size()));
                seen.push_back(Id(*statement));
                // Stops a walk that repeats rows from running on without end, and keeps the index
                // into expected in range.
                ASSERT_LE(seen.size(), expected.size());
                // At 37 rows seen the current index is 36, and 19 rows up is index 17, which is 37
                // - 20.
                if (seen.size() % 37 == 0) {
                    // The rows a grid of 20 shows above the current one are in the block.
                    const int moved = statement->MoveInRowSet(-19);
                    EXPECT_EQ(moved, -19);
                    EXPECT_EQ(Id(*statement), expected[seen.size() - 20]);
                    // The look upwards changed the row that fields are read from; Next must start
                    // from the current row again.
                    statement->RestoreRowIndex();
                }
                statement->Next();
            }
            EXPECT_EQ(seen, expected);
            // An empty result has no last row, and expected has no element to index.
            if (count == 0) {
                continue;
            }
            statement->Last();
            EXPECT_EQ(statement->RecNo(), count - 1);
            std::vector<int> back;
            while (!statement->Bof()) {
                ASSERT_EQ(statement->RecNo(), count - 1 - std::int64_t(back.size()));
                back.push_back(Id(*statement));
                ASSERT_LE(back.size(), expected.size());
                statement->Prior();
            }
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(back, expected);
            // Pages down and up across the blocks, as the grid moves.
            statement->First();
            // MoveBy returns the distance really covered, cut off at the last row: 2 for 3 rows,
            // 100 for 101 and 150 for 250.
            EXPECT_EQ(statement->MoveBy(150), std::min(150, count - 1));
            EXPECT_EQ(Id(*statement), expected[std::size_t(std::min(150, count - 1))]);
            EXPECT_EQ(statement->MoveBy(-120), -std::min(120, int(statement->RecNo())));
            EXPECT_EQ(Id(*statement), expected[std::size_t(statement->RecNo())]);
            statement->RemoveLink(&grid);
        }
    }
}

TEST_P(Keyset, LocatesARowByItsPositionAndKeys) {
    const std::vector<int> expected = Expected(CreateRows(250), false);
    TRecordingLink grid;
    auto statement = Statement(QString());
    statement->AddLink(&grid, 20);
    TODBCKeyset keyset = Keys(false);
    keyset.Rows = 250;
    statement->OpenKeyset(keyset);
    statement->First();
    // The list's keys of the row at a position: day, group, id.
    const auto keysAt = [&expected](int position) {
        // Repeats the formulas of CreateRows, in the key order of Keys(false); a change to either
        // must be made here too. Position 0 is id 20: day 0, NULL, 20.
        const int id = expected[std::size_t(position)];
        const QString grp = id % 4 == 0 ? QString() : QStringLiteral("g%1").arg(id % 3);
        return std::vector<TODBCArg>{
            TODBCArg::Date(DateTimeFromQDate(QDate(2026, 1, 1).addDays((id * 7) % 5))),
            grp.isEmpty() ? TODBCArg::Null() : TODBCArg(grp), TODBCArg(id)};
    };
    // Each round ends on its own position, so the jumps are 5, 185, 59 and -219, forwards and
    // backwards.
    for (const int position : {5, 190, 249, 30}) {
        SCOPED_TRACE(position);
        const std::int64_t before = statement->RecNo();
        // Cleared so that the log holds just what Locate sends: one notification, carrying the
        // signed distance from the previous row.
        grid.Log.clear();
        statement->Locate(position, keysAt(position));
        EXPECT_EQ(Id(*statement), expected[std::size_t(position)]);
        EXPECT_EQ(statement->RecNo(), position);
        EXPECT_EQ(grid.Log, QStringList{QStringLiteral("7:%1").arg(position - before)});
        // Position 5 has only five rows above it; the others must have the full 20 at hand.
        const int above = std::min(position, 20);
        EXPECT_EQ(statement->MoveInRowSet(-above), -above);
        EXPECT_EQ(Id(*statement), expected[std::size_t(position - above)]);
        statement->RestoreRowIndex();
        // On from there both ways, over block boundaries.
        EXPECT_EQ(statement->MoveBy(-position), -position);
        EXPECT_EQ(Id(*statement), expected.front());
        statement->Locate(position, keysAt(position));
        // Asks for more rows than remain, so the move stops at index 249: 219 rows from position
        // 30, none from 249.
        EXPECT_EQ(statement->MoveBy(300), 249 - position);
        EXPECT_EQ(Id(*statement), expected.back());
        // Returns from the last row, so that the next round measures its jump from this position.
        statement->Locate(position, keysAt(position));
    }
    statement->RemoveLink(&grid);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Keyset, ::testing::ValuesIn(DatabaseKinds()), DriverName);

}  // namespace
}  // namespace platdoc::test
