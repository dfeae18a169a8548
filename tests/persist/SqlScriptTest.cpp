/*
 * Cuts one script into statements with SqlScriptStatements and compares the pieces in order.
 */
#include <gtest/gtest.h>

#include "QStringPrinter.h"
#include "SqlScript.h"

namespace platdoc {
namespace {

// Statements end at a ";" at a line's end, except inside a dollar-quoted body, whatever its tag;
// comment lines go.
TEST(SqlScript, DollarQuotedBodiesStayWhole) {
    // The awkward cases are a comment with a semicolon in its middle, $x$ quotes nested in a $do$
    // body, and a last statement with no semicolon.
    const QString script = QStringLiteral(
        "-- a comment; with a semicolon;\n"
        "CREATE TABLE a (x INTEGER);\n"
        "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$\n"
        "BEGIN\n"
        "    -- kept inside the body;\n"
        "    RETURN NEW;\n"
        "END\n"
        "$$;\n"
        "DO $do$\n"
        "BEGIN\n"
        "    EXECUTE $x$SELECT 1;$x$;\n"
        "    PERFORM 1;\n"
        "END\n"
        "$do$;\n"
        "INSERT INTO a VALUES (1)");
    const QStringList statements = SqlScriptStatements(script);
    // Stops here on a wrong count, since the checks below index up to 3.
    ASSERT_EQ(statements.size(), 4) << statements.join(QStringLiteral("\n|\n")).toStdString();
    EXPECT_EQ(statements[0], QStringLiteral("CREATE TABLE a (x INTEGER)"));
    EXPECT_TRUE(statements[1].startsWith(QStringLiteral("CREATE FUNCTION")));
    EXPECT_TRUE(statements[1].contains(QStringLiteral("-- kept inside the body;")));
    EXPECT_TRUE(statements[1].endsWith(QStringLiteral("$$")));
    // This line follows the nested $x$ pair, so finding it shows that the inner tag did not end
    // the body.
    EXPECT_TRUE(statements[2].contains(QStringLiteral("PERFORM 1;")));
    EXPECT_TRUE(statements[2].endsWith(QStringLiteral("$do$")));
    EXPECT_EQ(statements[3], QStringLiteral("INSERT INTO a VALUES (1)"));
}

}  // namespace
}  // namespace platdoc
