#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <clocale>
#include <functional>
#include <string>

#include "AccessibleTree.h"
#include "BankExchangeActions.h"
#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "DocPrint.h"
#include "ListP.h"
#include "MdiChildren.h"
#include "ODBCField.h"
#include "ODBCGrid.h"
#include "ODBCStmt.h"
#include "ODBCText.h"
#include "OrderBankState.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "ScopedDataHome.h"
#include "ScriptedPrompt.h"
#include "TestSchema.h"
#include "VarsObj.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

// No event loop runs in these tests, so a message put in the queue by PostMessage waits there
// until this call hands it over.
void Deliver() {
    QCoreApplication::sendPostedEvents();
}

// The order windows the list opened (top-level, as no main window is there).
std::vector<TFormPPOnly*> OrderWindows() {
    // Qt promises no order for the top-level widgets. A test with two order windows therefore
    // tells them apart by comparing pointers, not by position.
    std::vector<TFormPPOnly*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TFormPPOnly*>(widget)) {
            windows.push_back(form);
        }
    }
    return windows;
}

void CloseOrderWindows() {
    // OrderWindows returns a vector of its own, so deleting the forms does not disturb the loop.
    // Plain deletion sends the form no close event, so nothing that hangs on closing a window can
    // interrupt the cleanup.
    for (TFormPPOnly* form : OrderWindows()) {
        delete form;
    }
}

// A document run that records what it was started with.
class TRecordingRun : public TDocPrint {
  public:
    // Runs counts the starts, while the other fields hold the values of the latest start only.
    int Runs = 0;
    QString Template, Connection;
    QStringList RunParams;

  protected:
    // The base Run is not called, so nothing is printed. The values are copied at the moment of
    // the start, which lets a test compare what two successive starts were given.
    void Run() override {
        ++Runs;
        Template = TemplateName();
        Connection = ConnectionString();
        RunParams = Params;
    }
};

// The register template in the user's template folder of a data home of its own.
QString PutRegisterTemplate(const test::TScopedDataHome& home) {
    const QString path =
        home.FilePath(QStringLiteral("platdoc/Шаблоны/Реестр платежных поручений.tpl"));
    // QFile::open creates a file but not its folders, and a new data home may have none. The
    // template stays empty: the recording run notes its name and does not read it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

QString IsoDate(TDateTime value) {
    return QDateFromDateTime(value).toString(QStringLiteral("yyyy-MM-dd"));
}

class ListWindow : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override { FDb.CreatePlatechky(); }
    // TearDown comes before the fixture's members are destroyed, so the order windows are gone
    // while the schema they are connected to still exists.
    void TearDown() override { CloseOrderWindows(); }

    int InsertOrder(const QString& number, TDateTime date, const QString& summa,
                    const QString& purpose = QString()) {
        TPlatDocOne doc(FDb.ConnectionString());
        doc.PlatNum().SetValue(number);
        doc.PlatDate().SetValue(date);
        doc.summa().SetValue(summa);
        doc.description().SetValue(purpose);
        doc.Insert(-1);
        return doc.id().Value();
    }
    // A list window from 1 May 1998 on, where the orders of these tests lie; `fresh` keeps the
    // range a new window opens on.
    std::unique_ptr<TListPP> OpenList(bool fresh = false) {
        auto list = std::make_unique<TListPP>();
        list->SetConnectStr(FDb.ConnectionString());
        if (!fresh) {
            list->DateEditStart->SetValue(EncodeDate(1998, 5, 1));
        }
        list->show();
        PostMessage(list.get(), amCreateObject);
        Deliver();
        return list;
    }
    static int CurrentId(TListPP& list) {
        return list.PlatDocList()->ReadStatement()->FieldByName(QStringLiteral("id"))->AsInteger();
    }
    // Texts of one grid column as painted now, by grid row.
    static QStringList Painted(TListPP& list, int dataCol) {
        QStringList texts;
        list.ODBCGrid->OnDrawColumnCell = [&](TCustomODBCGrid*, const QRect&, int col, int,
                                              TODBCField* column, TGridDrawState) {
            if (col == dataCol) {
                QString value = column->AsString();
                Qt::Alignment alignment;
                list.ODBCGridDrawDataCell(list.ODBCGrid, col, column, value, alignment);
                texts << value;
            }
        };
        list.ODBCGrid->grab();
        list.ODBCGrid->OnDrawColumnCell = nullptr;
        return texts;
    }

    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
    // used in this initializer.
    test::TTestSchema FDb{GetParam()};
};

// A new window lists the current month only, not every order since 1998.
TEST_P(ListWindow, FreshListShowsTheCurrentMonthToToday) {
    const QDate now = QDate::currentDate();
    const TDateTime today = DateTimeFromQDate(now);
    const TDateTime monthStart = EncodeDate(now.year(), now.month(), 1);
    InsertOrder(QStringLiteral("old"), monthStart - 1, QStringLiteral("1"));
    InsertOrder(QStringLiteral("7"), monthStart, QStringLiteral("1234.5"),
                QStringLiteral("за услуги"));
    InsertOrder(QStringLiteral("8"), today, QStringLiteral("-1234567.891"));
    InsertOrder(QStringLiteral("later"), today + 1, QStringLiteral("1"));
    auto list = OpenList(true);

    EXPECT_EQ(list->windowTitle(), QStringLiteral("Список платежных поручений"));
    EXPECT_EQ(list->DateEditStart->Value(), monthStart);
    EXPECT_EQ(int(list->DateEditEnd->Value()), int(today));
    EXPECT_EQ(list->DateEditEnd->MasterDateEdit(), list->DateEditStart);
    ASSERT_NE(list->PlatDocList(), nullptr);
    EXPECT_EQ(list->ODBCGrid->ODBCStatement(), list->PlatDocList()->ReadStatement());
    EXPECT_EQ(list->ODBCGrid->ColCount(), 9);
    EXPECT_EQ(list->ODBCGrid->RowCount(), 3);
    const int widths[] = {50, 65, 100, 150, 150, 75};
    for (int col : {1, 2, 4, 5, 6}) {
        EXPECT_EQ(list->ODBCGrid->ColWidths(col), widths[col - 1]);
    }
    // The amount column holds the largest amount whole; the last column reaches the edge.
    EXPECT_GT(list->ODBCGrid->ColWidths(3),
              list->ODBCGrid->fontMetrics().horizontalAdvance("9,999,999,999,999.99"));
    EXPECT_GE(list->ODBCGrid->ColWidths(7), 65);
    // No column is off-screen at the window's first size.
    const int last = list->ODBCGrid->ColCount() - 1;
    EXPECT_GE(list->ODBCGrid->CellRect(last, 0).right() + 2, list->ODBCGrid->viewport()->width());
    EXPECT_LE(list->ODBCGrid->CellRect(last, 0).right(), list->ODBCGrid->viewport()->width());
    EXPECT_EQ(list->ODBCGrid->LeftCol(), 1);
    EXPECT_EQ(Painted(*list, 1), QStringList({"7", "8"}));
    // Amounts cut to two digits, never rounded, with "," between thousands.
    EXPECT_EQ(Painted(*list, 3), QStringList({"1,234.50", "-1,234,567.89"}));
    EXPECT_EQ(list->ODBCText->DisplayText(), QStringLiteral("за услуги"));
    QTest::keyClick(list->ODBCGrid, Qt::Key_Down);
    EXPECT_EQ(list->ODBCText->DisplayText(), QString());  // the second order has no purpose
}

