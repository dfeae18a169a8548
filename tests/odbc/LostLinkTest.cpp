// Restarts the PostgreSQL server of the test run, so its tests run alone (RUN_SERIAL).

#include <cstdlib>

#include "Prompt.h"
#include "StatementFixture.h"

namespace platdoc::test {
namespace {

// Tells the user that the link to the server is lost and offers Retry or Ignore. Tests compare the
// whole text, so a changed message must be changed here too.
const QString LostLinkText = QStringLiteral(
    "Нет связи с сервером. Востановите связь, затем нажмите Retry, либо Ignore, чтобы прервать "
    "работу сейчас.");

// Runs the control program with the action and the server's directory, and is true only for exit
// status 0. Both environment variables must be set, which SetUp checks. Passing all arguments to
// one arg() call keeps a percent sign in a path from being taken for a placeholder.
bool ServerControl(const char* action) {
    const QString command =
        QStringLiteral("'%1' %2 '%3'")
            .arg(QString::fromUtf8(std::getenv("PLATDOC_PG_CONTROL")), QString::fromLatin1(action),
                 QString::fromUtf8(std::getenv("PLATDOC_PG_DIR")));
    return std::system(command.toUtf8().constData()) == 0;
}

// Answers the lost-link question; before a Retry it brings the server back, as a user would.
class ServerPrompt : public IPrompt {
  public:
    // The flag belongs to the fixture and is shared, so that the prompt and TearDown do not both
    // resume the server.
    ServerPrompt(PromptAnswer answer, bool* paused) : FAnswer(answer), FPaused(paused) {}
    PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString&,
                      const QString& text) override {
        Texts << text;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and Show has to return
        // an answer.
        EXPECT_EQ(kind, PromptKind::Warning);
        EXPECT_EQ(buttons, PromptButtons::RetryIgnore);
        if (FAnswer == PromptAnswer::Retry && *FPaused) {
            EXPECT_TRUE(ServerControl("resume"));
            *FPaused = false;
        }
        return FAnswer;
    }
    // One entry for each question asked, so comparing it with a one-element list also proves that
    // the question came only once.
    QStringList Texts;

