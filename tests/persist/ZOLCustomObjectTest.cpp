/*
 * Checks how TZOLCustomObject turns attribute values into SQL, first as text without a database
 * and then by real writes to SQLite and PostgreSQL. Test classes register their members as
 * attributes with a table, a column and a key flag; BuildSQL reads these and leaves its result in
 * SQL() or, for writes, one entry per written table in Statements(). MarkLoaded makes the current
 * values the loaded ones, against which later changes are judged and update conditions are
 * written. The database tests call Insert and Update and read the outcome back through the
 * separate connection of TTestSchema.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <clocale>

#include "ODBCConn.h"
#include "ODBCDiag.h"
#include "ProcessSettings.h"
#include "TestSchema.h"
#include "ZOLCustomObject.h"
#include "ZOLWidgetAdapters.h"

namespace platdoc {
namespace {

// Two tables: a head with a database-assigned key, and lines keyed by two columns. Tables are
// written last first, so "Lines" goes before "Heads".
class TTwoTables : public TZOLCustomObject {
  public:
    // The default string only names a driver, which is enough for the tests that build SQL text
    // and never connect. The order of the Add calls is the order of the columns in the statements.
    explicit TTwoTables(const QString& connectionString = QStringLiteral("DRIVER={SQLite3};"))
        : TZOLCustomObject(connectionString) {
        Add(HeadId, "Heads", "HeadId", true);
        Add(Title, "Heads", "Title");
        Add(Day, "Heads", "Day");
        Add(Amount, "Heads", "Amount");
        Add(Done, "Heads", "Done");
        Add(DocId, "Lines", "DocId", true);
        Add(LineNo, "Lines", "LineNo", true);
        Add(Note, "Lines", "Note");
        SelectList() << "Heads.HeadId"
                     << "Heads.Title as \"Заголовок\"";
        Tables() << "Heads"
                 << "Lines";
    }

    TZOLInteger HeadId;
    TZOLString Title;
    TZOLDateTime Day;
    TZOLDecimal Amount;
    TZOLBoolean Done;
    TZOLInteger DocId;
    TZOLInteger LineNo;
    TZOLString Note;

  private:
    void Add(TZOLType& value, const char* table, const char* column, bool isKey = false) {
        value.SetTableName(QString::fromUtf8(table));
        value.SetFieldName(QString::fromUtf8(column));
        value.SetIsKey(isKey);
        // The list holds addresses of members, so SetValue on a member is seen by the next
        // BuildSQL without registering anything again.
        Attributes().push_back(&value);
    }
};

// Lets an expected statement be written as one string and compared with the list of lines that
// BuildSQL produces.
QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

TEST(ZOLCustomObjectSQL, SelectJoinsListsTablesAndConditions) {
    TTwoTables object;
    // The second argument picks the tables: -1 takes them all, while 0 stops after the last one,
    // as the insert and update tests below show.
    object.BuildSQL(skSelect, -1);
    EXPECT_EQ(object.SQL(), Lines("SELECT\nHeads.HeadId,\nHeads.Title as \"Заголовок\"\nFROM\n"
                                  "Heads,\nLines"));

    // An empty last table leaves no dangling ",".
    object.Tables()[1] = QString();
    object.WhereList() << "Heads.HeadId = 1"
                       << "Heads.Done = 0";
    object.BuildSQL(skSelect, -1);
    EXPECT_EQ(object.SQL(), Lines("SELECT\nHeads.HeadId,\nHeads.Title as \"Заголовок\"\nFROM\n"
                                  "Heads \nWHERE\nHeads.HeadId = 1 AND\nHeads.Done = 0"));
}

// HeadId, DocId and LineNo are keys and stay out of the column lists, which leaves their values to
// the database. Quotes inside a text are doubled, the amount loses its grouping comma and is
// written as a quoted text, and true becomes 1.
TEST(ZOLCustomObjectSQL, InsertWritesLiteralsOfEveryNonKeyColumnLastTableFirst) {
    TTwoTables object;
    object.Title.SetValue(QStringLiteral("ООО 'Ромашка'"));
    // The fraction 0.75 stands for 18:00; the literal expected below has the date alone.
    object.Day.SetValue(EncodeDate(2026, 12, 18) + 0.75);  // the time of day is dropped
    object.Amount.SetValue(QStringLiteral("1,234.50"));
    object.Done.SetValue(true);
    object.Note.SetValue(QStringLiteral("it's"));
    object.BuildSQL(skInsert, -1);

    ASSERT_EQ(object.Statements().size(), 2u);
    EXPECT_EQ(object.Statements()[0], Lines("INSERT INTO Lines (\nNote)\nVALUES (\n'it''s')"));
    EXPECT_EQ(object.Statements()[1],
              Lines("INSERT INTO Heads (\nTitle,\nDay,\nAmount,\nDone)\nVALUES (\n"
                    "'ООО ''Ромашка''',\n{d '2026-12-18'},\n'1234.50',\n1)"));

    // Only the last table.
    object.BuildSQL(skInsert, 0);
    ASSERT_EQ(object.Statements().size(), 1u);
    EXPECT_EQ(object.Statements()[0].first(), QStringLiteral("INSERT INTO Lines ("));
}

TEST(ZOLCustomObjectSQL, InsertWithNothingChangedBuildsNothing) {
    TTwoTables object;
    // Done is written in the insert above only because other columns of Heads changed with it;
    // alone it does not bring a statement about.
    object.Done.SetValue(true);  // booleans never count as changes
    object.BuildSQL(skInsert, -1);
    EXPECT_TRUE(object.Statements().empty());
}

// Every written column must still hold its loaded value; an empty text, zero or no date also
// matches NULL, an empty amount only NULL.
TEST(ZOLCustomObjectSQL, UpdateListsOnlyModifiedColumnsAndKeysJoinedByAnd) {
    TTwoTables object;
    object.HeadId.SetValue(7);
    object.DocId.SetValue(7);
    object.LineNo.SetValue(2);
    object.Title.SetValue(QStringLiteral("old"));
    object.Day.SetValue(EncodeDate(2026, 1, 2));
    // From here on 7, 7, 2, "old" and 2 January are the loaded values. Title is not set again
    // before the first update, so it appears neither in the SET list nor among the conditions.
    object.MarkLoaded();

    // The quote is doubled, so the rest of the text, with its semicolon and dashes, stays inside
    // the literal.
    object.Note.SetValue(QStringLiteral("x'; DROP TABLE Heads; --"));
    object.Day.SetValue(EncodeDate(2026, 2, 3));
    object.Amount.SetValue(QStringLiteral("5"));
    object.Done.SetValue(true);
    object.BuildSQL(skUpdate, -1);
    ASSERT_EQ(object.Statements().size(), 2u);
    EXPECT_EQ(object.Statements()[0],
              Lines("UPDATE Lines SET\nNote = 'x''; DROP TABLE Heads; --' \nWhere \n"
                    "DocId = 7 AND\nLineNo = 2 AND\n(Note IS NULL OR Note = '')"));
    // SET carries the new values and the conditions carry the loaded ones: Day goes to 3 February
    // only where it still is 2 January. Amount was loaded empty, hence IS NULL, and Done was
    // loaded false, hence 0.
    EXPECT_EQ(object.Statements()[1],
              Lines("UPDATE Heads SET\nDay = {d '2026-02-03'},\nAmount = '5',\nDone = 1 \n"
                    "Where \nHeadId = 7 AND\nDay = {d '2026-01-02'} AND\nAmount IS NULL AND\n"
                    "Done = 0"));

    // The values just written become the loaded ones, so Done drops out of the next statement and
    // Amount is now compared with '5' instead of NULL.
    object.MarkLoaded();
    object.Title.SetValue(QStringLiteral("it's"));
    // Zero means no date and is written as NULL, while the condition still names the loaded 3
    // February.
    object.Day.SetValue(0);
    object.Amount.SetValue(QStringLiteral("6"));
    object.BuildSQL(skUpdate, 0);
    ASSERT_EQ(object.Statements().size(), 0u);  // the last table only: Lines has no change
    object.BuildSQL(skUpdate, -1);
    ASSERT_EQ(object.Statements().size(), 1u);
    EXPECT_EQ(object.Statements()[0],
              Lines("UPDATE Heads SET\nTitle = 'it''s',\nDay = NULL,\nAmount = '6' \nWhere \n"
                    "HeadId = 7 AND\nTitle = 'old' AND\nDay = {d '2026-02-03'} AND\n"
                    "Amount = '5'"));
}

// Lines is handled first and yields nothing; that must neither end the loop over the tables nor
// leave an empty entry in Statements().
TEST(ZOLCustomObjectSQL, UpdateOfTheFirstTableIsKeptWhenTheLastHasNoChange) {
    TTwoTables object;
    object.HeadId.SetValue(3);
    object.MarkLoaded();
    object.Title.SetValue(QStringLiteral("new"));
    object.BuildSQL(skUpdate, -1);
    ASSERT_EQ(object.Statements().size(), 1u);
    EXPECT_EQ(object.Statements()[0],
              Lines("UPDATE Heads SET\nTitle = 'new' \nWhere \nHeadId = 3 AND\n"
                    "(Title IS NULL OR Title = '')"));
}

// Two notions are kept apart: Modified() is set by SetValue and stays set when the old value
// returns, while CountChanged() compares with the loaded value. A count of 0 stops the whole
// update, but once something counts, the modified flag decides which columns are written.
TEST(ZOLCustomObjectSQL, ModifiedButNotChangedWritesNothing) {
    TTwoTables object;
    object.Title.SetValue(QStringLiteral("same"));
    object.MarkLoaded();
    object.Title.SetValue(QStringLiteral("other"));
    object.Title.SetValue(QStringLiteral("same"));
    EXPECT_TRUE(object.Title.Modified());
    EXPECT_EQ(object.CountChanged(), 0);
    object.BuildSQL(skUpdate, -1);
    EXPECT_TRUE(object.Statements().empty());

    // With one real change elsewhere the modified column is written as well.
    object.Note.SetValue(QStringLiteral("n"));
    object.BuildSQL(skUpdate, -1);
    ASSERT_EQ(object.Statements().size(), 2u);
    EXPECT_EQ(object.Statements()[1][1], QStringLiteral("Title = 'same' "));
}

TEST(ZOLCustomObjectSQL, CountChangedTakesBoundControlsOver) {
    TTwoTables object;
    QLineEdit edit;
    TZOLLineEditAdapter adapter(&edit);
    object.Title.SetControl(&adapter);
    EXPECT_EQ(object.CountChanged(), 0);
    // Typing alone does not touch the attribute; the text is fetched from the control when
    // CountChanged() runs, which then also sets Modified().
    edit.setText(QStringLiteral("typed"));
    EXPECT_EQ(object.CountChanged(), 1);
    EXPECT_TRUE(object.Title.Modified());

    QLineEdit numberEdit;
    TZOLLineEditAdapter numberAdapter(&numberEdit);
    object.LineNo.SetControl(&numberAdapter);
    numberEdit.setText(QStringLiteral("12a"));
    // BuildSQL fetches the controls too, so text that is no integer surfaces here as a conversion
    // error and not as bad SQL.
    EXPECT_THROW(object.BuildSQL(skInsert, -1), EConvertError);
}

// Unlike an update, a delete does not check that the other columns still hold their loaded values.
// Lines needs both of its keys joined by AND.
TEST(ZOLCustomObjectSQL, DeleteHasKeyConditionsOnly) {
    TTwoTables object;
    object.HeadId.SetValue(5);
    object.DocId.SetValue(5);
    object.LineNo.SetValue(1);
    object.BuildSQL(skDelete, -1);
    ASSERT_EQ(object.Statements().size(), 2u);
    EXPECT_EQ(object.Statements()[0],
              Lines("DELETE FROM Lines\nWhere \nDocId = 5 AND\nLineNo = 1"));
    EXPECT_EQ(object.Statements()[1], Lines("DELETE FROM Heads\nWhere \nHeadId = 5"));
}

TEST(ZOLCustomObjectSQL, DateLiteral) {
    EXPECT_EQ(TZOLCustomObject::DateLiteral(0.0), QStringLiteral("NULL"));
    EXPECT_EQ(TZOLCustomObject::DateLiteral(EncodeDate(2026, 12, 18)),
              QStringLiteral("{d '2026-12-18'}"));
    // The fraction is cut off, not rounded: 0.999 of a day is about 23:58, and the date stays 1
    // May. A year below 1000 is padded to four digits.
    EXPECT_EQ(TZOLCustomObject::DateLiteral(EncodeDate(1998, 5, 1) + 0.999),
              QStringLiteral("{d '1998-05-01'}"));
    EXPECT_EQ(TZOLCustomObject::DateLiteral(EncodeDate(999, 1, 2)),
              QStringLiteral("{d '0999-01-02'}"));
}

// Also registered to run under LC_ALL=ru_RU.UTF-8, whose decimal separator is ",": SQL texts
// keep ".", or SQLite stores the amount as text and PostgreSQL refuses it.
TEST(ZOLCustomObjectSQL, DecimalLiteralKeepsThePointWhateverTheLocale) {
    ProcessSettings::Instance().ResetFromSystemLocale();
    // Makes sure the run under the Russian locale really has a comma as separator; without this
    // the cases below could pass without testing anything.
    if (QString::fromLatin1(qgetenv("LC_ALL")).startsWith(QLatin1String("ru_RU"))) {
        ASSERT_EQ(ProcessSettings::Instance().DecimalSeparator(), QLatin1Char(','));
    }
    // Commas in the input are grouping marks and vanish, so "1,000,000" gives 1000000. Empty input
    // gives 0.
    const struct {
        const char* Text;
        const char* Literal;
    } cases[] = {
        {"1234.50", "1234.50"}, {"1,234.50", "1234.50"},  {"", "0"},
        {"-0.5", "-0.5"},       {"1,000,000", "1000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TZOLCustomObject::DecimalLiteral(QString::fromUtf8(c.Text)),
                  QString::fromUtf8(c.Literal))
            << c.Text;
    }
    TTwoTables object;
    object.Amount.SetValue(QStringLiteral("1234.50"));
    EXPECT_EQ(TZOLCustomObject::ValueLiteral(object.Amount), QStringLiteral("'1234.50'"));

    // The separator is a setting of its own, not the locale's.
    TZOLCustomObject::SetSQLDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(TZOLCustomObject::DecimalLiteral(QStringLiteral("1234.50")),
              QStringLiteral("1234,50"));
    // The separator is static and shared by all objects, so it is put back for the tests that
    // follow. The check above is an EXPECT, which lets the test go on to this line even when it
    // fails.
    TZOLCustomObject::SetSQLDecimalSeparator(QLatin1Char('.'));
}

// The parameter is the database kind, which each test hands to TTestSchema.
class ZOLCustomObjectDb : public ::testing::TestWithParam<QString> {};

// Heads is written after Lines; a head without a day fails, so the line written first must go.
TEST_P(ZOLCustomObjectDb, AWriteWhoseSecondStepFailsLeavesNoRow) {
    test::TTestSchema db(GetParam());
    // Both forms let the database number the rows, which the inserts rely on because they leave
    // key columns out.
    const QString serial = db.IsPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                                           : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    db.Exec(QStringLiteral("CREATE TABLE Heads (HeadId %1, Title VARCHAR(50), Day DATE NOT NULL,"
                           " Amount VARCHAR(20), Done INTEGER)")
                .arg(serial));
    db.Exec(QStringLiteral("CREATE TABLE Lines (LineNo %1, DocId INTEGER, Note VARCHAR(50))")
                .arg(serial));

    // Nothing changed: an update leaves the connection alone, an insert writes nothing.
    TTwoTables idle(db.ConnectionString());
    idle.Update(-1);
    EXPECT_FALSE(idle.WriteConnection()->Connected());
    idle.Insert(-1);
    EXPECT_EQ(idle.NewId(), 0);

    TTwoTables object(db.ConnectionString());
    // Connected in auto-commit mode before the write, as after earlier use: switching it off
    // must reach the driver.
    object.WriteConnection()->Connect();
    // Leaves LineNo as the only key of Lines, matching the table created above; DocId is then an
    // ordinary column.
    object.DocId.SetIsKey(false);
    object.Title.SetValue(QStringLiteral("head"));
    object.Note.SetValue(QStringLiteral("line"));
    // Day was never set, so it goes out as NULL and breaks the NOT NULL rule of Heads after the
    // Lines row has already been inserted.
    EXPECT_THROW(object.Insert(-1), EODBCError);
    EXPECT_EQ(object.NewId(), 0);
    // A failed write must not mark the values as saved, or the second Insert below would find
    // nothing to write.
    EXPECT_TRUE(object.Note.Modified());
    // Counted over another connection, so a row would show up here if the first step had been
    // committed on its own.
    EXPECT_EQ(db.Column(QStringLiteral("SELECT COUNT(*) FROM Lines")), QStringList{"0"});

    // The same write, mended, goes through whole; the key is the head's, written last.
    object.Day.SetValue(EncodeDate(2026, 12, 18));
    object.Insert(-1);
    EXPECT_FALSE(object.Note.Modified());
    EXPECT_EQ(db.Column(QStringLiteral("SELECT Note FROM Lines")), QStringList{"line"});
    // NewId() is compared with the stored key and not with 1, because a failed insert in
    // PostgreSQL can still use up a sequence number.
    EXPECT_EQ(db.Column(QStringLiteral("SELECT HeadId FROM Heads")),
              QStringList{QString::number(object.NewId())});
    EXPECT_GT(object.NewId(), 0);
}

// An image column is written after its row, through a bound parameter.
class TPicture : public TZOLCustomObject {
  public:
    explicit TPicture(const QString& connectionString) : TZOLCustomObject(connectionString) {
        // The first pair spells out its type because the bare braces after it give the compiler
        // nothing to deduce from; pointers to the different attribute classes all become
        // TZOLType*.
        for (auto [value, column] : {std::pair<TZOLType*, const char*>{&PicId, "PicId"},
                                     {&Name, "Name"},
                                     {&Image, "Image"}}) {
            value->SetTableName(QStringLiteral("Pictures"));
            value->SetFieldName(QString::fromUtf8(column));
            Attributes().push_back(value);
        }
        PicId.SetIsKey(true);
        Tables() << "Pictures";
    }
    TZOLInteger PicId;
    TZOLString Name;
    TZOLBlob Image;
};

TEST_P(ZOLCustomObjectDb, ImagesAreWrittenAfterTheirRow) {
    test::TTestSchema db(GetParam());
    db.Exec(db.IsPostgres()
                ? QStringLiteral("CREATE TABLE Pictures (PicId SERIAL PRIMARY KEY,"
                                 " Name VARCHAR(20), Image BYTEA)")
                : QStringLiteral("CREATE TABLE Pictures (PicId INTEGER PRIMARY KEY AUTOINCREMENT,"
                                 " Name VARCHAR(20), Image BLOB)"));
    // Both queries return lower-case hex, so one expected text serves both databases.
    const QString hexQuery = db.IsPostgres()
                                 ? QStringLiteral("SELECT encode(Image, 'hex') FROM Pictures")
                                 : QStringLiteral("SELECT lower(hex(Image)) FROM Pictures");
    TPicture picture(db.ConnectionString());
    picture.Name.SetValue(QStringLiteral("logo"));
    // The length is passed because the data starts with a zero byte, where a C string would end.
    // The quote, 27 in hex, and the byte ff would show any handling of the image as text.
    TMemoryStream bytes(QByteArray("\x00\x01\x02'\xff", 5));
    SetBlob(picture.Image, bytes);
    picture.Insert(-1);
    ASSERT_EQ(picture.BlobParams().size(), 1u);
    EXPECT_EQ(db.Column(hexQuery), QStringList{"00010227ff"});

    // The update finds its row by the key, so the number given by the database is stored in PicId
    // first. MarkLoaded then leaves the new image as the only change.
    picture.PicId.SetValue(picture.NewId());
    picture.MarkLoaded();
    TMemoryStream other(QByteArray("\x10\x20\x30", 3));
    SetBlob(picture.Image, other);
    picture.Update(-1);
    EXPECT_EQ(db.Column(hexQuery), QStringList{"102030"});
}

// The kind becomes part of the test name, where GoogleTest accepts only ASCII letters, digits and
// underscores, so each kind has to keep to these and be unique.
INSTANTIATE_TEST_SUITE_P(Databases, ZOLCustomObjectDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace platdoc
