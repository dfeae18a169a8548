#include <gtest/gtest.h>

#include <QSet>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "PlatDoc.h"
#include "SqlSession.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

// Statements are compared line by line because SQL() returns them as a list of lines. Trailing
// blanks count, such as the one after "Where " in an UPDATE.
QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

// The columns must stand in exactly this order. The quoted aliases double as field names, so a
// test asks the statement for "Номер", not for PlatNum.
const char* const ExpectedSelect =
    "SELECT\n"
    "Platechky.id,\n"
    "Platechky.PlatNum as \"Номер\",\n"
    "Platechky.PlatDate as \"Дата\",\n"
    "Platechky.summa as \"Сумма\",\n"
    "Platechky.vid,\n"
    "Platechky.description as \"Назначение\",\n"
    "Platechky.Inn_debet,\n"
    "Platechky.Name_debet as \"Плательщик\",\n"
    "Platechky.Acc_debet,\n"
    "Platechky.Name_bank_debet,\n"
    "Platechky.BIK_bank_debet,\n"
    "Platechky.Acc_bank_debet,\n"
    "Platechky.Inn_credit,\n"
    "Platechky.Name_credit as \"Получатель\",\n"
    "Platechky.Acc_credit,\n"
    "Platechky.Name_bank_credit,\n"
    "Platechky.BIK_bank_credit,\n"
    "Platechky.Acc_bank_credit,\n"
    "Platechky.vid_op,\n"
    "Platechky.naz_op,\n"
    "Platechky.kod,\n"
    "Platechky.Srok_plat,\n"
    "Platechky.Ocher_plat,\n"
    "Platechky.Reserve,\n"
    "Platechky.Kpp_debet,\n"
    "Platechky.Kpp_credit,\n"
    "Platechky.Status_sost,\n"
    "Platechky.KBK,\n"
    "Platechky.OKTMO,\n"
    "Platechky.Osn_plat,\n"
    "Platechky.Nalog_period,\n"
    "Platechky.Nom_doc,\n"
    "Platechky.Date_doc\n"
    "FROM\n"
    "Platechky";

// Every text column of an order, with Cyrillic texts and apostrophes.
void FillOrder(TPlatDoc& doc, const QString& number, TDateTime date) {
    // The key is left out, since the insert assigns it. The 32 columns set here are the ones the
    // INSERT statement must list.
    doc.PlatNum().SetValue(number);
    doc.PlatDate().SetValue(date);
    doc.summa().SetValue(QStringLiteral("9999999999999.99"));
    doc.vid().SetValue(QStringLiteral("электронно"));
    doc.description().SetValue(QStringLiteral("Оплата по счёту №5 за 'услуги', НДС не облагается"));
    doc.Inn_debet().SetValue(QStringLiteral("7701234567"));
    doc.Name_debet().SetValue(QStringLiteral("ООО 'Ромашка'"));
    doc.Acc_debet().SetValue(QStringLiteral("40702810900000000001"));
    doc.Name_bank_debet().SetValue(QStringLiteral("ПАО \"Банк\" г. Москва"));
    doc.BIK_bank_debet().SetValue(QStringLiteral("044525225"));
    doc.Acc_bank_debet().SetValue(QStringLiteral("30101810400000000225"));
    doc.Inn_credit().SetValue(QStringLiteral("7809876543"));
    doc.Name_credit().SetValue(QStringLiteral("АО 'Лютик' д'Артаньян"));
    doc.Acc_credit().SetValue(QStringLiteral("40702810900000000002"));
    doc.Name_bank_credit().SetValue(QStringLiteral("Северо-Западный банк"));
    doc.BIK_bank_credit().SetValue(QStringLiteral("044030653"));
    doc.Acc_bank_credit().SetValue(QStringLiteral("30101810500000000653"));
    doc.vid_op().SetValue(QStringLiteral("01"));
    doc.naz_op().SetValue(QStringLiteral("ПОД"));
    doc.kod().SetValue(QStringLiteral("0"));
    // Counted in days: 18 December gives 21 December.
    doc.Srok_plat().SetValue(date + 3);
    doc.Ocher_plat().SetValue(QStringLiteral("5"));
    // A value of nothing but two apostrophes. Doubled and enclosed in quotes, it becomes six of
    // them in the statement.
    doc.Reserve().SetValue(QStringLiteral("''"));
    doc.Kpp_debet().SetValue(QStringLiteral("773601001"));
    doc.Kpp_credit().SetValue(QStringLiteral("7801AB001"));
    doc.Status_sost().SetValue(QStringLiteral("01"));
    doc.KBK().SetValue(QStringLiteral("18210102010011000110"));
    doc.OKTMO().SetValue(QStringLiteral("45382000"));
    doc.Osn_plat().SetValue(QStringLiteral("ТП"));
    doc.Nalog_period().SetValue(QStringLiteral("МС.02.2026"));
    doc.Nom_doc().SetValue(QStringLiteral("0"));
    doc.Date_doc().SetValue(QStringLiteral("'0'"));
}

