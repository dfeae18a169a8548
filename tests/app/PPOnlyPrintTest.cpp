/*
 * Prints an order from the window through the real generator and checks that the preview has one
 * page. The test fills the window, wraps its query handler to record what was answered, and starts
 * a timer that waits for the preview. The print click then runs the template, and the timer saves
 * a picture and closes the preview. The recorded answers, the page count and the prompt history
 * are checked after the click returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "CurrencyEdit.h"
#include "DocPrint.h"
#include "PPOnly.h"
#include "PrevForm.h"
#include "ScriptedPrompt.h"
#include "TestDatabases.h"
#include "VarsObj.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

// Closes the generator's preview once it has paginated, keeping a picture of its page first.
class TPreviewCloser {
  public:
    // The timer has to run before printing starts, because the test's own code is busy inside the
    // print click while the preview is open. Each tick looks through the top-level windows.
    explicit TPreviewCloser(const QString& picture) {
        QObject::connect(&FTimer, &QTimer::timeout, [this, picture] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<TPrevFrm*>(window);
                // A preview that is hidden, still paginating or without pages is left for a later
                // tick, so Pages gets the final count.
                if (!preview || !preview->isVisible() || preview->Paginating() ||
                    preview->PageCount() == 0) {
                    continue;
                }
                // Stopped before the grab and the close, so no later tick handles a preview again.
                FTimer.stop();
                Pages = preview->PageCount();
                QWidget* page = preview->CurrentPage();
                (page ? page->grab() : preview->grab()).save(picture);
                preview->close();
                return;
            }
        });
        FTimer.start(10);
    }
    // Stays 0 when no finished preview was found, which fails the page check.
    int Pages = 0;

  private:
    QTimer FTimer;
};

// The print button through the real generator and the installed payment-order template: the
// template's host query is answered with the window's values and the preview shows the order.
TEST(PPOnlyPrint, ThePrintButtonPreviewsTheOrderThroughThePaymentOrderTemplate) {
    ScopedScriptedPrompt prompt;
    test::TempSqliteDatabase db;
    TFormPPOnly form;
    prompt->Clear();  // the test program has no template beside it; the run is given one
    form.SetConnectStr(db.ConnectionString());
    form.DocPrint()->SetTemplateName(QStringLiteral(PLATDOC_TEMPLATES_DIR "/PlatClnt.tpl"));
    form.edNumber->setText(QStringLiteral("125"));
    form.CESumma->SetValue(QStringLiteral("1234.5"));
    form.edInnPlat->setText(QStringLiteral("7736207543"));
    form.mmPlat->setPlainText(QStringLiteral("ООО \"Ромашка\""));
    form.mmBankPlat->setPlainText(QStringLiteral("ПАО \"Первый банк\" г. Москва"));
    form.edSchPlat->setText(QStringLiteral("40702810938000000001"));
    form.edBIKBankPlat->setText(QStringLiteral("044525225"));
    form.edSchBankPlat->setText(QStringLiteral("30101810400000000225"));
    form.edBIKBankPoluch->setText(QStringLiteral("044030653"));
    form.edSchBankPoluch->setText(QStringLiteral("30101810500000000653"));
    form.mmPoluch->setPlainText(QStringLiteral("АО \"Лютик\""));
    form.edSchPoluch->setText(QStringLiteral("40702810055000000002"));
    form.mmNaznPlat->setPlainText(QStringLiteral("Оплата по счёту №5 за канцелярские товары"));

    QStringList asked;
    QStringList numbers;
    // The window's own handler is copied before it is replaced, so the wrapper can still call it.
    const TExecuteQueryEvent window = form.DocPrint()->OnExecuteQuery;
    form.DocPrint()->OnExecuteQuery = [&](const QString& name, TVarList& vars) {
        // This call fills the variables, so it must come before vars[0], the order number, is
        // read.
        window(name, vars);
        asked.append(name);
        numbers.append(vars[0]->Values.join(QLatin1Char('|')));
    };
    const QDir dir(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    TPreviewCloser closer(dir.filePath(QStringLiteral("ppwindow_preview.png")));
    form.SBPrintClick();

    EXPECT_FALSE(asked.isEmpty());
    // value(0) gives an empty string when no query was asked, so the check fails without an
    // out-of-range access.
    EXPECT_EQ(numbers.value(0), QStringLiteral("125"));
    EXPECT_EQ(closer.Pages, 1);
    // Any message shown during the run fails the test and is printed with its text.
    for (const auto& shown : prompt->History()) {
        ADD_FAILURE() << shown.Text.toStdString();
    }
}

}  // namespace
}  // namespace platdoc
