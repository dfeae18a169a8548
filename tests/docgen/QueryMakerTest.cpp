/*
 * Checks how a document's queries are turned into calls, run, and read back into output variables.
 * Query.Kind picks the path: 1 calls a stored procedure, -1 takes text from the BuildQuery hook,
 * and a query whose Kind is left alone asks the host handler. Inputs name a document variable as
 * their source; its value is written into the text by kind or bound as an argument, and result
 * rows are appended to each output's Values. Failures reach the prompt host, where a scripted
 * prompt records them. ProcessSettings is one shared instance, so tests that change its date
 * formats reset it afterwards.
 */
#include <gtest/gtest.h>

#include "Diagnostics.h"
#include "DictionForm.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"
#include "ProcessSettings.h"
#include "QueryMaker.h"
#include "ScriptedPrompt.h"
#include "TestDatabases.h"
#include "VarsTestSupport.h"

#include <QRandomGenerator>

using namespace platdoc;
using test::AddVar;

namespace {

// The editor's statement on a fresh SQLite database, with the storage dictionary. The queries
// are written in SQL Server's form, which the tests replace through OnStatementLines.
class QueryRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ProcessSettings& settings = ProcessSettings::Instance();
        settings.SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        settings.SetDateSeparator(QLatin1Char('/'));
        Connection.SetODBCEnvironment(&Environment);
        Connection.SetConnectionMethod(cmDriverConnect);
        Connection.SetConnectionString(Database.ConnectionString());
        FS.SetODBCConnection(&Connection);
        Exec("CREATE TABLE storage (rus_name varchar(60), eng_name varchar(60))");
        Exec("INSERT INTO storage VALUES ('Платежи О''Брайена', 'sp_pays')");
        // The amount and d columns are text, so a row can hold words where the output kind expects
        // money or a date. The day column is declared as a date, to compare reading it with
        // reading date text.
        Exec(
            "CREATE TABLE pays (n integer, amount varchar(20), name varchar(20), "
            "d varchar(20), day date)");
        Exec("INSERT INTO pays VALUES (1, '1234567.5', 'O''Brien', '2001-01-05', '2001-01-05')");
        // A row of NULLs, which the result tests expect as an empty string in each list, so it
        // still takes a place there.
        Exec("INSERT INTO pays VALUES (NULL, NULL, NULL, NULL, NULL)");
        // Neither 'много' nor 'вчера' can be read as the kind its output asks for, while n, name
        // and day in the same row are good. This shows that a bad cell does not cost the rest of
        // its row.
        Exec("INSERT INTO pays VALUES (3, 'много', 'x', 'вчера', '1999-12-31')");
        Maker.SetStatement(&FS);
        Maker.SetDocVars(&DocVars);
        Maker.PrepareDictionary();
        Maker.SetQuery(&Query);
        // The database is SQLite, but the maker is told SQL Server, so procedures are built as
        // EXEC lines and dates are written like '05 Jan 2001'.
        Maker.DBMSKind = dkSqlServer;
        // Messages go to the prompt host, which lets a test that holds a ScopedScriptedPrompt read
        // them from its History.
        Found.Host = &PromptDiagnosticsHost();
        Maker.Diagnostics = &Found;
    }
    // The settings object outlives the test, so the dd/mm/yyyy format set above would otherwise
    // stay in force for whatever test runs next.
    void TearDown() override { ProcessSettings::Instance().ResetFromSystemLocale(); }

    // Uses a statement of its own, so the FS statement under test is left as it was. The text is
    // decoded as UTF-8 because the inserted names are Cyrillic.
    void Exec(const char* sql) {
        TODBCStatement statement;
        statement.SetODBCConnection(&Connection);
        statement.SetSQL({QString::fromUtf8(sql)});
        statement.ExecSQL();
    }

    // Replaces whatever the runner built by `sql` and keeps the built lines.
    void RunInstead(const QString& sql) {
        // The handler outlives this call, so sql is captured by value; a captured reference would
        // dangle by the time RunQuery fires it. The built lines must be copied to Built before
        // they are overwritten.
        Maker.OnStatementLines = [this, sql](QStringList& lines) {
            Built = lines;
            lines = QStringList{sql};
        };
    }

    // Members are destroyed in reverse order, so the database stays until the connection and
    // statement are gone, and Maker goes before the statement, variables and query it was given.
    test::TempSqliteDatabase Database;
    TODBCEnvironment Environment;
    TODBCConnection Connection;
    TODBCStatement FS;
    TVarList DocVars{true};
    TQue Query;
    TQueryMakerDM Maker;
    QStringList Built;
    TDiagnostics Found;
};

