/*
 * Tests TODBCStatement apart from navigation: preparing, executing and closing with auto-commit on
 * and off, binding arguments, reporting errors and warnings, transactions, column settings,
 * asynchronous opening and the ties to connection and links. Statements made through the fixture
 * share FConnection, and with auto-commit on, opening one of them closes the others, so the order
 * of openings within a test matters. Results are checked by reading the data back, by the log of a
 * TRecordingLink or through FatalText, which turns a fatal error into its message.
 */
#include <sql.h>
#include <sqlext.h>

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryFile>
#include <condition_variable>
#include <mutex>

#include "ScriptedPrompt.h"
#include "StatementFixture.h"

namespace platdoc::test {
namespace {

const QString NotWhileActive = QStringLiteral("Не могу выполнить при открытом SQL предложении");

// Only EODBCFatalError is turned into text; a different exception passes through and fails the
// test. When nothing is thrown the returned marker matches none of the expected messages, so a
// missing error shows up in the comparison.
template <class Call>
QString FatalText(Call call) {
    try {
        call();
    } catch (const EODBCFatalError& error) {
        return error.Message();
    }
    return QStringLiteral("<no error>");
}

class Statements : public DriverFixture {
  protected:
    // The base name is fixed, so this can be called once per test.
    QString Numbers(int count) {
        const QString table = Table(QStringLiteral("nums"));
        CreateNumbers(table, count);
        return table;
    }
    // The ids of the rows, read through a fresh statement.
    QList<int> Ids(const QString& table) {
        // This opens on the fixture's connection, so with auto-commit on it closes statements the
        // test still has open.
        auto statement = Statement(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
        statement->Open();
        QList<int> ids;
        for (statement->First(); !statement->Eof(); statement->Next()) {
            ids << statement->Fields(0)->AsInteger();
        }
        return ids;
    }
};

TEST_P(Statements, AutoCommitOpeningClosesTheOtherStatements) {
    const QString table = Numbers(3);
    TRecordingLink firstLink;
    auto first = Statement(QStringLiteral("SELECT id FROM %1").arg(table));
    auto second = Statement(QStringLiteral("SELECT name FROM %1").arg(table));
    // Linked before the opening, so the log starts with the notice of it, "2:0"; "3:0" is the
    // notice of closing.
    first->AddLink(&firstLink, 1);
    first->Open();
    EXPECT_EQ(firstLink.Log, QStringList({"2:0"}));
    second->Open();
    EXPECT_FALSE(first->Active());
    // Being closed by another statement also costs the prepared state, unlike a plain Close
    // without auto-commit.
    EXPECT_FALSE(first->Prepared());
    EXPECT_EQ(firstLink.Log, QStringList({"2:0", "3:0"}));
    second->First();
    EXPECT_EQ(second->Fields(0)->AsString(), QStringLiteral("row 1"));
    // Opening an active statement with auto-commit on executes it again.
    second->Open();
    EXPECT_TRUE(second->Active());
    second->First();
    EXPECT_EQ(second->Fields(0)->AsString(), QStringLiteral("row 1"));
    first->RemoveLink(&firstLink);
}

TEST_P(Statements, WithoutAutoCommitTheActiveStatementRefusesToOpen) {
    const QString table = Numbers(3);
    // Everything from here on depends on this mode: an active statement is then neither closed nor
    // executed again on its own, and the caller has to close it first.
    FConnection->SetAutoCommit(acAutoCommit_Off);
    auto statement = Statement(QStringLiteral("SELECT id FROM %1").arg(table));
    statement->Open();
    EXPECT_EQ(FatalText([&] { statement->Open(); }), NotWhileActive);
    EXPECT_EQ(FatalText([&] { statement->ExecSQL(); }), NotWhileActive);
    // Close keeps the handle and the prepared text; Open only executes again.
    statement->Close();
    EXPECT_TRUE(statement->Prepared());
    statement->Open();
    statement->Last();
    EXPECT_EQ(statement->Fields(0)->AsInteger(), 3);
    // Editing a line releases the handle.
    statement->Close();
    statement->SetSQLLine(0, QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table));
    EXPECT_FALSE(statement->Prepared());
    // The old handle was prepared for the old text, so it is released and the next Open prepares
    // the new line.
    EXPECT_FALSE(statement->Allocated());
    statement->Open();
    statement->First();
    EXPECT_EQ(statement->Fields(0)->AsString(), QStringLiteral("row 1"));
}

// ExecSQL prepares without describing columns; without auto-commit the prepared statement is
// reused as it stands, so the same text opened afterwards has no fields.
TEST_P(Statements, ExecSqlThenOpenOfTheSameText) {
    const QString table = Numbers(2);
    for (const auto autoCommit : {acAutoCommit_Off, acAutoCommit_On}) {
        SCOPED_TRACE(autoCommit);
        FConnection->SetAutoCommit(autoCommit);
        auto statement = Statement(QStringLiteral("SELECT id FROM %1").arg(table));
        // The text is a SELECT, yet ExecSQL leaves the statement inactive and without fields.
        statement->ExecSQL();
        EXPECT_FALSE(statement->Active());
        EXPECT_EQ(statement->FieldCount(), 0);
        statement->Open();
        statement->First();
        // With auto-commit off, Open finds the statement prepared and skips describing the
        // columns, so there is nothing to read and Eof is set at once. With it on, the statement
        // has its one field and its rows.
        if (autoCommit == acAutoCommit_Off) {
            EXPECT_EQ(statement->FieldCount(), 0);
            EXPECT_TRUE(statement->Eof());
        } else {
            ASSERT_EQ(statement->FieldCount(), 1);
            EXPECT_FALSE(statement->Eof());
        }
        statement->Close();
    }
}

TEST_P(Statements, ExecDirectExecutesEveryTime) {
    const QString table = Numbers(2);
    auto insert = Statement(QStringLiteral("INSERT INTO %1 (id, name) VALUES (7, 'x')").arg(table));
    insert->SetExecuteMethod(emExecDirect);
    insert->ExecSQL();
    insert->ExecSQL();
    // Counts the last execution only, not the two together.
    EXPECT_EQ(insert->RowsAffected(), 1);
    EXPECT_EQ(Ids(table), QList<int>({1, 2, 7, 7}));

    auto select = Statement(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
    select->SetExecuteMethod(emExecDirect);
    FConnection->SetAutoCommit(acAutoCommit_Off);
    select->Open();
    select->Last();
    EXPECT_EQ(select->Fields(0)->AsInteger(), 7);
    // Four rows are present, ids 1, 2, 7 and 7, so the last has the zero-based number 3.
    EXPECT_EQ(select->RecNo(), 3);
    // Arguments need a prepared statement, so direct execution refuses them even when the list is
    // empty.
    EXPECT_EQ(FatalText([&] { select->ExecWithParams({}); }),
              QStringLiteral("Для этой операции требуется ExecuteMethod = emPrepareAndExecute"));
    select->Close();
    select->Open();  // released and executed anew
    select->First();
    EXPECT_EQ(select->Fields(0)->AsInteger(), 1);
}

TEST_P(Statements, OpenWithParamsBindsTheMarkersOfAResult) {
    const QString table = Table(QStringLiteral("opened"));
    Exec(QStringLiteral("CREATE TABLE %1 (i integer, s varchar(20))").arg(table));
    FTables << table;
    Exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'O''Brien'), (2, 'x'), (3, 'O''Brien')")
             .arg(table));
    auto select =
        Statement(QStringLiteral("SELECT i FROM %1 WHERE s = ? AND i > ? ORDER BY i").arg(table));
    const std::vector<TODBCArg> args{TODBCArg(QStringLiteral("O'Brien")), TODBCArg(1)};
    // Rows 1 and 3 hold the name and i > 1 removes row 1, so row 3 alone is left. The quote in the
    // argument needs no doubling because it is bound and never becomes part of the SQL text.
    select->OpenWithParams(args);
    select->First();
    ASSERT_FALSE(select->Eof());
    EXPECT_EQ(select->Fields(0)->AsInteger(), 3);
    select->Next();
    EXPECT_TRUE(select->Eof());
    select->Close();
    // Once opened with arguments, a plain opening binds none of them again.
    select->SetSQL({QStringLiteral("SELECT count(*) FROM %1").arg(table)});
    select->Open();
    select->First();
    EXPECT_EQ(select->Fields(0)->AsInteger(), 3);