// Under the Russian locale psqlODBC writes "1234,56"; the list still shows the amounts right.
TEST_P(ListWindow, AmountsUnderTheRussianLocale) {
    // With a null locale the call only asks for the current name. The result is copied because a
    // later setlocale may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) {
        GTEST_SKIP() << "no ru_RU.UTF-8 locale";
    }
    InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 1), QStringLiteral("100.00"));
    InsertOrder(QStringLiteral("2"), EncodeDate(2020, 1, 2), QStringLiteral("1234.56"));
    auto list = OpenList();
    const QStringList painted = Painted(*list, 3);
    // The locale belongs to the whole process and would change number formats in later tests, so
    // it is put back as soon as the cells are collected.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(painted, QStringList({"100.00", "1,234.56"}));
}

// Numbers and dates have one form in a session: "1 234 567,89" and "31.12.2026" in a Russian
// one (run so by ctest), "1,234,567.89" and "31/12/2026" under C; the list's grid, its totals,
// its date edits and an order's amount alike.
TEST_P(ListWindow, NumbersAndDatesHaveTheSessionsOneForm) {
    const bool russian = QLocale::system().language() == QLocale::Russian;
    const QString amount =
        russian ? QStringLiteral("1\u00a0234\u00a0567,89") : QStringLiteral("1,234,567.89");
    const QString date = russian ? QStringLiteral("31.12.2026") : QStringLiteral("31/12/2026");
    const int key =
        InsertOrder(QStringLiteral("1"), EncodeDate(2026, 12, 31), QStringLiteral("1234567.89"));
    auto list = OpenList();
    list->DateEditEnd->SetValue(EncodeDate(2026, 12, 31));
    list->SBListClick();
    EXPECT_EQ(Painted(*list, 3), QStringList{amount});
    EXPECT_EQ(list->LabelTotals->text(),
              QStringLiteral("Итого поручений: 1, на сумму %1").arg(amount));
    EXPECT_EQ(list->DateEditEnd->text(), date);
    QString shownDate = FormatShortDate(EncodeDate(2026, 12, 31));
    EXPECT_EQ(shownDate, date);

    TFormPPOnly order;
    order.SetConnectStr(FDb.ConnectionString());
    PostMessage(&order, amCreateObject);
    PostMessage(&order, amLoadOrder, 0, key);
    Deliver();
    EXPECT_EQ(order.CESumma->text(), amount);
    EXPECT_EQ(order.DateEdit1->text(), date);
}

// The search finds its text in the number, the recipient, the recipient's INN or the purpose,
// "%" and "_" as themselves; the status narrows to the bank's state; both hold for the totals
// and for "Получить список".
TEST_P(ListWindow, SearchAndStatusNarrowTheList) {
    const auto order = [&](const char* number, const char* recipient, const char* inn,
                           const char* purpose, const char* summa) {
        TPlatDocOne doc(FDb.ConnectionString());
        doc.PlatNum().SetValue(QString::fromUtf8(number));
        doc.PlatDate().SetValue(EncodeDate(2020, 1, 1));
        doc.summa().SetValue(QString::fromUtf8(summa));
        doc.Name_credit().SetValue(QString::fromUtf8(recipient));
        doc.Inn_credit().SetValue(QString::fromUtf8(inn));
        doc.description().SetValue(QString::fromUtf8(purpose));
        doc.Insert(-1);
        return doc.id().Value();
    };
    order("11", "АО \"Лютик\"", "7812014560", "Аренда за март", "100");
    const int second = order("12", "ООО Ромашка", "7701234560", "Скидка 5% за объем", "200");
    order("135", "ИП Петров", "500100732259", "Оплата_по счету", "300");
    MarkOrdersSent(FDb.ConnectionString(), {second}, QDate(2020, 1, 2));
    auto list = OpenList();
    const auto numbers = [&] { return Painted(*list, 1); };
    struct Case {
        const char* Search;
        int Status;
        QStringList Numbers;
    };
    const Case cases[] = {
        {"", 0, {"11", "12", "135"}},
        {"Лютик", 0, {"11"}},
        {"лютик", 0, {"11"}},
        {"РОМАШКА", 0, {"12"}},
        {"ромАшка", 0, {"12"}},
        {"7701", 0, {"12"}},
        {"13", 0, {"135"}},
        {"5%", 0, {"12"}},
        {"%", 0, {"12"}},
        {"_", 0, {"135"}},
        {"", 1, {"11", "135"}},
        {"", 2, {"12"}},
        {"", 3, {}},
        {"Оплата", 2, {}},
    };
    for (const Case& c : cases) {
        list->EditSearch->setText(QString::fromUtf8(c.Search));
        list->CBStatus->setCurrentIndex(c.Status);
        QTest::keyClick(list->EditSearch, Qt::Key_Return);
        EXPECT_EQ(numbers(), c.Numbers) << c.Search << " " << c.Status;
    }
    list->EditSearch->setText(QStringLiteral("Ромашка"));
    list->CBStatus->setCurrentIndex(0);
    list->SBList->click();
    EXPECT_EQ(numbers(), QStringList{"12"});
    EXPECT_EQ(list->LabelTotals->text(), QStringLiteral("Итого поручений: 1, на сумму 200.00"));
}

// A double click on a title orders by that column, a second one turns the order; the amount
// as a number. The cursor stays on its order.
TEST_P(ListWindow, TitlesSortTheList) {
    InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 3), QStringLiteral("9.50"));
    const int middle =
        InsertOrder(QStringLiteral("2"), EncodeDate(2020, 1, 1), QStringLiteral("100"));
    InsertOrder(QStringLiteral("3"), EncodeDate(2020, 1, 2), QStringLiteral("20"));
    auto list = OpenList();
    EXPECT_EQ(Painted(*list, 1), (QStringList{"2", "3", "1"}));
    while (CurrentId(*list) != middle) {
        list->PlatDocList()->MoveNext();
    }
    list->SortByColumn(3);
    EXPECT_EQ(Painted(*list, 1), (QStringList{"1", "3", "2"}));
    EXPECT_EQ(CurrentId(*list), middle);
    list->SortByColumn(3);
    EXPECT_EQ(Painted(*list, 1), (QStringList{"2", "3", "1"}));
    list->SortByColumn(1);
    EXPECT_EQ(Painted(*list, 1), (QStringList{"1", "2", "3"}));
}

TEST_P(ListWindow, GetListRereadsTheDateEdits) {
    InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 1), QStringLiteral("1"));
    InsertOrder(QStringLiteral("2"), EncodeDate(2020, 2, 1), QStringLiteral("2"));
    auto list = OpenList();
    ASSERT_EQ(list->ODBCGrid->RowCount(), 3);
    // The new start lies between the two orders. Of 1 January and 1 February only the second
    // remains, and RowCount falls from 3 to 2 once the button reads the list again.
    list->DateEditStart->SetValue(EncodeDate(2020, 1, 15));
    list->SBList->click();
    EXPECT_EQ(list->ODBCGrid->RowCount(), 2);
    EXPECT_EQ(Painted(*list, 1), QStringList({"2"}));
}

