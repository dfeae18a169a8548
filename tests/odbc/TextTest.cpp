/*
 * Checks what a TODBCText shows when it is tied to a statement and a field name. OpenRows supplies
 * a statement already on its first row, over three rows of which the second has a NULL name. The
 * tests then move, close or destroy the statement and read DisplayText again, with no call that
 * refreshes the control in between. Linking is also tested from the statement's side, through
 * LinkRows.
 */
#include <QTest>

#include "ODBCText.h"
#include "StatementFixture.h"

namespace platdoc::test {
namespace {

class Text : public DriverFixture {
  protected:
    std::unique_ptr<TODBCStatement> OpenRows(const QString& where = QString()) {
        const QString table = Table(QStringLiteral("text"));
        CreateNumbers(table, 3);
        // The change goes through the helper connection, which commits at once, so the query
        // opened below already sees it.
        Exec(QStringLiteral("UPDATE %1 SET name = NULL WHERE id = 2").arg(table));
        auto statement =
            Statement(QStringLiteral("SELECT id, name FROM %1 %2 ORDER BY id").arg(table, where));
        statement->Open();
        statement->First();
        return statement;
    }
};

TEST_P(Text, ShowsTheFieldOfTheCurrentRowAndFollowsMoves) {
    auto statement = OpenRows();
    // Set so that the empty text on row 2 proves the control passes over NullText, not that there
    // was none.
    statement->Fields(1)->SetNullText(QStringLiteral("(пусто)"));
    TODBCText text;
    EXPECT_EQ(text.size(), QSize(40, 13));
    EXPECT_FALSE(text.AutoSize());
    EXPECT_EQ(text.Color(), QColor(Qt::white));
    text.SetODBCStatement(statement.get());
    EXPECT_EQ(text.DisplayText(), QString());  // no field name yet
    text.SetODBCFieldName(QStringLiteral("name"));
    EXPECT_EQ(text.DisplayText(), QStringLiteral("row 1"));
    statement->Next();
    EXPECT_EQ(text.DisplayText(), QString());  // NULL, not the field's NullText
    statement->Next();
    EXPECT_EQ(text.DisplayText(), QStringLiteral("row 3"));
    statement->Next();  // past the end: Eof, and the last row stays current
    EXPECT_TRUE(statement->Eof());
    EXPECT_EQ(text.DisplayText(), QStringLiteral("row 3"));
    statement->First();
    statement->Last();
    EXPECT_TRUE(statement->Eof());
    EXPECT_EQ(text.DisplayText(), QStringLiteral("row 3"));
    statement->Close();
    EXPECT_EQ(text.DisplayText(), QString());

    // The painted pixels change with the row.
    statement->Open();
    statement->First();
    // Both images are taken at this one size, so only the content can make them differ: "row 1"
    // against "row 3".
    text.resize(120, 20);
    const QImage first = text.grab().toImage();
    statement->MoveBy(2);
    EXPECT_NE(text.grab().toImage(), first);

    text.SetODBCFieldName(QStringLiteral("Name"));  // names are exact
    EXPECT_THROW(text.DisplayText(), EODBCFatalError);
    text.grab();  // painting survives it
}

TEST_P(Text, EmptyResultShowsNothing) {
    auto statement = OpenRows(QStringLiteral("WHERE id < 0"));
    TODBCText text;
    text.SetODBCStatement(statement.get());
    text.SetODBCFieldName(QStringLiteral("name"));
    EXPECT_EQ(text.DisplayText(), QString());
}

TEST_P(Text, NeedsARowSetOfMoreThanOneRow) {
    auto statement = OpenRows();
    statement->Close();
    statement->SetUniDirectional(true);
    TODBCText text;
    // Written out instead of EXPECT_THROW because the message is checked too; FAIL is reached only
    // if linking succeeds.
    try {
        text.SetODBCStatement(statement.get());
        FAIL() << "linked";
    } catch (const EODBCFatalError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    }
}

TEST_P(Text, ForgetsADestroyedStatementAndUnlinksWhenDestroyed) {
    auto statement = OpenRows();
    {
        TODBCText text;
        text.SetODBCStatement(statement.get());
        EXPECT_EQ(statement->LinkRows(), 1);
    }
    EXPECT_EQ(statement->LinkRows(), 0);
    TODBCText text;
    text.SetODBCStatement(statement.get());
    text.SetODBCFieldName(QStringLiteral("name"));
    // Locals are destroyed in reverse order, so the control would normally go first; the reset
    // forces the opposite order.
    statement.reset();
    EXPECT_EQ(text.ODBCStatement(), nullptr);
    EXPECT_EQ(text.DisplayText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Text, ::testing::ValuesIn(DatabaseKinds()), DriverName);

}  // namespace
}  // namespace platdoc::test