    select->SetExecuteMethod(emExecDirect);
    EXPECT_EQ(FatalText([&] { select->OpenWithParams(args); }),
              QStringLiteral("Для этой операции требуется ExecuteMethod = emPrepareAndExecute"));
}

// One row takes a value of each supported kind and is read back, so a kind bound with a wrong type
// or length shows up in its own column.
TEST_P(Statements, ExecWithParamsBindsEveryArgumentKind) {
    const QString table = Table(QStringLiteral("params"));
    const bool pg = IsPostgres();
    Exec(QStringLiteral("CREATE TABLE %1 (i integer, b %2, c varchar(1), dt date, ts timestamp, "
                        "f float8, s varchar(40), p varchar(10), n integer, data %3)")
             .arg(table, pg ? "boolean" : "bit", pg ? "bytea" : "blob"));
    FTables << table;
    auto insert = Statement(
        QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(table));
    // The pattern repeats every 251 bytes. As 251 is an odd prime, a piece that is lost, repeated
    // or swapped while the data is sent in parts shifts the pattern and the comparison fails.
    QByteArray big(300 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i) {
        big[i] = char(i * 7 % 251);
    }
    QTemporaryFile file;  // a stream that is not a memory buffer
    ASSERT_TRUE(file.open());
    // Writing leaves the file positioned at its end, yet the whole content is expected in the
    // table.
    file.write(big);
    char text[] = "param";
    // The 6 counts the five letters and the terminating zero; SQL_NTS lets the driver find the
    // length by that zero.
    TODBCParam param{SQL_C_CHAR, text, 6, SQL_NTS};
    // Passed by address below, so it has to live until the execution is over. The value it points
    // to is what gets stored.
    const TODBCArg indirect(QStringLiteral("через указатель"));
    const TDateTime moment = EncodeDate(2024, 5, 17) + EncodeTime(10, 20, 30, 0);
    insert->ExecWithParams({TODBCArg(-5), TODBCArg(true), TODBCArg('Z'), TODBCArg(moment),
                            TODBCArg(moment), TODBCArg(0.1), TODBCArg(&indirect), TODBCArg(&param),
                            TODBCArg::Null(), TODBCArg(&file)});
    EXPECT_EQ(insert->RowsAffected(), 1);

    auto select =
        Statement(QStringLiteral("SELECT i, c, dt, ts, f, s, p, n, data FROM %1").arg(table));
    select->Open();
    select->First();
    EXPECT_EQ(select->Fields(0)->AsInteger(), -5);
    EXPECT_EQ(select->Fields(1)->AsString(), QStringLiteral("Z"));
    if (pg) {
        // A floating value becomes a date only where the driver describes the marker as one;
        // the SQLite driver describes every marker as text.
        EXPECT_EQ(select->Fields(2)->AsDateTime(), EncodeDate(2024, 5, 17));
        EXPECT_DOUBLE_EQ(select->Fields(3)->AsDateTime(), moment);
    }
    EXPECT_EQ(select->Fields(4)->AsVariant().toDouble(), 0.1);  // no 32-bit float on the way
    EXPECT_EQ(select->Fields(5)->AsString(), QStringLiteral("через указатель"));
    EXPECT_EQ(select->Fields(6)->AsString(), QStringLiteral("param"));
    EXPECT_TRUE(select->Fields(7)->IsNull());
    EXPECT_EQ(dynamic_cast<TODBCBlobField*>(select->Fields(8))->ReadBytes(), big);

    // A memory stream is sent from its own buffer.
    QBuffer memory;
    memory.setData(QByteArray("abc"));
    auto update = Statement(QStringLiteral("UPDATE %1 SET data = ? WHERE i = ?").arg(table));
    update->ExecWithParams({TODBCArg(&memory), TODBCArg(-5)});
    // The result already open does not show the update, so the query has to be executed again.
    select->Close();
    select->Open();
    select->First();
    EXPECT_EQ(dynamic_cast<TODBCBlobField*>(select->Fields(8))->ReadBytes(), QByteArray("abc"));

    QObject object;
    // These kinds are refused: a variant, a Cyrillic QChar and an object that is not a stream. The
    // second argument, 1, matches no row, as the only row has i = -5.
    for (const TODBCArg& wrong :
         {TODBCArg(QVariant(5)), TODBCArg(QChar(u'ж')), TODBCArg(&object)}) {
        EXPECT_EQ(FatalText([&] {
                      update->ExecWithParams({wrong, TODBCArg(1)});
                  }),
                  QStringLiteral("Parameter error"));
    }
}

TEST_P(Statements, FieldByNameIsCaseSensitive) {
    const QString table = Numbers(1);
    auto statement = Statement(QStringLiteral("SELECT id FROM %1").arg(table));
    statement->Open();
    // ColumnNo counts from 1, as ODBC does, while Fields counts from 0.
    EXPECT_EQ(statement->FieldByName(QStringLiteral("id"))->ColumnNo(), 1);
    EXPECT_EQ(FatalText([&] { statement->FieldByName(QStringLiteral("ID")); }),
              QStringLiteral("В результирующем множестве нет поля с именем 'ID'"));
    // An index out of range gives a null pointer, whereas an unknown name raises an error.
    EXPECT_EQ(statement->Fields(1), nullptr);
    EXPECT_EQ(statement->Fields(-1), nullptr);
}

TEST_P(Statements, ExceptionHandlerMaySwallowErrors) {
    auto statement = Statement(QStringLiteral("SELECT * FROM no_such_table_") + FSuffix);
    // Without a handler the error reaches the caller.
    EXPECT_THROW(statement->Open(), EODBCError);

    int calls = 0;
    statement->OnODBCException = [&](TODBCStatement* sender, bool isError, const EODBCInfo& info,
                                     bool& reRaise) {
        ++calls;
        EXPECT_EQ(sender, statement.get());
        EXPECT_TRUE(isError);
        // The origin of an error is the statement's text, its lines joined by a carriage return
        // and line feed.
        EXPECT_EQ(info.Origin(), statement->SQL().join(QStringLiteral("\r\n")));
        EXPECT_GT(info.DetailCount(), 0);
        // Clearing the flag makes the failing call return normally, so the caller learns of the
        // error only through the handler.
        reRaise = false;
    };
    statement->Close();
    statement->Unprepare();
    EXPECT_NO_THROW(statement->ExecSQL());
    EXPECT_GT(calls, 0);
}

// A long text cut to its buffer makes the fetch report a warning (01004).
TEST_P(Statements, WarningsDroppedOrHandedToTheHandler) {
    const QString table = Table(QStringLiteral("memo"));
    Exec(QStringLiteral("CREATE TABLE %1 (memo text)").arg(table));
    FTables << table;
    Exec(QStringLiteral("INSERT INTO %1 VALUES ('%2')").arg(table, QString(300, QLatin1Char('w'))));
    auto statement = Statement(QStringLiteral("SELECT memo FROM %1").arg(table));
    // The stored text has 300 characters, so a buffer for 100 cuts it and the fetch reports the
    // cut.
    statement->SetBufSizeForText(100);
    statement->Open();
    // Warnings are ignored unless asked for, so the cut text arrives without any sign of it.
    EXPECT_NO_THROW(statement->First());
    EXPECT_EQ(statement->Fields(0)->AsString(), QString(100, QLatin1Char('w')));

    statement->SetIgnoreWarnings(false);
    // The warning comes from fetching, so the result has to be opened afresh before First can meet
    // it again.
    statement->Close();
    statement->Open();
    EXPECT_THROW(statement->First(), EODBCWarning);

    QStringList states;
    // With IgnoreWarnings off a warning takes the same path as an error, told apart by isError,
    // and clearing reRaise drops it here too.
    statement->OnODBCException = [&](TODBCStatement*, bool isError, const EODBCInfo& info,
                                     bool& reRaise) {
        EXPECT_FALSE(isError);
        states << info.Detail(0).SQLState;
        reRaise = false;
    };
    statement->Close();
    statement->Open();
    EXPECT_NO_THROW(statement->First());
    // One fetch gives one call, so the handler is not told twice about the same cut.
    EXPECT_EQ(states, QStringList({QStringLiteral("01004")}));
}

// A date argument is a date on every call, whatever the driver describes its marker as.
TEST_P(Statements, DateArgumentsAreBoundAsDatesOnEveryCall) {
    const QString table = Table(QStringLiteral("dates"));
    Exec(QStringLiteral("CREATE TABLE %1 (n integer, d date, ts timestamp)").arg(table));
    FTables << table;
    auto insert = Statement(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table));
    for (int n = 1; n <= 3; ++n) {
        const TDateTime day = EncodeDate(2024, 5, 16 + n);
        // Adding 0.25 puts the moment at six in the morning; the date column must come back as the
        // plain day, so the time part has to be dropped in binding.
        insert->ExecWithParams({TODBCArg(n), TODBCArg::Date(day + 0.25),
                                TODBCArg::Timestamp(day + EncodeTime(10, 20, 30, 0))});
    }
    // One day past 31 December 9999 falls outside the supported years. The conversion fails before
    // anything is inserted, which is why three rows are counted at the end.
    EXPECT_THROW(insert->ExecWithParams(
                     {TODBCArg(4), TODBCArg::Date(EncodeDate(9999, 12, 31) + 1), TODBCArg::Null()}),
                 EConvertError);
    auto select = Statement(QStringLiteral("SELECT n, d, ts FROM %1 ORDER BY n").arg(table));
    select->Open();
    int n = 0;
    for (select->First(); !select->Eof(); select->Next()) {
        ++n;
        SCOPED_TRACE(n);
        const TDateTime day = EncodeDate(2024, 5, 16 + n);
        EXPECT_EQ(select->Fields(1)->AsDateTime(), day);
        EXPECT_DOUBLE_EQ(select->Fields(2)->AsDateTime(), day + EncodeTime(10, 20, 30, 0));
    }
    EXPECT_EQ(n, 3);
}