TEST_P(ListWindow, SavedOrderRefreshesEveryListAndMovesToIt) {
    for (int day = 1; day <= 5; ++day) {
        InsertOrder(QString::number(day), EncodeDate(2020, 3, day), QStringLiteral("10"));
    }
    auto first = OpenList();
    auto second = OpenList();
    const int key = InsertOrder(QStringLiteral("3a"), EncodeDate(2020, 3, 3), QStringLiteral("5"));
    for (TListPP* list : {first.get(), second.get()}) {
        // The key travels in the last argument, LParam; the one before it is unused here and is 0.
        PostMessage(list, amOrderSaved, 0, key);
    }
    Deliver();
    for (TListPP* list : {first.get(), second.get()}) {
        EXPECT_EQ(CurrentId(*list), key);
        EXPECT_EQ(list->ODBCGrid->RowCount(), 7);
        // Row 0 holds the titles and rows 1 to 3 the orders of 1 to 3 March, so the new order,
        // also of 3 March, follows them in row 4. Six orders and the titles make the 7 rows
        // checked above.
        EXPECT_EQ(list->ODBCGrid->Row(), 4);
        // A refresh must not reset the columns to other widths.
        EXPECT_EQ(list->ODBCGrid->ColWidths(5), 150);
    }

    // An order outside the range: the refreshed list ends at its end.
    const int outside =
        InsertOrder(QStringLiteral("x"), EncodeDate(1990, 1, 1), QStringLiteral("5"));
    PostMessage(first.get(), amOrderSaved, 0, outside);
    Deliver();
    // No row has the key, so the search runs through all six orders and leaves the statement at
    // its end, with the grid on row 6, the last order.
    EXPECT_TRUE(first->PlatDocList()->ReadStatement()->Eof());
    EXPECT_EQ(first->ODBCGrid->Row(), 6);
}

TEST_P(ListWindow, TotalsAreCarriedAcrossSavesAndDeletesOfOneOrder) {
    // A searched range: a change moves an order in or out by its date and by its purpose.
    std::vector<int> keys;
    for (int day = 1; day <= 4; ++day) {
        keys.push_back(InsertOrder(QString::number(day), EncodeDate(2020, 3, day),
                                   QStringLiteral("10.10"), QStringLiteral("аренда")));
    }
    const int other = InsertOrder(QStringLiteral("9"), EncodeDate(2020, 3, 9), QStringLiteral("1"),
                                  QStringLiteral("прочее"));
    const auto search = [](TListPP& list) {
        list.EditSearch->setText(QStringLiteral("Аренда"));
        list.SBList->click();
    };
    auto list = OpenList();
    search(*list);
    ASSERT_EQ(list->LabelTotals->text(), QStringLiteral("Итого поручений: 4, на сумму 40.40"));
    const auto edit = [this](int key, const std::function<void(TPlatDocOne&)>& change) {
        TPlatDocOne doc(FDb.ConnectionString());
        doc.id().SetValue(key);
        doc.Load();
        change(doc);
        doc.Update(-1);
    };
    struct TCase {
        const char* What;
        int Key;  // 0: a new order
        std::function<int()> Write;
        bool Deleted;
    };
    const TCase cases[] = {
        {"amount of three fraction digits", keys[0],
         [&] {
             edit(keys[0],
                  [](TPlatDocOne& doc) { doc.summa().SetValue(QStringLiteral("12.345")); });
             return keys[0];
         },
         false},
        {"out of the range", keys[1],
         [&] {
             edit(keys[1],
                  [](TPlatDocOne& doc) { doc.PlatDate().SetValue(EncodeDate(1990, 1, 1)); });
             return keys[1];
         },
         false},
        {"back into the range, negative", keys[1],
         [&] {
             edit(keys[1], [](TPlatDocOne& doc) {
                 doc.PlatDate().SetValue(EncodeDate(2020, 3, 2));
                 doc.summa().SetValue(QStringLiteral("-0.5"));
             });
             return keys[1];
         },
         false},
        {"no longer found", keys[2],
         [&] {
             edit(keys[2],
                  [](TPlatDocOne& doc) { doc.description().SetValue(QStringLiteral("x")); });
             return keys[2];
         },
         false},
        {"found now", other,
         [&] {
             edit(other, [](TPlatDocOne& doc) {
                 doc.description().SetValue(QStringLiteral("аренда склада"));
             });
             return other;
         },
         false},
        {"a new order", 0,
         [&] {
             return InsertOrder(QStringLiteral("5"), EncodeDate(2020, 3, 5),
                                QStringLiteral("1000000000000.01"), QStringLiteral("аренда"));
         },
         false},
        {"deleted", keys[3],
         [&] {
             FDb.Exec(QStringLiteral("DELETE FROM Platechky WHERE id = %1").arg(keys[3]));
             return keys[3];
         },
         true},
    };
    constexpr qintptr Writer = 77;
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.What);
        SendMessage(list.get(), amOrderChanging, item.Deleted ? 0 : Writer, item.Key);
        const int key = item.Write();
        PostMessage(list.get(), item.Deleted ? amOrderDeleted : amOrderSaved,
                    item.Deleted ? 0 : Writer, key);
        Deliver();
        auto fresh = OpenList();
        search(*fresh);
        EXPECT_EQ(list->LabelTotals->text(), fresh->LabelTotals->text());
    }
    const QString carried = list->LabelTotals->text();
    EXPECT_TRUE(carried.startsWith(QStringLiteral("Итого поручений: 4, ")));

    // The list counts what it read: a change of another's goes unseen by a carried save and is
    // taken in when the list is read anew, as it is after a save it was not told of beforehand.
    FDb.Exec(QStringLiteral("UPDATE Platechky SET summa = 20 WHERE id = %1").arg(keys[0]));
    SendMessage(list.get(), amOrderChanging, Writer, keys[1]);
    PostMessage(list.get(), amOrderSaved, Writer, keys[1]);
    Deliver();
    EXPECT_EQ(list->LabelTotals->text(), carried);
    PostMessage(list.get(), amOrderSaved, Writer, keys[1]);
    Deliver();
    auto fresh = OpenList();
    search(*fresh);
    EXPECT_EQ(list->LabelTotals->text(), fresh->LabelTotals->text());
    EXPECT_NE(list->LabelTotals->text(), carried);
}

