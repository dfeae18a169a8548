/*
 * Checks signing of payment orders in the order window, and what each database login may do there,
 * in the order list and in the export to the bank. Orders are written straight to the database,
 * then opened through posted messages and worked on by clicks or direct calls of the click
 * handlers. The signing test runs on each database kind; the rights test needs PostgreSQL, where
 * each role has its own login. Answers are queued in the scripted prompt before the action that
 * asks, in the order of the questions.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "BankExchangeActions.h"
#include "DateTime.h"
#include "ListP.h"
#include "OrderBankState.h"
#include "OrderHistory.h"
#include "OrderSignatures.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "ScriptedPrompt.h"
#include "ServerRoles.h"
#include "TestSchema.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

// Stores an order of number, date and amount alone and returns the id that the insert gave it.
// With its other requisites empty the order fails its checks, so a later save or export asks about
// that before anything else.
int SaveOrder(const QString& connectStr, const char* number) {
    TPlatDocOne doc(connectStr);
    doc.PlatNum().SetValue(QString::fromUtf8(number));
    doc.PlatDate().SetValue(EncodeDate(2026, 12, 1));
    doc.summa().SetValue(QStringLiteral("10.00"));
    doc.Insert(-1);
    return doc.id().Value();
}

// The connection string must be set before the messages are delivered, and creation is posted
// ahead of loading because they arrive in that order. The order's id travels as the second message
// argument.
std::unique_ptr<TFormPPOnly> OpenOrder(const QString& connectStr, int id) {
    auto form = std::make_unique<TFormPPOnly>();
    form->SetConnectStr(connectStr);
    PostMessage(form.get(), amCreateObject);
    PostMessage(form.get(), amLoadOrder, 0, id);
    QCoreApplication::sendPostedEvents();
    return form;
}

// Joins columns 1 and 2 of each history row as "who: what". Column 0 is left out of the
// comparison.
QStringList HistoryTexts(const TFormPPOnly& form) {
    QStringList texts;
    for (int i = 0; i < form.HistoryList->topLevelItemCount(); ++i) {
        texts << form.HistoryList->topLevelItem(i)->text(1) + QStringLiteral(": ") +
                     form.HistoryList->topLevelItem(i)->text(2);
    }
    return texts;
}

class PPOnlySignatures : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override { FDb.CreatePlatechky(); }

    test::TTestSchema FDb{GetParam()};
    ScopedScriptedPrompt FPrompt;
};

// The page shows the signatures and the history; signing asks the name on a file of one user;
// saving a signed order changed asks first and takes the signatures off.
TEST_P(PPOnlySignatures, ThePageSignsAndAnEditAsksBeforeItTakesTheSignaturesOff) {
    const int id = SaveOrder(FDb.ConnectionString(), "7");
    auto form = OpenOrder(FDb.ConnectionString(), id);
    QStringList asked;
    // Replaces the window's question for a name and counts the calls. The answer has spaces around
    // it, and the signature below must show the name without them.
    form->AskSignerName = [&asked](const QString& question) {
        asked << question;
        return QStringLiteral(" Иванова ");
    };
    form->SBSignatures->click();
    EXPECT_EQ(form->Notebook1->currentWidget(), form->SignaturePage);
    EXPECT_EQ(form->lbSignature[0]->text(), QStringLiteral("руководитель: не подписано"));
    ASSERT_TRUE(form->btSign[0]->isEnabled());

    form->btSign[0]->click();
    // On PostgreSQL the signer is the session's user and no name is asked, so the count is 0. On
    // the other kind the typed name is used after exactly one question.
    const QString signer = FDb.IsPostgres()
                               ? FDb.Column(QStringLiteral("SELECT session_user")).value(0)
                               : QStringLiteral("Иванова");
    EXPECT_EQ(asked.size(), FDb.IsPostgres() ? 0 : 1);
    EXPECT_TRUE(form->lbSignature[0]->text().startsWith(QStringLiteral("руководитель: ") + signer +
                                                        QStringLiteral(", ")))
        << form->lbSignature[0]->text().toStdString();
    // A signature already given cannot be given again, while the second one is still open.
    EXPECT_FALSE(form->btSign[0]->isEnabled());
    EXPECT_TRUE(form->btSign[1]->isEnabled());
    ASSERT_EQ(HistoryTexts(*form).size(), 2);
    // The signature is the second history row, naming its author both as the one who acted and as
    // the one who signed.
    EXPECT_EQ(HistoryTexts(*form)[1],
              signer + QStringLiteral(": подписано: руководитель (") + signer + QLatin1Char(')'));

    // Typed and not saved: the order is signed as saved, so the signature waits.
    form->SBSignatures->click();
    // From here the window differs from the saved order. The second signature is refused with a
    // message and the database still holds one.
    form->mmNaznPlat->setPlainText(QStringLiteral("Изменено после подписи"));
    FPrompt->Clear();
    form->btSign[1]->click();
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("сначала сохраните")));
    EXPECT_EQ(TOrderSignatures(FDb.ConnectionString()).Of(id).size(), 1u);

    // Queues two answers in the order the save asks: first about the failing requisites, then
    // about the signatures. Changing the order of these two would give the caller's answer to the
    // wrong question.
    auto save = [&](PromptAnswer signedAnswer) {
        FPrompt->Clear();
        FPrompt->Answer(PromptAnswer::Yes);  // the requisites fail their checks: saved anyway
        FPrompt->Answer(signedAnswer);
        return form->SBSaveClick();
    };
    // Answering no stops the save after the question about signatures, so the one signature stays.
    EXPECT_FALSE(save(PromptAnswer::No));
    ASSERT_FALSE(FPrompt->History().empty());
    EXPECT_TRUE(FPrompt->History().back().Text.startsWith(QStringLiteral("Поручение подписано")))
        << FPrompt->History().back().Text.toStdString();
    EXPECT_EQ(TOrderSignatures(FDb.ConnectionString()).Of(id).size(), 1u);

    // The agreed save removes the signature along with storing the change, and the page opened
    // afterwards shows the order as unsigned again.
    EXPECT_TRUE(save(PromptAnswer::Yes));
    EXPECT_TRUE(TOrderSignatures(FDb.ConnectionString()).Of(id).empty());
    form->SBSignatures->click();
    EXPECT_EQ(form->lbSignature[0]->text(), QStringLiteral("руководитель: не подписано"));
    // The edit is recorded with the field's caption, its old value and its new one; the empty old
    // value is written as (пусто). On a file database the author is the local user, not the name
    // typed for the signature.
    EXPECT_TRUE(HistoryTexts(*form).contains(
        QStringLiteral("%1: изменено «Назначение платежа»: (пусто) → Изменено после подписи")
            .arg(FDb.IsPostgres() ? signer : LocalUserName())));
}

INSTANTIATE_TEST_SUITE_P(Databases, PPOnlySignatures, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

// Under each login the window and the exchange offer only what the role may do, and say what
// right is missing instead of the server's refusal.
TEST(WindowRights, EachLoginSeesItsPartAndIsToldWhatItLacks) {
    if (test::PostgresConnectionString().isEmpty()) {
        GTEST_SKIP() << "roles are the PostgreSQL server's";
    }
    ScopedScriptedPrompt prompt;
    test::TServerRoles roles;
    // Written over the schema's own connection and not over a role's login, so the order exists
    // whatever the roles may do.
    const int id = SaveOrder(roles.Schema.ConnectionString(), "7");

    // The list: the clerk enters and deletes, the accountant exports.
    for (const char* role : {"clerk", "signer", "accountant"}) {
        SCOPED_TRACE(role);
        TListPP list;
        list.SetConnectStr(roles.ConnectionString(role));
        PostMessage(&list, amCreateObject);
        QCoreApplication::sendPostedEvents();
        const bool clerk = std::string(role) == "clerk";
        const bool accountant = std::string(role) == "accountant";
        EXPECT_EQ(list.SBNew->isEnabled(), clerk);
        EXPECT_EQ(list.SBDelete->isEnabled(), clerk);
        EXPECT_EQ(list.PMDelete->isEnabled(), clerk);
        EXPECT_EQ(list.PMExport->isEnabled(), accountant);
        // Compares two truths: the hint is the missing-right text for the signer and the
        // accountant, and is something else for the clerk.
        EXPECT_EQ(list.SBDelete->toolTip() == MissingRightText(TRight::EditOrders), !clerk);
    }

    auto clerk = OpenOrder(roles.ConnectionString("clerk"), id);
    EXPECT_TRUE(clerk->SBSave->isEnabled());
    clerk->SBSignatures->click();
    EXPECT_FALSE(clerk->btSign[0]->isEnabled());
    EXPECT_EQ(clerk->btSign[0]->toolTip(), MissingRightText(TRight::Sign));
    // The button is off; the click's own check says the same.
    prompt->Clear();
    // Calls the handler directly, since a click on a disabled button would not reach it. The check
    // in the handler must stand by itself and give the same text as the hint.
    clerk->SignClick(skHead);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, MissingRightText(TRight::Sign));

    // The signer is the reverse of the clerk: saving and starting orders are off, signing is on.
    // The signature carries the login's name, with nobody asked.
    auto signer = OpenOrder(roles.ConnectionString("signer"), id);
    EXPECT_FALSE(signer->SBSave->isEnabled());
    EXPECT_FALSE(signer->SBNew->isEnabled());
    signer->SBSignatures->click();
    ASSERT_TRUE(signer->btSign[0]->isEnabled());
    signer->btSign[0]->click();
    EXPECT_EQ(TOrderSignatures(roles.Schema.ConnectionString()).Of(id).at(0).SignedBy,
              roles.Login("signer"));

    // A refusal of the server itself comes as the missing right, not as the driver's text.
    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);  // the requisites
    prompt->Answer(PromptAnswer::Yes);  // the signature goes
    signer->mmNaznPlat->setPlainText(QStringLiteral("Изменено подписантом"));
    // SBSave is disabled for this role, so the handler is called directly. Both questions are
    // answered yes to let the save get as far as the server, whose refusal then ends the history.
    EXPECT_FALSE(signer->SBSaveClick());
    ASSERT_FALSE(prompt->History().empty());
    EXPECT_EQ(prompt->History().back().Text, MissingRightText(TRight::EditOrders));

    // The server's own rule says what is not allowed, in its words.
    const int sent = SaveOrder(roles.Schema.ConnectionString(), "8");
    // The order is marked as sent before either window opens, so both load it in that state. For
    // the signer the button is off because of the order's state, although the role itself may
    // sign.
    MarkOrdersSent(roles.Schema.ConnectionString(), {sent}, QDate(2026, 12, 2));
    auto sentOrder = OpenOrder(roles.ConnectionString("clerk"), sent);
    auto sentForSigner = OpenOrder(roles.ConnectionString("signer"), sent);
    sentForSigner->SBSignatures->click();
    EXPECT_FALSE(sentForSigner->btSign[0]->isEnabled());
    EXPECT_TRUE(sentForSigner->btSign[0]->toolTip().startsWith(QStringLiteral("Отправленное")));
    sentOrder->mmNaznPlat->setPlainText(QStringLiteral("Изменено после отправки"));
    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);  // the requisites
    prompt->Answer(PromptAnswer::Yes);  // the bank may have it
    EXPECT_FALSE(sentOrder->SBSaveClick());
    ASSERT_FALSE(prompt->History().empty());
    // The clerk does have the right to edit, so this refusal is not about a missing right: it
    // names the order and its status.
    EXPECT_EQ(prompt->History().back().Text,
              QStringLiteral("Платежное поручение № 8 (Отправлено) изменять нельзя"));

    QTemporaryDir dir;
    // The file chooser is one replaceable function shared by the program. It is kept here and put
    // back at the end, because the replacement refers to the local path and must not outlive it.
    const TFileChooser saved = FileChooser();
    const QString path = dir.filePath(QStringLiteral("to_bank.txt"));
    FileChooser() = [&path](QWidget*, bool, const QString&, const QString&, const QString&) {
        return path;
    };
    prompt->Clear();
    // The right is checked before the export does its work: one message appears and no file is
    // created.
    EXPECT_FALSE(ExportOrdersToBank(nullptr, roles.ConnectionString("clerk"), QDate(2026, 12, 1),
                                    QDate(2026, 12, 1)));
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, MissingRightText(TRight::BankExchange));
    EXPECT_FALSE(QFile::exists(path));

    // The accountant's export: the order has one signature of two, and goes only when told.
    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);  // the requisites
    prompt->Answer(PromptAnswer::No);   // only the signed ones: none
    // Order 7 carries the head's signature but not the second. Declining to send unsigned orders
    // leaves nothing to export, so the call returns false and writes no file.
    EXPECT_FALSE(ExportOrdersToBank(nullptr, roles.ConnectionString("accountant"),
                                    QDate(2026, 12, 1), QDate(2026, 12, 1)));
    ASSERT_EQ(prompt->History().size(), 2u);
    EXPECT_TRUE(prompt->History()[1].Text.startsWith(QStringLiteral("Не подписаны")));
    EXPECT_TRUE(prompt->History()[1].Text.contains(QStringLiteral("№ 7 от 01.12.2026")));
    EXPECT_FALSE(QFile::exists(path));
    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);
    prompt->Answer(PromptAnswer::Yes);
    // The same export with the second answer changed to yes writes the file, which shows that the
    // answer alone made the difference.
    EXPECT_TRUE(ExportOrdersToBank(nullptr, roles.ConnectionString("accountant"),
                                   QDate(2026, 12, 1), QDate(2026, 12, 1)));
    EXPECT_TRUE(QFile::exists(path));
    FileChooser() = saved;
}

}  // namespace
}  // namespace platdoc