  private:
    PromptAnswer FAnswer;
    bool* FPaused;
};

// Each test gets a running server and must leave one behind; FPaused records whether it is stopped
// at the moment.
class LostLink : public DriverFixture {
  protected:
    void SetUp() override {
        if (!std::getenv("PLATDOC_PG_CONTROL") || !std::getenv("PLATDOC_PG_DIR") ||
            PostgresConnectionString().isEmpty()) {
            // Skipping before the base SetUp leaves FConnection null. GoogleTest still calls
            // TearDown after a skip, which is why TearDown tests that pointer.
            GTEST_SKIP() << "no controllable PostgreSQL server";
        }
        DriverFixture::SetUp();
    }
    void TearDown() override {
        // Comes before the base TearDown and also covers a test that failed halfway, so later
        // tests find the server running.
        if (FPaused) {
            ServerControl("resume");
        }
        if (FConnection) {
            DriverFixture::TearDown();
        }
    }
    // Opens the statement, stops the server, and opens it again answering the question.
    ServerPrompt* OpenAcrossRestart(TODBCStatement& statement, PromptAnswer answer) {
        auto* prompt = new ServerPrompt(answer, &FPaused);
        FPrompt = std::unique_ptr<IPrompt>(prompt);
        // The first opening proves the query works and sets up the link that the pause then
        // breaks.
        statement.Open();
        statement.First();
        EXPECT_EQ(statement.Fields(0)->AsInteger(), 1);
        statement.Close();
        EXPECT_TRUE(ServerControl("pause"));
        FPaused = true;
        // SetPrompt takes the new prompt and hands back the one it replaces, which has to be put
        // back on both ways out.
        auto previous = SetPrompt(std::move(FPrompt));
        try {
            statement.Open();
        } catch (...) {
            // Takes the prompt back into FPrompt before rethrowing, so a caller that catches the
            // error can still read its Texts.
            FPrompt = SetPrompt(std::move(previous));
            throw;
        }
        FPrompt = SetPrompt(std::move(previous));
        // FPrompt still owns the prompt, so the pointer is good until the next call replaces it or
        // the fixture ends.
        return prompt;
    }
    bool FPaused = false;
    std::unique_ptr<IPrompt> FPrompt;
};

TEST_P(LostLink, RetryAfterTheServerIsBackReturnsTheRows) {
    const QString table = Table(QStringLiteral("link"));
    CreateNumbers(table, 3);
    // With auto-commit on the reconnection fails (08001); with it off the execution finds the
    // link gone (08S01).
    for (const auto autoCommit : {acAutoCommit_On, acAutoCommit_Off}) {
        SCOPED_TRACE(autoCommit);
        // Each pass needs its own connection, since the auto-commit mode decides where the loss is
        // noticed. The statement is declared after the connection and so is destroyed before it.
        TODBCConnection connection;
        connection.SetODBCEnvironment(FEnvironment.get());
        connection.SetConnectionMethod(cmDriverConnect);
        connection.SetConnectionString(FConnectionString);
        connection.SetAutoCommit(autoCommit);
        TODBCStatement statement;
        statement.SetODBCConnection(&connection);
        statement.SetSQLText(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
        ServerPrompt* prompt = OpenAcrossRestart(statement, PromptAnswer::Retry);
        EXPECT_EQ(prompt->Texts, QStringList({LostLinkText}));
        ASSERT_TRUE(statement.Active());
        statement.Last();
        EXPECT_EQ(statement.Fields(0)->AsInteger(), 3);
        EXPECT_EQ(statement.RecNo(), 2);
        statement.Close();
        statement.Rollback();
    }
}

// A write connection kept open across a server restart finds its link gone at the next save,
// which switches auto-commit off for its transaction; that too offers Retry, and the retried
// write happens once. The steps are those of a persistent object's insert, then its update.
TEST_P(LostLink, AnOpenWriteConnectionAfterARestartOffersRetry) {
    const QString table = Table(QStringLiteral("write"));
    CreateNumbers(table, 1);
    TODBCConnection connection;
    connection.SetODBCEnvironment(FEnvironment.get());
    connection.SetConnectionMethod(cmDriverConnect);
    connection.SetConnectionString(FConnectionString);
    TODBCStatement write;
    write.SetODBCConnection(&connection);
    // With auto-commit off, the insert and the query after it share one transaction, which ends at
    // Commit.
    connection.SetAutoCommit(acAutoCommit_Off);
    write.SetSQLText(QStringLiteral("INSERT INTO %1 (id, name) VALUES (2, 'a')").arg(table));
    write.ExecSQL();
    write.Close();
    write.SetSQLText(QStringLiteral("SELECT MAX(id) FROM %1").arg(table));
    write.Open();
    write.First();
    write.Close();
    write.Commit();
    connection.SetAutoCommit(acAutoCommit_On);

    ASSERT_TRUE(ServerControl("pause"));
    // The server is up again before the question appears, so FPaused stays false and the prompt
    // answers Retry without resuming anything. Only the old link is dead.
    ASSERT_TRUE(ServerControl("resume"));
    auto* prompt = new ServerPrompt(PromptAnswer::Retry, &FPaused);
    auto previous = SetPrompt(std::unique_ptr<IPrompt>(prompt));
    try {
        connection.SetAutoCommit(acAutoCommit_Off);
        write.SetExecuteMethod(emExecDirect);
        write.Close();
        write.SetSQLText(QStringLiteral("UPDATE %1 SET name = 'b' WHERE id = 2").arg(table));
        write.ExecSQL();
        write.Commit();
    } catch (...) {
        SetPrompt(std::move(previous));
        throw;
    }
    // Copied first, because the next line discards the returned prompt and destroys it.
    const QStringList texts = prompt->Texts;
    SetPrompt(std::move(previous));
    EXPECT_EQ(texts, QStringList({LostLinkText}));
    // Together with the single question, this shows that the update ran to completion and touched
    // exactly the row with id 2.
    EXPECT_EQ(write.RowsAffected(), 1);
    connection.SetAutoCommit(acAutoCommit_On);
    auto check = Statement(QStringLiteral("SELECT name FROM %1 WHERE id = 2").arg(table));
    check->Open();
    check->First();
    EXPECT_EQ(check->Fields(0)->AsString(), QStringLiteral("b"));
}

TEST_P(LostLink, IgnoreReRaisesTheError) {
    const QString table = Table(QStringLiteral("link"));
    CreateNumbers(table, 3);
    auto statement = Statement(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
    EXPECT_THROW(OpenAcrossRestart(*statement, PromptAnswer::Ignore), EODBCError);
    // The helper threw instead of returning its pointer, but it had already moved the prompt back
    // into FPrompt, so the cast is valid.
    auto* prompt = static_cast<ServerPrompt*>(FPrompt.get());
    EXPECT_EQ(prompt->Texts, QStringList({LostLinkText}));
    EXPECT_FALSE(statement->Active());
    // An Ignore answer does not resume the server, so the test does it and clears the flag to keep
    // TearDown from doing it again.
    ASSERT_TRUE(ServerControl("resume"));
    FPaused = false;
    // Once the server is back the statement works again.
    statement->Open();
    statement->First();
    EXPECT_EQ(statement->Fields(0)->AsInteger(), 1);
}

// Only PostgreSQL is listed, because the control program stops and starts that server alone.
INSTANTIATE_TEST_SUITE_P(Server, LostLink, ::testing::Values(QStringLiteral("PostgreSQL")),
                         DriverName);

}  // namespace
}  // namespace platdoc::test
