/*
 * Exercises the field objects through which a statement gives out column values: which class and
 * buffer the factory picks, how a value converts to other types, how nulls read, and what the
 * setters store. The factory and base class tests build fields from a column description without a
 * database, while the Fields tests run on each database kind against a table with one filled row
 * and one row of nulls. After Open the statement hands out its fields, and a field follows the
 * cursor from row to row. Number and date formats are settings of the whole process, so they are
 * reset after each of these tests.
 */
#include <sql.h>
#include <sqlext.h>

#include <QBuffer>
#include <clocale>
#include <string>

#include "ProcessSettings.h"
#include "StatementFixture.h"

namespace platdoc::test {
namespace {

// The factory chooses the class, C type and bytes per row by the column's SQL type.
struct FactoryCase {
    // Becomes the suffix of the generated test name, so it must be unique among the cases.
    const char* Name;
    std::int16_t SQLType;
    bool Unsigned;
    // Asks for long text to be read as a blob. It turns the Memo class into Blob and the buffer
    // size from 300 into 0.
    bool TextAsBlob;
    // The word that ClassOf returns for the expected class.
    const char* Class;
    std::int16_t CType;
    // Bytes that one row takes in the buffer. It is 0 for blobs, whose value gets no room there.
    std::int32_t BufferSize;
};

// A dynamic_cast also succeeds for a class derived from the one asked for, so a derived class has
// to be tested before its base. Keep this in mind when adding or reordering the checks.
const char* ClassOf(const TODBCField& field) {
    if (dynamic_cast<const TODBCIntegerField*>(&field))
        return "Integer";
    if (dynamic_cast<const TODBCFloatField*>(&field))
        return "Float";
    if (dynamic_cast<const TODBCDateTimeField*>(&field))
        return "DateTime";
    if (dynamic_cast<const TODBCBooleanField*>(&field))
        return "Boolean";
    if (dynamic_cast<const TODBCMemoField*>(&field))
        return "Memo";
    if (dynamic_cast<const TODBCBlobField*>(&field))
        return "Blob";
    if (dynamic_cast<const TODBCStringField*>(&field))
        return "String";
    // Matches none of the expected names, so a class that is not listed above fails the
    // comparison.
    return "?";
}

class Factory : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(Factory, ChoosesClassAndBinding) {
    const FactoryCase& c = GetParam();
    TODBCColumnInfo info;
    info.SQLType = c.SQLType;
    info.Unsigned = c.Unsigned;
    // All cases share this length. A string buffer then takes 10 * 4 + 1 = 41 bytes, while
    // numbers, dates and bits keep the fixed size of their C type.
    info.ColumnLength = 10;
    // The 300 is the buffer size for long text, and the Memo case is the one that takes it over.
    auto field = CreateODBCField(info, c.TextAsBlob, 300, nullptr);
    EXPECT_STREQ(ClassOf(*field), c.Class);
    EXPECT_EQ(field->CType(), c.CType);
    EXPECT_EQ(field->BufferSize(), c.BufferSize);
    // The field keeps the SQL type it was given even when the factory does not know it: 1234 ends
    // up in the string class but is still reported as 1234.
    EXPECT_EQ(field->SQLType(), c.SQLType);
}

// String buffers hold ColumnLength characters of UTF-8 (up to 4 bytes each) and the NUL.
INSTANTIATE_TEST_SUITE_P(
    SqlTypes, Factory,
    ::testing::Values(
        FactoryCase{"TinyInt", SQL_TINYINT, false, false, "Integer", SQL_C_SLONG, 4},
        FactoryCase{"Integer", SQL_INTEGER, false, false, "Integer", SQL_C_SLONG, 4},
        FactoryCase{"UnsignedSmallInt", SQL_SMALLINT, true, false, "Integer", SQL_C_ULONG, 4},
        FactoryCase{"Float", SQL_FLOAT, false, false, "Float", SQL_C_DOUBLE, 8},
        FactoryCase{"Real", SQL_REAL, false, false, "Float", SQL_C_DOUBLE, 8},
        FactoryCase{"Double", SQL_DOUBLE, false, false, "Float", SQL_C_DOUBLE, 8},
        FactoryCase{"Date", SQL_DATE, false, false, "DateTime", SQL_C_DATE, 6},
        FactoryCase{"Time", SQL_TIME, false, false, "DateTime", SQL_C_TIME, 6},
        FactoryCase{"Timestamp", SQL_TIMESTAMP, false, false, "DateTime", SQL_C_TIMESTAMP, 16},
        FactoryCase{"Bit", SQL_BIT, false, false, "Boolean", SQL_C_BIT, 1},
        FactoryCase{"LongText", SQL_LONGVARCHAR, false, false, "Memo", SQL_C_BINARY, 300},
        FactoryCase{"LongTextAsBlob", SQL_LONGVARCHAR, false, true, "Blob", SQL_C_BINARY, 0},
        FactoryCase{"Binary", SQL_BINARY, false, false, "Blob", SQL_C_BINARY, 0},
        FactoryCase{"VarBinary", SQL_VARBINARY, false, false, "Blob", SQL_C_BINARY, 0},
        FactoryCase{"LongBinary", SQL_LONGVARBINARY, false, false, "Blob", SQL_C_BINARY, 0},
        FactoryCase{"Char", SQL_CHAR, false, false, "String", SQL_C_CHAR, 41},
        FactoryCase{"Decimal", SQL_DECIMAL, false, false, "String", SQL_C_CHAR, 41},
        FactoryCase{"Numeric", SQL_NUMERIC, false, false, "String", SQL_C_CHAR, 41},
        FactoryCase{"BigInt", SQL_BIGINT, false, false, "String", SQL_C_CHAR, 41},
        FactoryCase{"Unknown", 1234, false, false, "String", SQL_C_CHAR, 41}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) { return std::string(info.param.Name); });

TEST(FieldBase, UnimplementedOperationsAreAbstractErrors) {
    TODBCColumnInfo info;
    info.SQLType = SQL_BIT;
    // A boolean field does not provide the operations called below, so the calls end in the base
    // class, which throws instead of returning a default value.
    TODBCBooleanField field(info);
    EXPECT_THROW(field.GetAsInteger(), EAbstractError);
    EXPECT_THROW(field.SetAsString(QStringLiteral("1")), EAbstractError);
    EXPECT_THROW(field.GetAsDateTime(), EAbstractError);
    EXPECT_THROW(field.SetAsDateTime(1.0), EAbstractError);
    QBuffer stream;
    EXPECT_THROW(field.SaveToStream(stream), EAbstractError);
}

// Runs with each database kind as its parameter. The table has columns for all the field classes,
// so one SELECT yields the whole range of fields.
class Fields : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        FTable = Table(QStringLiteral("types"));
        const bool pg = IsPostgres();
        // The type names differ between the databases. The flag column is a smallint on
        // PostgreSQL, where there is no matching numeric bit, and smallint maps to an Integer
        // field, so tests should rely on its boolean value and not on its class.
        Exec(QStringLiteral("CREATE TABLE %1 (i integer, s varchar(10), d decimal(12,2), f %2, "
                            "dt date, ts timestamp, memo text, bin %3, flag %4)")
                 .arg(FTable, pg ? "float8" : "float", pg ? "bytea" : "blob",
                      pg ? "smallint" : "bit"));
        FTables << FTable;
        Exec(
            QStringLiteral("INSERT INTO %1 VALUES (42, 'Привет', 12345.50, 2.5, '2024-02-29', "
                           "'2024-02-29 13:45:30', '%2', %3, 1)")
                .arg(FTable, QString(2000, QLatin1Char('m')), pg ? "'\\x0102'::bytea" : "x'0102'"));
        Exec(QStringLiteral("INSERT INTO %1 VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                            "NULL, NULL)")
                 .arg(FTable));
    }
    void TearDown() override {
        // The settings outlive the test object, so a decimal comma left behind would change the
        // number texts of later tests.
        ProcessSettings::Instance().ResetFromSystemLocale();
        DriverFixture::TearDown();
    }
    std::unique_ptr<TODBCStatement> OpenTypes() {
        // SQLite sorts nulls first by default and PostgreSQL sorts them last. The CASE puts the
        // null row last on both, so First lands on the filled row and Next on the null one.
        auto statement = Statement(
            QStringLiteral("SELECT * FROM %1 ORDER BY CASE WHEN i IS NULL THEN 1 ELSE 0 END")
                .arg(FTable));
        statement->Open();
        for (int i = 0; i < statement->FieldCount(); ++i) {
            // A visible text makes a null distinguishable from an empty string in the checks.
            statement->Fields(i)->SetNullText(QStringLiteral("<null>"));
        }
        statement->First();
        return statement;
    }
    QString FTable;
};