// Turns the attributes into SQL literals, so that one list comparison covers texts, dates and
// numbers alike and a failure shows the differing value.
QStringList Values(TPlatDoc& doc) {
    QStringList values;
    for (TZOLType* attribute : doc.Attributes()) {
        values.append(TZOLCustomObject::ValueLiteral(*attribute));
    }
    return values;
}

// The parameter is the database kind. The table is created in SetUp, before the test body, and
// tests count on finding no orders in it but their own.
class PlatDocDb : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override { FDb.CreatePlatechky(); }

    // A saved order with only number and date.
    int InsertOrder(const QString& number, TDateTime date) {
        // Uses an object of its own, so nothing of this order lingers in the objects under test.
        // The key can be read only after Insert, which puts it into id.
        TPlatDocOne doc(FDb.ConnectionString());
        doc.PlatNum().SetValue(number);
        doc.PlatDate().SetValue(date);
        doc.Insert(-1);
        return doc.id().Value();
    }

    test::TTestSchema FDb{GetParam()};
};

// Follows one order through insert, load, update and delete, checking the statement each step
// produced. A second object does the loading, so that the comparison is between stored values and
// typed ones.
TEST_P(PlatDocDb, OrderRoundTripWithTheGeneratedStatements) {
    const TDateTime date = EncodeDate(2026, 12, 18);
    TPlatDocOne doc(FDb.ConnectionString());
    FillOrder(doc, QStringLiteral("17"), date);
    doc.Insert(-1);
    ASSERT_GT(doc.id().Value(), 0);
    EXPECT_EQ(doc.id().Value(), doc.NewId());
    // After the insert the object counts as unchanged: neither the new key nor the columns just
    // written are left marked for another save.
    EXPECT_FALSE(doc.id().Modified());
    EXPECT_EQ(doc.CountChanged(), 0);

    const QStringList insert = doc.SQL();
    // One opening line, 32 column names, the VALUES line and 32 literals make 66 lines. A column
    // at line n therefore has its value at line n + 33: Reserve is at 23 and its literal at 56.
    ASSERT_EQ(insert.size(), 1 + 32 + 1 + 32);
    EXPECT_EQ(insert.first(), QStringLiteral("INSERT INTO Platechky ("));
    EXPECT_EQ(insert[1], QStringLiteral("PlatNum,"));
    EXPECT_EQ(insert[23], QStringLiteral("Reserve,"));
    EXPECT_EQ(insert[32], QStringLiteral("Date_doc)"));
    EXPECT_EQ(insert[33], QStringLiteral("VALUES ("));
    EXPECT_EQ(insert[34], QStringLiteral("'17',"));
    EXPECT_EQ(insert[35], QStringLiteral("{d '2026-12-18'},"));
    EXPECT_EQ(insert[36], QStringLiteral("'9999999999999.99',"));
    EXPECT_EQ(insert[40], QStringLiteral("'ООО ''Ромашка''',"));
    EXPECT_EQ(insert[56], QStringLiteral("'''''',"));
    EXPECT_EQ(insert.last(), QStringLiteral("'''0''')"));

    // Only the key is set here, so every other value that matches must have come from the table.
    TPlatDocOne loaded(FDb.ConnectionString());
    loaded.id().SetValue(doc.id().Value());
    loaded.Load();
    EXPECT_EQ(loaded.SQL(), Lines(QString::fromUtf8(ExpectedSelect) +
                                  "\nWhere Platechky.id = " + QString::number(doc.id().Value())));
    EXPECT_EQ(Values(loaded), Values(doc));
    EXPECT_EQ(loaded.CountChanged(), 0);

    // Only the changed column is written, its quote doubled.
    loaded.PlatNum().SetValue(QStringLiteral("17'а"));
    loaded.Update(-1);
    // The condition holds the key and also the value PlatNum had when loaded. If someone else had
    // changed it meanwhile, no row would match and the update would be refused.
    EXPECT_EQ(loaded.SQL(), Lines("UPDATE Platechky SET\nPlatNum = '17''а' \nWhere \nid = " +
                                  QString::number(doc.id().Value()) + " AND\nPlatNum = '17'"));
    // The read statement already shows the new number, though SQL() still returns the UPDATE. The
    // first object knows nothing of the change until it loads again.
    EXPECT_EQ(loaded.ReadStatement()->FieldByName(QStringLiteral("Номер"))->AsString(),
              QStringLiteral("17'а"));
    doc.Load();
    EXPECT_EQ(doc.PlatNum().Value(), QStringLiteral("17'а"));

    loaded.Delete(-1);
    // A delete goes by the key alone, with no comparison of old values.
    EXPECT_EQ(loaded.SQL(),
              Lines("DELETE FROM Platechky\nWhere \nid = " + QString::number(doc.id().Value())));
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")), QStringList{"0"});
}