// Kind is not set here, so the query belongs to the host. Without a handler the run changes
// nothing; with one, the handler appends to the list itself, so "kept" stays in front and "1234.5"
// is not turned into a money format.
TEST_F(QueryRun, HostKindAppendsThroughTheHandlerOrHasNoRows) {
    Query.Name = QStringLiteral("Платеж");
    TVar* a = AddVar(Query.OutVars, QStringLiteral("A"), vkString);
    a->Values << QStringLiteral("kept");
    Maker.RunQuery();
    EXPECT_EQ(a->Values, QStringList{"kept"});

    QString askedFor;
    Maker.OnExecuteQuery = [&](const QString& name, TVarList& out) {
        askedFor = name;
        out[0]->Values << QStringLiteral("1234.5");
    };
    Maker.RunQuery();
    EXPECT_EQ(askedFor, QStringLiteral("Платеж"));
    EXPECT_EQ(a->Values, (QStringList{"kept", "1234.5"})) << "host values are neither cleared "
                                                             "nor formatted";
}

TEST_F(QueryRun, ProcedureResultIsFormattedByKindRowByRow) {
    Query.Kind = 1;
    Query.StorageName = QStringLiteral("Платежи О'Брайена");
    TVar* n = AddVar(Query.OutVars, QStringLiteral("n"), vkInteger);
    TVar* amount = AddVar(Query.OutVars, QStringLiteral("amount"), vkMoney);
    TVar* name = AddVar(Query.OutVars, QStringLiteral("name"), vkString);
    TVar* d = AddVar(Query.OutVars, QStringLiteral("d"), vkDate);
    TVar* day = AddVar(Query.OutVars, QStringLiteral("day"), vkDate);
    // No column has this name. Its old list entry must go, yet its Value "before" must stay, which
    // shows that the two are handled separately.
    TVar* missing = AddVar(Query.OutVars, QStringLiteral("nosuch"), vkString, "before");
    missing->Values << QStringLiteral("old");
    // The expression n IS NULL is 0 for the numbered rows and 1 for the NULL row, so the rows come
    // as 1, 3, NULL and the expected lists have a fixed order.
    RunInstead(QStringLiteral("SELECT n, amount, name, d, day FROM pays ORDER BY n IS NULL, n"));
    Maker.RunQuery();

    EXPECT_EQ(Built, QStringList{"EXEC sp_pays "}) << "the procedure name comes from storage";
    EXPECT_EQ(n->Values, (QStringList{"1", "3", ""}));
    // Three rows give two entries: 1234567.5 becomes "1.234.567=50", 'много' is dropped, and NULL
    // becomes an empty string. Output lists can therefore differ in length, and the same index
    // need not mean the same row.
    EXPECT_EQ(amount->Values, (QStringList{"1.234.567=50", ""}));
    EXPECT_EQ(name->Values, (QStringList{"O'Brien", "x", ""}));
    // The text 'вчера' is dropped in the same way, so the NULL row's empty string is second here
    // but third in the day list.
    EXPECT_EQ(d->Values, (QStringList{"05/01/2001", ""}));
    EXPECT_EQ(day->Values, (QStringList{"05/01/2001", "31/12/1999", ""})) << "a DATE column";
    EXPECT_TRUE(missing->Values.isEmpty()) << "every output list is cleared before the rows";
    // Value takes the first row's raw text, while Values holds formatted text: amount keeps
    // "1234567.5" and d keeps "2001-01-05".
    EXPECT_EQ(n->Value, QStringLiteral("1"));
    EXPECT_EQ(amount->Value, QStringLiteral("1234567.5"));
    EXPECT_EQ(d->Value, QStringLiteral("2001-01-05"));
    EXPECT_EQ(missing->Value, QStringLiteral("before"));
}

// Lists are cleared only once there is a row to read. With no rows the earlier "7" survives,
// unlike the "old" entry in the test above.
TEST_F(QueryRun, EmptyResultLeavesTheValues) {
    Query.Kind = 1;
    TVar* n = AddVar(Query.OutVars, QStringLiteral("n"), vkInteger);
    n->Values << QStringLiteral("7");
    RunInstead(QStringLiteral("SELECT n FROM pays WHERE n > 100"));
    Maker.RunQuery();
    EXPECT_EQ(n->Values, QStringList{"7"});
}

TEST_F(QueryRun, DictionaryQuotesTheNameAndMissesGiveEmpty) {
    TDict dict(&FS);
    EXPECT_EQ(dict.Lookup(QStringLiteral("Платежи О'Брайена")), QStringLiteral("sp_pays"));
    // If the apostrophe in the name ended the SQL literal, the condition would hold for every row
    // and sp_pays would come back. The empty answer shows that the whole text was compared as one
    // name.
    EXPECT_EQ(dict.Lookup(QStringLiteral("x' OR '1'='1")), QString());
}

