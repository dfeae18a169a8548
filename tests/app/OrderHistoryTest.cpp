/*
 * Takes orders through saving, updating, sending to the bank, execution by a statement and
 * deletion, and compares the history read back with expected text. The database tests run once per
 * database kind on a schema of their own. They save an order first, since its key is what the
 * history is read by, and each later step adds its rows after the earlier ones, so whole lists are
 * compared in order. Two further tests need no fixture: one checks the wording of single entries
 * without a database, the other reads the history through the command line.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include "BankExchange.h"
#include "DateTime.h"
#include "MoneyFormat.h"
#include "OrderBankState.h"
#include "OrderHistory.h"
#include "PlatDoc.h"
#include "PrintOrderRun.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

class OrderHistoryDb : public ::testing::TestWithParam<QString> {
  protected:
    // Runs before each test body, so SaveNewOrder finds the table in place.
    void SetUp() override { Schema.CreatePlatechky(); }

    // Returns the key that Insert left in the document. The statement in
    // EveryChangeOfTheOrderIsRecorded repeats this number, date and account, so a change to these
    // values has to be made there too.
    int SaveNewOrder() {
        TPlatDocOne doc(Schema.ConnectionString());
        doc.PlatNum().SetValue(QStringLiteral("7"));
        doc.PlatDate().SetValue(EncodeDate(2026, 12, 1));
        doc.summa().SetValue(QStringLiteral("10.00"));
        doc.Acc_debet().SetValue(QStringLiteral("40702810100000001234"));
        doc.Insert(-1);
        return doc.id().Value();
    }

    // "action field old→new" of every entry, oldest first.
    QStringList Changes(int id) {
        QStringList changes;
        for (const TOrderHistoryEntry& e : ReadOrderHistory(Schema.ConnectionString(), id)) {
            EXPECT_FALSE(e.ChangedBy.isEmpty());
            // Only the length is checked because the time differs between runs; text such as
            // "2026-12-01 00:00:00" has 19 characters.
            EXPECT_EQ(e.ChangedAt.size(), 19) << e.ChangedAt.toStdString();
            // An insert or a delete has an empty field and empty values, so its text is "insert
            // →" with two spaces before the arrow.
            changes << e.Action + QLatin1Char(' ') + e.Field + QLatin1Char(' ') + e.OldValue +
                           QStringLiteral("→") + e.NewValue;
        }
        return changes;
    }

    // GoogleTest builds a new fixture object for each test and parameter, so orders saved by one
    // test don't show in another's schema member.
    test::TTestSchema Schema{GetParam()};
};

// Made, changed, sent to the bank, executed by the bank's statement and deleted: each step is in
// the history with its columns' old and new values, and the rows stay after the order is gone.
TEST_P(OrderHistoryDb, EveryChangeOfTheOrderIsRecorded) {
    const int id = SaveNewOrder();
    // A second document object loads the saved row, so the old values in the history are those of
    // the database: 10.00 for the sum and nothing for the due date.
    TPlatDocOne doc(Schema.ConnectionString());
    doc.id().SetValue(id);
    doc.Load();
    doc.summa().SetValue(QStringLiteral("12.50"));
    doc.Srok_plat().SetValue(EncodeDate(2026, 12, 5));
    doc.Update(-1);
    // The next order's key is its own, not the last history row's the server's trigger wrote.
    const int next = SaveNewOrder();
    EXPECT_EQ(QString::number(next),
              Schema.Column(QStringLiteral("SELECT max(id) FROM Platechky")).value(0));

    // Fills two columns, the bank status and the sending date, and so accounts for two history
    // rows.
    MarkOrdersSent(Schema.ConnectionString(), {id}, QDate(2026, 12, 2));
    TBankStatement statement;
    TStatementDocument document;
    // The sum is the one after the update, 12.50, not the 10.00 the order was saved with. Dates
    // are written day first here, and "03.12.2026" comes back from the history as 2026-12-03.
    document.Values = {{"Номер", "7"},
                       {"Дата", "01.12.2026"},
                       {"Сумма", "12.50"},
                       {"ПлательщикСчет", "40702810100000001234"},
                       {"ДатаСписано", "03.12.2026"}};
    statement.Documents.push_back(document);
    // Two orders share this number, date and account, but the second still has the sum 10.00 and
    // was not marked as sent. A count of 1 shows that just one of them was taken as executed.
    ASSERT_EQ(ApplyBankStatement(Schema.ConnectionString(), statement).Executed, 1);
    // Seven rows: one for the insert, then two each for the update, the sending and the statement.
    // Rows of one step are expected in a fixed order, the sum before the due date and the status
    // before its date.
    EXPECT_EQ(Changes(id), (QStringList{
                               QStringLiteral("insert  →"),
                               QStringLiteral("update summa 10.00→12.50"),
                               QStringLiteral("update srok_plat →2026-12-05"),
                               QStringLiteral("update status_bank →Отправлено"),
                               QStringLiteral("update date_otpravleno →2026-12-02"),
                               QStringLiteral("update status_bank Отправлено→Исполнено"),
                               QStringLiteral("update date_spisano →2026-12-03"),
                           }));

    // Deletion adds one row to the seven, and the history is still read by the key of an order
    // that no longer exists.
    doc.Delete(-1);
    EXPECT_EQ(Changes(id).size(), 8);
    EXPECT_EQ(Changes(id).last(), QStringLiteral("delete  →"));
    const TOrderHistoryEntry last = ReadOrderHistory(Schema.ConnectionString(), id).back();
    EXPECT_EQ(last.Description(), QStringLiteral("удалено"));
    // Entry 1 is the change of the sum. The expected amounts go through FormatScreenAmount, so the
    // check holds whatever the session's number format is.
    EXPECT_EQ(ReadOrderHistory(Schema.ConnectionString(), id)[1].Description(),
              QStringLiteral("изменено «Сумма»: %1 → %2")
                  .arg(FormatScreenAmount(QStringLiteral("10.00")),
                       FormatScreenAmount(QStringLiteral("12.50"))));
}

// Amounts and dates read as the list and the window show them, "1 234,50" and "31.12.2026" in
// a Russian session; other values as they were typed.
TEST(OrderHistoryEntry, AmountsAndDatesReadInTheSessionsForm) {
    // Description follows the system locale, so the expected text is chosen by its language; a
    // session in another language is held to the second form, with comma grouping and day-first
    // slashes.
    const bool russian = QLocale::system().language() == QLocale::Russian;
    // Sets just the action, field and two values; who made the change and when play no part in the
    // expected texts.
    const auto update = [](const char* field, const char* before, const char* after) {
        TOrderHistoryEntry entry;
        entry.Action = QStringLiteral("update");
        entry.Field = QString::fromUtf8(field);
        entry.OldValue = QString::fromUtf8(before);
        entry.NewValue = QString::fromUtf8(after);
        return entry.Description();
    };
    // A whole amount gets its two decimals as well: "2000" reads as 2 000,00. The Russian group
    // separator is a no-break space, which an ordinary space would not match.
    EXPECT_EQ(update("summa", "1234.50", "2000"),
              russian ? QStringLiteral("изменено «Сумма»: 1\u00a0234,50 → 2\u00a0000,00")
                      : QStringLiteral("изменено «Сумма»: 1,234.50 → 2,000.00"));
    // An empty old value is shown as a word instead of a blank before the arrow.
    EXPECT_EQ(update("date_otpravleno", "", "2026-12-02"),
              russian ? QStringLiteral("изменено «Отправлено в банк»: (пусто) → 02.12.2026")
                      : QStringLiteral("изменено «Отправлено в банк»: (пусто) → 02/12/2026"));
    // The old value carries a time and the new one does not; both are shown as a date alone.
    EXPECT_EQ(update("platdate", "2026-12-01 00:00:00", "2026-12-31"),
              russian ? QStringLiteral("изменено «Дата»: 01.12.2026 → 31.12.2026")
                      : QStringLiteral("изменено «Дата»: 01/12/2026 → 31/12/2026"));
    // The document's date (109) and the number are texts of the form, kept as typed.
    EXPECT_EQ(update("date_doc", "0", "2026-12-01"),
              QStringLiteral("изменено «Дата документа (109)»: 0 → 2026-12-01"));
    EXPECT_EQ(update("platnum", "7", "8"), QStringLiteral("изменено «Номер»: 7 → 8"));
}

// A write that fails leaves no history behind: the rows go in its own transaction.
TEST_P(OrderHistoryDb, AWriteThatFailsRecordsNothing) {
    const int id = SaveNewOrder();
    // Both documents load the sum 10.00 before either is saved. Once the first has written 11.00,
    // what the second loaded is out of date and its update must throw. Saving the first before the
    // second loads would remove the conflict.
    TPlatDocOne first(Schema.ConnectionString());
    TPlatDocOne second(Schema.ConnectionString());
    for (TPlatDocOne* doc : {&first, &second}) {
        doc->id().SetValue(id);
        doc->Load();
        doc->summa().SetValue(doc == &first ? QStringLiteral("11.00") : QStringLiteral("12.00"));
    }
    first.Update(-1);
    EXPECT_THROW(second.Update(-1), EZOLUpdateConflict);
    // The refused 12.00 must not appear: just the insert and the first document's change remain.
    EXPECT_EQ(Changes(id), (QStringList{QStringLiteral("insert  →"),
                                        QStringLiteral("update summa 10.00→11.00")}));
}

// On the server a change made outside the program is recorded too, with the server's user.
TEST_P(OrderHistoryDb, TheServerRecordsAChangeMadeOutsideTheProgram) {
    if (!Schema.IsPostgres()) {
        GTEST_SKIP() << "an SQLite file has no server to record it";
    }
    const int id = SaveNewOrder();
    // Plain SQL goes past TPlatDocOne, so the row expected below can't come from the program's own
    // writing of history.
    Schema.Exec(QStringLiteral("UPDATE Platechky SET PlatNum = '8' WHERE id = %1").arg(id));
    const std::vector<TOrderHistoryEntry> entries = ReadOrderHistory(Schema.ConnectionString(), id);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Description(), QStringLiteral("изменено «Номер»: 7 → 8"));
    EXPECT_EQ(entries[1].ChangedBy, Schema.Column(QStringLiteral("SELECT session_user")).value(0));
}

// The database kind becomes the suffix of each test's name. GoogleTest requires such suffixes to
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, OrderHistoryDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

// platdoc history --id N on the start-up's data source: the changes, an unknown order, wrong
// arguments.
TEST(HistoryCommand, PrintsTheChangesAndRefusesAnUnknownOrder) {
    test::TTestSchema schema(QStringLiteral("SQLite"));
    schema.CreatePlatechky();
    // The same object is inserted and then updated, which gives the order two history rows, one
    // for each call.
    TPlatDocOne doc(schema.ConnectionString());
    doc.PlatNum().SetValue(QStringLiteral("7"));
    doc.Insert(-1);
    doc.PlatNum().SetValue(QStringLiteral("8"));
    doc.Update(-1);
    // Asks SQLite for the path of its main database file, so that the command can be pointed at
    // the very data written above.
    const QString file =
        schema
            .Column(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = "
                                   "'main'"))
            .value(0);
    // Declared in the test's own scope so that it outlives the command runs below, which depend on
    // the registration.
    test::TScopedDemoDataSource source(file);
    ASSERT_TRUE(source.Registered);

    const QString id = QString::number(doc.id().Value());
    const test::TCommandRun run =
        test::RunPlatdoc({QStringLiteral("history"), QStringLiteral("--id"), id});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // One line per history row; skipping empty parts drops the piece after the final line break,
    // which would make the count 3.
    const QStringList lines = run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.Out.toStdString();
    // Just the end of the line is compared, because the text before it varies between runs.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  создано"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  изменено «Номер»: 7 → 8")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("  ") + LocalUserName() + QStringLiteral("  ")));

    // An unknown key is an error with exit code 1 and a message on the error stream, with nothing
    // printed as a result.
    const test::TCommandRun unknown = test::RunPlatdoc(
        {QStringLiteral("history"), QStringLiteral("--id"), QStringLiteral("999")});
    EXPECT_EQ(unknown.ExitCode, 1);
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("Поручения с кодом 999 нет")))
        << unknown.Err.toStdString();
    EXPECT_TRUE(unknown.Out.isEmpty());

    // Wrong usage gives exit code 2, apart from the 1 of an unknown order: no key at all, a key
    // that is not a number, and an option other than the one expected.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("history")},
          QStringList{QStringLiteral("history"), QStringLiteral("--id"), QStringLiteral("x")},
          QStringList{QStringLiteral("history"), QStringLiteral("--pdf"), id}}) {
        EXPECT_EQ(test::RunPlatdoc(wrong).ExitCode, 2) << wrong.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace platdoc