TEST_P(PlatDocDb, ListsADateRangeOrderedByDateAndNumberText) {
    const TDateTime first = EncodeDate(2026, 5, 1);
    InsertOrder(QStringLiteral("before"), first - 1);
    InsertOrder(QStringLiteral("9"), first);
    InsertOrder(QStringLiteral("10"), first);
    InsertOrder(QStringLiteral("end"), first + 2);
    InsertOrder(QStringLiteral("after"), first + 3);

    TPlatDocList list(FDb.ConnectionString());
    list.SetPeriodStart(first + 0.6);  // the time of day does not narrow the range
    list.SetPeriodEnd(first + 2);
    list.Load();
    EXPECT_EQ(list.SQL().mid(list.SQL().size() - 3),
              Lines("Where Platechky.PlatDate >= {d '2026-05-01'}\n"
                    "And Platechky.PlatDate <= {d '2026-05-03'}\nORDER BY Platechky.PlatDate ASC, "
                    "Platechky.PlatNum ASC NULLS FIRST, Platechky.id ASC"));
    QStringList numbers;
    while (!list.ReadStatement()->Eof()) {
        numbers.append(list.PlatNum().Value());
        list.MoveNext();
    }
    EXPECT_EQ(numbers, (QStringList{"10", "9", "end"}));

    QStringList visible;
    for (int i = 0; i < list.ReadStatement()->FieldCount(); ++i) {
        if (list.ReadStatement()->Fields(i)->Visible()) {
            visible.append(list.ReadStatement()->Fields(i)->FieldName());
        }
    }
    EXPECT_EQ(visible, (QStringList{"Номер", "Дата", "Сумма", "Плательщик", "Получатель",
                                    "Состояние", "Списано", "Отправлено"}));

    // Empty ranges leave the values as they were.
    list.PlatNum().SetValue(QStringLiteral("kept"));
    for (const auto& range : {std::pair{first + 2, first}, std::pair{0.0, first + 3}}) {
        list.SetPeriodStart(range.first);
        list.SetPeriodEnd(range.second);
        list.Load();
        EXPECT_TRUE(list.ReadStatement()->Eof());
        EXPECT_EQ(list.PlatNum().Value(), QStringLiteral("kept"));
    }
}

// The list window's list reads the key, what the grid shows and the purpose, nothing else; the
// grid's columns are those of the whole list.
TEST_P(PlatDocDb, ShownOnlyListReadsWhatTheWindowUses) {
    const TDateTime date = EncodeDate(2026, 5, 4);
    TPlatDocOne doc(FDb.ConnectionString());
    FillOrder(doc, QStringLiteral("17"), date);
    doc.Insert(-1);

    TPlatDocList list(FDb.ConnectionString());
    list.SetShownOnly(true);
    list.SetPeriodStart(date);
    list.SetPeriodEnd(date);
    list.Load();
    ASSERT_FALSE(list.ReadStatement()->Eof());
    QStringList fields, visible;
    for (int i = 0; i < list.ReadStatement()->FieldCount(); ++i) {
        const TODBCField* field = list.ReadStatement()->Fields(i);
        fields.append(field->FieldName().toLower());
        if (field->Visible()) {
            visible.append(field->FieldName());
        }
    }
    EXPECT_EQ(fields, (QStringList{"id", "номер", "дата", "сумма", "назначение", "плательщик",
                                   "получатель", "состояние", "списано", "отправлено"}));
    EXPECT_EQ(visible, (QStringList{"Номер", "Дата", "Сумма", "Плательщик", "Получатель",
                                    "Состояние", "Списано", "Отправлено"}));
    EXPECT_EQ(list.id().Value(), doc.id().Value());
    EXPECT_EQ(list.PlatNum().Value(), QStringLiteral("17"));
    EXPECT_EQ(list.description().Value(), doc.description().Value());
    EXPECT_EQ(list.Name_credit().Value(), doc.Name_credit().Value());
    EXPECT_EQ(list.Acc_credit().Value(), QString());
    EXPECT_EQ(list.KBK().Value(), QString());
    // The whole SELECT again for the next Load without the option.
    list.SetShownOnly(false);
    list.Load();
    EXPECT_EQ(list.KBK().Value(), doc.KBK().Value());
}