TEST(ProcedureCall, ParametersTakeTheirSourceAndAreWrittenByKind) {
    TVarList docVars(true);
    AddVar(docVars, QStringLiteral("Id"), vkInteger, QStringLiteral("42"));
    AddVar(docVars, QStringLiteral("Who"), vkString, QStringLiteral("O'Brien"));
    AddVar(docVars, QStringLiteral("On"), vkDate, QStringLiteral("05/01/2001"));
    AddVar(docVars, QStringLiteral("Sum"), vkMoney, QStringLiteral("1234.50"));
    // With this format 05/01/2001 is read as 5 January and not 1 May, which the expected '05 Jan
    // 2001' depends on.
    ProcessSettings::Instance().SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    ProcessSettings::Instance().SetDateSeparator(QLatin1Char('/'));

    TVarList one(true);
    AddVar(one, QStringLiteral("p"), vkInteger, QString(), QStringLiteral("Id"));
    EXPECT_EQ(BuildProcedureCall("sp", one, docVars), (QStringList{"EXEC sp ", "42 "}));
    // Building the call also stores the source's value in the parameter itself, so the parameter
    // list is changed by the call.
    EXPECT_EQ(one[0]->Value, QStringLiteral("42"));

    TVarList all(true);
    AddVar(all, QStringLiteral("a"), vkString, QString(), QStringLiteral("Who"));
    AddVar(all, QStringLiteral("b"), vkDate, QString(), QStringLiteral("On"));
    AddVar(all, QStringLiteral("c"), vkMoney, QString(), QStringLiteral("Sum"));
    // No document variable is called "None", so the parameter falls back on its own value, "kept".
    AddVar(all, QStringLiteral("d"), vkString, QStringLiteral("kept"), QStringLiteral("None"));
    // Strings are quoted with inner apostrophes doubled, dates are quoted with an English month,
    // and money is written bare, digit for digit. Commas are separate lines, and the spaces are
    // part of the expected text.
    EXPECT_EQ(BuildProcedureCall("sp", all, docVars),
              (QStringList{"EXEC sp ", "'O''Brien' ", ",", " '05 Jan 2001' ", ",", "1234.50", ",",
                           "'kept' "}));
    ProcessSettings::Instance().ResetFromSystemLocale();
}

// Number kinds are written into the call without quotes, so text that is not wholly a number must
// be refused: "1; DROP TABLE pays" starts with a valid 1 and still throws. Dates fail with a
// different exception type, which callers have to tell apart.
TEST(ProcedureCall, NumberKindsRefuseWhatIsNoNumberAndDatesMustParse) {
    TVarList docVars(true);
    AddVar(docVars, QStringLiteral("Id"), vkInteger, QStringLiteral("1; DROP TABLE pays"));
    AddVar(docVars, QStringLiteral("Sum"), vkMoney, QStringLiteral("1.5)--"));
    for (const int kind : {vkInteger, vkMoney}) {
        TVarList params(true);
        AddVar(params, QStringLiteral("p"), kind, QString(),
               kind == vkInteger ? QStringLiteral("Id") : QStringLiteral("Sum"));
        EXPECT_THROW(BuildProcedureCall("sp", params, docVars, "Q"), EQueryParameterError);
    }
    // A date that is no date is a conversion error, which ends the whole run.
    AddVar(docVars, QStringLiteral("On"), vkDate, QStringLiteral("вчера"));
    TVarList params(true);
    AddVar(params, QStringLiteral("p"), vkDate, QString(), QStringLiteral("On"));
    // The message is compared too, so the exception is caught by hand. It must name the parameter,
    // the document variable, the query and the rejected value.
    try {
        BuildProcedureCall("sp", params, docVars, "Q");
        ADD_FAILURE() << "a date that is no date was taken";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Значение параметра \"p\" (переменная документа "
                                                  "\"On\") запроса \"Q\" не является датой: "
                                                  "\"вчера\""));
    }
}

TEST(SqlDate, ZeroIsNullAndMonthsAreEnglish) {
    EXPECT_EQ(FormatSqlDate(NoDate), QStringLiteral("NULL"));
    EXPECT_EQ(FormatSqlDate(EncodeDate(2001, 1, 5)), QStringLiteral("'05 Jan 2001'"));
    // The fraction 0.75 is 18:00 on that day. It is cut off and not rounded, or the result would
    // be 1 January 2000.
    EXPECT_EQ(FormatSqlDate(EncodeDate(1999, 12, 31) + 0.75), QStringLiteral("'31 Dec 1999'"));
}