// A commit refused at its end (a deferred constraint) reports the driver's own message, which
// the connection holds rather than the statement.
TEST_P(Statements, AFailedCommitSaysWhy) {
    const QString parent = Table(QStringLiteral("parent"));
    const QString child = Table(QStringLiteral("child"));
    Exec(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY)").arg(parent));
    // The child refers to the parent and therefore must be dropped first.
    FTables << child << parent;
    Exec(QStringLiteral("CREATE TABLE %1 (pid integer REFERENCES %2 (id) DEFERRABLE INITIALLY "
                        "DEFERRED)")
             .arg(child, parent));
    // A connection of its own, because the connection string needs an addition that the fixture's
    // connection lacks. It is declared before the statement so that it outlives it.
    TODBCConnection connection;
    connection.SetODBCEnvironment(FEnvironment.get());
    connection.SetConnectionMethod(cmDriverConnect);
    // The SQLite driver enforces foreign keys only when asked to.
    connection.SetConnectionString(FConnectionString +
                                   (IsPostgres() ? QString() : QStringLiteral("FKSupport=1;")));
    // A deferred constraint is checked when the transaction ends. With auto-commit on, that would
    // already happen in ExecSQL and Commit would have nothing to refuse.
    connection.SetAutoCommit(acAutoCommit_Off);
    TODBCStatement insert;
    insert.SetODBCConnection(&connection);
    insert.SetExecuteMethod(emExecDirect);
    // No parent row 7 exists, but the insert itself succeeds because the check is deferred.
    insert.SetSQLText(QStringLiteral("INSERT INTO %1 VALUES (7)").arg(child));
    insert.ExecSQL();
    try {
        insert.Commit();
        FAIL() << "the commit of a broken reference succeeded";
    } catch (const EODBCError& e) {
        ASSERT_GE(e.DetailCount(), 1);
        EXPECT_FALSE(e.Detail(0).Message.isEmpty());
        // PostgreSQL reports the SQLSTATE 23503 for a foreign key violation, while SQLite names
        // the constraint in words, so either one is accepted.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("23503")) ||
                    e.Message().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    // SQLite keeps the transaction open after a refused commit. Ending it here releases its locks
    // before the tables are dropped.
    insert.Rollback();
}

// A wrong password is said as the server says it, with no offer to retry.
TEST_P(Statements, AWrongPasswordIsAPlainError) {
    if (!IsPostgres()) {
        GTEST_SKIP() << "SQLite has no login";
    }
    // Stands in for the user while it is in scope and records what is asked, so the empty history
    // at the end proves that no question was put.
    ScopedScriptedPrompt prompt;
    TODBCConnection connection;
    connection.SetODBCEnvironment(FEnvironment.get());
    connection.SetConnectionMethod(cmDriverConnect);
    connection.SetConnectionString(FConnectionString + QStringLiteral("PWD=wrong;"));
    TODBCStatement statement;
    statement.SetODBCConnection(&connection);
    statement.SetSQLText(QStringLiteral("SELECT 1"));
    try {
        statement.Open();
        FAIL() << "logged in with a wrong password";
    } catch (const EODBCError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("password authentication failed")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(prompt->History().empty());
}

TEST_P(Statements, RollbackAndCommitWithoutAutoCommit) {
    const QString table = Numbers(1);
    FConnection->SetAutoCommit(acAutoCommit_Off);
    auto insert = Statement(QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(table));
    insert->ExecWithParams({TODBCArg(2)});
    insert->Rollback();
    // The same statement executes again after the rollback without being set up anew.
    insert->ExecWithParams({TODBCArg(3)});
    insert->Commit();
    // Row 1 comes from the setup, 2 was rolled back and 3 was committed.
    EXPECT_EQ(Ids(table), QList<int>({1, 3}));
}

TEST_P(Statements, ColumnExReplacesLabelWidthAndVisibility) {
    const QString table = Numbers(1);
    auto statement = Statement(QStringLiteral("SELECT id, name FROM %1").arg(table));
    TColumnEx columns;
    // The settings are title, width and visibility, and the list takes ownership of the object.
    columns.SetObject(columns.Add(QStringLiteral("name")),
                      std::make_unique<TColumnObj>(TColumnObj{QStringLiteral("Имя"), 33, false}));
    // Names in this list are compared without case, unlike those in FieldByName.
    columns.Add(QStringLiteral("NAME"));  // a duplicate, ignored
    // Set before the opening, so the fields already carry the replaced values when they are first
    // looked up.
    statement->SetColumnEx(columns);
    EXPECT_EQ(statement->ColumnEx().Count(), 1);
    statement->Open();
    TRecordingLink link;
    statement->AddLink(&link, 1);
    TODBCField* name = statement->FieldByName(QStringLiteral("name"));
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(name->DisplayWidth(), 33);
    EXPECT_FALSE(name->Visible());
    EXPECT_TRUE(statement->FieldByName(QStringLiteral("id"))->Visible());
    // The field is already hidden, so this call sends nothing; showing it is the one change that
    // appears in the log.
    name->SetVisible(false);
    name->SetVisible(true);  // only a change repaints
    EXPECT_EQ(link.Log, QStringList({"0:0"}));
    statement->RemoveLink(&link);
}

// The stream carries settings without column names, so they go back to the entry at the same
// position. The list must therefore be filled with its names before ReadColumnObj is called. No
// database is involved, so this runs once and not for each driver.
TEST(ColumnObjForm, RoundTripAndDefaults) {
    TColumnEx columns;
    columns.Add(QStringLiteral("b"));
    columns.Add(QStringLiteral("a"));
    columns.SetObject(0, std::make_unique<TColumnObj>(TColumnObj{QStringLiteral("A"), 5, false}));
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteColumnObj(out, columns);
    }
    TColumnEx read;
    read.Add(QStringLiteral("a"));
    read.Add(QStringLiteral("b"));
    {
        QDataStream in(bytes);
        ReadColumnObj(in, read);
    }
    ASSERT_NE(read.Object(0), nullptr);
    EXPECT_EQ(read.Object(0)->Title, QStringLiteral("A"));
    EXPECT_EQ(read.Object(0)->Width, 5);
    EXPECT_FALSE(read.Object(0)->Visible);
    ASSERT_NE(read.Object(1), nullptr);  // no settings were attached: written with defaults
    EXPECT_EQ(read.Object(1)->Width, 10);

    // A record whose width is missing: the defaults stand in for it.
    QByteArray partial;
    {
        QDataStream out(&partial, QIODevice::WriteOnly);
        out << quint8(2) << QStringLiteral("T") << quint8(0);
    }
    TColumnEx one;
    one.Add(QStringLiteral("x"));
    QDataStream in(partial);
    ReadColumnObj(in, one);
    ASSERT_NE(one.Object(0), nullptr);
    EXPECT_EQ(one.Object(0)->Width, 10);
    EXPECT_EQ(one.Object(0)->Title, QStringLiteral("T"));
    EXPECT_TRUE(one.Object(0)->Visible);

    // An empty list is written too.
    QByteArray empty;
    QDataStream out(&empty, QIODevice::WriteOnly);
    WriteColumnObj(out, TColumnEx());
    // An empty list still takes one byte, so a reader can tell that it ends there.
    EXPECT_EQ(empty.size(), 1);
}

TEST_P(Statements, PendingActiveAppliedWhenLoaded) {
    const QString table = Numbers(2);
    auto statement = Statement(QStringLiteral("SELECT id FROM %1").arg(table));
    // Between BeginLoading and Loaded a request to activate is only remembered. This lets
    // properties be set in whatever order they are loaded, since the opening waits until the text
    // and connection are complete.
    statement->BeginLoading();
    statement->SetActive(true);
    EXPECT_FALSE(statement->Active());
    statement->Loaded();
    EXPECT_TRUE(statement->Active());
}

TEST_P(Statements, NoConnectionIsAnError) {
    TODBCStatement statement;
    statement.SetSQLText(QStringLiteral("SELECT 1"));
    // The missing connection is found by both ways into the statement, with the same message.
    EXPECT_EQ(FatalText([&] { statement.Open(); }), QStringLiteral("Не определен ODBCConnection"));
    EXPECT_EQ(FatalText([&] { statement.Prepare(); }),
              QStringLiteral("Не определен ODBCConnection"));
}

// The statement goes with its connection's destruction and tells its links when destroyed.
TEST_P(Statements, LifecycleWithConnectionAndLinks) {
    const QString table = Numbers(1);
    TRecordingLink link;
    {
        auto statement = Statement(QStringLiteral("SELECT id FROM %1").arg(table));
        statement->AddLink(&link, 1);
        statement->Open();
        // Destroying the connection closes the open statement and clears its pointer, so the
        // statement can safely outlive it. The link hears of the closing now, "3:0", and of the
        // statement's own end, "4:0", when the block is left.
        FConnection.reset();
        EXPECT_EQ(statement->ODBCConnection(), nullptr);
        EXPECT_FALSE(statement->Active());
    }
    EXPECT_EQ(link.Log, QStringList({"2:0", "3:0", "4:0"}));
}

// Lets the test's thread wait until the opening has been announced from elsewhere. It works once,
// as the flag is never reset, so each pass of the loop below creates its own.
class AsyncWaiter {
  public:
    void Done() {
        std::lock_guard<std::mutex> lock(FMutex);
        // The flag is set under the mutex, so an announcement that comes before the wait begins is
        // not lost: Wait checks the flag first.
        FDone = true;
        FCondition.notify_all();
    }
    bool Wait(int seconds) {
        std::unique_lock<std::mutex> lock(FMutex);
        // Checks the flag again after each wake-up, so a spurious one does not end the wait.
        // Returns false if the time runs out first.
        return FCondition.wait_for(lock, std::chrono::seconds(seconds), [&] { return FDone; });
    }

  private:
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FDone = false;
};

TEST_P(Statements, AsynchronousOpening) {
    // More rows than one block of 100 holds, so Last has to fetch further after the asynchronous
    // part is over.
    const QString table = Numbers(150);
    for (const auto method : {emPrepareThenExecute, emExecDirect}) {
        SCOPED_TRACE(method);
        auto statement = Statement(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
        statement->SetAsyncCall(acAsyncOn);
        statement->SetExecuteMethod(method);
        AsyncWaiter waiter;
        statement->OnOpenedAsync = [&](TODBCStatement*) { waiter.Done(); };
        statement->Open();
        ASSERT_TRUE(waiter.Wait(30));
        // Wait can return while the handler is still finishing. This waits for the opening to end
        // completely before the state is read and the waiter goes out of scope.
        statement->WaitAsync();
        // An error on the asynchronous path cannot be thrown to the caller of Open, so it is kept
        // here; null means the opening succeeded.
        EXPECT_EQ(statement->AsyncError(), nullptr);
        EXPECT_TRUE(statement->Active());
        EXPECT_FALSE(statement->Terminated());
        statement->Last();
        EXPECT_EQ(statement->Fields(0)->AsInteger(), 150);
        statement->Close();
    }
}

TEST_P(Statements, AsynchronousOpeningCancelled) {
    // A query that runs for many seconds unless cancelled.
    const QString slow = IsPostgres()
                             ? QStringLiteral("SELECT pg_sleep(60)")
                             : QStringLiteral(
                                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                   "FROM c WHERE x < 2000000000) SELECT count(*) FROM c");
    auto statement = Statement(slow);
    statement->SetAsyncCall(acAsyncOn);
    bool opened = false;
    statement->OnOpenedAsync = [&](TODBCStatement*) { opened = true; };
    statement->Open();
    // Gives the query time to start, so that the cancel meets a running execution and not one
    // still waiting to begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    // Deactivating cancels the execution and returns when it is over. The 20 seconds allowed are
    // far below the 60 that the PostgreSQL query sleeps, so merely waiting for the result would
    // fail.
    statement->SetActive(false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(statement->Terminated());
    EXPECT_FALSE(statement->Active());
    // A cancelled opening also gives up its handle, so the next one starts from a new handle.
    EXPECT_FALSE(statement->Allocated());
    // The handler announces finished openings only, so it must not run for a cancelled one.
    EXPECT_FALSE(opened);
    // The statement can be used again.
    statement->SetAsyncCall(acAsyncOff);
    statement->SetSQLText(QStringLiteral("SELECT 1"));
    statement->Open();
    statement->First();
    EXPECT_EQ(statement->Fields(0)->AsInteger(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Statements, ::testing::ValuesIn(DatabaseKinds()), DriverName);

}  // namespace
}  // namespace platdoc::test