// Reads run together are one transaction on the write side: nothing to read, a failure inside
// and a plain run all leave the connection as it was, in auto-commit, and later reads work.
TEST_P(PlatDocDb, ReadTogetherLeavesTheConnectionInAutoCommit) {
    const TDateTime day = EncodeDate(2026, 7, 1);
    const int key = InsertOrder(QStringLiteral("3"), day);
    InsertOrder(QStringLiteral("4"), day);
    TPlatDocList list(FDb.ConnectionString());
    list.SetPeriodStart(day);
    list.SetPeriodEnd(day);

    list.ReadTogether([] {});
    EXPECT_EQ(list.WriteConnection()->AutoCommit(), acAutoCommit_On);
    EXPECT_THROW(list.ReadTogether([&list, key] {
        list.PositionOf(key);
        throw std::runtime_error("read failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(list.WriteConnection()->AutoCommit(), acAutoCommit_On);

    int position = -3;
    TPlatDocList::TTotals totals;
    list.ReadTogether([&] {
        position = list.PositionOf(key);
        totals = list.Totals();
    });
    EXPECT_EQ(position, 0);
    EXPECT_EQ(totals.Count, 2);
    EXPECT_EQ(list.WriteConnection()->AutoCommit(), acAutoCommit_On);
    // No read transaction is left open: another connection writes and commits.
    TPlatDocOne order(FDb.ConnectionString());
    order.id().SetValue(key);
    order.Load();
    order.description().SetValue(QStringLiteral("после чтения"));
    order.Update(-1);
    EXPECT_EQ(list.Totals().Count, 2);
}

// Where an order stands in the list is counted by the database, and the count matches the list
// row by row: equal dates and numbers (the key decides), orders without a number (first of
// their day on both databases), the first and the last day of the range.
TEST_P(PlatDocDb, PositionOfAnOrderIsItsRowInTheList) {
    const TDateTime day = EncodeDate(2026, 6, 1);
    const int before = InsertOrder(QStringLiteral("1"), day - 1);
    // Twins of a number, as a database from before numbers were held per year has them.
    for (const QString& number : {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("2"),
                                  QStringLiteral("2"), QStringLiteral("")}) {
        for (int i = 0; i < 2; ++i) {
            FDb.Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate) VALUES ('%1', %2)")
                         .arg(number, TZOLCustomObject::DateLiteral(day + i)));
        }
    }
    for (int i = 0; i < 2; ++i) {
        FDb.Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate) VALUES (NULL, %1)")
                     .arg(TZOLCustomObject::DateLiteral(day + i)));
    }
    const int after = InsertOrder(QStringLiteral("1"), day + 2);

    TPlatDocList list(FDb.ConnectionString());
    list.SetPeriodStart(day);
    list.SetPeriodEnd(day + 1);
    list.Load();
    // Counted from the start, and with the list's length known from the nearer end.
    QStringList listed, expected, counted, fromEnd;
    int row = 0;
    for (TODBCStatement* statement = list.ReadStatement(); !statement->Eof();
         statement->Next(), ++row) {
        const int key = statement->FieldByName(QStringLiteral("id"))->AsInteger();
        TODBCField* number = statement->FieldByName(QStringLiteral("Номер"));
        listed << (number->IsNull() ? QStringLiteral("-") : number->AsString());
        expected << QStringLiteral("%1@%2").arg(key).arg(row);
        counted << QStringLiteral("%1@%2").arg(key).arg(list.PositionOf(key));
        fromEnd << QStringLiteral("%1@%2").arg(key).arg(list.PositionOf(key, nullptr, 12));
    }
    EXPECT_EQ(listed, (QStringList{"-", "", "10", "2", "2", "2", "-", "", "10", "2", "2", "2"}));
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(fromEnd, expected);
    EXPECT_EQ(list.PositionOf(before), -1);
    EXPECT_EQ(list.PositionOf(after), -1);
    EXPECT_EQ(list.PositionOf(999999), -1);

    // A condition of the clerk's: its values are bound before the position's, the count agrees
    // with the narrower list row by row, and an order of the range that fails it is not listed.
    list.SetCondition(QStringLiteral("Platechky.PlatNum = ?"), {TODBCArg(QStringLiteral("2"))});
    list.Load();
    expected.clear();
    counted.clear();
    row = 0;
    for (TODBCStatement* statement = list.ReadStatement(); !statement->Eof();
         statement->Next(), ++row) {
        const int key = statement->FieldByName(QStringLiteral("id"))->AsInteger();
        expected << QStringLiteral("%1@%2").arg(key).arg(row);
        counted << QStringLiteral("%1@%2").arg(key).arg(list.PositionOf(key));
    }
    EXPECT_EQ(row, 6);
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(list.Totals().Count, 6);
    const int tenth =
        FDb.Column(QStringLiteral("SELECT min(id) FROM Platechky WHERE PlatNum = '10'"))
            .value(0)
            .toInt();
    EXPECT_EQ(list.PositionOf(tenth), -1);
    EXPECT_EQ(list.PositionOf(after), -1);
    // A sort of the clerk's, by a column mostly empty, descending: counted in that order too,
    // on the list read by its keys.
    list.SetCondition(QString(), {});
    list.SetOrder({{QStringLiteral("CAST(Platechky.summa AS NUMERIC)"), QStringLiteral("Сумма"),
                    true, true, QStringLiteral("CAST(? AS NUMERIC)")},
                   {QStringLiteral("Platechky.id"), QStringLiteral("id"), true, false}});
    FDb.Exec(QStringLiteral("UPDATE Platechky SET summa = '15.50' WHERE PlatNum = '10'"));
    list.SetPaged(true);
    list.Load();
    expected.clear();
    counted.clear();
    fromEnd.clear();
    row = 0;
    for (TODBCStatement* statement = list.ReadStatement(); !statement->Eof();
         statement->Next(), ++row) {
        const int key = statement->FieldByName(QStringLiteral("id"))->AsInteger();
        expected << QStringLiteral("%1@%2").arg(key).arg(row);
        counted << QStringLiteral("%1@%2").arg(key).arg(list.PositionOf(key));
        fromEnd << QStringLiteral("%1@%2").arg(key).arg(list.PositionOf(key, nullptr, 12));
    }
    EXPECT_EQ(row, 12);
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(fromEnd, expected);
    EXPECT_EQ(list.PositionOf(after), -1);
}