TEST_P(Fields, ReadValuesOfEveryClass) {
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char(','));
    // The slash in the format stands for the date separator set on the next line, so 29 February
    // 2024 is shown as 29.02.2024.
    ProcessSettings::Instance().SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    ProcessSettings::Instance().SetDateSeparator(QLatin1Char('.'));
    auto statement = OpenTypes();
    TODBCField& i = *statement->FieldByName(QStringLiteral("i"));
    EXPECT_STREQ(ClassOf(i), "Integer");
    EXPECT_EQ(i.AsInteger(), 42);
    EXPECT_EQ(i.AsString(), QStringLiteral("42"));
    EXPECT_TRUE(i.AsBoolean());

    TODBCField& s = *statement->FieldByName(QStringLiteral("s"));
    EXPECT_STREQ(ClassOf(s), "String");
    EXPECT_EQ(s.AsString(), QStringLiteral("Привет"));
    EXPECT_TRUE(s.AsBoolean());  // a letter is above "0"
    // Text that is no number raises an error when read as an integer, although the boolean reading
    // of the same text works.
    EXPECT_THROW(s.AsInteger(), EConvertError);

    TODBCField& d = *statement->FieldByName(QStringLiteral("d"));
    EXPECT_STREQ(ClassOf(d), "String");
    // Compared as a number because one driver may write 12345.5 and another 12345.50.
    EXPECT_EQ(d.AsString().toDouble(), 12345.5);  // the driver's own text of the number

    TODBCField& f = *statement->FieldByName(QStringLiteral("f"));
    EXPECT_STREQ(ClassOf(f), "Float");
    EXPECT_EQ(f.AsString(), QStringLiteral("2,5"));
    // The comma belongs to the text form. The variant carries the number itself, so the settings
    // do not touch it.
    EXPECT_EQ(f.AsVariant().toDouble(), 2.5);

    TODBCField& dt = *statement->FieldByName(QStringLiteral("dt"));
    EXPECT_STREQ(ClassOf(dt), "DateTime");
    EXPECT_EQ(dt.AsString(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(dt.AsDateTime(), EncodeDate(2024, 2, 29));
    TODBCField& ts = *statement->FieldByName(QStringLiteral("ts"));
    EXPECT_EQ(ts.AsString(), QStringLiteral("29.02.2024"));  // shown without its time
    // The expected value is a floating-point sum of date and time, so the last bits may differ and
    // an exact comparison would be too strict.
    EXPECT_DOUBLE_EQ(ts.AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0));

    TODBCField& memo = *statement->FieldByName(QStringLiteral("memo"));
    EXPECT_STREQ(ClassOf(memo), "Memo");
    // The 2000 stored characters fit into the text buffer the statement uses when no size is set,
    // so nothing is cut off.
    EXPECT_EQ(memo.AsString(), QString(4096, QLatin1Char('m')).left(2000));
    EXPECT_EQ(memo.DisplayWidth(), 20);

    // A cast to a reference throws when the field has another class, so the test stops here and
    // does not go on with a null pointer.
    auto& bin = dynamic_cast<TODBCBlobField&>(*statement->FieldByName(QStringLiteral("bin")));
    EXPECT_EQ(bin.ReadBytes(), QByteArray("\x01\x02"));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    bin.SaveToStream(stream);
    // Saving leaves the stream at its start, so the caller can read it without rewinding.
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.data(), QByteArray("\x01\x02"));

    TODBCField& flag = *statement->FieldByName(QStringLiteral("flag"));
    EXPECT_TRUE(flag.AsBoolean());
}

