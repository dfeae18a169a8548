#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "DateTime.h"
#include "ListP.h"
#include "MainFrm.h"
#include "ODBCDataSources.h"
#include "ODBCGrid.h"
#include "ODBCStmt.h"
#include "ODBCText.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "PrintOrderRun.h"
#include "ScriptedPrompt.h"
#include "StartUp.h"

namespace platdoc {
namespace {

// The first day of the demo orders; a new list opens on the current month.
const TDateTime kDemoStart = EncodeDate(1998, 5, 1);

template <class Form>
std::vector<Form*> Children(TFormMain& main) {
    std::vector<Form*> forms;
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
        if (auto* form = dynamic_cast<Form*>(sub->widget())) {
            forms.push_back(form);
        }
    }
    return forms;
}

// Key presses that carry the characters of a text, Cyrillic ones included.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

void Deliver() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
    }
}

// A clerk's round: the main window finds its data source, two lists open from the menu, a new
// order typed in its window and saved appears in both lists, which stand on it, and the program
// prints it.
TEST(ListEndToEnd, NewOrderTypedAndSavedIsFoundInEveryOpenList) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("accdemo.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLATDOC_DEMO_DB), database));
    const test::TScopedDemoDataSource dataSource(database);
    ASSERT_TRUE(dataSource.Registered);
    ScopedScriptedPrompt prompt;

    TFormMain main;
    ASSERT_FALSE(main.ConnectStr().isEmpty());
    main.show();
    main.N2->trigger();
    main.N2->trigger();
    const std::vector<TListPP*> lists = Children<TListPP>(main);
    ASSERT_EQ(lists.size(), 2u);
    for (TListPP* list : lists) {
        list->DateEditStart->SetValue(kDemoStart);
    }
    Deliver();
    const int demoRows = lists[0]->ODBCGrid->RowCount() - 1;
    ASSERT_GT(demoRows, 0) << "the demo orders are listed";

    lists[0]->SBNew->click();
    Deliver();
    const std::vector<TFormPPOnly*> orders = Children<TFormPPOnly>(main);
    ASSERT_EQ(orders.size(), 1u);
    TFormPPOnly& order = *orders.front();
    order.edNumber->selectAll();
    QTest::keyClicks(order.edNumber, QStringLiteral("777"));
    order.CESumma->setFocus();
    order.CESumma->selectAll();
    QTest::keyClicks(order.CESumma, QStringLiteral("1234.567"));
    TypeText(order.mmNaznPlat, QStringLiteral("Оплата по счёту 5"));
    // The payer is the demo organisation's own account.
    EXPECT_EQ(order.mmPlat->toPlainText(), QStringLiteral("ООО \"Ромашка\""));
    order.edInnPlat->selectAll();
    QTest::keyClicks(order.edInnPlat, QStringLiteral("7736207543"));
    TypeText(order.mmPoluch, QStringLiteral("АО \"Лютик\""));
    // The accounts and banks of a valid order, so that its checks pass.
    order.edSchPlat->setText(QStringLiteral("40702810938000000001"));
    order.edBIKBankPlat->setText(QStringLiteral("044525225"));
    order.edSchBankPlat->setText(QStringLiteral("30101810400000000225"));
    order.edSchPoluch->setText(QStringLiteral("40702810055000000002"));
    order.edBIKBankPoluch->setText(QStringLiteral("044030653"));
    order.edSchBankPoluch->setText(QStringLiteral("30101810500000000653"));
    // The window may say that no template lies beside this test program; saving says nothing.
    const std::size_t boxes = prompt->History().size();
    order.SBSave->click();
    Deliver();
    ASSERT_EQ(prompt->History().size(), boxes) << prompt->History().back().Text.toStdString();
    const int key = order.PlatDoc()->id().Value();
    ASSERT_GT(key, 0);

    for (TListPP* list : lists) {
        TODBCStatement* statement = list->PlatDocList()->ReadStatement();
        EXPECT_EQ(statement->FieldByName(QStringLiteral("id"))->AsInteger(), key);
        EXPECT_FALSE(statement->Eof());
        EXPECT_EQ(list->ODBCText->DisplayText(), QStringLiteral("Оплата по счёту 5"));
        QString amount = statement->FieldByName(QStringLiteral("Сумма"))->AsString();
        Qt::Alignment alignment;
        list->ODBCGridDrawDataCell(list->ODBCGrid, 3, nullptr, amount, alignment);
        EXPECT_EQ(amount, QStringLiteral("1,234.56"));
    }

    // The saved order printed by the program, as the window's print button prints it.
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    const test::TCommandRun run =
        test::RunPlatdoc({QStringLiteral("print-order"), QStringLiteral("--id"),
                          QString::number(key), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QString text = test::PdfLayoutText(pdf).simplified();
    for (const QString& expected : {
             QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 777"),
             QStringLiteral("1234-56"),
             QStringLiteral("Одна тысяча двести тридцать четыре рубля 56 копеек"),
             QStringLiteral("ИНН 7736207543"),
             QStringLiteral("Оплата по счёту 5"),
         }) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    }
}

// The clerk's two windows over the demo orders, as the guide shows them: a list from the menu,
// and the current order opened from it in its window.
TEST(ListEndToEnd, DemoOrderOpensFromTheListWithItsValues) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("accdemo.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLATDOC_DEMO_DB), database));
    const test::TScopedDemoDataSource dataSource(database);
    ASSERT_TRUE(dataSource.Registered);
    ScopedScriptedPrompt prompt;

    TFormMain main;
    main.resize(960, 640);
    main.show();
    main.N2->trigger();
    const std::vector<TListPP*> lists = Children<TListPP>(main);
    ASSERT_EQ(lists.size(), 1u);
    TListPP& list = *lists.front();
    list.DateEditStart->SetValue(kDemoStart);
    Deliver();
    list.parentWidget()->setGeometry(0, 0, 560, 480);
    TODBCStatement* statement = list.PlatDocList()->ReadStatement();
    statement->First();
    Deliver();
    const int key = statement->FieldByName(QStringLiteral("id"))->AsInteger();
    QDir().mkpath(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    main.grab().save(QStringLiteral(PLATDOC_SCREENSHOT_DIR "/clerk-list.png"));

    list.SBEdit->click();
    Deliver();
    const std::vector<TFormPPOnly*> orders = Children<TFormPPOnly>(main);
    ASSERT_EQ(orders.size(), 1u);
    TFormPPOnly& order = *orders.front();
    EXPECT_EQ(order.PlatDoc()->id().Value(), key);
    EXPECT_FALSE(order.edNumber->text().isEmpty());
    EXPECT_FALSE(order.mmPlat->toPlainText().isEmpty());
    EXPECT_FALSE(order.edMoney->toPlainText().isEmpty());
    // Beside the installed program the template is found and printing is on; this test program
    // has none beside it, so the picture shows the button as the clerk sees it.
    order.SBPrint->setEnabled(true);
    order.parentWidget()->move(300, 120);
    Deliver();
    main.grab().save(QStringLiteral(PLATDOC_SCREENSHOT_DIR "/clerk-order.png"));
}

}  // namespace
}  // namespace platdoc
