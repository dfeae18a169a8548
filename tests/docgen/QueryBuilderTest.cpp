#include <gtest/gtest.h>

#include "ODBCStmt.h"
#include "QueryBuilder.h"
#include "QueryMaker.h"
#include "TestDatabases.h"

#include <QRandomGenerator>
#include "QStringPrinter.h"

using namespace platdoc;

namespace {

// These values are the keys under which SetUp inserts the type names into vqb_datatype, so the two
// lists have to change together.
enum DataType { dtVarchar = 1, dtInt = 2, dtDate = 3, dtNVarchar = 4, dtMoney = 5 };

// Query-builder metadata in a fresh SQLite database, or in a schema of its own on the
// PostgreSQL server, written through small helpers.
class MetadataFixture : public ::testing::Test {
  protected:
    // Called from SetUp rather than a constructor, so an override takes effect. A fixture that
    // does not override it runs on SQLite.
    virtual QString DriverKind() const { return QStringLiteral("SQLite"); }

    // The database or schema comes first, then the final connection string, then the tables,
    // because the unqualified CREATE TABLE statements land wherever that string points.
    void SetUp() override {
        Connection.SetODBCEnvironment(&Environment);
        Connection.SetConnectionMethod(cmDriverConnect);
        if (DriverKind() == QStringLiteral("PostgreSQL")) {
            // A random 32-bit number in base 36 keeps runs on a shared server apart; 35, for
            // example, gives "vqb_z". The digits are lowercase, so PostgreSQL's folding of
            // unquoted names leaves the schema name unchanged.
            FSchema = QStringLiteral("vqb_%1").arg(QRandomGenerator::global()->generate(), 0, 36);
            Connection.SetConnectionString(test::PostgresConnectionString());
            Exec(QStringLiteral("CREATE SCHEMA ") + FSchema);
            // The schema has to be created over the plain connection string. That session must end
            // here, because search_path is set by the options of the new string and would not
            // reach a session already open.
            Connection.Disconnect();
            // With the schema on search_path, the SQL in these tests can use bare table names on
            // both servers. BuildQuery receives this same string and so reads the same schema.
            FConnectionString = test::PostgresConnectionString() +
                                QStringLiteral("pqopt={options=-csearch_path=%1};").arg(FSchema);
        } else {
            FSqlite = std::make_unique<test::TempSqliteDatabase>();
            FConnectionString = FSqlite->ConnectionString();
        }
        Connection.SetConnectionString(FConnectionString);
        // The line-by-line texts below are SQL Server's; tests of the other servers' form reset it.
        Dm.DBMSKind = dkSqlServer;
        // The statements run in list order, so vqb_datatype exists before its rows are inserted.
        // They keep to integer and varchar columns, which both databases accept.
        for (const char* sql : {
                 "CREATE TABLE vqb_query (id_vqb_query integer, vqb_query_name varchar(60), "
                 "vqb_query_type integer)",
                 "CREATE TABLE vqb_query_object (id_vqb_query integer, id_vqb_object integer)",
                 "CREATE TABLE vqb_object (id_vqb_object integer, vqb_table_name varchar(60), "
                 "vqb_select varchar(400))",
                 "CREATE TABLE vqb_field (id_vqb_field integer, id_vqb_object integer, "
                 "vqb_field_name varchar(60), vqb_column_name varchar(60), "
                 "id_vqb_field_link integer, id_vqb_datatype integer, "
                 "vqb_datatype_length integer)",
                 "CREATE TABLE vqb_datatype (id_vqb_datatype integer, "
                 "vqb_datatype_sql varchar(30))",
                 "CREATE TABLE vqb_query_field (id_vqb_query integer, id_vqb_field integer, "
                 "field_out integer, field_sort integer)",
                 "CREATE TABLE vqb_link (id_vqb_field_primary integer, "
                 "id_vqb_field_foreign integer, primary_all integer, foreign_all integer)",
                 "CREATE TABLE vqb_oper_ver_list (id_vqb_oper_ver_list integer, "
                 "id_vqb_query integer)",
                 "CREATE TABLE vqb_oper_hor_list (id_vqb_oper_hor_list integer, "
                 "id_vqb_oper_ver_list integer)",
                 "CREATE TABLE vqb_query_oper (id_vqb_oper integer, id_vqb_field integer, "
                 "id_vqb_field_right integer, vqb_field_right varchar(60), "
                 "id_vqb_oper_hor_list integer)",
                 "CREATE TABLE vqb_oper (id_vqb_oper integer, vqb_oper_sql varchar(20))",
                 "INSERT INTO vqb_datatype VALUES (1, 'VARCHAR')",
                 "INSERT INTO vqb_datatype VALUES (2, 'INT')",
                 "INSERT INTO vqb_datatype VALUES (3, 'DATETIME')",
                 "INSERT INTO vqb_datatype VALUES (4, 'NVARCHAR')",
                 "INSERT INTO vqb_datatype VALUES (5, 'MONEY')",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    // FSchema stays empty on SQLite, so nothing is dropped there. CASCADE removes the metadata
    // tables and also the data tables a test created itself, such as a and b.
    void TearDown() override {
        if (!FSchema.isEmpty()) {
            Exec(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        }
    }

    void Exec(const QString& sql) {
        TODBCStatement statement;
        statement.SetODBCConnection(&Connection);
        statement.SetSQL({sql});
        statement.ExecSQL();
    }
    // Doubles apostrophes, so O'Brien becomes 'O''Brien'. The inner QString copy is needed because
    // replace changes the string it is called on.
    static QString Text(const QString& value) {
        return QLatin1Char('\'') + QString(value).replace("'", "''") + QLatin1Char('\'');
    }

    // The type decides how conditions are joined: 0 gives OR within a group and AND between
    // groups, 1 the reverse, and 2 no word at all. Ids come from one counter shared by the row
    // kinds, so an id used in the wrong table does not match a row there by chance.
    int Query(const QString& name, int type) {
        Exec(QStringLiteral("INSERT INTO vqb_query VALUES (%1, %2, %3)")
                 .arg(++FLastId)
                 .arg(Text(name))
                 .arg(type));
        return FLastId;
    }
    // Without a select, the object is filled by copying its whole table: "a" gives "INSERT INTO #a
    // SELECT * FROM a". When that runs, SELECT * matches columns by position, so a test has to add
    // the fields in the order of the real table's columns.
    int Object(int query, const QString& table, const QString& select = QString()) {
        // Both texts go in through a single arg call, which substitutes in one pass, so a percent
        // marker inside the select is not mistaken for a placeholder.
        Exec(QStringLiteral("INSERT INTO vqb_object VALUES (%1, %2, %3)")
                 .arg(++FLastId)
                 .arg(Text(table),
                      Text(select.isEmpty() ? "INSERT INTO #" + table + " SELECT * FROM " + table
                                            : select)));
        // FLastId is still the object's id here; incrementing it before this statement would tie
        // the query to an object that does not exist.
        Exec(
            QStringLiteral("INSERT INTO vqb_query_object VALUES (%1, %2)").arg(query).arg(FLastId));
        return FLastId;
    }
    // A column of an object; out and sort > -1 also make it a field of the query.
    int Field(int object, const QString& column, int type, int length = 0, int query = 0,
              int out = 1, int sort = 0) {
        // Placeholder %3 appears twice, so the field name and the column name are the same text.
        // The link column stays NULL.
        Exec(QStringLiteral("INSERT INTO vqb_field VALUES (%1, %2, %3, %3, NULL, %4, %5)")
                 .arg(++FLastId)
                 .arg(object)
                 .arg(Text(column))
                 .arg(type)
                 .arg(length));
        // A nonzero query is what adds this row; out and sort are merely stored in it. With 0 the
        // column belongs to the object alone: it is in the temporary table and can be linked on,
        // but is not selected. Ids start at 1, which leaves 0 free for this meaning.
        if (query != 0) {
            Exec(QStringLiteral("INSERT INTO vqb_query_field VALUES (%1, %2, %3, %4)")
                     .arg(query)
                     .arg(FLastId)
                     .arg(out)
                     .arg(sort));
        }
        return FLastId;
    }
    // The order of the first two arguments shows in the result: the primary field is written on
    // the left of the ON comparison, whichever table is being joined.
    void Link(int primary, int foreign, int primaryAll, int foreignAll) {
        Exec(QStringLiteral("INSERT INTO vqb_link VALUES (%1, %2, %3, %4)")
                 .arg(primary)
                 .arg(foreign)
                 .arg(primaryAll)
                 .arg(foreignAll));
    }
    // A condition in group `group` (the group id is made unique to the query).
    void Condition(int query, int group, int field, const QString& op, const QString& literal,
                   int rightField = 0) {
        // Query 3 with group 2 gives 302. The group has to stay below 100, since group 100 of
        // query 3 would share the id 400 with group 0 of query 4.
        const int groupId = query * 100 + group;
        // The group row is inserted only if it is absent, so several calls can add conditions to
        // one group without duplicating it.
        Exec(QStringLiteral("INSERT INTO vqb_oper_ver_list SELECT %1, %2 WHERE NOT EXISTS "
                            "(SELECT 1 FROM vqb_oper_ver_list WHERE id_vqb_oper_ver_list = %1)")
                 .arg(groupId)
                 .arg(query));
        const int entry = ++FLastId;
        // Each condition gets an entry of its own within the group; the entries of one group
        // become the terms inside one pair of parentheses.
        Exec(QStringLiteral("INSERT INTO vqb_oper_hor_list VALUES (%1, %2)")
                 .arg(entry)
                 .arg(groupId));
        // A new operator row per condition lets the test choose the operator's exact text,
        // including blanks: " = " gives "#t.n = 1", while "=" gives "#t.c=5".
        const int oper = ++FLastId;
        Exec(QStringLiteral("INSERT INTO vqb_oper VALUES (%1, %2)").arg(oper).arg(Text(op)));
        // A right field of 0 is stored as NULL, which leaves the literal as the right-hand side.
        // With a real id the field is compared instead.
        Exec(QStringLiteral("INSERT INTO vqb_query_oper VALUES (%1, %2, %3, %4, %5)")
                 .arg(oper)
                 .arg(field)
                 .arg(rightField ? QString::number(rightField) : QStringLiteral("NULL"))
                 .arg(Text(literal))
                 .arg(entry));
    }

    // The query "AB": objects a and b, an inner link from a.b_id to b.id, output fields a.x
    // (sorted) and b.y.
    void WorkedExample() {
        const int q = Query(QStringLiteral("AB"), 0);
        const int a = Object(q, QStringLiteral("a"));
        const int b = Object(q, QStringLiteral("b"));
        Field(a, QStringLiteral("x"), dtInt, 0, q, 1, 1);
        // The two link columns are not fields of the query, so they show up in CREATE TABLE and
        // the ON clause but not in the SELECT list.
        const int aB = Field(a, QStringLiteral("b_id"), dtInt);
        const int bId = Field(b, QStringLiteral("id"), dtInt);
        Field(b, QStringLiteral("y"), dtNVarchar, 40, q, 1, 0);
        // b.id is the primary side and a.b_id the foreign one. Both flags at zero make the link an
        // inner join.
        Link(bId, aB, 0, 0);
    }

    // Seeds the list with one line and strips it again, so callers index the generated lines
    // alone. The checks are EXPECT because GoogleTest's fatal assertions need a function returning
    // void.
    QStringList Build(const QString& name) {
        QStringList output{QStringLiteral("kept")};
        EXPECT_EQ(Dm.BuildQuery(name, FConnectionString, output), 1);
        EXPECT_EQ(output.first(), QStringLiteral("kept")) << "output is appended to";
        return output.mid(1);
    }

    std::unique_ptr<test::TempSqliteDatabase> FSqlite;
    QString FSchema;
    QString FConnectionString;
    TODBCEnvironment Environment;
    TODBCConnection Connection;
    TQueryBuilder Dm;
    int FLastId = 0;
};

// The metadata is read through ODBC from either database; the generated text is the same.
class Builder : public MetadataFixture, public ::testing::WithParamInterface<QString> {
  protected:
    QString DriverKind() const override { return GetParam(); }
};

// The kind doubles as the suffix of the test name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, Builder, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

// Fixes the layout that the other tests index from the end: ORDER BY is last, then going backwards
// WHERE, the joins, FROM and SELECT. A part with nothing to say still takes an empty line, like
// the WHERE here. Counting from the end works because the lines before SELECT grow with the number
// of objects.
TEST_P(Builder, WorkedExampleLineByLine) {
    WorkedExample();
    EXPECT_EQ(Build(QStringLiteral("AB")), (QStringList{
                                               "SET NOCOUNT ON",
                                               "/* Создание временных таблиц */",
                                               "",
                                               "CREATE TABLE #a ( x INT NULL ,b_id INT NULL)",
                                               "",
                                               "CREATE TABLE #b ( id INT NULL ,y VARCHAR(40) NULL)",
                                               "/* Заполнение временных таблиц */",
                                               "",
                                               "INSERT INTO #a SELECT * FROM a",
                                               "",
                                               "INSERT INTO #b SELECT * FROM b",
                                               "SET NOCOUNT OFF",
                                               "",
                                               "SELECT\t#a.x AS a_x, #b.y AS b_y",
                                               "FROM\t#a",
                                               "  INNER JOIN #b ON #b.id = #a.b_id",
                                               "",
                                               "ORDER BY #a.x",
                                           }));
}

// The only field has out 0, so SELECT has an empty list, and the three empty lines at the end are
// the missing joins, conditions and sorting.
TEST_P(Builder, OneObjectWithoutLinksOrConditionsAndAnUnknownName) {
    const int q = Query(QStringLiteral("One"), 0);
    Field(Object(q, QStringLiteral("t")), QStringLiteral("c"), dtVarchar, 5, q, 0, 0);
    const QStringList lines = Build(QStringLiteral("One"));
    EXPECT_EQ(lines.mid(lines.size() - 6), (QStringList{"", "SELECT\t", "FROM\t#t", "", "", ""}));
    // Calls BuildQuery directly, since Build expects a return value of 1. The exception has to
    // quote the requested name.
    try {
        QStringList output;
        Dm.BuildQuery(QStringLiteral("Нет такого"), FConnectionString, output);
        FAIL() << "an unknown query is an error";
    } catch (const EQueryBuilderError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Нет такого\"")))
            << e.Message().toStdString();
    }
}

// Clause is the whole expected join line with its leading blanks, and Label becomes the test
// name's suffix.
struct JoinCase {
    const char* Label;
    bool ForeignInFirst;  // the foreign field belongs to the FROM table
    int PrimaryAll, ForeignAll;
    const char* Clause;
};

// Keeps the default DriverKind, so these cases run on SQLite alone.
class JoinFlags : public MetadataFixture, public ::testing::WithParamInterface<JoinCase> {};

// The flags refer to the primary and foreign sides, while LEFT and RIGHT refer to the tables'
// positions in the text. The same flags therefore give opposite keywords when the roles swap:
// keeping all primary rows is a RIGHT join if the joined #b is primary, and a LEFT join if #a is.
TEST_P(JoinFlags, ChooseTheJoinKeyword) {
    const JoinCase& c = GetParam();
    const int q = Query(QStringLiteral("J"), 0);
    const int a = Object(q, QStringLiteral("a"));
    const int b = Object(q, QStringLiteral("b"));
    const int aKey = Field(a, QStringLiteral("k"), dtInt, 0, q, 1, 0);
    const int bKey = Field(b, QStringLiteral("k"), dtInt, 0, q, 1, 0);
    if (c.ForeignInFirst) {
        Link(bKey, aKey, c.PrimaryAll, c.ForeignAll);
    } else {
        Link(aKey, bKey, c.PrimaryAll, c.ForeignAll);
    }
    const QStringList lines = Build(QStringLiteral("J"));
    EXPECT_EQ(lines[lines.size() - 3], QString::fromUtf8(c.Clause));
}

// The last case has a flag value other than 0 and 1. No keyword is written then, and the three
// blanks are the indent plus the separator after the empty keyword.
const JoinCase kJoinCases[] = {
    {"Inner", true, 0, 0, "  INNER JOIN #b ON #b.k = #a.k"},
    {"Full", true, 1, 1, "  FULL OUTER JOIN #b ON #b.k = #a.k"},
    {"AllPrimaryJoiningPrimary", true, 1, 0, "  RIGHT OUTER JOIN #b ON #b.k = #a.k"},
    {"AllForeignJoiningPrimary", true, 0, 1, "  LEFT OUTER JOIN #b ON #b.k = #a.k"},
    {"AllPrimaryJoiningForeign", false, 1, 0, "  LEFT OUTER JOIN #b ON #a.k = #b.k"},
    {"AllForeignJoiningForeign", false, 0, 1, "  RIGHT OUTER JOIN #b ON #a.k = #b.k"},
    {"OtherFlagsNoKeyword", true, 2, 0, "   #b ON #b.k = #a.k"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, JoinFlags, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// The first link brings #b in, and the two later links between #a and #b are appended to its ON
// clause with AND instead of joining #b again. Both joins form one list entry with a line break
// inside, so the count from the end still holds.
TEST_P(Builder, FurtherLinksBetweenJoinedTablesExtendTheOnClause) {
    const int q = Query(QStringLiteral("J2"), 0);
    const int a = Object(q, QStringLiteral("a"));
    const int b = Object(q, QStringLiteral("b"));
    const int c = Object(q, QStringLiteral("c"));
    const int a1 = Field(a, QStringLiteral("k1"), dtInt, 0, q, 1, 0);
    const int a2 = Field(a, QStringLiteral("k2"), dtInt);
    const int b1 = Field(b, QStringLiteral("k1"), dtInt);
    const int b2 = Field(b, QStringLiteral("k2"), dtInt);
    const int b3 = Field(b, QStringLiteral("k3"), dtInt);
    const int c3 = Field(c, QStringLiteral("k3"), dtInt);
    Link(b1, a1, 0, 0);
    Link(b2, a2, 0, 0);
    Link(a2, b3, 0, 0);  // the other way round: belongs to #b's clause too
    Link(b3, c3, 0, 0);
    const QStringList lines = Build(QStringLiteral("J2"));
    EXPECT_EQ(lines[lines.size() - 3],
              QStringLiteral("  INNER JOIN #b ON #b.k1 = #a.k1 AND #b.k2 = #a.k2 AND "
                             "#a.k2 = #b.k3\r\n  INNER JOIN #c ON #b.k3 = #c.k3"));
}

TEST_P(Builder, GroupsOfConditionsCombineByQueryType) {
    // The three queries share one database, and each has a table t with the same conditions, so
    // this also shows that a build takes the rows of the named query alone.
    for (const int type : {0, 1, 2}) {
        const QString name = QStringLiteral("W%1").arg(type);
        const int q = Query(name, type);
        const int t = Object(q, QStringLiteral("t"));
        const int n = Field(t, QStringLiteral("n"), dtInt, 0, q, 1, 0);
        Condition(q, 1, n, QStringLiteral(" = "), QStringLiteral("1"));
        Condition(q, 1, n, QStringLiteral(" = "), QStringLiteral("2"));
        Condition(q, 2, n, QStringLiteral(" > "), QStringLiteral("3"));
        Condition(q, 2, n, QStringLiteral(" < "), QStringLiteral("4"));
        const QStringList lines = Build(name);
        const char* expected[] = {
            "WHERE\r\n  (( (#t.n = 1) OR ( #t.n = 2 ) )\r\n  AND\r\n  ( (#t.n > 3) OR ( #t.n < 4 "
            ")))",
            "WHERE\r\n  (( (#t.n = 1) AND ( #t.n = 2 ) )\r\n  OR\r\n  ( (#t.n > 3) AND ( #t.n < 4 "
            ")))",
            "WHERE\r\n  (( (#t.n = 1)  ( #t.n = 2 ) )\r\n  \r\n  ( (#t.n > 3)  ( #t.n < 4 )))",
        };
        EXPECT_EQ(lines[lines.size() - 2], QString::fromUtf8(expected[type])) << "type " << type;
    }
}

// Expected is just the text inside the innermost parentheses; the test adds the WHERE line and the
// brackets around it.
struct ConditionCase {
    const char* Label;
    int Type;
    const char* Op;
    const char* Literal;
    const char* Expected;
};

class Conditions : public MetadataFixture, public ::testing::WithParamInterface<ConditionCase> {};

// A lone condition in a lone group still gets the full nesting of parentheses, so the wrapper is
// the same for the whole table of cases.
TEST_P(Conditions, QuoteLiteralsByTypeAndWriteLikeAndNull) {
    const ConditionCase& c = GetParam();
    const int q = Query(QStringLiteral("C"), 0);
    const int f = Field(Object(q, QStringLiteral("t")), QStringLiteral("c"), c.Type, 10, q, 1, 0);
    Condition(q, 1, f, QString::fromUtf8(c.Op), QString::fromUtf8(c.Literal));
    const QStringList lines = Build(QStringLiteral("C"));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("WHERE\r\n  (( (") +
                                           QString::fromUtf8(c.Expected) + QStringLiteral(") ))"));
}

// Quoting depends on the column's type and on the literal. The varchar and nvarchar cases are
// quoted, the int and money ones are not, and text starting with @ passes as a variable, though a
// single @ is plain text. The percent sign in a LIKE operator tells where the wildcard goes:
// "%LIKE" gives '%'+'ab', and plain LIKE puts one on both sides. The null tests drop the literal,
// as the "x" case shows.
const ConditionCase kConditionCases[] = {
    {"NumberAgainstInt", dtInt, "=", "5", "#t.c=5"},
    {"NumberAgainstVarchar", dtVarchar, "=", "5", "#t.c='5'"},
    {"VariableAgainstDate", dtDate, " >= ", "@date", "#t.c >= @date"},
    {"VariableAgainstInt", dtInt, " >= ", " @date", "#t.c >=  @date"},
    {"ShortAtIsALiteral", dtNVarchar, "=", "@", "#t.c='@'"},
    {"ApostropheInQuotedLiteral", dtVarchar, "=", "O'Brien", "#t.c='O''Brien'"},
    {"OtherTypeNotQuoted", dtMoney, "<>", "7.5", "#t.c<>7.5"},
    {"Like", dtVarchar, "LIKE", "ab", "#t.c LIKE '%'+'ab'+'%'"},
    {"LikeEnding", dtVarchar, "%LIKE", "ab", "#t.c LIKE '%'+'ab'"},
    {"LikeStarting", dtVarchar, "LIKE%", "ab", "#t.c LIKE 'ab'+'%'"},
    {"NotLike", dtVarchar, "NOT LIKE", "ab", "NOT #t.c LIKE '%'+'ab'+'%'"},
    {"IsNull", dtVarchar, "IS NULL", "", "#t.c IS NULL"},
    {"IsNotNull", dtInt, "IS NOT NULL", "x", "#t.c IS NOT NULL"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Conditions, ::testing::ValuesIn(kConditionCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// A right-hand field is found through the query's own fields. Field b has out 0 yet still
// resolves, while z belongs to the object but not to the query, so its side of the comparison is
// left blank.
TEST_P(Builder, RightFieldAndUnknownFieldSides) {
    const int q = Query(QStringLiteral("R"), 0);
    const int t = Object(q, QStringLiteral("t"));
    const int a = Field(t, QStringLiteral("a"), dtInt, 0, q, 1, 0);
    const int b = Field(t, QStringLiteral("b"), dtInt, 0, q, 0, 0);
    const int notInQuery = Field(t, QStringLiteral("z"), dtInt);
    Condition(q, 1, a, QStringLiteral(" = "), QString(), b);
    Condition(q, 1, a, QStringLiteral(" = "), QString(), notInQuery);
    const QStringList lines = Build(QStringLiteral("R"));
    EXPECT_EQ(lines[lines.size() - 2],
              QStringLiteral("WHERE\r\n  (( (#t.a = #t.b) OR ( #t.a =  )))"));
}

// Sorting looks for 1, 2, 3 and so on, and stops at the first gap. With the numbers 1 and 3 there
// is no 2, so b is left out.
TEST_P(Builder, OrderFollowsSortNumbersUntilOneIsMissing) {
    const int q1 = Query(QStringLiteral("S13"), 0);
    const int t1 = Object(q1, QStringLiteral("t"));
    Field(t1, QStringLiteral("a"), dtInt, 0, q1, 1, 1);
    Field(t1, QStringLiteral("b"), dtInt, 0, q1, 1, 3);
    EXPECT_EQ(Build(QStringLiteral("S13")).last(), QStringLiteral("ORDER BY #t.a"));

    // Here b and c both have sort number 1. The first of them, b, is used and c is not, then a
    // follows with 2. Field b sorts the result although it is not selected.
    const int q2 = Query(QStringLiteral("S21"), 0);
    const int t2 = Object(q2, QStringLiteral("u"));
    Field(t2, QStringLiteral("a"), dtInt, 0, q2, 1, 2);
    Field(t2, QStringLiteral("b"), dtInt, 0, q2, 0, 1);
    Field(t2, QStringLiteral("c"), dtInt, 0, q2, 1, 1);
    const QStringList lines = Build(QStringLiteral("S21"));
    EXPECT_EQ(lines.last(), QStringLiteral("ORDER BY #u.b, #u.a"));
    EXPECT_EQ(lines[lines.size() - 5], QStringLiteral("SELECT\t#u.a AS u_a, #u.c AS u_c"));
    // Counts the field with out 0 as well. The previous build had two fields, so 3 rather than 5
    // shows that the list is replaced by each build.
    EXPECT_EQ(Dm.Fields().size(), 3u);
}

}  // namespace

namespace {

// Rows of a result, each row's columns joined by "|".
QStringList Rows(TODBCConnection& connection, const QStringList& sql, const QStringList& columns) {
    TODBCStatement statement;
    statement.SetODBCConnection(&connection);
    statement.SetSQL(sql);
    statement.Open();
    QStringList rows;
    // Values are read as strings, so the integer 1 and the text twenty come back as "1|twenty",
    // whichever driver is used.
    for (statement.First(); !statement.Eof(); statement.Next()) {
        QStringList row;
        for (const QString& column : columns) {
            row << statement.FieldByName(column)->AsString();
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// The same metadata as in the line-by-line test, but with real tables behind it. The filling
// statements move into table expressions, so there are no CREATE TABLE or INSERT lines. SQLite
// gets them in a WITH clause, because it does not accept a column list after a subquery's alias;
// PostgreSQL does, and gets subqueries in place.
TEST_P(Builder, WorkedExampleRunsInTheServersOwnForm) {
    Exec(QStringLiteral("CREATE TABLE a (x integer, b_id integer)"));
    Exec(QStringLiteral("CREATE TABLE b (id integer, y varchar(40))"));
    // The row with b_id 30 has no partner in b, so the inner join drops it. The value 2 is
    // inserted before 1, so the expected order depends on the ORDER BY.
    Exec(QStringLiteral("INSERT INTO a VALUES (2, 10), (1, 20), (3, 30)"));
    Exec(QStringLiteral("INSERT INTO b VALUES (10, 'ten'), (20, 'twenty')"));
    WorkedExample();
    Dm.DBMSKind.reset();
    const QStringList lines = Build(QStringLiteral("AB"));
    if (DriverKind() == QStringLiteral("SQLite")) {
        EXPECT_EQ(lines, (QStringList{
                             "WITH \"#a\" (x, b_id) AS (\r\nSELECT * FROM a\r\n),\r\n"
                             "\"#b\" (id, y) AS (\r\nSELECT * FROM b\r\n)",
                             "SELECT\t\"#a\".x AS \"a_x\", \"#b\".y AS \"b_y\"",
                             "FROM\t\"#a\"",
                             "  INNER JOIN \"#b\" ON \"#b\".id = \"#a\".b_id",
                             "",
                             "ORDER BY \"#a\".x",
                         }));
    } else {
        EXPECT_EQ(lines, (QStringList{
                             "SELECT\t\"#a\".x AS \"a_x\", \"#b\".y AS \"b_y\"",
                             "FROM\t(\r\nSELECT * FROM a\r\n) AS \"#a\" (x, b_id)",
                             "  INNER JOIN (\r\nSELECT * FROM b\r\n) AS \"#b\" (id, y) ON "
                             "\"#b\".id = \"#a\".b_id",
                             "",
                             "ORDER BY \"#a\".x",
                         }));
    }
    EXPECT_EQ(Rows(Connection, lines, {"a_x", "b_y"}), (QStringList{"1|twenty", "2|ten"}));
}

TEST_P(Builder, ConditionsAndStoredSqlServerStatementsRunInTheServersForm) {
    Exec(QStringLiteral("CREATE TABLE t (c varchar(20), d date, n integer)"));
    // Only 'abc' passes everything: 'xbz' is too early, 'zzz' has no b, and 'bbb' meets both
    // conditions but is fourth by n, so it would appear if the row limit were lost in translation.
    Exec(
        QStringLiteral("INSERT INTO t VALUES ('abc', '2001-01-05', 1), ('xbz', '2001-01-01', 2), "
                       "('zzz', '2001-02-01', 3), ('bbb', '2001-03-01', 4)"));
    const int q = Query(QStringLiteral("T"), 0);
    // The stored statement is SQL Server's: brackets, TOP and a concatenation.
    const int t = Object(q, QStringLiteral("t"),
                         QStringLiteral("INSERT INTO #t (c, d) SELECT TOP 3 [c] + '', d "
                                        "FROM t ORDER BY n"));
    const int c = Field(t, QStringLiteral("c"), dtVarchar, 20, q, 1, 1);
    const int d = Field(t, QStringLiteral("d"), dtDate, 0, q, 1, 0);
    Condition(q, 1, c, QStringLiteral("LIKE"), QStringLiteral("b"));
    // The placeholder starts with @, so the builder leaves it unquoted and SubstituteBuilderQuery
    // can fill in the date afterwards.
    Condition(q, 2, d, QStringLiteral(" >= "), QStringLiteral("@from@"));
    Dm.DBMSKind.reset();
    QStringList lines = Build(QStringLiteral("T"));
    EXPECT_EQ(lines[lines.size() - 2],
              QStringLiteral("WHERE\r\n  (( (\"#t\".c LIKE '%'||'b'||'%')  )\r\n  AND\r\n  ( "
                             "(\"#t\".d >= @from@) ))"));
    TVarList docVars(true), inVars(true);
    // The value is reached in two steps: @from@ names the input variable, whose Source names this
    // document variable holding the date.
    auto* from = new TVar;
    from->Name = QStringLiteral("From");
    from->Kind = vkDate;
    from->Value = QStringLiteral("2001-01-02");
    docVars.Add(from);
    auto* input = new TVar;
    input->Name = QStringLiteral("from");
    input->Kind = vkDate;
    input->Source = QStringLiteral("From");
    inVars.Add(input);
    const TDBMSKind kind = DriverKind() == QStringLiteral("SQLite") ? dkSQLite : dkPostgreSQL;
    // Substitution takes the server kind as an argument of its own, and it has to match the form
    // in which the lines were just built.
    lines = SubstituteBuilderQuery(lines, QStringLiteral("T"), inVars, docVars, "T", kind);
    EXPECT_EQ(Rows(Connection, lines, {"t_c"}), QStringList{"abc"})
        << "TOP 3 keeps the fourth row out";
}

// A table expression can hold a query but not an EXEC call. DBMSKind is reset first because it is
// the servers' own form that uses table expressions.
TEST_P(Builder, AStatementThatIsNoSelectCannotFillATableExpression) {
    const int q = Query(QStringLiteral("P"), 0);
    Field(Object(q, QStringLiteral("t"), QStringLiteral("EXEC fill_t")), QStringLiteral("c"), dtInt,
          0, q, 1, 0);
    Dm.DBMSKind.reset();
    try {
        QStringList output;
        Dm.BuildQuery(QStringLiteral("P"), FConnectionString, output);
        FAIL() << "no exception";
    } catch (const EQueryBuilderError& e) {
        // The message has to name both the query and the temporary table, so that the stored
        // statement at fault can be found.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"P\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("#t"))) << e.Message().toStdString();
    }
}

}  // namespace
