/*
 * Runs three scenarios against a real PostgreSQL server to show that the roles' limits hold in the
 * database itself, both for raw SQL and for the program's own writes. The fixture gives each test
 * a fresh schema with one draft and one sent order, plus temporary logins for a clerk, a signer
 * and an accountant. Attempts go in under a role's login, through psql or a connection string.
 * Results are then mostly read back as the schema's owner, so a role's limited rights can't
 * distort the check. Steps within a test share that schema and build on each other, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "BankExchange.h"
#include "BankTable.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "OrderHistory.h"
#include "OwnCompany.h"
#include "PlatDoc.h"
#include "ServerRights.h"
#include "ServerRoles.h"

namespace platdoc {
namespace {

class ServerRoles : public ::testing::Test {
  protected:
    // The skip has to come before Roles is built, because that constructor already connects and
    // creates logins. GTEST_SKIP returns from SetUp and the test body does not run, so the null
    // Roles is not dereferenced.
    void SetUp() override {
        if (test::PostgresConnectionString().isEmpty()) {
            GTEST_SKIP() << "roles are the PostgreSQL server's";
        }
        // The tests address the orders as id 1 and id 2, which relies on a new, empty table
        // numbering them in the order of this INSERT.
        Roles = std::make_unique<test::TServerRoles>();
        // A draft (1) and an order sent to the bank (2).
        Roles->Schema.Exec(
            QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate, summa, Acc_debet) VALUES "
                           "('1', {d '2026-12-01'}, 10, '40702810100000001234'), "
                           "('2', {d '2026-12-01'}, 20, '40702810100000001234')"));
        // Done as the owner and only to order 2, so order 1 stays a draft that a clerk may still
        // edit.
        Roles->Schema.Exec(
            QStringLiteral("UPDATE Platechky SET Status_bank = 'Отправлено' WHERE id = 2"));
    }

    // First value of the query's result, read over the owner's connection. With no rows value(0)
    // gives an empty string, so a comparison fails instead of reading out of range.
    QString Owner(const QString& query) { return Roles->Schema.Column(query).value(0); }

    // A pointer so that creation can wait for the skip check; destroying it after the test drops
    // the logins.
    std::unique_ptr<test::TServerRoles> Roles;
};

struct TPsqlCase {
    const char* Role;
    const char* Sql;
    // Matched as a part of the error text. "permission denied" is PostgreSQL's own wording for a
    // missing grant, so those cases need a server that reports in English.
    const char* Refusal;  // what the server's error says; null when the statement is allowed
};

// What each login may do through psql, past every window: the server holds the rules.
TEST_F(ServerRoles, ThroughPsqlEachLoginDoesOnlyItsPart) {
    // The cases run top to bottom on the same rows. The clerk's allowed change of order 1 must
    // stay ahead of the accountant's case that marks this order as sent, or it would meet the
    // refusal order 2 gets.
    const TPsqlCase cases[] = {
        {"clerk", "UPDATE Platechky SET summa = 11 WHERE id = 1", nullptr},
        {"clerk", "INSERT INTO Platechky (PlatNum) VALUES ('3')", nullptr},
        {"clerk", "UPDATE Platechky SET summa = 21 WHERE id = 2", "изменять нельзя"},
        {"clerk", "DELETE FROM Platechky WHERE id = 2", "удалять нельзя"},
        {"clerk", "UPDATE Platechky SET Status_bank = 'Исполнено' WHERE id = 1",
         "может только бухгалтер"},
        {"clerk", "UPDATE Platechky SET Date_otpravleno = DATE '2026-12-02' WHERE id = 1",
         "может только бухгалтер"},
        {"clerk", "INSERT INTO Platechky (PlatNum, Status_bank) VALUES ('4', 'Исполнено')",
         "не может быть уже отправленным"},
        {"clerk", "UPDATE banks SET Name = 'x'", "permission denied"},
        {"clerk", "DELETE FROM own_accounts", "permission denied"},
        {"clerk", "INSERT INTO order_signatures VALUES (1, 1, 'x', LOCALTIMESTAMP)",
         "permission denied"},
        {"clerk", "DELETE FROM order_history", "permission denied"},
        {"clerk", "UPDATE order_history SET new_value = 'x'", "permission denied"},
        {"clerk",
         "INSERT INTO order_history (order_id, changed_at, changed_by, action) VALUES "
         "(1, LOCALTIMESTAMP, 'x', 'insert')",
         "permission denied"},
        {"signer", "UPDATE Platechky SET summa = 1 WHERE id = 1", "permission denied"},
        {"signer", "INSERT INTO order_signatures VALUES (2, 1, 'x', LOCALTIMESTAMP)",
         "не подписывают"},
        {"signer", "DELETE FROM order_signatures", "permission denied"},
        {"accountant", "UPDATE Platechky SET summa = 1 WHERE id = 1", "может только исполнитель"},
        {"accountant", "UPDATE Platechky SET Date_spisano = DATE '2026-12-03' WHERE id = 2",
         nullptr},
        {"accountant",
         "UPDATE Platechky SET Status_bank = 'Отправлено', Date_otpravleno = DATE '2026-12-02' "
         "WHERE id = 1",
         nullptr},
        {"accountant", "DELETE FROM Platechky WHERE id = 1", "permission denied"},
        {"accountant", "DELETE FROM banks", nullptr},
        {"accountant", "DELETE FROM own_accounts", nullptr},
        {"accountant", "INSERT INTO order_signatures VALUES (1, 1, 'x', LOCALTIMESTAMP)",
         "permission denied"},
    };
    for (const TPsqlCase& c : cases) {
        const auto run = Roles->Psql(c.Role, QString::fromUtf8(c.Sql));
        // Placed after the run because it includes the server's error; it names the failing case,
        // and the loop goes on to the next one.
        SCOPED_TRACE(std::string(c.Role) + ": " + c.Sql + "\n" + run.Err.toStdString());
        if (c.Refusal) {
            EXPECT_NE(run.ExitCode, 0);
            // A psql that did not start or timed out leaves ExitCode at -1, which also passes the
            // check above. Only the text proves that the server refused.
            EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Refusal)));
        } else {
            // Zero means the statement was permitted, not that it touched a row: a DELETE on an
            // empty table passes too.
            EXPECT_EQ(run.ExitCode, 0);
        }
    }
    // The clerk's 21 was refused and the accountant's allowed update of order 2 set only a date,
    // so the sum from SetUp remains.
    EXPECT_EQ(Owner(QStringLiteral("SELECT summa FROM Platechky WHERE id = 2")),
              QStringLiteral("20.00"));
    // Three INSERTs into this table were tried, one by each role, and none may leave a row.
    EXPECT_EQ(Owner(QStringLiteral("SELECT count(*) FROM order_signatures")), QStringLiteral("0"));
}

// A signature is its signer's own and given now, whatever the statement says; the second one is
// someone else's; the history names who did what.
TEST_F(ServerRoles, ASignatureIsTheSignersOwn) {
    // The false name and date are accepted without an error but must not be stored, as the next
    // two checks show. ASSERT, because the rest of the test needs this signature.
    ASSERT_EQ(
        Roles
            ->Psql("signer", QStringLiteral("INSERT INTO order_signatures VALUES "
                                            "(1, 1, 'someone', TIMESTAMP '2000-01-01 00:00:00')"))
            .ExitCode,
        0);
    EXPECT_EQ(Owner(QStringLiteral("SELECT signed_by FROM order_signatures")),
              Roles->Login("signer"));
    // Compared by the server's clock, so a different clock on the test machine doesn't matter; the
    // year 2000 stamp would give a count of 0.
    EXPECT_EQ(Owner(QStringLiteral("SELECT count(*) FROM order_signatures WHERE signed_at > "
                                   "LOCALTIMESTAMP - INTERVAL '1 hour'")),
              QStringLiteral("1"));
    // Same login, other signature place: 2 instead of 1.
    const auto second = Roles->Psql(
        "signer",
        QStringLiteral("INSERT INTO order_signatures VALUES (1, 2, 'x', LOCALTIMESTAMP)"));
    EXPECT_NE(second.ExitCode, 0);
    EXPECT_TRUE(second.Err.contains(QStringLiteral("другой человек"))) << second.Err.toStdString();

    // The clerk's change of the signed order takes the signature off.
    ASSERT_EQ(Roles->Psql("clerk", QStringLiteral("UPDATE Platechky SET kod = '5' WHERE id = 1"))
                  .ExitCode,
              0);
    EXPECT_EQ(Owner(QStringLiteral("SELECT count(*) FROM order_signatures")), QStringLiteral("0"));
    QStringList history;
    for (const TOrderHistoryEntry& e : ReadOrderHistory(Roles->Schema.ConnectionString(), 1)) {
        history << e.ChangedBy + QStringLiteral(": ") + e.Description();
    }
    // mid(1) skips the entry for the order's creation in SetUp. The refused second signature
    // leaves no entry, while the clerk's single UPDATE leaves two: the removed signature first,
    // then the changed field. The removal names the clerk as the one who acted and the signer in
    // brackets.
    EXPECT_EQ(
        history.mid(1),
        (QStringList{Roles->Login("signer") + QStringLiteral(": подписано: руководитель (") +
                         Roles->Login("signer") + QLatin1Char(')'),
                     Roles->Login("clerk") + QStringLiteral(": подпись снята: руководитель (") +
                         Roles->Login("signer") + QLatin1Char(')'),
                     Roles->Login("clerk") + QStringLiteral(": изменено «Код»: (пусто) → 5")}));
}

// The program's own writes under each login meet the same rules.
TEST_F(ServerRoles, ThroughTheProgramEachLoginDoesOnlyItsPart) {
    TPlatDocOne draft(Roles->ConnectionString("clerk"));
    draft.id().SetValue(1);
    draft.Load();
    draft.summa().SetValue(QStringLiteral("15.00"));
    draft.Name_credit().SetValue(QStringLiteral("АО Получатель"));  // a new known recipient
    EXPECT_NO_THROW(draft.Update(-1));
    EXPECT_EQ(ReadOrderHistory(Roles->Schema.ConnectionString(), 1).back().ChangedBy,
              Roles->Login("clerk"));

    TPlatDocOne sent(Roles->ConnectionString("clerk"));
    sent.id().SetValue(2);
    sent.Load();
    sent.summa().SetValue(QStringLiteral("25.00"));
    // Loading the sent order works for a clerk; only the write is refused.
    EXPECT_THROW(sent.Update(-1), Exception);
    EXPECT_EQ(Owner(QStringLiteral("SELECT summa FROM Platechky WHERE id = 2")),
              QStringLiteral("20.00"));

    const std::vector<TBankEntry> banks{{QStringLiteral("044525225"), QStringLiteral("Банк"),
                                         QStringLiteral("г. Москва"),
                                         QStringLiteral("30101810400000000225"), true}};
    // Both logins pass the same list, so the role alone decides the outcome.
    EXPECT_THROW(TBankTable(Roles->ConnectionString("clerk")).Replace(banks), Exception);
    EXPECT_NO_THROW(TBankTable(Roles->ConnectionString("accountant")).Replace(banks));
    TOwnAccount own;
    own.Name = QStringLiteral("ООО Ромашка");
    own.Inn = QStringLiteral("7707083893");
    own.Account = QStringLiteral("40702810938000000001");
    // Caught by hand rather than with EXPECT_THROW, because the exception itself is needed to
    // check the message the user would get.
    try {
        SaveOwnAccounts(Roles->ConnectionString("clerk"), {own});
        ADD_FAILURE() << "a clerk changed the own company";
    } catch (const Exception& e) {
        EXPECT_EQ(RefusalText(e, TRight::Directories), MissingRightText(TRight::Directories));
    }
    EXPECT_NO_THROW(SaveOwnAccounts(Roles->ConnectionString("accountant"), {own}));
    // The clerk's new order takes the payer from it.
    EXPECT_EQ(DefaultOwnAccount(Roles->ConnectionString("clerk")).Name, own.Name);

    // Repeats order 2 as SetUp made it: number 2, 01.12.2026, 20.00 and the same payer account.
    // The sum still fits because the clerk's 25.00 was refused above.
    TBankStatement statement;
    TStatementDocument document;
    document.Values = {{"Номер", "2"},
                       {"Дата", "01.12.2026"},
                       {"Сумма", "20.00"},
                       {"ПлательщикСчет", "40702810100000001234"},
                       {"ДатаСписано", "03.12.2026"}};
    statement.Documents.push_back(document);
    // The clerk goes first, while the order is still only sent; the accountant's run after it must
    // then find one order to execute.
    EXPECT_THROW(ApplyBankStatement(Roles->ConnectionString("clerk"), statement), Exception);
    EXPECT_EQ(ApplyBankStatement(Roles->ConnectionString("accountant"), statement).Executed, 1);
    EXPECT_EQ(Owner(QStringLiteral("SELECT Status_bank FROM Platechky WHERE id = 2")),
              ExecutedStatus());
}

}  // namespace
}  // namespace platdoc
