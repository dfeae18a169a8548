/*
 * Fills payment-order windows and saves pictures of them in the screenshot directory, for people
 * to look at. Three states are pictured: a valid order with and without the open kind list, an
 * order with failing requisites, and the window inside an MDI area. Each test installs a scripted
 * prompt before it builds the window, because construction can already show a message. The checks
 * around the pictures cover the window's size and title and which requisites fail.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "DateTime.h"
#include "MdiChildren.h"
#include "PPOnly.h"
#include "ScriptedPrompt.h"

namespace platdoc {
namespace {

// A commercial order with valid requisites of today's form.
void FillOrder(TFormPPOnly& form) {
    // The control keys of the accounts agree with the BIKs beside them, so changing one of these
    // numbers alone can make its check fail. FailingFields starts from this order and spoils two
    // fields.
    form.edNumber->setText(QStringLiteral("125"));
    form.DateEdit1->SetValue(EncodeDate(2026, 12, 18));
    form.CESumma->SetValue(QStringLiteral("1234567.5"));
    form.edInnPlat->setText(QStringLiteral("7736207543"));
    form.edKppPlat->setText(QStringLiteral("770401001"));
    form.mmPlat->setPlainText(QStringLiteral("ООО \"Ромашка\"\nг. Москва, ул. Лесная, 5"));
    form.mmBankPlat->setPlainText(QStringLiteral("ПАО \"Первый банк\" г. Москва"));
    form.edSchPlat->setText(QStringLiteral("40702810938000000001"));
    form.edBIKBankPlat->setText(QStringLiteral("044525225"));
    form.edSchBankPlat->setText(QStringLiteral("30101810400000000225"));
    form.mmBankPoluch->setPlainText(QStringLiteral("Северо-Западный банк г. Санкт-Петербург"));
    form.edBIKBankPoluch->setText(QStringLiteral("044030653"));
    form.edSchBankPoluch->setText(QStringLiteral("30101810500000000653"));
    form.edInnPoluch->setText(QStringLiteral("7812014560"));
    form.edKppPoluch->setText(QStringLiteral("781201001"));
    form.mmPoluch->setPlainText(QStringLiteral("АО \"Лютик\""));
    form.edSchPoluch->setText(QStringLiteral("40702810055000000002"));
    form.edNazPl->setText(QStringLiteral("ПОД"));
    form.edKod->setText(QStringLiteral("0"));
    form.mmNaznPlat->setPlainText(QStringLiteral(
        "Оплата по счёту №5 от 01.12.2026 за канцелярские товары. НДС не облагается"));
}

// Pictures of the payment-order window for people to compare with the paper form.
TEST(PPOnlyScreenshot, FilledOrderAndTheKindList) {
    ScopedScriptedPrompt prompt;
    TFormPPOnly form;
    FillOrder(form);
    // Checked before the picture is taken, so an order meant to look valid does not show red
    // frames. A failure prints the list of failing requisites.
    EXPECT_TRUE(form.RequisiteFailures().empty())
        << FailureList(form.RequisiteFailures()).toStdString();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QDir dir(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    const QImage filled = form.grab().toImage();
    // grab() gives device pixels, so this size holds at a device pixel ratio of 1.
    EXPECT_EQ(filled.size(), QSize(594, 431));
    EXPECT_TRUE(filled.save(dir.filePath(QStringLiteral("ppwindow_order.png"))));

    // Opens the kind list over the same filled window, so the second picture differs from the
    // first by the list.
    form.HotLabel1Click();
    EXPECT_TRUE(form.grab().save(dir.filePath(QStringLiteral("ppwindow_kind_list.png"))));
}

// A tax payment with a mistyped recipient account and INN: their frames are red.
TEST(PPOnlyScreenshot, FailingFields) {
    ScopedScriptedPrompt prompt;
    TFormPPOnly form;
    FillOrder(form);
    // A filled status makes this a tax payment, so the other budget fields are filled too and
    // leave the two mistyped ones as the subject of the picture.
    form.edStatus->setText(QStringLiteral("01"));
    form.edKBK->setText(QStringLiteral("18210102010011000110"));
    form.edOKTMO->setText(QStringLiteral("45382000"));
    form.edOsnPlat->setText(QStringLiteral("ТП"));
    form.edNalogPeriod->setText(QStringLiteral("МС.11.2026"));
    form.edNomDoc->setText(QStringLiteral("0"));
    form.edDateDoc->setText(QStringLiteral("0"));
    form.edKod->setText(QStringLiteral("0000000000000000000000001"));
    // Eight digits, where an INN has 10 or 12. In the account below, the ninth digit, its control
    // key, is 1 instead of the 0 in FillOrder.
    form.edInnPoluch->setText(QStringLiteral("78120145"));
    form.edSchPoluch->setText(QStringLiteral("40702810155000000002"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.RequisiteFails(form.edSchPoluch));
    EXPECT_TRUE(form.RequisiteFails(form.edInnPoluch));
    const QDir dir(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(form.grab().save(dir.filePath(QStringLiteral("ppwindow_failing_fields.png"))));
}

// The window as the clerk meets it: an MDI child with its caption, inside the main frame.
TEST(PPOnlyScreenshot, InTheMdiFrame) {
    ScopedScriptedPrompt prompt;
    QMdiArea area;
    area.resize(700, 520);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Created on the heap because the MDI frame takes the form over. A form on the stack would be
    // destroyed a second time at the end of the test.
    auto* form = new TFormPPOnly;
    QMdiSubWindow* frame = AddMdiChild(&area, form);
    // Lets the layout and show events of the new frame run before its size is checked and grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(594, 431));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Платежное поручение"));
    const QDir dir(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(area.grab().save(dir.filePath(QStringLiteral("ppwindow_in_frame.png"))));
}

}  // namespace
}  // namespace platdoc