TEST_P(ListWindow, ASaveKeepsThePlaceTheListReadUnlessTheOrderMoved) {
    // Where the place is kept, another user's order comes in once the list was read, after the
    // saved one by date and before it by amount: the kept place ignores it, where a count from
    // either end would see it. Elsewhere the place is counted anew: the order's place now.
    struct TCase {
        const char* What;
        bool ByAmount;
        std::function<void(TPlatDocOne&)> Change;
        bool Kept;
    };
    const TCase cases[] = {
        {"same keys", false,
         [](TPlatDocOne& doc) { doc.description().SetValue(QStringLiteral("правка")); }, true},
        {"a later date", false,
         [](TPlatDocOne& doc) { doc.PlatDate().SetValue(EncodeDate(2020, 3, 6)); }, false},
        {"an earlier day, before its order by number", false,
         [](TPlatDocOne& doc) {
             doc.PlatDate().SetValue(EncodeDate(2020, 3, 2));
             doc.PlatNum().SetValue(QStringLiteral("0"));
         },
         false},
        {"sorted by amount, the purpose changed", true,
         [](TPlatDocOne& doc) { doc.description().SetValue(QStringLiteral("правка")); }, true},
        {"sorted by amount, the amount changed", true,
         [](TPlatDocOne& doc) { doc.summa().SetValue(QStringLiteral("45")); }, false},
    };
    constexpr qintptr Writer = 7;
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.What);
        FDb.Exec(QStringLiteral("DELETE FROM Platechky"));
        int saved = 0;
        for (int day = 1; day <= 5; ++day) {
            const int key = InsertOrder(QString::number(day), EncodeDate(2020, 3, day),
                                        QString::number(60 - 10 * day));
            saved = day == 4 ? key : saved;
        }
        auto list = OpenList();
        while (CurrentId(*list) != saved) {
            list->PlatDocList()->MoveNext();
        }
        if (item.ByAmount) {
            list->SortByColumn(3);
        }
        TODBCStatement* statement = list->PlatDocList()->ReadStatement();
        const std::int64_t read = statement->RecNo();
        if (item.Kept) {
            InsertOrder(QStringLiteral("9"), EncodeDate(2020, 3, 4), QStringLiteral("15"));
        }

        SendMessage(list.get(), amOrderChanging, Writer, saved);
        TPlatDocOne doc(FDb.ConnectionString());
        doc.id().SetValue(saved);
        doc.Load();
        item.Change(doc);
        doc.Update(-1);
        PostMessage(list.get(), amOrderSaved, Writer, saved);
        Deliver();

        EXPECT_EQ(CurrentId(*list), saved);
        EXPECT_EQ(statement->RecNo(), item.Kept ? read : list->PlatDocList()->PositionOf(saved));
        if (!item.Kept) {
            EXPECT_NE(statement->RecNo(), read);
        }
    }
}

TEST_P(ListWindow, NewAndOpenPostToAnOrderWindow) {
    const int key =
        InsertOrder(QStringLiteral("42"), EncodeDate(2020, 1, 1), QStringLiteral("100.25"));
    auto list = OpenList();
    list->SBEdit->click();
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 1u);
    TFormPPOnly* order = OrderWindows().front();
    EXPECT_EQ(order->ConnectStr(), FDb.ConnectionString());
    ASSERT_NE(order->PlatDoc(), nullptr);
    EXPECT_EQ(order->PlatDoc()->id().Value(), key);
    EXPECT_EQ(order->edNumber->text(), QStringLiteral("42"));

    // By keyboard: Enter opens the current order, Insert starts a new one.
    list->ODBCGrid->setFocus();
    QTest::keyClick(list->ODBCGrid, Qt::Key_Return);
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 2u);
    for (TFormPPOnly* window : OrderWindows()) {
        if (window != order) {
            EXPECT_EQ(window->PlatDoc()->id().Value(), key);
            delete window;
        }
    }

    // By mouse: a double click on the order's row opens it, one below the rows opens nothing.
    const QRect cell = list->ODBCGrid->CellRect(2, 1);
    QTest::mouseDClick(list->ODBCGrid->viewport(), Qt::LeftButton, {},
                       QPoint(cell.center().x(), cell.bottom() + 20));
    Deliver();
    EXPECT_EQ(OrderWindows().size(), 1u);
    QTest::mouseDClick(list->ODBCGrid->viewport(), Qt::LeftButton, {}, cell.center());
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 2u);
    for (TFormPPOnly* window : OrderWindows()) {
        if (window != order) {
            EXPECT_EQ(window->PlatDoc()->id().Value(), key);
            delete window;
        }
    }

    QTest::keyClick(list->ODBCGrid, Qt::Key_Insert);
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 2u);
    for (TFormPPOnly* window : OrderWindows()) {
        if (window != order) {
            ASSERT_NE(window->PlatDoc(), nullptr);
            EXPECT_EQ(window->PlatDoc()->id().Value(), 0);  // a new, unsaved order
        }
    }
}

// A copy is a new draft of today with the year's next number and the source's requisites; the
// source stays as it was. Ctrl+D, the button and the menu item make it.
TEST_P(ListWindow, CopyOpensADraftOfTodayWithTheNextNumber) {
    const QDate today = QDate::currentDate();
    InsertOrder(QStringLiteral("9"), DateTimeFromQDateTime(QDateTime(today, QTime(0, 0))),
                QStringLiteral("1"));
    const int source = InsertOrder(QStringLiteral("41"), EncodeDate(2020, 3, 4),
                                   QStringLiteral("1234.5"), QStringLiteral("Аренда за март"));
    FDb.Exec(QStringLiteral("UPDATE Platechky SET Name_credit = 'АО \"Лютик\"', "
                            "Inn_credit = '7812014560', Srok_plat = PlatDate WHERE id = %1")
                 .arg(source));
    ScopedScriptedPrompt prompt;
    auto list = OpenList();
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    list->ODBCGrid->setFocus();
    while (CurrentId(*list) != source) {
        list->PlatDocList()->MoveNext();
    }

    QTest::keyClick(list->ODBCGrid, Qt::Key_D, Qt::ControlModifier);
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 1u);
    TFormPPOnly* copy = OrderWindows().front();
    ASSERT_NE(copy->PlatDoc(), nullptr);
    EXPECT_EQ(copy->PlatDoc()->id().Value(), 0);
    EXPECT_EQ(copy->edNumber->text(), QStringLiteral("10"));
    EXPECT_EQ(QDateFromDateTime(copy->DateEdit1->Value()), today);
    EXPECT_EQ(QDateFromDateTime(copy->deSrokPlat->Value()), today);
    EXPECT_EQ(copy->mmPoluch->toPlainText(), QStringLiteral("АО \"Лютик\""));
    EXPECT_EQ(copy->edInnPoluch->text(), QStringLiteral("7812014560"));
    EXPECT_EQ(copy->mmNaznPlat->toPlainText(), QStringLiteral("Аренда за март"));
    EXPECT_EQ(copy->CESumma->Value(), QStringLiteral("1234.50"));
    EXPECT_TRUE(copy->HasUnsavedChanges());  // closing the draft asks before it is lost

    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);  // save in spite of the requisites' errors
    ASSERT_TRUE(copy->SBSaveClick());
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT PlatNum FROM Platechky ORDER BY id")),
              (QStringList{"9", "41", "10"}));
    EXPECT_EQ(
        FDb.Column(QStringLiteral("SELECT description FROM Platechky WHERE id = %1").arg(source)),
        QStringList{"Аренда за март"});
    CloseOrderWindows();

    // The button and the menu item do the same.
    Deliver();
    while (CurrentId(*list) != source) {
        list->PlatDocList()->MoveNext();
    }
    list->SBCopy->click();
    list->PMCopy->trigger();
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 2u);
    for (TFormPPOnly* window : OrderWindows()) {
        EXPECT_EQ(window->PlatDoc()->id().Value(), 0);
        EXPECT_EQ(window->edNumber->text(), QStringLiteral("11"));
        EXPECT_EQ(window->mmNaznPlat->toPlainText(), QStringLiteral("Аренда за март"));
    }
}