TEST_P(PlatDocDb, LoadOfAMissingKeyChangesNothing) {
    // With one order in the table, a load that ignored the key would find a row and overwrite the
    // typed number.
    InsertOrder(QStringLiteral("1"), EncodeDate(2026, 1, 1));
    TPlatDocOne doc(FDb.ConnectionString());
    doc.PlatNum().SetValue(QStringLiteral("typed"));
    for (int key : {0, 999999}) {
        doc.id().SetValue(key);
        doc.Load();
        EXPECT_EQ(doc.PlatNum().Value(), QStringLiteral("typed"));
        // A load that finds nothing must not clear the mark either, or a later save would leave
        // out the typed number. An unset date reads as 0.0.
        EXPECT_TRUE(doc.PlatNum().Modified());
        EXPECT_EQ(doc.PlatDate().Value(), 0.0);
    }
}

// A write reads the list again, and the position must survive that. Rows are counted from 0, so
// two moves from the first row lead to row 2, the order numbered "3".
TEST_P(PlatDocDb, AfterAWriteTheListStandsOnTheSameRow) {
    const TDateTime day = EncodeDate(2026, 3, 1);
    for (const char* number : {"1", "2", "3", "4"}) {
        InsertOrder(QString::fromLatin1(number), day);
    }
    TPlatDocList list(FDb.ConnectionString());
    list.SetPeriodStart(day);
    list.SetPeriodEnd(day);
    list.Load();
    list.MoveNext();
    list.MoveNext();
    ASSERT_EQ(list.ReadStatement()->RecNo(), 2);
    list.description().SetValue(QStringLiteral("изменено"));
    list.Update(-1);
    EXPECT_EQ(list.ReadStatement()->RecNo(), 2);
    EXPECT_EQ(list.ReadStatement()->FieldByName(QStringLiteral("Номер"))->AsString(),
              QStringLiteral("3"));
    EXPECT_EQ(list.ReadStatement()->FieldByName(QStringLiteral("Назначение"))->AsString(),
              QStringLiteral("изменено"));
}

// An UPDATE of an order another clerk deleted meanwhile writes nothing and says so.
TEST_P(PlatDocDb, UpdateOfADeletedOrderIsRefused) {
    const int key = InsertOrder(QStringLiteral("1"), EncodeDate(2026, 3, 1));
    TPlatDocOne doc(FDb.ConnectionString());
    doc.id().SetValue(key);
    doc.Load();
    FDb.Exec(QStringLiteral("DELETE FROM Platechky"));
    doc.description().SetValue(QStringLiteral("за услуги"));
    // Caught by hand instead of with EXPECT_THROW, because the kind and the message shown to the
    // clerk are checked too.
    try {
        doc.Update(-1);
        FAIL() << "the update of a deleted order reported success";
    } catch (const EZOLUpdateConflict& e) {
        EXPECT_EQ(e.Kind(), ckRowDeleted);
        EXPECT_EQ(e.Message(), QStringLiteral("Платежное поручение удалено другим пользователем"));
    }
    EXPECT_TRUE(doc.description().Modified());  // what was typed stays for another try
    EXPECT_TRUE(FDb.Column(QStringLiteral("SELECT id FROM Platechky")).isEmpty());
}

// Two clerks on one order: the later save of a column the earlier one changed is refused, a
// save of other columns goes through and shows the earlier clerk's change.
TEST_P(PlatDocDb, TwoClerksOnOneOrder) {
    FDb.Exec(
        QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate) VALUES "
                       "('1', {d '2026-03-01'})"));  // every other column NULL
    // The row was written with plain SQL, so no object holds its key; being the only row, it can
    // be looked up.
    const int key = FDb.Column(QStringLiteral("SELECT id FROM Platechky")).first().toInt();
    auto open = [&] {
        auto doc = std::make_unique<TPlatDocOne>(FDb.ConnectionString());
        doc->id().SetValue(key);
        doc->Load();
        return doc;
    };
    // All three must be opened before the first save. Each then remembers the same original
    // values, with the description still empty.
    auto first = open();
    auto second = open();
    auto third = open();

    // NULL columns match their loaded empty values.
    first->description().SetValue(QStringLiteral("первый"));
    first->summa().SetValue(QStringLiteral("10.50"));
    first->Srok_plat().SetValue(EncodeDate(2026, 3, 5));
    first->Update(-1);

    second->description().SetValue(QStringLiteral("второй"));
    try {
        // The condition asks for the empty description this object loaded, but the row now holds
        // "первый". The row still exists, hence ckRowChanged and not ckRowDeleted.
        second->Update(-1);
        FAIL() << "the later save overwrote the earlier one";
    } catch (const EZOLUpdateConflict& e) {
        EXPECT_EQ(e.Kind(), ckRowChanged);
        EXPECT_EQ(e.Message(), QStringLiteral("Платежное поручение изменено другим "
                                              "пользователем после того, как его открыли"));
    }
    EXPECT_EQ(second->description().Value(), QStringLiteral("второй"));
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{QStringLiteral("первый")});

    third->Name_debet().SetValue(QStringLiteral("ООО 'Третий'"));
    // Name_debet is still as it was loaded, so the save succeeds. The row is then read again,
    // which brings in the first clerk's description and date without marking them as changed.
    third->Update(-1);
    EXPECT_EQ(third->description().Value(), QStringLiteral("первый"));
    EXPECT_EQ(third->Srok_plat().Value(), EncodeDate(2026, 3, 5));
    EXPECT_FALSE(third->description().Modified());

    // Saved values are the loaded ones of the next save.
    third->summa().SetValue(QStringLiteral("11.00"));
    // Clears the date. The old value to compare with is 5 March, and the old sum 10.50; this
    // object has both only from the reading after its previous save.
    third->Srok_plat().SetValue(0);
    third->Update(-1);
    first->Name_debet().SetValue(QStringLiteral("первый"));  // also changed by the third
    EXPECT_THROW(first->Update(-1), EZOLUpdateConflict);
    // Loading takes over the row's present values, and the typed name is lost with the old ones.
    // It has to be set again before the second try.
    first->Load();
    first->Name_debet().SetValue(QStringLiteral("первый"));
    first->Update(-1);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT Name_debet FROM Platechky")),
              QStringList{QStringLiteral("первый")});
}