TEST_F(QueryRun, BuilderQueryIsSubstitutedAndRun) {
    ScopedScriptedPrompt prompt;
    Query.Kind = -1;
    Query.StorageName = QStringLiteral("Выписка");
    AddVar(DocVars, QStringLiteral("Who"), vkString, QStringLiteral("O'Brien"));
    // The spaces around 0 must be gone from the final text, which ends in "n > 0".
    AddVar(DocVars, QStringLiteral("Min"), vkInteger, QStringLiteral(" 0 "));
    AddVar(Query.InVars, QStringLiteral("who"), vkString, QString(), QStringLiteral("Who"));
    AddVar(Query.InVars, QStringLiteral("min"), vkInteger, QString(), QStringLiteral("Min"));
    TVar* n = AddVar(Query.OutVars, QStringLiteral("n"), vkInteger);
    QString builtFor, builtOn;
    // The hook receives the query's StorageName and the connection string, and appends lines with
    // @name@ marks. The marks use the input names, such as who, and not the names of the document
    // variables behind them.
    Maker.BuildQuery = [&](const QString& name, const QString& connection, QStringList& out) {
        builtFor = name;
        builtOn = connection;
        out << QStringLiteral("SELECT n FROM pays") << QStringLiteral("WHERE name = @who@")
            << QStringLiteral("AND n > @min@");
    };
    Maker.RunQuery();
    EXPECT_EQ(builtFor, QStringLiteral("Выписка"));
    EXPECT_EQ(builtOn, Database.ConnectionString());
    EXPECT_EQ(n->Values, QStringList{"1"});
    EXPECT_TRUE(prompt->History().empty());

    // BuilderQueryLines gives the substituted text without running it. Of the three rows only the
    // first has the name O'Brien and n above 0, which is why the run returned just "1".
    EXPECT_EQ(Maker.BuilderQueryLines(),
              (QStringList{"SELECT n FROM pays", "WHERE name = 'O''Brien'", "AND n > 0"}));
}

// An input whose source does not exist leaves its mark @x@ in the text and causes one error
// message, but the other inputs are still substituted and the lines are still returned.
TEST_F(QueryRun, BuilderQueryTellsOfMissingInputsAndGoesOn) {
    ScopedScriptedPrompt prompt;
    Query.Kind = -1;
    Query.StorageName = QStringLiteral("Выписка");
    AddVar(DocVars, QStringLiteral("On"), vkDate, QStringLiteral("05/01/2001"));
    AddVar(Query.InVars, QStringLiteral("on"), vkDate, QString(), QStringLiteral("On"));
    AddVar(Query.InVars, QStringLiteral("x"), vkString, QString(), QStringLiteral("Nobody"));
    Maker.BuildQuery = [](const QString&, const QString&, QStringList& out) {
        out << QStringLiteral("SELECT @on@, @x@");
    };
    EXPECT_EQ(Maker.BuilderQueryLines(), QStringList{"SELECT '05 Jan 2001', @x@"});
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("Не все входные параметры запроса \"Выписка\" заданы!"));
}

// Values must go in during a single pass over the text. If the marks were replaced one after
// another, the "@b@" brought in by the first value would itself be replaced by the second. The
// expected text also shows the leading space of " OR 1=1 --" trimmed.
TEST_F(QueryRun, BuilderValueCannotBringInAnotherVariable) {
    Query.Kind = -1;
    AddVar(DocVars, QStringLiteral("A"), vkString, QStringLiteral("@b@"));
    AddVar(DocVars, QStringLiteral("B"), vkString, QStringLiteral(" OR 1=1 --"));
    AddVar(Query.InVars, QStringLiteral("a"), vkString, QString(), QStringLiteral("A"));
    AddVar(Query.InVars, QStringLiteral("b"), vkString, QString(), QStringLiteral("B"));
    Maker.BuildQuery = [](const QString&, const QString&, QStringList& out) {
        out << QStringLiteral("WHERE x = @a@ AND y = @b@");
    };
    EXPECT_EQ(Maker.BuilderQueryLines(), QStringList{"WHERE x = '@b@' AND y = 'OR 1=1 --'"});
}

// Records what the run shows on the editor's progress panel.
class ProgressLog : public IQueryProgress {
  public:
    void ShowProgress(const QString& text, int maximum, int position) override {
        Log << QStringLiteral("show %1 %2 %3").arg(text).arg(maximum).arg(position);
    }
    void SetProgressPosition(int position) override { Log << QString::number(position); }
    void HideProgress() override { Log << QStringLiteral("hide"); }
    QStringList Log;
};

// Rows is how many values the "Big" query yields and AnswerYes is the scripted reply. Asked and
// Result are the expectations: whether the question appears, and what RunDocumentQueries returns.
struct LargeCase {
    const char* Label;
    int Rows;
    bool AnswerYes;
    bool Asked;
    bool Result;
};