// The next list, after a restart too, opens with the range and the size of the last one; an
// end that was today follows the days.
TEST_P(ListWindow, TheRangeAndTheSizeAreKeptBetweenStarts) {
    {
        auto list = OpenList();
        list->DateEditStart->SetValue(EncodeDate(2020, 1, 1));
        list->DateEditEnd->SetValue(EncodeDate(2020, 6, 30));
        list->resize(720, 480);
        list->close();
    }
    {
        auto list = OpenList(true);
        EXPECT_EQ(IsoDate(list->DateEditStart->Value()), QStringLiteral("2020-01-01"));
        EXPECT_EQ(IsoDate(list->DateEditEnd->Value()), QStringLiteral("2020-06-30"));
        EXPECT_EQ(list->size(), QSize(720, 480));
        EXPECT_EQ(IsoDate(list->PlatDocList()->PeriodEnd()), QStringLiteral("2020-06-30"));
        list->DateEditEnd->SetValue(DateTimeFromQDateTime(QDateTime::currentDateTime()));
        list->close();
    }
    QSettings(QStringLiteral("platdoc"), QStringLiteral("platdoc"))
        .setValue(QStringLiteral("OrderList/PeriodEnd"), QStringLiteral("2021-03-03"));
    auto list = OpenList(true);
    EXPECT_EQ(QDateFromDateTime(list->DateEditEnd->Value()), QDate::currentDate());
    QSettings(QStringLiteral("platdoc"), QStringLiteral("platdoc"))
        .remove(QStringLiteral("OrderList"));
}

TEST_P(ListWindow, OpenOnAnEmptyListShowsTheDefaults) {
    auto list = OpenList();
    // The grid keeps one row under the titles even without orders, so 2 here does not mean that an
    // order was found.
    ASSERT_EQ(list->ODBCGrid->RowCount(), 2);
    EXPECT_EQ(list->LabelTotals->text(), QStringLiteral("Итого поручений: 0, на сумму 0.00"));
    // No phantom row: below the titles the grid is its background alone.
    const QImage image = list->ODBCGrid->viewport()->grab().toImage();
    // The rectangle is cut to the image because a cell may reach past the viewport, and
    // QImage::pixel gives no valid colour for a point outside.
    const QRect row =
        list->ODBCGrid->CellRect(0, 1).united(list->ODBCGrid->CellRect(4, 1)) & image.rect();
    const QRgb background = image.pixel(row.center());
    // The pixels along the middle of the row are compared with the one at its centre, so text, a
    // column line or a partial highlight crossing it would show. ASSERT stops at the first
    // difference instead of reporting hundreds.
    for (int x = row.left(); x <= row.right(); ++x) {
        ASSERT_EQ(image.pixel(x, row.center().y()), background) << x;
    }
    list->PMEdit->trigger();
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 1u);
    // The key an empty list reads is 0: no order has it, so the window keeps its defaults.
    TFormPPOnly* order = OrderWindows().front();
    ASSERT_NE(order->PlatDoc(), nullptr);
    EXPECT_EQ(order->PlatDoc()->id().Value(), 0);
    EXPECT_EQ(order->edVidOp->text(), QStringLiteral("01"));
}

TEST_P(ListWindow, ListQueryFailureIsShownAndTheWindowStays) {
    InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 1), QStringLiteral("1"));
    auto list = OpenList();
    // The prompt is installed after the list has opened, so its history begins with the failing
    // read and must hold exactly one entry.
    ScopedScriptedPrompt prompt;
    FDb.Exec(QStringLiteral("DROP TABLE Platechky"));
    list->SBList->click();
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History().front().Kind, PromptKind::Error);
    EXPECT_TRUE(list->isVisible());
}

// A picture of the list as a clerk sees it, for looking at after a run.
TEST_P(ListWindow, Screenshot) {
    for (int i = 1; i <= 30; ++i) {
        TPlatDocOne doc(FDb.ConnectionString());
        doc.PlatNum().SetValue(QString::number(i));
        // The remainder spreads the thirty orders over seven days: order 7 falls on 1 December,
        // order 8 on 2 December, order 13 on 7 December.
        doc.PlatDate().SetValue(EncodeDate(2026, 12, 1) + i % 7);
        // Only %1 is replaced and ".5" stays as text: order 1 gets 1234.5 and order 30 gets
        // 37020.5.
        doc.summa().SetValue(QStringLiteral("%1.5").arg(i * 1234));
        doc.Name_debet().SetValue(QStringLiteral("ООО \"Ромашка\""));
        doc.Name_credit().SetValue(QStringLiteral("АО \"Поставщик %1\"").arg(i));
        doc.description().SetValue(QStringLiteral("Оплата по счёту №%1").arg(i));
        doc.Insert(-1);
    }
    auto list = OpenList();
    list->activateWindow();
    list->ODBCGrid->setFocus();
    QTest::keyClick(list->ODBCGrid, Qt::Key_Down);
    const QString dir = QStringLiteral(PLATDOC_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The database kind is part of the file name, so the runs do not overwrite each other's
    // picture.
    EXPECT_TRUE(list->grab().save(dir + QStringLiteral("/list-window-%1.png").arg(GetParam())));
}

// The register covers the range the grid shows: date edits changed without listing anew do not
// count until the list is read again.
TEST_P(ListWindow, RegisterIsPrintedForTheRangeTheGridShows) {
    const test::TScopedDataHome home;
    const QString path = PutRegisterTemplate(home);
    auto list = OpenList();
    auto run = std::make_unique<TRecordingRun>();
    // The reference is taken before the move, as the pointer is empty afterwards. The list then
    // owns the run, so recorded may be used only while the list lives.
    TRecordingRun& recorded = *run;
    list->SetDocPrint(std::move(run));
    const QString today = IsoDate(list->DateEditEnd->Value());
    list->DateEditStart->SetValue(EncodeDate(2020, 1, 15));
    // The edit already says 15 January 2020, but the grid was read from 1 May 1998, so the run
    // must still receive 1998-05-01. After the list button the same action passes 2020-01-15.
    list->PMRegister->trigger();
    ASSERT_EQ(recorded.Runs, 1);
    EXPECT_EQ(recorded.Template, path);
    EXPECT_EQ(recorded.Connection, FDb.ConnectionString());
    EXPECT_EQ(recorded.RunParams, (QStringList{"1998-05-01", today}));
    list->SBList->click();
    list->PMRegister->trigger();
    EXPECT_EQ(recorded.RunParams, (QStringList{"2020-01-15", today}));
}

TEST(ListWindowAlone, RegisterWithoutItsTemplateSaysWhereItWasLookedFor) {
    const test::TScopedDataHome home;
    ScopedScriptedPrompt prompt;
    TListPP list;
    list.SetConnectStr(QStringLiteral("DSN=nowhere;"));
    auto run = std::make_unique<TRecordingRun>();
    TRecordingRun& recorded = *run;
    list.SetDocPrint(std::move(run));
    // The data home holds no template, so printing has to end with one error before the run is
    // started. That is why Runs stays 0.
    list.PrintRegister();
    EXPECT_EQ(recorded.Runs, 0);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_TRUE(prompt->History()[0].Text.contains(
        QStringLiteral("Файл Реестр платежных поручений.tpl искали в папках:")))
        << prompt->History()[0].Text.toStdString();
}

TEST_P(ListWindow, TotalsLineAndRightAlignedAmounts) {
    InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 1), QStringLiteral("1234.5"));
    InsertOrder(QStringLiteral("2"), EncodeDate(2020, 1, 2), QStringLiteral("-0.01"));
    InsertOrder(QStringLiteral("3"), EncodeDate(2020, 1, 3), QStringLiteral("9999999999999.99"));
    InsertOrder(QStringLiteral("4"), EncodeDate(1990, 1, 3), QStringLiteral("7"));  // outside
    auto list = OpenList();
    // Exact: a double would lose the cents of a 14-digit sum.
    EXPECT_EQ(list->LabelTotals->text(),
              QStringLiteral("Итого поручений: 3, на сумму 10,000,000,001,234.48"));
    // The statement stands on the first order, whose amount is 1234.5. The alignment starts as
    // left, so the right flag can only come from the call.
    QString value = list->PlatDocList()->ReadStatement()->Fields(3)->AsString();
    Qt::Alignment alignment = Qt::AlignLeft;
    list->ODBCGridDrawDataCell(list->ODBCGrid, 3, nullptr, value, alignment);
    EXPECT_TRUE(alignment & Qt::AlignRight);
    EXPECT_EQ(value, QStringLiteral("1,234.50"));
}