// Texts reach the database as typed, also where the server takes a backslash in '...' for an
// escape (standard_conforming_strings off, a setting of the server or the database): a purpose
// made to end the literal early deletes nothing. A NUL is dropped, and later saves still work.
TEST_P(PlatDocDb, TextsSaveAsTypedWhateverTheServerDoesWithBackslashes) {
    QString connection = FDb.ConnectionString();
    if (FDb.IsPostgres()) {
        connection += QStringLiteral("pqopt={options=-cstandard_conforming_strings=off};");
    }
    FDb.Exec(QStringLiteral("INSERT INTO banks (BIK, Name) VALUES ('044525225', 'Банк')"));
    const int other = InsertOrder(QStringLiteral("2"), EncodeDate(2026, 3, 1));
    const QString hostile = QStringLiteral("\\'; DELETE FROM banks; --");
    TPlatDocOne doc(connection);
    doc.PlatNum().SetValue(QStringLiteral("1\\"));
    doc.PlatDate().SetValue(EncodeDate(2026, 3, 2));
    doc.description().SetValue(hostile);
    doc.Name_debet().SetValue(QStringLiteral("ООО \\\\'Ромашка\\"));
    doc.Insert(-1);
    if (FDb.IsPostgres()) {
        // The session's default is off; the program's own sessions turn it on.
        const std::vector<QStringList> setting =
            TSqlSession(connection)
                .Rows(QStringLiteral("SELECT reset_val, setting FROM pg_settings WHERE name = "
                                     "'standard_conforming_strings'"));
        ASSERT_EQ(setting.size(), 1u);
        EXPECT_EQ(setting[0], (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    }
    const QString rewrite = QStringLiteral("\\'; UPDATE Platechky SET description = 'x'; --");
    doc.description().SetValue(rewrite);
    doc.Update(-1);
    doc.description().SetValue(QStringLiteral("до") + QChar(0) + QStringLiteral("после"));
    doc.Update(-1);
    EXPECT_EQ(doc.description().Value(), QStringLiteral("допосле"));
    doc.Name_debet().SetValue(QStringLiteral("ООО"));
    doc.Update(-1);

    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM banks")), QStringList{"1"});
    TPlatDocOne loaded(FDb.ConnectionString());
    loaded.id().SetValue(doc.id().Value());
    loaded.Load();
    EXPECT_EQ(loaded.PlatNum().Value(), QStringLiteral("1\\"));
    EXPECT_EQ(loaded.description().Value(), QStringLiteral("допосле"));
    loaded.id().SetValue(other);
    loaded.Load();
    EXPECT_EQ(loaded.description().Value(), QString());
}

// Every clerk gets the key of the row they wrote, however the inserts interleave.
TEST_P(PlatDocDb, ConcurrentWritersEachGetTheirOwnKeys) {
    if (!FDb.IsPostgres()) {
        GTEST_SKIP() << "concurrent writers need a server";
    }
    constexpr int Writers = 8;
    constexpr int OrdersEach = 100;
    // Sized before the threads start. Each thread touches only the element with its own number, so
    // no lock is needed.
    std::vector<std::vector<std::pair<int, QString>>> written(Writers);
    std::vector<std::string> failures(Writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        // The writer number is captured by value because the loop goes on changing its variable
        // while the threads run.
        threads.emplace_back([&, w] {
            // An exception that left the thread function would end the whole test program. Its
            // text is kept instead and checked after the join.
            try {
                TPlatDocOne doc(FDb.ConnectionString());
                for (int i = 0; i < OrdersEach; ++i) {
                    const QString number = QStringLiteral("%1-%2").arg(w).arg(i);
                    // The object is used again for the next order, so id still holds the previous
                    // key.
                    doc.id().SetValue(0);
                    doc.PlatNum().SetValue(number);
                    doc.PlatDate().SetValue(EncodeDate(2026, 12, 18));
                    doc.Insert(-1);
                    written[w].emplace_back(doc.id().Value(), number);
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& failure : failures) {
        ASSERT_EQ(failure, std::string());
    }
    QSet<int> keys;
    // Key and number are joined into one text such as "15:3-42". A key handed to the wrong writer
    // would give a pair that the table does not contain.
    QStringList rows = FDb.Column(QStringLiteral("SELECT id || ':' || PlatNum FROM Platechky"));
    QSet<QString> stored(rows.begin(), rows.end());
    for (const auto& writer : written) {
        for (const auto& [key, number] : writer) {
            keys.insert(key);
            EXPECT_TRUE(stored.contains(QString::number(key) + ':' + number)) << key;
        }
    }
    // 8 writers with 100 orders each must give 800 different keys. A key returned twice would make
    // the set smaller.
    EXPECT_EQ(keys.size(), Writers * OrdersEach);
    EXPECT_EQ(rows.size(), Writers * OrdersEach);
}

// The next number is the year's largest all-digit number plus one: its text with the blanks
// around it taken off as the window trims them (every one of them), leading zeros not counted,
// non-numeric numbers and other years' orders left out, twins counted once. Each case is a year.
TEST_P(PlatDocDb, NextNumberFollowsTheLargestAllDigitNumberOfTheYear) {
    struct TCase {
        QStringList Numbers;
        const char* Next;
    };
    std::vector<TCase> cases = {
        {{}, "1"},
        {{"5", "12", "0099"}, "100"},
        {{"3", "17-Б", "12a", "1 2", "-5", "+7", "1.5", "١٢", "", "   ", "\u200b41", "\u001c41"},
         "4"},
        {{"000", "0"}, "1"},
        {{"7", "7", " 7 ", "007"}, "8"},
        {{"9999999999", "99"}, "10000000000"},
    };
    // Every character QString::trimmed takes off, on both sides of a number.
    for (char16_t code = 1; code < 0xFFFF; ++code) {
        const QChar blank(code);
        if (blank.isSpace()) {
            cases.push_back({{QStringLiteral("5"), blank + QStringLiteral("41") + blank}, "42"});
        }
    }
    ASSERT_GT(cases.size(), 25u);
    const int firstYear = 2001;
    QStringList rows;
    for (size_t i = 0; i < cases.size(); ++i) {
        const int year = firstYear + static_cast<int>(i);
        for (const QString& number : cases[i].Numbers) {
            rows << QStringLiteral("('%1', %2)")
                        .arg(number, TZOLCustomObject::DateLiteral(EncodeDate(year, 6, 1)));
        }
    }
    // Larger numbers on the last day before the first year and on the first day after the last.
    const int lastYear = firstYear + static_cast<int>(cases.size()) - 1;
    rows << QStringLiteral("('900', %1)")
                .arg(TZOLCustomObject::DateLiteral(EncodeDate(firstYear - 1, 12, 31)))
         << QStringLiteral("('800', %1)")
                .arg(TZOLCustomObject::DateLiteral(EncodeDate(lastYear + 1, 1, 1)));
    FDb.Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate) VALUES ") +
             rows.join(QStringLiteral(", ")));
    TPlatDocOne doc(FDb.ConnectionString());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(doc.NextNumber(firstYear + static_cast<int>(i)), QString::fromUtf8(cases[i].Next))
            << cases[i].Numbers.join(QLatin1Char('|')).toStdString();
    }
}

// The year's highest number is read from its index, not by reading the year's orders.
TEST_P(PlatDocDb, HighestNumberOfTheYearIsSearchedInItsIndex) {
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(FDb.ConnectionString());
    conn.SetAutoCommit(acAutoCommit_Off);  // one session for the setting and the plan
    conn.Connect();
    TODBCStatement statement;
    statement.SetODBCConnection(&conn);
    statement.SetUniDirectional(true);  // the server's plan is no cursor to scroll
    statement.SetExecuteMethod(emExecDirect);
    if (FDb.IsPostgres()) {
        // The plan of a table too large to read whole.
        statement.SetSQL({QStringLiteral("SET LOCAL enable_seqscan = off")});
        statement.ExecSQL();
    }
    QStringList query = TPlatDoc::HighestNumberQuery(conn.DBMSKind(), 2026);
    ASSERT_FALSE(query.isEmpty());
    query.prepend(FDb.IsPostgres() ? QStringLiteral("EXPLAIN")
                                   : QStringLiteral("EXPLAIN QUERY PLAN"));
    statement.SetSQL(query);
    statement.Open();
    QString plan;
    for (statement.First(); !statement.Eof(); statement.Next()) {
        plan += statement.Fields(statement.FieldCount() - 1)->AsString() + QLatin1Char('\n');
    }
    statement.Close();
    statement.Rollback();
    // A new order's object asks that query first thing, before its connection was ever open.
    InsertOrder(QStringLiteral("41"), EncodeDate(2026, 3, 2));
    TPlatDocOne doc(FDb.ConnectionString());
    EXPECT_EQ(doc.NextNumber(2026), QStringLiteral("42"));
    EXPECT_EQ(doc.WriteStatement()->SQL(), query.mid(1));
    EXPECT_TRUE(plan.contains(QStringLiteral("platechky_numericnumber"), Qt::CaseInsensitive))
        << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("Sort")) ||
                 plan.contains(QStringLiteral("TEMP B-TREE")))
        << plan.toStdString();
}

// A number another clerk saved first in the year gives way to the next free one, and the clerk
// is told; another year's order may hold it; a changed number that is taken is refused.
TEST_P(PlatDocDb, ANumberTakenMeanwhileIsSavedUnderTheNextAndTold) {
    const TDateTime date = EncodeDate(2026, 3, 2);
    InsertOrder(QStringLiteral("7"), EncodeDate(2025, 12, 31));
    TPlatDocOne first(FDb.ConnectionString());
    TPlatDocOne second(FDb.ConnectionString());
    for (TPlatDocOne* doc : {&first, &second}) {
        doc->PlatNum().SetValue(doc->NextNumber(2026));
        doc->PlatDate().SetValue(date);
    }
    ASSERT_EQ(second.PlatNum().Value(), QStringLiteral("1"));
    first.Insert(-1);
    EXPECT_TRUE(first.RenumberedFrom().isEmpty());
    second.Insert(-1);
    EXPECT_EQ(second.PlatNum().Value(), QStringLiteral("2"));
    EXPECT_EQ(second.RenumberedFrom(), QStringLiteral("1"));
    EXPECT_EQ(second.RenumberedText(),
              QStringLiteral("Номер 1 за 2026 год уже есть у другого платежного поручения: "
                             "поручение сохранено под номером 2."));
    InsertOrder(QStringLiteral("7"), date);  // last year's 7 is no twin
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT PlatNum FROM Platechky ORDER BY id")),
              (QStringList{"7", "1", "2", "7"}));

    second.PlatNum().SetValue(QStringLiteral(" 1 "));
    try {
        second.Update(-1);
        FAIL() << "a taken number was saved";
    } catch (const ENumberTaken& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Номер 1 за 2026 год уже есть у другого "
                                              "платежного поручения: поручение не сохранено."));
    }
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT count(*) FROM Platechky WHERE PlatNum = '2'")),
              QStringList{"1"});
}

