/*
 * Checks how SQL written for SQL Server is rewritten for SQLite and PostgreSQL, and how each
 * dialect spells dates, names, concatenation and temporary tables. A table of query pairs drives
 * the translation test, one test instance per pair; the remaining test calls the small building
 * blocks directly.
 */
#include <gtest/gtest.h>

#include "QStringPrinter.h"
#include "SqlDialect.h"

using namespace platdoc;

namespace {

struct TranslateCase {
    const char* Label;
    const char* SqlServer;
    const char* Other;  // SQLite and PostgreSQL
};

class Translate : public ::testing::TestWithParam<TranslateCase> {};

// SQL Server and an unknown server get the text back unchanged. SQLite and PostgreSQL share one
// expected text, so a construct that differs between the two does not fit this table.
TEST_P(Translate, RewritesSqlServerConstructsOutsideLiterals) {
    const TranslateCase& c = GetParam();
    const QString text = QString::fromUtf8(c.SqlServer);
    EXPECT_EQ(TSqlDialect(dkSqlServer).Translate(text), text);
    EXPECT_EQ(TSqlDialect(dkUnknown).Translate(text), text);
    for (const TDBMSKind kind : {dkSQLite, dkPostgreSQL}) {
        EXPECT_EQ(TSqlDialect(kind).Translate(text), QString::fromUtf8(c.Other));
    }
}

// TOP n moves to the end as LIMIT n, but before a closing semicolon, and onto a new line after a
// line comment, which would otherwise swallow it. In [a]]b] the doubled bracket stands for one,
// giving "a]b". A plus turns into || only beside a string literal, so n + 1 stays arithmetic.
// Function names are replaced only when a parenthesis follows.
const TranslateCase kTranslateCases[] = {
    {"Brackets", "SELECT [Номер п/п], [a]]b] FROM [dbo].[Platechky]",
     "SELECT \"Номер п/п\", \"a]b\" FROM \"dbo\".\"Platechky\""},
    {"Top", "SELECT TOP 10 a FROM t ORDER BY a;", "SELECT a FROM t ORDER BY a LIMIT 10;"},
    {"TopDistinctParenthesized", "SELECT DISTINCT TOP (5) a FROM t",
     "SELECT DISTINCT a FROM t LIMIT 5"},
    {"TopBeforeAClosingLineComment", "SELECT TOP 2 a FROM t -- the first two",
     "SELECT a FROM t -- the first two\nLIMIT 2"},
    {"InnerTopIsLeft", "SELECT a FROM (SELECT TOP 1 a FROM t) x",
     "SELECT a FROM (SELECT TOP 1 a FROM t) x"},
    {"Functions", "SELECT ISNULL(a, 0), len (b), SUBSTRING(c, 1, 2), GETDATE( ) FROM t",
     "SELECT COALESCE(a, 0), LENGTH (b), SUBSTR(c, 1, 2), CURRENT_TIMESTAMP FROM t"},
    {"NamesThatOnlyLookLikeFunctions", "SELECT len, isnull FROM t", "SELECT len, isnull FROM t"},
    {"ConcatenationNextToALiteral", "SELECT a + ' ' + b, n + 1, N'x' + c FROM t",
     "SELECT a || ' ' || b, n + 1, 'x' || c FROM t"},
    {"LiteralsAndCommentsUntouched",
     "SELECT '[x] + TOP 1', \"[y]\" -- [z] GETDATE()\r\nFROM t /* ISNULL( */",
     "SELECT '[x] + TOP 1', \"[y]\" -- [z] GETDATE()\r\nFROM t /* ISNULL( */"},
    {"QuotesInsideLiterals", "SELECT 'O''Brien' + [n] FROM t", "SELECT 'O''Brien' || \"n\" FROM t"},
};

// Label becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Translate, ::testing::ValuesIn(kTranslateCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(SqlDialect, LiteralsNamesAndConcatenationByServer) {
    const TSqlDialect server(dkSqlServer), sqlite(dkSQLite), postgres(dkPostgreSQL);
    const TDateTime day = EncodeDate(2001, 1, 5);
    EXPECT_EQ(server.DateLiteral(day), QStringLiteral("'05 Jan 2001'"));
    // Adding 0.5 moves the value to noon of the same day; the literal keeps the date and drops the
    // time.
    EXPECT_EQ(sqlite.DateLiteral(day + 0.5), QStringLiteral("'2001-01-05'"));
    // A missing date becomes the bare keyword, without the quotes a date gets.
    EXPECT_EQ(postgres.DateLiteral(NoDate), QStringLiteral("NULL"));
    // The dot separates name parts and each part is quoted by itself; quoting the whole would name
    // a single object "dbo.Pay".
    EXPECT_EQ(server.QuotedIdentifier(QStringLiteral("dbo.Pay")), QStringLiteral("[dbo].[Pay]"));
    EXPECT_EQ(postgres.QuotedIdentifier(QStringLiteral("Pay\"s")), QStringLiteral("\"Pay\"\"s\""));
    EXPECT_EQ(server.Concat({"'%'", "x"}), QStringLiteral("'%'+x"));
    EXPECT_EQ(sqlite.Concat({"'%'", "x", "'%'"}), QStringLiteral("'%'||x||'%'"));
    // SQL Server takes a leading # as part of a temporary table's name, while the others need it
    // quoted.
    EXPECT_EQ(server.TempTable(QStringLiteral("#t")), QStringLiteral("#t"));
    EXPECT_EQ(postgres.TempTable(QStringLiteral("#t")), QStringLiteral("\"#t\""));
}

}  // namespace