TEST_P(Fields, NullsThroughEveryAccessor) {
    auto statement = OpenTypes();
    // The null row is the second one. The assertion below stops the test if the cursor ran past
    // the end.
    statement->Next();
    ASSERT_FALSE(statement->Eof());
    for (int index = 0; index < statement->FieldCount(); ++index) {
        TODBCField& field = *statement->Fields(index);
        SCOPED_TRACE(field.FieldName().toStdString());
        EXPECT_TRUE(field.IsNull());
        const bool memo = dynamic_cast<TODBCMemoField*>(&field) != nullptr;
        const bool blob = dynamic_cast<TODBCBlobField*>(&field) != nullptr;
        // The null text applies to fields whose value sits in the row buffer. Memo and blob fields
        // give an empty string instead.
        EXPECT_EQ(field.AsString(), memo || blob ? QString() : QStringLiteral("<null>"));
        // The remaining accessors are checked by class, because a class does not have to implement
        // all of them: a boolean field, for one, throws when read as an integer.
        if (dynamic_cast<TODBCIntegerField*>(&field) || dynamic_cast<TODBCFloatField*>(&field)) {
            EXPECT_EQ(field.AsInteger(), 0);
            EXPECT_EQ(field.AsVariant().toInt(), 0);
        }
        if (dynamic_cast<TODBCIntegerField*>(&field)) {
            EXPECT_FALSE(field.AsBoolean());
        }
        if (dynamic_cast<TODBCDateTimeField*>(&field)) {
            EXPECT_EQ(field.AsDateTime(), 0.0);
        }
    }
}

