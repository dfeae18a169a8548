/*
 * Tests the replacement of variables in query text and the TODBCQuery component built around it.
 * The replacement runs as a table of cases without a database; the component runs against a
 * temporary SQLite file. There Next executes the query when that is needed and then steps through
 * the rows, and at the end of the rows it gives the statement up and fires OnFreeConnection.
 * Changing lines or variables marks the text for a rebuild, which decides whether the next call
 * starts over or goes on.
 */
#include <gtest/gtest.h>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCQuery.h"
#include "ODBCStmt.h"
#include "QStringPrinter.h"
#include "TestDatabases.h"

using namespace platdoc;

namespace {

// Variables holds "name = value" lines, applied in their order. Label becomes part of the test
// name, so it has to be unique and made of letters, digits or underscores.
struct SubstitutionCase {
    const char* Label;
    const char* Text;
    QStringList Variables;
    const char* Expected;
};

class QueryVariables : public ::testing::TestWithParam<SubstitutionCase> {};

TEST_P(QueryVariables, AreReplacedFrontToBackInListOrder) {
    const SubstitutionCase& c = GetParam();
    EXPECT_EQ(SubstituteQueryVariables(QString::fromUtf8(c.Text), c.Variables),
              QString::fromUtf8(c.Expected));
}

// Order decides the result because names match as plain text. With "@id = 1" first, "@id, @id_x"
// becomes "1, 1_x" and nothing is left for @id_x; with @id_x first it becomes "1, 2". Inserted
// values are not searched again, so a value may contain its own name or that of a later variable.
const SubstitutionCase kSubstitutionCases[] = {
    {"Unquoted", "WHERE id = @id", {"@id = 5"}, "WHERE id = 5"},
    {"ShorterNameFirstEatsLonger", "@id, @id_x", {"@id = 1", "@id_x = 2"}, "1, 1_x"},
    {"LongerNameFirst", "@id, @id_x", {"@id_x = 2", "@id = 1"}, "1, 2"},
    {"LineWithoutEqualsIgnored", "@a @b", {"@a 1", "@b = 2"}, "@a 2"},
    {"ValueHoldingItsOwnName", "@v+@v", {"@v = (@v)"}, "(@v)+(@v)"},
    {"ValuesAreNotSearchedAgain", "@a @b", {"@a = '@b'", "@b = 'x'"}, "'@b' 'x'"},
    {"CaseSensitiveAndWithoutWordBounds", "@ID @idx", {"@id = 7"}, "@ID 7x"},
    {"EmptyNameIgnored", "a=b", {" = 1"}, "a=b"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QueryVariables, ::testing::ValuesIn(kSubstitutionCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// A query on a SQLite table of three names and a NULL.
class QueryComponent : public ::testing::Test {
  protected:
    void SetUp() override {
        Connection.SetODBCEnvironment(&Environment);
        Connection.SetConnectionMethod(cmDriverConnect);
        Connection.SetConnectionString(Database.ConnectionString());
        for (const char* sql :
             {"CREATE TABLE people (id integer, name varchar(20))",
              "INSERT INTO people VALUES (1, 'O''Brien')", "INSERT INTO people VALUES (2, 'Smith')",
              "INSERT INTO people VALUES (3, NULL)"}) {
            // A new statement for each command, destroyed before the next one runs.
            TODBCStatement statement;
            statement.SetODBCConnection(&Connection);
            statement.SetSQL({QString::fromUtf8(sql)});
            statement.ExecSQL();
        }
        Query.setObjectName(QStringLiteral("PeopleQue"));
        Query.SetODBCConnection(&Connection);
        // The handler runs while the query still holds the statement, so Statement() must equal
        // the one passed in. Freed counts these calls for the tests.
        Query.OnFreeConnection = [this](TODBCCustomQuery* sender, TODBCStatement* stmt) {
            EXPECT_EQ(sender, &Query);
            EXPECT_EQ(stmt, Query.Statement());
            ++Freed;
        };
    }

    // Reads until Next returns false, which also gives the statement up, so another call executes
    // the query again from its first row.
    QStringList ReadNames() {
        QStringList names;
        while (Query.Next()) {
            names << Query.FieldByName(QStringLiteral("name"))->AsString();
        }
        return names;
    }

    // Members are destroyed from the last to the first: Query goes before Connection, and
    // Connection before Environment and the database file.
    test::TempSqliteDatabase Database;
    TODBCEnvironment Environment;
    TODBCConnection Connection;
    TODBCQuery Query;
    int Freed = 0;
};

TEST_F(QueryComponent, QuotedValueFindsItsRowAndNullIsAnEmptyVariant) {
    Query.SetQuery({"SELECT id, name FROM people", "WHERE name = @name OR id = @id"});
    // Name and value are trimmed. With the last argument true the value is put in quotes and its
    // inner quote doubled, so " O'Brien " is stored as 'O''Brien'.
    Query.SetVariable(QStringLiteral(" @name "), QStringLiteral(" O'Brien "), true);
    Query.SetVariable(QStringLiteral("@id"), QStringLiteral("3"), false);
    EXPECT_EQ(Query.Variables(), (QStringList{"@name = 'O''Brien'", "@id = 3"}));
    QStringList seen;
    while (Query.Next()) {
        const QVariant name = Query.GetValue(QStringLiteral("name"));
        // A NULL column arrives as an invalid QVariant, not as a valid variant that is null.
        seen << (name.isValid() ? name.toString() : QStringLiteral("<empty>"));
        EXPECT_FALSE(name.isNull() && name.isValid());
    }
    EXPECT_EQ(seen, (QStringList{"O'Brien", "<empty>"}));
}

TEST_F(QueryComponent, EmptyResultFreesTheStatementAndTheNextCallRunsAgain) {
    Query.SetQuery({"SELECT name FROM people WHERE id = @id"});
    Query.SetVariable(QStringLiteral("@id"), QStringLiteral("99"), false);
    EXPECT_FALSE(Query.Next());
    EXPECT_EQ(Freed, 1);
    // Once the rows run out the query holds no statement, so the next call to Next has to obtain
    // one and execute.
    EXPECT_EQ(Query.Statement(), nullptr);

    Query.SetQuery({"SELECT name FROM people WHERE id < 3 ORDER BY id"});
    EXPECT_EQ(ReadNames(), (QStringList{"O'Brien", "Smith"}));
    EXPECT_EQ(ReadNames(), (QStringList{"O'Brien", "Smith"})) << "read again from the start";
    // One release for the empty result and one for each of the two complete readings.
    EXPECT_EQ(Freed, 3);
}

TEST_F(QueryComponent, ChangesWhileReadingRestartAndReadingTextClearsTheRebuild) {
    Query.SetQuery({"SELECT id FROM people WHERE id >= @from ORDER BY id"});
    Query.SetVariable(QStringLiteral("@from"), QStringLiteral("1"), false);
    // The text with its variables filled in is not built yet; the first Next does that.
    EXPECT_TRUE(Query.NeedsRebuild());
    ASSERT_TRUE(Query.Next());
    ASSERT_TRUE(Query.Next());
    EXPECT_EQ(Query.FieldByName(QStringLiteral("id"))->AsInteger(), 2);

    // The first SetVariable after an execution starts a new variable list.
    Query.SetVariable(QStringLiteral("@from"), QStringLiteral("2"), false);
    EXPECT_EQ(Query.Variables(), QStringList{"@from = 2"});
    // Kept to show that a restart in the middle of reading uses the same statement instead of
    // releasing it.
    TODBCStatement* reading = Query.Statement();
    // The pending rebuild makes Next execute again. The new result begins at id 2, so the same id
    // appears as before the change, but now as its first row.
    ASSERT_TRUE(Query.Next());
    EXPECT_EQ(Query.Statement(), reading) << "re-executed on the same statement";
    EXPECT_EQ(Query.FieldByName(QStringLiteral("id"))->AsInteger(), 2);

    Query.SetVariable(QStringLiteral("@from"), QStringLiteral("1"), false);
    // Asking for the text performs the rebuild and clears the flag. Next then sees nothing pending
    // and continues the result opened with @from = 2, whose second row is id 3; a restart would
    // have given id 1.
    EXPECT_EQ(Query.Text(), QStringLiteral("SELECT id FROM people WHERE id >= 1 ORDER BY id"));
    EXPECT_FALSE(Query.NeedsRebuild());
    ASSERT_TRUE(Query.Next());
    EXPECT_EQ(Query.FieldByName(QStringLiteral("id"))->AsInteger(), 3) << "the old result goes on";

    Query.SetText(QStringLiteral("SELECT 1"));
    EXPECT_EQ(Query.Lines(), QStringList{"SELECT 1"}) << "a written text holds until a rebuild";
    Query.SetQuery(Query.Query());
    EXPECT_FALSE(Query.NeedsRebuild()) << "the same lines change nothing";
}

// Two different errors are possible: no connection and no handler, or a handler that ran without
// setting a connection. Both start with the object name, so the failing component can be told from
// the message.
TEST_F(QueryComponent, MissingConnectionsRaiseWithTheComponentName) {
    TODBCQuery orphan;
    orphan.setObjectName(QStringLiteral("Orphan"));
    orphan.SetQuery({"SELECT 1"});
    try {
        orphan.Next();
        FAIL() << "no connection";
    } catch (const EODBCQueryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Orphan : Невозможно получить коннекцию"));
    }
    bool asked = false;
    orphan.OnGetConnection = [&](TODBCCustomQuery* sender, TODBCStatement* stmt) {
        // The handler receives a statement that has no connection yet and is expected to give it
        // one.
        asked = sender == &orphan && stmt != nullptr && stmt->ODBCConnection() == nullptr;
    };
    // The query's own connection does not help while a handler is assigned, since the handler
    // takes precedence.
    orphan.SetODBCConnection(&Connection);
    try {
        orphan.Next();
        FAIL() << "the handler gave no connection";
    } catch (const EODBCQueryException& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Orphan : По событию OnGetConnection не установлен ODBCConnection"));
    }
    EXPECT_TRUE(asked);
    orphan.OnGetConnection = [&](TODBCCustomQuery*, TODBCStatement* stmt) {
        stmt->SetODBCConnection(&Connection);
    };
    EXPECT_TRUE(orphan.Next());
}

TEST_F(QueryComponent, FailedExecutionKeepsTheStatementAndRunsAgain) {
    Query.SetQuery({"SELECT name FROM nosuch"});
    EXPECT_THROW(Query.Next(), EODBCError);
    // After a failure the statement is kept but holds no result, so its presence alone must not
    // lead Next straight to a fetch.
    ASSERT_NE(Query.Statement(), nullptr);
    EXPECT_THROW(Query.Next(), EODBCError) << "executed again, not fetched from nothing";
    Query.SetQuery({"SELECT name FROM people WHERE id = 2"});
    EXPECT_EQ(ReadNames(), QStringList{"Smith"});
}

TEST_F(QueryComponent, DestructionHandsTheWorkingStatementBack) {
    int freed = 0;
    {
        TODBCQuery reading;
        reading.SetODBCConnection(&Connection);
        // The counter lives outside the block, so it can still be read after the query has been
        // destroyed in the middle of its result.
        reading.OnFreeConnection = [&](TODBCCustomQuery*, TODBCStatement*) { ++freed; };
        reading.SetQuery({"SELECT id FROM people"});
        ASSERT_TRUE(reading.Next());
    }
    EXPECT_EQ(freed, 1);
}

TEST(QueryStatement, IsForwardOnlyAndDirect) {
    auto statement = CreateQueryStatement();
    EXPECT_EQ(statement->ExecuteMethod(), emExecDirect);
    EXPECT_EQ(statement->CursorType(), ctFORWARD_ONLY);
    EXPECT_TRUE(statement->UniDirectional());
    EXPECT_EQ(statement->RowSetSize(), 1);
    // Takes the variable by reference and leaves it null, which keeps the caller from using a
    // released statement.
    FreeQueryStatement(statement);
    EXPECT_EQ(statement, nullptr);
}

}  // namespace