class LargeResult : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeResult, IsQuestionedAboveOneThousandRows) {
    const LargeCase& c = GetParam();
    ScopedScriptedPrompt prompt;
    prompt->Answer(c.AnswerYes ? PromptAnswer::Yes : PromptAnswer::No);
    TQueList queries;
    // The second query is there to show whether the run went on after the first.
    for (const char* name : {"Big", "After"}) {
        queries.push_back(std::make_unique<TQue>());
        queries.back()->Name = QString::fromUtf8(name);
        AddVar(queries.back()->OutVars, QStringLiteral("v"), vkString);
    }
    QStringList asked;
    auto host = [&](const QString& name, TVarList& out) {
        asked << name;
        for (int i = 0; i < (name == QStringLiteral("Big") ? c.Rows : 1); ++i) {
            out[0]->Values << QString::number(i);
        }
    };
    TVarList docVars(true);
    ProgressLog progress;
    TDiagnostics found;
    found.Host = &PromptDiagnosticsHost();
    // No statement is passed, since both queries are answered by the host handler and need no
    // database.
    EXPECT_EQ(RunDocumentQueries(queries, docVars, nullptr, &progress, host, {}, &found), c.Result);
    ASSERT_EQ(prompt->History().size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
        EXPECT_EQ(prompt->History()[0].Caption, QStringLiteral("Подтверждение"));
        EXPECT_EQ(prompt->History()[0].Buttons, PromptButtons::YesNo);
        // The count 1001 is fixed in the text, so a new case that is asked with another number of
        // rows would need this expectation changed as well.
        EXPECT_EQ(prompt->History()[0].Text,
                  QStringLiteral("Выборка, вставляемая в таблицу, содержит 1001 строк. "
                                 "Операция\r\nможет занять много времени. Хотите продолжить?"));
    }
    const QStringList all{"Big", "After"};
    // Answering No makes the run return false and stops it before "After" is asked for.
    EXPECT_EQ(asked, c.Result ? all : QStringList{"Big"});
    // The panel opens with the number of queries, 2, as its maximum and 0 as its position. The
    // check after it requires the panel to be hidden even when the user stops the run.
    EXPECT_EQ(progress.Log.first(), QStringLiteral("show идет выполнение запросов... 2 0"));
    EXPECT_EQ(progress.Log.last(), QStringLiteral("hide"));
}

// The two row counts sit on either side of the limit: 1000 passes without a question, 1001 does
// not. In the first case the scripted No is never used, so the result is still true.
const LargeCase kLargeCases[] = {
    {"Exactly1000", 1000, false, false, true},
    {"Over1000AnsweredYes", 1001, true, true, true},
    {"Over1000AnsweredNo", 1001, false, true, false},
};

// GoogleTest builds test names from these labels, so each must be unique and hold only ASCII
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, LargeResult, ::testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(QueryRun, RefusedParameterSkipsOnlyItsQuery) {
    ScopedScriptedPrompt prompt;
    AddVar(DocVars, QStringLiteral("Id"), vkInteger, QStringLiteral("1; DROP TABLE pays"));
    TQueList queries;
    queries.push_back(std::make_unique<TQue>());
    queries[0]->Name = QStringLiteral("Unsafe");
    queries[0]->Kind = 1;
    AddVar(queries[0]->InVars, QStringLiteral("id"), vkInteger, QString(), QStringLiteral("Id"));
    AddVar(queries[0]->OutVars, QStringLiteral("n"), vkInteger);
    queries.push_back(std::make_unique<TQue>());
    queries[1]->Name = QStringLiteral("Next");
    queries[1]->Kind = 1;
    AddVar(queries[1]->OutVars, QStringLiteral("n"), vkInteger);
    QStringList ran;
    const bool result = RunDocumentQueries(
        queries, DocVars, &FS, nullptr, {},
        [&](TQueryMakerDM& maker) {
            // The run passes its own maker to this hook, so the SQL Server setting made on the
            // fixture's Maker does not reach it and is repeated here.
            maker.DBMSKind = dkSqlServer;
            maker.OnStatementLines = [&](QStringList& lines) {
                ran << lines.join(QString());
                lines = QStringList{QStringLiteral("SELECT count(*) AS n FROM pays")};
            };
        },
        &Found);
    EXPECT_TRUE(result);
    // The refused query never gets as far as its statement lines, so the handler fires once. The
    // second query has no StorageName, which leaves two spaces after EXEC.
    EXPECT_EQ(ran, QStringList{"EXEC  "}) << "only the second query ran";
    EXPECT_TRUE(queries[0]->OutVars[0]->Values.isEmpty());
    // count(*) counts rows and not values, so the row of NULLs is included and the answer is 3.
    EXPECT_EQ(queries[1]->OutVars[0]->Values, QStringList{"3"});
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_TRUE(prompt->History()[0].Text.contains(QStringLiteral("\"Unsafe\"")));
}