TEST_P(Fields, LongTextCutToBufferOrReadWholeAsBlob) {
    auto statement = Statement(QStringLiteral("SELECT memo FROM %1 WHERE i = 42").arg(FTable));
    // The size counts bytes. The letter m takes one byte in UTF-8, so 700 of the 2000 characters
    // arrive.
    statement->SetBufSizeForText(700);
    statement->Open();
    statement->First();
    EXPECT_EQ(statement->Fields(0)->AsString(), QString(700, QLatin1Char('m')));

    statement->Close();
    statement->SetReadTextAsBlob(true);
    // The class of a field is chosen when the field is created. The statement is unprepared so
    // that the next Open makes the fields anew and the blob setting takes effect.
    statement->Unprepare();
    statement->Open();
    statement->First();
    EXPECT_STREQ(ClassOf(*statement->Fields(0)), "Blob");
    EXPECT_EQ(statement->Fields(0)->AsString().size(), 2000);
    EXPECT_EQ(statement->Fields(0)->AsString(), QString(2000, QLatin1Char('m')));  // 4 chunks
}

// SQLite keeps a text longer than its column's declared width; the field hands back all of it,
// also from a row inside the block, and the rows around it read as before.
TEST_P(Fields, TextLongerThanItsColumnComesBackWhole) {
    if (IsPostgres()) {
        GTEST_SKIP() << "PostgreSQL refuses a text longer than its column";
    }
    const QString table = Table(QStringLiteral("wide"));
    Exec(QStringLiteral("CREATE TABLE %1 (n integer, s varchar(5))").arg(table));
    FTables << table;
    // The text takes 600 * 2 + 4 + 4 = 1208 bytes in UTF-8, while a column of 5 characters gets a
    // buffer of 5 * 4 + 1 = 21. The emoji needs two UTF-16 units, so a cut in the wrong place
    // would break it.
    const QString longText = QString(600, QChar(0x0416)) + QStringLiteral("😀;--'");
    Exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'abc')").arg(table));
    Exec(QStringLiteral("INSERT INTO %1 VALUES (2, '%2')")
             .arg(table, QString(longText).replace(QStringLiteral("'"), QStringLiteral("''"))));
    Exec(QStringLiteral("INSERT INTO %1 VALUES (3, 'xyz')").arg(table));
    auto statement = Statement(QStringLiteral("SELECT n, s FROM %1 ORDER BY n").arg(table));
    statement->Open();
    statement->First();
    // The reference stays valid while the cursor moves, and the same object gives the value of
    // whichever row is current.
    TODBCField& s = *statement->Fields(1);
    EXPECT_EQ(s.AsString(), QStringLiteral("abc"));
    statement->Next();
    EXPECT_EQ(s.AsString(), longText);
    EXPECT_EQ(s.AsString(), longText);  // a second read starts the value anew
    // Fetching the long value must not move the cursor or disturb the other column of this row.
    EXPECT_EQ(statement->Fields(0)->AsInteger(), 2);
    statement->Next();
    EXPECT_EQ(statement->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(s.AsString(), QStringLiteral("xyz"));
}