// Stands in for the main window: keeps what is posted to it, to relay it by hand.
class TMainRecorder : public QWidget {
  public:
    // Registering itself as the main form makes the lists post their messages here. The destructor
    // withdraws it, so no later window posts to a widget that is gone.
    TMainRecorder() { SetMainForm(this, nullptr); }
    ~TMainRecorder() override { SetMainForm(nullptr, nullptr); }
    std::vector<std::pair<int, qintptr>> Posted;

  protected:
    bool event(QEvent* event) override {
        if (const TWindowMessage* m = TWindowMessage::From(event)) {
            if (m->Msg() != amOrderChanging) {  // sent, not posted
                Posted.emplace_back(m->Msg(), m->LParam());
            }
            return true;
        }
        return QWidget::event(event);
    }
};

// Delete asks, deletes the current order, refreshes the lists and closes its open window.
TEST_P(ListWindow, DeleteAsksAndRemovesTheOrderEverywhere) {
    InsertOrder(QStringLiteral("14"), EncodeDate(2019, 12, 31), QStringLiteral("50"));
    const int first =
        InsertOrder(QStringLiteral("15"), EncodeDate(2020, 1, 1), QStringLiteral("100"));
    const int next =
        InsertOrder(QStringLiteral("16"), EncodeDate(2020, 1, 2), QStringLiteral("200"));
    TMainRecorder main;
    ScopedScriptedPrompt prompt;
    auto list = OpenList();
    auto other = OpenList();
    list->PlatDocList()->ReadStatement()->Next();
    list->SBEdit->click();
    Deliver();
    ASSERT_EQ(OrderWindows().size(), 1u);
    QPointer<TFormPPOnly> order = OrderWindows().front();
    order->mmNaznPlat->setPlainText(QStringLiteral("не сохранено"));
    prompt->Clear();  // the test program's missing template

    prompt->Answer(PromptAnswer::No);
    list->ODBCGrid->setFocus();
    QTest::keyClick(list->ODBCGrid, Qt::Key_Delete);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, QStringLiteral("Удалить платежное поручение № 15 от %1?")
                                             .arg(FormatShortDate(EncodeDate(2020, 1, 1))));
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")), QStringList{"3"});

    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);
    list->PMDelete->trigger();
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT PlatNum FROM Platechky ORDER BY PlatNum")),
              (QStringList{"14", "16"}));
    EXPECT_EQ(list->ODBCGrid->RowCount(), 3);
    EXPECT_EQ(list->LabelTotals->text(), QStringLiteral("Итого поручений: 2, на сумму 250.00"));
    EXPECT_EQ(CurrentId(*list), next);  // the cursor stays on the neighbour
    Deliver();
    ASSERT_EQ(main.Posted.size(), 1u);
    EXPECT_EQ(main.Posted[0], (std::pair<int, qintptr>(amOrderDeleted, first)));
    // The main window's relay, to the deleting list too: every list keeps its cursor on an
    // order still there, one that stood on the deleted order moves to its neighbour.
    other->PlatDocList()->ReadStatement()->Next();
    PostMessage(list.get(), amOrderDeleted, 0, first);
    PostMessage(other.get(), amOrderDeleted, 0, first);
    PostMessage(order, amOrderDeleted, 0, first);
    Deliver();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurrentId(*list), next);
    EXPECT_EQ(CurrentId(*other), next);
    EXPECT_EQ(other->ODBCGrid->RowCount(), 3);
    EXPECT_TRUE(order.isNull());
    ASSERT_EQ(prompt->History().size(), 2u);  // the question, then the notice; no save question
    EXPECT_EQ(prompt->History()[1].Kind, PromptKind::Information);
    EXPECT_TRUE(prompt->History()[1].Text.startsWith(QStringLiteral("Платежное поручение № 15")));
}

// Ctrl+End leaves the statement at Eof on the last order: that order is still the current one
// for the status text, choosing, sorting and deleting.
TEST_P(ListWindow, TheLastOrderReachedByCtrlEndIsTheCurrentOne) {
    InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 1), QStringLiteral("1"),
                QStringLiteral("первое"));
    const int second = InsertOrder(QStringLiteral("2"), EncodeDate(2020, 1, 2), QStringLiteral("2"),
                                   QStringLiteral("второе"));
    const int last = InsertOrder(QStringLiteral("3"), EncodeDate(2020, 1, 3), QStringLiteral("3"),
                                 QStringLiteral("третье"));
    TMainRecorder main;
    ScopedScriptedPrompt prompt;
    auto list = OpenList();
    list->ODBCGrid->setFocus();
    const auto toLast = [&] {
        QTest::keyClick(list->ODBCGrid, Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(list->PlatDocList()->ReadStatement()->Eof());
        ASSERT_EQ(CurrentId(*list), last);
    };
    toLast();
    EXPECT_EQ(list->ODBCText->DisplayText(), QStringLiteral("третье"));
    QTest::keyClick(list->ODBCGrid, Qt::Key_Down);  // past the end: still the last order
    EXPECT_EQ(list->ODBCText->DisplayText(), QStringLiteral("третье"));

    QTest::keyClick(list->ODBCGrid, Qt::Key_Space);
    EXPECT_EQ(list->Chosen(), (QSet<qintptr>{last}));
    QTest::keyClick(list->ODBCGrid, Qt::Key_Space);
    EXPECT_TRUE(list->Chosen().isEmpty());

    toLast();
    list->SortByColumn(3);  // the amounts' order is the dates' order: the last stays last
    EXPECT_EQ(CurrentId(*list), last);

    toLast();
    prompt->Answer(PromptAnswer::Yes);
    QTest::keyClick(list->ODBCGrid, Qt::Key_Delete);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")), QStringList{"2"});
    EXPECT_EQ(CurrentId(*list), second);  // the order before the deleted last one
    EXPECT_EQ(list->ODBCText->DisplayText(), QStringLiteral("второе"));
}