// The server kind decides how a date is written: '05 Jan 2001' for SQL Server, '2001-01-05' for
// SQLite and PostgreSQL. The day 30/12/1899 is zero in this date type and becomes NULL, without
// quotes, for all three.
TEST(BuilderSubstitution, DatesAreWrittenInTheServersForm) {
    TVarList docVars(true);
    AddVar(docVars, QStringLiteral("On"), vkDate, QStringLiteral("2001-01-05"));
    AddVar(docVars, QStringLiteral("None"), vkDate, QStringLiteral("30/12/1899"));
    TVarList inVars(true);
    AddVar(inVars, QStringLiteral("on"), vkDate, QString(), QStringLiteral("On"));
    AddVar(inVars, QStringLiteral("none"), vkDate, QString(), QStringLiteral("None"));
    const QStringList sql{QStringLiteral("WHERE d >= @on@ OR d = @none@")};
    EXPECT_EQ(SubstituteBuilderQuery(sql, "Q", inVars, docVars, "Q", dkSqlServer),
              QStringList{"WHERE d >= '05 Jan 2001' OR d = NULL"});
    for (const TDBMSKind kind : {dkSQLite, dkPostgreSQL}) {
        EXPECT_EQ(SubstituteBuilderQuery(sql, "Q", inVars, docVars, "Q", kind),
                  QStringList{"WHERE d >= '2001-01-05' OR d = NULL"});
    }
}

// A stored procedure on the server the test runs on: on PostgreSQL a set-returning function the
// test creates in a schema of its own; SQLite has none.
class ProcedureOnServer : public ::testing::TestWithParam<QString> {
  protected:
    bool Postgres() const { return GetParam() == QStringLiteral("PostgreSQL"); }

    void SetUp() override {
        Connection.SetODBCEnvironment(&Environment);
        Connection.SetConnectionMethod(cmDriverConnect);
        if (Postgres()) {
            // A random number in base 36 gives a lower-case name that starts with a letter, so it
            // needs no quoting, and runs sharing one server are very unlikely to collide.
            FSchema = QStringLiteral("proc_%1").arg(QRandomGenerator::global()->generate(), 0, 36);
            Connection.SetConnectionString(test::PostgresConnectionString());
            Exec("CREATE SCHEMA " + FSchema);
            // The schema has to be created over a plain connection first. The next connection puts
            // it on the search path, so the unqualified table and function names below land in it.
            Connection.Disconnect();
            Connection.SetConnectionString(
                test::PostgresConnectionString() +
                QStringLiteral("pqopt={options=-csearch_path=%1};").arg(FSchema));
        } else {
            Connection.SetConnectionString(Sqlite.ConnectionString());
        }
        FS.SetODBCConnection(&Connection);
        Exec("CREATE TABLE storage (rus_name varchar(60), eng_name varchar(60))");
        Exec("INSERT INTO storage VALUES ('Платежи за период', 'PaysBetween')");
        Exec("CREATE TABLE pays (n integer, who varchar(20), day date, amount numeric(15,2))");
        // Each of the other rows fails a different test for O'Brien in January 2001: row 2 is too
        // late, row 3 has another name and row 4 is too early. Only row 1 should be found.
        Exec("INSERT INTO pays VALUES (1, 'O''Brien', '2001-01-05', 10.50)");
        Exec("INSERT INTO pays VALUES (2, 'O''Brien', '2001-02-01', 99999999999.99)");
        Exec("INSERT INTO pays VALUES (3, 'Smith', '2001-01-10', 5)");
        Exec("INSERT INTO pays VALUES (4, 'O''Brien', '1999-12-31', 7)");
        // In the function a NULL date leaves that end of the range open, which the zero-date test
        // relies on.
        if (Postgres()) {
            // Mixed case: found only when the call quotes the name.
            Exec(
                "CREATE FUNCTION \"PaysBetween\"(d_from date, d_to date, name text, "
                "min_n integer, min_amount numeric) "
                "RETURNS TABLE (n integer, day date, amount numeric) LANGUAGE sql AS $$ "
                "SELECT n, day, amount FROM pays WHERE who = name "
                "AND (d_from IS NULL OR day >= d_from) AND (d_to IS NULL OR day <= d_to) "
                "AND n >= min_n AND amount >= min_amount ORDER BY n $$");
        }
        ProcessSettings::Instance().SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        ProcessSettings::Instance().SetDateSeparator(QLatin1Char('/'));
    }
    void TearDown() override {
        ProcessSettings::Instance().ResetFromSystemLocale();
        // The name is empty on SQLite, where there is nothing to drop. CASCADE is needed because
        // the schema still holds the tables and the function.
        if (!FSchema.isEmpty()) {
            Connection.Disconnect();
            Connection.SetConnectionString(test::PostgresConnectionString());
            Exec("DROP SCHEMA " + FSchema + " CASCADE");
        }
    }
    void Exec(const QString& sql) {
        TODBCStatement statement;
        statement.SetODBCConnection(&Connection);
        statement.SetSQL({sql});
        statement.ExecSQL();
    }