// psqlODBC writes a NUMERIC with the C library's decimal point; the field gives it with ".".
TEST_P(Fields, NumericTextHasAPointUnderACommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may refer to storage that the next call overwrites, so the name
    // is copied before the locale is changed.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) {
        GTEST_SKIP() << "no ru_RU.UTF-8 locale";
    }
    auto statement = OpenTypes();
    const QString amount = statement->FieldByName(QStringLiteral("d"))->AsString();
    // The locale belongs to the whole process, so it is put back as soon as the text has been read
    // and before the result is checked.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(amount == QStringLiteral("12345.50") || amount == QStringLiteral("12345.5"))
        << amount.toStdString();
}

// Values written into the current row's buffer read back through the same conversions.
TEST_P(Fields, SettersStoreIntoTheCurrentRow) {
    auto statement = OpenTypes();
    TODBCField& s = *statement->FieldByName(QStringLiteral("s"));
    EXPECT_EQ(s.ColumnLength() >= 10, true);
    s.SetAsString(QStringLiteral("абвгдеёжзийклмн"));  // 15 characters into a 10-character column
    // The cut counts characters, not bytes. With a column length of 10 the field keeps абвгдеёжзи,
    // which is 20 bytes in UTF-8.
    EXPECT_EQ(s.AsString(), QStringLiteral("абвгдеёжзийклмн").left(s.ColumnLength()));
    s.SetAsInteger(-7);
    EXPECT_EQ(s.AsInteger(), -7);
    EXPECT_FALSE(s.AsBoolean());  // "-" is below "0"
    s.SetAsBoolean(true);
    EXPECT_EQ(s.AsString(), QStringLiteral("1"));
    // An unassigned variant empties a string field, while the integer field further down ignores
    // it and keeps its value.
    s.SetAsVariant(QVariant());
    EXPECT_EQ(s.AsString(), QString());

    TODBCField& i = *statement->FieldByName(QStringLiteral("i"));
    // Text that is not entirely a number stores 0. The leading 12 is not used, and no exception is
    // raised.
    i.SetAsString(QStringLiteral("12x"));
    EXPECT_EQ(i.AsInteger(), 0);
    i.SetAsVariant(QVariant(5));
    i.SetAsVariant(QVariant());  // unassigned: unchanged
    EXPECT_EQ(i.AsInteger(), 5);

    TODBCField& f = *statement->FieldByName(QStringLiteral("f"));
    f.SetAsVariant(QVariant(3.6));
    // Reading a float as an integer rounds to the nearest whole number: 3.6 gives 4, where cutting
    // the fraction would give 3.
    EXPECT_EQ(f.AsInteger(), 4);
    EXPECT_FALSE(f.AsBoolean());  // true only for 0, as the float field always read
    f.SetAsVariant(QVariant(0.2));
    EXPECT_TRUE(f.AsBoolean());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Fields, ::testing::ValuesIn(DatabaseKinds()), DriverName);

}  // namespace
}  // namespace platdoc::test