// Clerks creating orders at the same moment, each with the number proposed to it, never save
// two orders of the year under one number.
TEST_P(PlatDocDb, NewOrdersSavedAtOnceGetNumbersOfTheirOwn) {
    if (!FDb.IsPostgres()) {
        GTEST_SKIP() << "concurrent writers need a server";
    }
    constexpr int Writers = 6;
    constexpr int OrdersEach = 15;
    std::vector<std::string> failures(Writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            try {
                TPlatDocOne doc(FDb.ConnectionString());
                for (int i = 0; i < OrdersEach; ++i) {
                    doc.id().SetValue(0);
                    doc.PlatNum().SetValue(doc.NextNumber(2026));
                    doc.PlatDate().SetValue(EncodeDate(2026, 12, 18));
                    doc.Insert(-1);
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& failure : failures) {
        ASSERT_EQ(failure, std::string());
    }
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT count(DISTINCT PlatNum) || '/' || count(*) FROM "
                                        "Platechky")),
              QStringList{QStringLiteral("%1/%1").arg(Writers * OrdersEach)});
}

// Two saves of one order at the same moment on the server: the one that waited is told the
// order changed, as for any changed order, not the driver's text.
TEST_P(PlatDocDb, SavesOfOneOrderAtOnceEndInTheChangedOrderConflict) {
    if (!FDb.IsPostgres()) {
        GTEST_SKIP() << "a serialization failure is the server's";
    }
    const int id = InsertOrder(QStringLiteral("5"), EncodeDate(2026, 3, 2));
    TPlatDocOne doc(FDb.ConnectionString());
    doc.id().SetValue(id);
    doc.Load();
    std::promise<void> locked;
    std::thread other([&] {
        TODBCEnvironment env;
        TODBCConnection conn;
        conn.SetODBCEnvironment(&env);
        conn.SetConnectionMethod(cmDriverConnect);
        conn.SetConnectionString(FDb.ConnectionString());
        conn.SetAutoCommit(acAutoCommit_Off);
        TODBCStatement statement;
        statement.SetODBCConnection(&conn);
        statement.SetSQLText(
            QStringLiteral("UPDATE Platechky SET summa = 5 WHERE id = %1").arg(id));
        statement.ExecSQL();
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        statement.Commit();
    });
    locked.get_future().wait();
    doc.summa().SetValue(QStringLiteral("7.00"));
    try {
        doc.Update(-1);
        ADD_FAILURE() << "the save went through";
    } catch (const EZOLUpdateConflict& e) {
        EXPECT_EQ(e.Kind(), ckRowChanged);
        EXPECT_EQ(e.Message(), QStringLiteral("Платежное поручение изменено другим "
                                              "пользователем после того, как его открыли"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    other.join();
}

// The kind also ends the test's name, so kinds must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Databases, PlatDocDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace platdoc