    // The procedure query "Pays" with its five inputs from document variables, and a host query
    // after it.
    TQueList Queries(const QString& from, const QString& to) {
        // These variables are added to the fixture's list, so calling this twice in one test would
        // add each of them again.
        AddVar(DocVars, QStringLiteral("From"), vkDate, from);
        AddVar(DocVars, QStringLiteral("To"), vkDate, to);
        AddVar(DocVars, QStringLiteral("Who"), vkString, QStringLiteral("O'Brien"));
        AddVar(DocVars, QStringLiteral("MinN"), vkInteger, QStringLiteral("1"));
        AddVar(DocVars, QStringLiteral("MinSum"), vkMoney, QStringLiteral("0.00"));
        TQueList queries;
        queries.push_back(std::make_unique<TQue>());
        TQue& pays = *queries.back();
        pays.Name = QStringLiteral("Pays");
        pays.StorageName = QStringLiteral("Платежи за период");
        pays.Kind = 1;
        // Arguments are passed by position, so the inputs must stay in the order of the function's
        // parameters: from date, to date, name, least n, least amount. Their own names, such as
        // who and sum, do not have to match.
        AddVar(pays.InVars, QStringLiteral("from"), vkDate, QString(), QStringLiteral("From"));
        AddVar(pays.InVars, QStringLiteral("to"), vkDate, QString(), QStringLiteral("To"));
        AddVar(pays.InVars, QStringLiteral("who"), vkString, QString(), QStringLiteral("Who"));
        AddVar(pays.InVars, QStringLiteral("n"), vkInteger, QString(), QStringLiteral("MinN"));
        AddVar(pays.InVars, QStringLiteral("sum"), vkMoney, QString(), QStringLiteral("MinSum"));
        // Outputs are matched by name, so these must be the column names the function returns.
        AddVar(pays.OutVars, QStringLiteral("n"), vkInteger);
        AddVar(pays.OutVars, QStringLiteral("day"), vkDate);
        AddVar(pays.OutVars, QStringLiteral("amount"), vkMoney);
        queries.push_back(std::make_unique<TQue>());
        queries.back()->Name = QStringLiteral("Host");
        AddVar(queries.back()->OutVars, QStringLiteral("v"), vkString);
        return queries;
    }
    // Returns the names the host was asked for. The run must report success even when the
    // procedure query fails, because such a failure ends that query alone.
    QStringList Run(const TQueList& queries) {
        QStringList asked;
        TDiagnostics found;
        found.Host = &PromptDiagnosticsHost();
        EXPECT_TRUE(RunDocumentQueries(
            queries, DocVars, &FS, nullptr,
            [&](const QString& name, TVarList& out) {
                asked << name;
                out[0]->Values << QStringLiteral("host");
            },
            {}, &found));
        return asked;
    }

    test::TempSqliteDatabase Sqlite;
    QString FSchema;
    TODBCEnvironment Environment;
    TODBCConnection Connection;
    TODBCStatement FS;
    TVarList DocVars{true};
};

INSTANTIATE_TEST_SUITE_P(Drivers, ProcedureOnServer, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

TEST_P(ProcedureOnServer, RunsWithBoundArgumentsOrFailsOnlyItsQueryOnSQLite) {
    ScopedScriptedPrompt prompt;
    // The list is const, but its elements are smart pointers, so the run can still fill the Values
    // of the queries they point to.
    const TQueList queries = Queries(QStringLiteral("01/01/2001"), QStringLiteral("31/01/2001"));
    EXPECT_EQ(Run(queries), QStringList{"Host"}) << "the query after it still runs";
    EXPECT_EQ(queries[1]->OutVars[0]->Values, QStringList{"host"});
    const TVarList& out = queries[0]->OutVars;
    if (Postgres()) {
        EXPECT_TRUE(prompt->History().empty());
        EXPECT_EQ(out[0]->Values, QStringList{"1"}) << "range and the name with its apostrophe";
        EXPECT_EQ(out[1]->Values, QStringList{"05/01/2001"});
        EXPECT_EQ(out[2]->Values, QStringList{"10=50"});
        return;
    }
    EXPECT_TRUE(out[0]->Values.isEmpty());
    // On SQLite exactly one message is expected, naming the query and the reason, while the host
    // query after it has already delivered its value.
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("Запрос \"Pays\" не выполнен: в базе данных SQLite нет хранимых "
                             "процедур."));
}