// The buttons by their hints, the grid as a table of the painted cells, the status text by
// the purpose it shows.
TEST_P(ListWindow, AssistiveTechnologyReadsTheButtonsTheGridAndTheStatusText) {
    InsertOrder(QStringLiteral("7"), EncodeDate(2020, 1, 1), QStringLiteral("1234.5"),
                QStringLiteral("за услуги"));
    InsertOrder(QStringLiteral("8"), EncodeDate(2020, 1, 2), QStringLiteral("2"));
    auto list = OpenList();
    const QMap<QString, QAccessibleInterface*> found = test::AccessibleByName(list.get());
    for (QWidget* control :
         {static_cast<QWidget*>(list->SBList), static_cast<QWidget*>(list->SBNew),
          static_cast<QWidget*>(list->SBEdit), static_cast<QWidget*>(list->SBCopy),
          static_cast<QWidget*>(list->SBDelete), static_cast<QWidget*>(list->SBExit),
          static_cast<QWidget*>(list->DateEditStart), static_cast<QWidget*>(list->DateEditEnd),
          static_cast<QWidget*>(list->ODBCGrid), static_cast<QWidget*>(list->ODBCText)}) {
        const QString name = control->accessibleName();
        ASSERT_FALSE(name.isEmpty()) << control->objectName().toStdString();
        ASSERT_TRUE(found.contains(name)) << name.toStdString();
        EXPECT_EQ(found[name]->object(), control) << name.toStdString();
    }
    EXPECT_EQ(found[QStringLiteral("Получить список")]->object(), list->SBList);

    QAccessibleTableInterface* table =
        found[QStringLiteral("Платежные поручения")]->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), list->ODBCGrid->ColCount() - 1);
    EXPECT_EQ(table->columnDescription(2), QStringLiteral("Сумма"));
    ASSERT_NE(table->cellAt(0, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("7"));
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("8"));
    EXPECT_EQ(table->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("1,234.50"));
    EXPECT_EQ(found[QStringLiteral("Назначение платежа")]->text(QAccessible::Value),
              QStringLiteral("за услуги"));
    EXPECT_TRUE(found.contains(QStringLiteral("Итого поручений: 2, на сумму 1,236.50")));
}

TEST(ListWindowAlone, WithoutAConnectionStringStaysEmpty) {
    TListPP list;
    PostMessage(&list, amCreateObject);
    Deliver();
    // The buttons and the menu must cope with a list that has no statement: nothing is read, no
    // order window opens, and the grid keeps its titles and one empty row.
    list.SBList->click();
    list.SBEdit->click();
    list.PMRegister->trigger();
    EXPECT_EQ(list.PlatDocList(), nullptr);
    EXPECT_EQ(list.ODBCGrid->ODBCStatement(), nullptr);
    EXPECT_EQ(list.ODBCGrid->RowCount(), 2);
    EXPECT_TRUE(OrderWindows().empty());
}

// The bank's status shows in the list; its context menu writes the range or the current order
// to the file the clerk names; a statement read from the window marks the order.
// Space takes orders in and out of a choice, shown selected and counted under the grid; Delete
// then asks once and deletes the chosen orders, keeping and naming one the bank may hold; the
// export of the current order writes the chosen ones.
TEST_P(ListWindow, ChosenOrdersAreDeletedOrExportedTogether) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("to_bank.txt"));
    const TFileChooser saved = FileChooser();
    FileChooser() = [&file](QWidget*, bool, const QString&, const QString&, const QString&) {
        return file;
    };
    const int first = InsertOrder(QStringLiteral("1"), EncodeDate(2020, 1, 1), QStringLiteral("1"));
    const int second =
        InsertOrder(QStringLiteral("2"), EncodeDate(2020, 1, 2), QStringLiteral("2"));
    const int third = InsertOrder(QStringLiteral("3"), EncodeDate(2020, 1, 3), QStringLiteral("3"));
    const int fourth =
        InsertOrder(QStringLiteral("4"), EncodeDate(2020, 1, 4), QStringLiteral("4"));
    MarkOrdersSent(FDb.ConnectionString(), {third}, QDate(2020, 1, 5));
    auto list = OpenList();
    list->ODBCGrid->setFocus();
    const auto choose = [&](int key) {
        list->PlatDocList()->ReadStatement()->First();
        list->PlatDocList()->ReadRow();
        while (CurrentId(*list) != key && !list->PlatDocList()->ReadStatement()->Eof()) {
            list->PlatDocList()->MoveNext();
        }
        QTest::keyClick(list->ODBCGrid, Qt::Key_Space);
    };
    choose(first);
    choose(second);
    choose(third);
    EXPECT_EQ(list->Chosen(), (QSet<qintptr>{first, second, third}));
    EXPECT_TRUE(list->LabelTotals->text().endsWith(QStringLiteral(", выбрано: 3")));
    choose(second);  // out again
    choose(second);

    prompt->Answer(PromptAnswer::Yes);
    QTest::keyClick(list->ODBCGrid, Qt::Key_Delete);
    ASSERT_EQ(prompt->History().size(), 2u);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("Удалить выбранные платежные поручения (3)?"));
    EXPECT_EQ(prompt->History()[1].Kind, PromptKind::Warning);
    EXPECT_TRUE(prompt->History()[1].Text.contains(QStringLiteral("№ 3")));
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT PlatNum FROM Platechky ORDER BY PlatNum")),
              (QStringList{"3", "4"}));
    EXPECT_TRUE(list->Chosen().isEmpty());
    EXPECT_EQ(list->LabelTotals->text(), QStringLiteral("Итого поручений: 2, на сумму 7.00"));

    choose(third);
    choose(fourth);
    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);
    prompt->Answer(PromptAnswer::Yes);
    list->PMExportCurrent->trigger();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(
        bytes.count(QByteArray("\r\n\xD1\xE5\xEA\xF6\xE8\xFF\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2=")), 2)
        << "the two chosen orders";
    FileChooser() = saved;
}

// The text of a PDF, read back with poppler.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What pdfinfo tells of a PDF: "Pages" gives the number of its pages, "Title" its title.
QString PdfInfo(const QString& pdf, const QString& field) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch value =
        QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(field),
                           QRegularExpression::MultilineOption)
            .match(info);
    return value.hasMatch() ? value.captured(1).trimmed() : QString();
}

// Ctrl+P prints the chosen orders, whatever the order they were chosen in, in the list's order
// into one PDF asked for once, page after page, and the list stays on its row. A chosen order
// deleted meanwhile is named as not printed and the others are printed all the same.
TEST_P(ListWindow, ChosenOrdersArePrintedTogether) {
    ScopedScriptedPrompt prompt;
    const test::TScopedDataHome home;
    const QString templates = home.FilePath(QStringLiteral("platdoc/Шаблоны"));
    QDir().mkpath(templates);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLATDOC_TEMPLATES_DIR "/PlatClnt.tpl"),
                            templates + QStringLiteral("/PlatClnt.tpl")));
    QTemporaryDir dir;
    int asked = 0;
    QString file;
    const TFileChooser saved = FileChooser();
    FileChooser() = [&](QWidget*, bool save, const QString&, const QString& suggested,
                        const QString&) {
        ++asked;
        EXPECT_TRUE(save);
        EXPECT_EQ(QFileInfo(suggested).fileName(), QStringLiteral("Платежные поручения (3).pdf"));
        return file;
    };
    const int first =
        InsertOrder(QStringLiteral("701"), EncodeDate(2020, 3, 2), QStringLiteral("1.50"));
    InsertOrder(QStringLiteral("702"), EncodeDate(2020, 3, 3), QStringLiteral("2"));
    const int third =
        InsertOrder(QStringLiteral("703"), EncodeDate(2020, 3, 4), QStringLiteral("3"));
    const int fourth =
        InsertOrder(QStringLiteral("704"), EncodeDate(2020, 3, 5), QStringLiteral("4"));
    auto list = OpenList();
    list->ODBCGrid->setFocus();
    const auto choose = [&](int key) {
        list->PlatDocList()->ReadStatement()->First();
        list->PlatDocList()->ReadRow();
        while (CurrentId(*list) != key && !list->PlatDocList()->ReadStatement()->Eof()) {
            list->PlatDocList()->MoveNext();
        }
        QTest::keyClick(list->ODBCGrid, Qt::Key_Space);
    };
    choose(fourth);
    choose(first);
    choose(third);
    EXPECT_EQ(list->PMPrint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    const auto printed = [](const QString& text) {
        QList<qsizetype> at;
        for (const char* number : {"№ 701", "№ 702", "№ 703", "№ 704"}) {
            at << text.indexOf(QString::fromUtf8(number));
        }
        return at;
    };

    file = dir.filePath(QStringLiteral("three.pdf"));
    QDir().mkpath(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    list->grab().save(QStringLiteral(PLATDOC_SCREENSHOT_DIR "/list-chosen-%1.png").arg(GetParam()));
    list->PMPrint->trigger();
    QProcess::execute(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), file,
         QStringLiteral(PLATDOC_SCREENSHOT_DIR "/list-chosen-printed-%1").arg(GetParam())});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CurrentId(*list), third);
    ASSERT_FALSE(prompt->History().empty());
    EXPECT_EQ(prompt->History().back().Kind, PromptKind::Information);
    EXPECT_EQ(prompt->History().back().Text,
              QStringLiteral("Напечатано платежных поручений: 3, в файл \"%1\".").arg(file));
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Title")), QStringLiteral("Платежные поручения (3)"));
    const QList<qsizetype> three = printed(PdfText(file));
    EXPECT_GE(three[0], 0);
    EXPECT_EQ(three[1], -1) << "not chosen";
    EXPECT_GT(three[2], three[0]);
    EXPECT_GT(three[3], three[2]);

    // Deleted from another window: the list still shows it, the record is gone.
    FDb.Exec(QStringLiteral("DELETE FROM Platechky WHERE id = %1").arg(third));
    prompt->Clear();
    file = dir.filePath(QStringLiteral("two.pdf"));
    list->PMPrint->trigger();
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Warning);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("Напечатано платежных поручений: 2 из 3, в файл \"%1\".\n"
                             "Не напечатаны:\nкод %2: платежного поручения больше нет")
                  .arg(file)
                  .arg(third));
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    const QList<qsizetype> two = printed(PdfText(file));
    EXPECT_GE(two[0], 0);
    EXPECT_GT(two[3], two[0]);
    EXPECT_EQ(two[2], -1);
    FileChooser() = saved;
}

TEST_P(ListWindow, BankStatusShowsAndTheMenuExportsToTheBank) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("to_bank.txt"));
    const TFileChooser saved = FileChooser();
    FileChooser() = [&chosen](QWidget*, bool, const QString&, const QString&, const QString&) {
        return chosen;
    };
    const int first = InsertOrder(QStringLiteral("1"), EncodeDate(2026, 12, 1),
                                  QStringLiteral("10"), QStringLiteral("Оплата"));
    InsertOrder(QStringLiteral("2"), EncodeDate(2026, 12, 1), QStringLiteral("20"),
                QStringLiteral("Оплата"));
    auto list = OpenList();
    list->resize(1100, 300);  // the bank's columns lie right of the recipient
    EXPECT_EQ(Painted(*list, 6), QStringList({"", ""}));

    // Orders without requisites fail their checks and are not signed: the clerk writes them
    // anyway.
    prompt->Answer(PromptAnswer::Yes);
    prompt->Answer(PromptAnswer::Yes);
    list->PMExport->trigger();
    ASSERT_GE(prompt->History().size(), 3u);
    EXPECT_EQ(prompt->History()[0].Buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(prompt->History()[0].Text.contains(QStringLiteral("№ 1 от 01.12.2026")));
    EXPECT_EQ(prompt->History()[1].Buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(prompt->History()[1].Text.startsWith(QStringLiteral("Не подписаны")));
    EXPECT_TRUE(prompt->History().back().Text.startsWith(QStringLiteral("Выгружено поручений: 2")))
        << prompt->History().back().Text.toStdString();
    ASSERT_TRUE(QFile::exists(chosen));

    // Leaving the failing orders out writes nothing at all, the old file stays.
    prompt->Clear();
    prompt->Answer(PromptAnswer::No);
    chosen = dir.filePath(QStringLiteral("none.txt"));
    list->PMExport->trigger();
    EXPECT_FALSE(QFile::exists(chosen));

    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);
    prompt->Answer(PromptAnswer::Yes);
    chosen = dir.filePath(QStringLiteral("current.txt"));
    list->PMExportCurrent->trigger();
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\nСекцияДокумент="), 0) << "code page 1251, not UTF-8";
    EXPECT_EQ(
        bytes.count(QByteArray("\r\n\xD1\xE5\xEA\xF6\xE8\xFF\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2=")), 1)
        << "one order: the current one";
    EXPECT_TRUE(bytes.contains("=1\r\n")) << "the current order is the first of the list";

    // The bank debits the first order the next day.
    QFile statement(dir.filePath(QStringLiteral("statement.txt")));
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    statement.write(QStringLiteral("1CClientBankExchange\r\nКодировка=UTF8\r\n"
                                   "СекцияДокумент=Платежное поручение\r\nНомер=1\r\n"
                                   "Дата=01.12.2026\r\nСумма=10.00\r\nПлательщикСчет=\r\n"
                                   "ДатаСписано=02.12.2026\r\nКонецДокумента\r\nКонецФайла\r\n")
                        .toUtf8());
    statement.close();
    chosen = statement.fileName();
    prompt->Clear();
    EXPECT_TRUE(ImportBankStatement(list.get(), FDb.ConnectionString()));
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, QStringLiteral("Отмечено исполненными: 1"));
    list->RefreshKeepingRow();
    Deliver();
    // Both orders went to the bank today; the first is executed since, the second still sent.
    EXPECT_EQ(Painted(*list, 6), QStringList({"Исполнено", "Отправлено"}));
    const QString today = FormatShortDate(DateTimeFromQDate(QDate::currentDate()));
    EXPECT_EQ(Painted(*list, 8), QStringList({today, today}));
    EXPECT_EQ(CurrentId(*list), first);

    // An order the bank holds is not deleted: the refusal says why, nothing is asked.
    prompt->Clear();
    list->PMDelete->trigger();
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Warning);
    EXPECT_TRUE(prompt->History()[0].Text.contains(QStringLiteral("удалить его нельзя")))
        << prompt->History()[0].Text.toStdString();
    EXPECT_TRUE(prompt->History()[0].Text.contains(QStringLiteral("исполнено банком 02.12.2026")))
        << prompt->History()[0].Text.toStdString();
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")), QStringList{"2"});
    FileChooser() = saved;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ListWindow, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // The database kind becomes the suffix of the test name. GoogleTest
                             // requires such suffixes to be unique and made of letters, digits and
                             // underscores.
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