TEST_P(ProcedureOnServer, ZeroDateIsNullAndTheTextHasNoValues) {
    if (!Postgres()) {
        GTEST_SKIP() << "SQLite has no procedures";
    }
    ScopedScriptedPrompt prompt;
    const TQueList queries = Queries(QStringLiteral("30/12/1899"), QStringLiteral("30/12/1899"));
    Run(queries);
    // Both dates are zero and so are bound as NULL, which opens the range at both ends. Row 3 is
    // still left out, since it belongs to Smith.
    EXPECT_EQ(queries[0]->OutVars[0]->Values, (QStringList{"1", "2", "4"})) << "open range";
    EXPECT_EQ(queries[0]->OutVars[2]->Values, (QStringList{"10=50", "99.999.999.999=99", "7=00"}));

    // A separate maker builds the call without running it, so the text and the bound arguments can
    // be looked at apart.
    TQueryMakerDM maker;
    maker.SetStatement(&FS);
    maker.SetDocVars(&DocVars);
    maker.SetQuery(queries[0].get());
    const TProcedureCall call = maker.ProcedureCall();
    // The text has only typed placeholders, and the values travel in Args. The name is quoted
    // because PostgreSQL folds unquoted names to lower case and would not find PaysBetween.
    EXPECT_EQ(call.Lines, QStringList{"SELECT * FROM \"PaysBetween\"(?::date, ?::date, ?::text, "
                                      "?::integer, ?::numeric)"});
    ASSERT_EQ(call.Args.size(), 5u);
    EXPECT_EQ(call.Args[0].ArgKind(), TODBCArg::akNull);
    EXPECT_EQ(call.Args[2].String(), QStringLiteral("O'Brien"));
    EXPECT_EQ(call.Args[3].Integer(), 1);
    // Money is bound as text and cast to numeric on the server, so its decimals do not pass
    // through a floating-point number.
    EXPECT_EQ(call.Args[4].String(), QStringLiteral("0.00"));

    // A name the dictionary does not hold fails that query alone.
    queries[0]->StorageName = QStringLiteral("Нет такой");
    Run(queries);
    // The prompt has been recording since the start of the test, so a count of one also shows that
    // the first run raised no message.
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("Запрос \"Pays\" не выполнен: в словаре storage нет процедуры "
                             "\"Нет такой\"."));
}

TEST(FunctionCall, NameIsQuotedAndNumbersAreChecked) {
    TVarList docVars(true);
    AddVar(docVars, QStringLiteral("Id"), vkInteger, QStringLiteral("1); DROP TABLE pays; --"));
    // All digits, but above 2147483647, the largest 32-bit integer, so it must be refused although
    // it is a number.
    AddVar(docVars, QStringLiteral("Big"), vkInteger, QStringLiteral("99999999999"));
    TVarList none(true);
    // The name is split at the dot and each part is quoted by itself, with the inner quote
    // doubled: public.Pay"s becomes "public"."Pay""s". Quoted as a whole, it would be one name
    // with a dot in it.
    EXPECT_EQ(BuildFunctionCall(QStringLiteral("public.Pay\"s"), none, docVars).Lines,
              QStringList{"SELECT * FROM \"public\".\"Pay\"\"s\"()"});
    for (const char* source : {"Id", "Big"}) {
        TVarList params(true);
        AddVar(params, QStringLiteral("p"), vkInteger, QString(), QString::fromUtf8(source));
        EXPECT_THROW(BuildFunctionCall("f", params, docVars, "Q"), EQueryParameterError) << source;
    }
}

TEST(DocumentParams, AreGivenByPosition) {
    TVarList docVars(true);
    for (const char* name : {"A", "B", "C"}) {
        AddVar(docVars, QString::fromUtf8(name), vkString, QStringLiteral("old"));
    }
    // With two values for three variables, the third is emptied and does not keep "old". In the
    // next call, with four values, the surplus one is ignored.
    AssignDocumentParams(docVars, {"1", "2"});
    EXPECT_EQ(docVars[0]->Value, QStringLiteral("1"));
    EXPECT_EQ(docVars[1]->Value, QStringLiteral("2"));
    EXPECT_EQ(docVars[2]->Value, QString());
    AssignDocumentParams(docVars, {"x", "y", "z", "extra"});
    EXPECT_EQ(docVars[2]->Value, QStringLiteral("z"));
}

}  // namespace
