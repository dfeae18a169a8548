/*
 * Checks how the payment order window completes requisites from the BIK directory and from
 * recipients used before. The fixture fills the directory and saves three orders, then opens a
 * window by posting it the messages for creation and for a new order. The tests type into its
 * fields as a clerk would and look at what was filled, offered or warned about. Keyboard input and
 * programmatic text are kept apart on purpose: the first completes the bank fields, the second
 * does not. Results are read from the controls, the scripted prompt's history and the tables.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "BankTable.h"
#include "BikDirectory.h"
#include "DateTime.h"
#include "OrderDirectoryAssist.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "ScriptedPrompt.h"
#include "TestSchema.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

// A database with the small BIK directory and two earlier orders to two recipients.
class PPOnlyDirectory : public ::testing::TestWithParam<QString> {
  protected:
    // The order matters: the directory and earlier orders are stored before the window exists, and
    // the connection string is set before the posted messages are delivered. Posted messages wait
    // until sendPostedEvents, which hands them over in the order of posting, so creation comes
    // before the new order. The window is then shown and exposed because completer popups need a
    // visible parent.
    void SetUp() override {
        FDb.CreatePlatechky();
        TBankTable(FDb.ConnectionString())
            .Replace(ReadBikDirectory(QStringLiteral(PLATDOC_BIK_SMALL)));
        AddOrder("7707083893", "ПАО \"Лютик\"", "40702810938000000001");
        AddOrder("7809876543", "ЗАО \"Василек\"\nфилиал", "40702810200000005678");
        AddOrder("7809876543", "ЗАО \"Василек\"\nфилиал", "40702810200000005678");  // again
        Form = std::make_unique<TFormPPOnly>();
        Form->SetConnectStr(FDb.ConnectionString());
        PostMessage(Form.get(), amCreateObject);
        PostMessage(Form.get(), amNewOrder);
        QCoreApplication::sendPostedEvents();
        ASSERT_NE(Form->DirectoryAssist(), nullptr);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        FPrompt->Clear();  // the window's own boxes at creation (no template beside the tests)
    }

    // Typing as the keyboard does it, Cyrillic letters included.
    static void Type(QWidget* widget, const QString& text) {
        // The key code is unknown and the character travels as the event's text, which is what a
        // text widget inserts.
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Saves an order whose recipient varies while number, date, KPP and bank stay the same. The
    // narrow strings hold UTF-8, hence fromUtf8 for the Cyrillic names.
    void AddOrder(const char* inn, const char* name, const char* account) {
        TPlatDocOne doc(FDb.ConnectionString());
        doc.PlatNum().SetValue(QStringLiteral("1"));
        doc.PlatDate().SetValue(EncodeDate(2026, 12, 1));
        doc.Inn_credit().SetValue(QString::fromUtf8(inn));
        doc.Kpp_credit().SetValue(QStringLiteral("770701001"));
        doc.Name_credit().SetValue(QString::fromUtf8(name));
        doc.Acc_credit().SetValue(QString::fromUtf8(account));
        doc.Name_bank_credit().SetValue(QStringLiteral("ПАО Сбербанк\nг. Москва"));
        doc.BIK_bank_credit().SetValue(QStringLiteral("044525225"));
        doc.Acc_bank_credit().SetValue(QStringLiteral("30101810400000000225"));
        doc.Insert(-1);
    }

    // Collects the completions on offer by stepping through them: setCurrentRow returns false past
    // the last one, which ends the loop. It leaves the completer's current row moved, so call it
    // before choosing from the popup.
    QStringList Offered(QCompleter* completer) {
        QStringList rows;
        for (int i = 0; completer->setCurrentRow(i); ++i) {
            rows << completer->currentCompletion();
        }
        return rows;
    }

    test::TTestSchema FDb{GetParam()};
    ScopedScriptedPrompt FPrompt;
    // Declared last and therefore destroyed first, while the prompt and the schema it uses still
    // exist.
    std::unique_ptr<TFormPPOnly> Form;
};

// The ninth digit is what triggers the fill: after 04452522 the bank memo is still empty, after
// 044525225 both name and account stand there. No message appears, because nothing already typed
// disagreed with the directory.
TEST_P(PPOnlyDirectory, TypedBikFillsTheEmptyBankFields) {
    Form->edBIKBankPoluch->setFocus();
    QTest::keyClicks(Form->edBIKBankPoluch, QStringLiteral("04452522"));
    EXPECT_TRUE(Form->mmBankPoluch->toPlainText().isEmpty()) << "eight digits are no BIK yet";
    QTest::keyClicks(Form->edBIKBankPoluch, QStringLiteral("5"));
    EXPECT_EQ(Form->mmBankPoluch->toPlainText(), QStringLiteral("ПАО Сбербанк\nг. Москва"));
    EXPECT_EQ(Form->edSchBankPoluch->text(), QStringLiteral("30101810400000000225"));
    EXPECT_TRUE(FPrompt->History().empty());

    // The payer's side, its name already typed as the directory has it: only the account fills.
    Form->mmBankPlat->setPlainText(QStringLiteral("АКБ \"Надежный\" (АО), г. Москва"));
    Form->edBIKBankPlat->setFocus();
    QTest::keyClicks(Form->edBIKBankPlat, QStringLiteral("044525123"));
    EXPECT_EQ(Form->mmBankPlat->toPlainText(), QStringLiteral("АКБ \"Надежный\" (АО), г. Москва"));
    EXPECT_EQ(Form->edSchBankPlat->text(), QStringLiteral("30101810100000000123"));
    EXPECT_TRUE(FPrompt->History().empty());
}

// Name and account are filled in before the BIK, and both differ from what the directory has for
// 044525225. Neither is overwritten. One warning covers both, quoting the typed name and the
// directory's account.
TEST_P(PPOnlyDirectory, DisagreeingBankFieldsAreKeptAndWarnedAbout) {
    Form->mmBankPoluch->setPlainText(QStringLiteral("Банк Другой"));
    Form->edSchBankPoluch->setText(QStringLiteral("30101810000000000001"));
    Form->edBIKBankPoluch->setFocus();
    QTest::keyClicks(Form->edBIKBankPoluch, QStringLiteral("044525225"));
    EXPECT_EQ(Form->mmBankPoluch->toPlainText(), QStringLiteral("Банк Другой"));
    EXPECT_EQ(Form->edSchBankPoluch->text(), QStringLiteral("30101810000000000001"));
    ASSERT_EQ(FPrompt->History().size(), 1u);
    const QString warning = FPrompt->History()[0].Text;
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Warning);
    EXPECT_TRUE(warning.contains(QStringLiteral("«Банк Другой»")) &&
                warning.contains(QStringLiteral("30101810400000000225")))
        << warning.toStdString();

    // A BIK the directory does not hold, and a deleted participant.
    FPrompt->Clear();
    Form->edBIKBankPlat->setFocus();
    // An unknown BIK fills nothing and says nothing, whereas a participant marked as deleted gives
    // one message. The field is cleared in between so that the second BIK is typed into an empty
    // edit.
    QTest::keyClicks(Form->edBIKBankPlat, QStringLiteral("049999999"));
    EXPECT_TRUE(Form->mmBankPlat->toPlainText().isEmpty());
    EXPECT_TRUE(FPrompt->History().empty());
    Form->edBIKBankPlat->clear();
    QTest::keyClicks(Form->edBIKBankPlat, QStringLiteral("045004001"));
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("исключен")));
}

// A bank under a restriction is warned of at the save; the clerk decides.
TEST_P(PPOnlyDirectory, RestrictedBankIsWarnedOfAtTheSave) {
    // Set by program and not typed, so no completion or warning arises here and the restriction
    // first comes up at the save.
    Form->edBIKBankPoluch->setText(QStringLiteral("044525123"));
    Form->edSchBankPoluch->setText(QStringLiteral("30101810100000000123"));
    const QStringList before = FDb.Column(QStringLiteral("SELECT count(*) FROM Platechky"));
    FPrompt->Answer(PromptAnswer::No);
    Form->SBSaveClick();
    ASSERT_FALSE(FPrompt->History().empty());
    // The question is taken from the end of the history because it is the last thing shown. It
    // names the bank's restriction and the account's restriction, each with its own code and date.
    const QString question = FPrompt->History().back().Text;
    EXPECT_TRUE(question.contains(QStringLiteral(
        "Справочник БИК предупреждает:\nна банк с БИК 044525123 наложено ограничение URRS с "
        "01.11.2026\nна счет 30101810100000000123 в справочнике БИК наложено ограничение LMRS с "
        "01.12.2026")))
        << question.toStdString();
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT count(*) FROM Platechky")), before)
        << "the clerk said no";
}

// Text set by program leaves the bank fields alone. If it filled them, opening an order saved with
// an empty bank name would change the order just by showing it.
TEST_P(PPOnlyDirectory, LoadingAnOrderFillsNothing) {
    Form->edBIKBankPoluch->setText(QStringLiteral("044525225"));  // as a load writes it
    EXPECT_TRUE(Form->mmBankPoluch->toPlainText().isEmpty());
    EXPECT_TRUE(Form->edSchBankPoluch->text().isEmpty());
}

TEST_P(PPOnlyDirectory, ChosenRecipientFillsItsRequisites) {
    QCompleter* byInn = Form->DirectoryAssist()->InnCompleter();
    Form->edInnPoluch->setFocus();
    // Of the two known recipients, 7809876543 starts with 78 and 7707083893 does not. The first
    // was saved in two identical orders and is still offered once.
    QTest::keyClicks(Form->edInnPoluch, QStringLiteral("78"));
    EXPECT_EQ(Offered(byInn), QStringList{QStringLiteral("7809876543")})
        << "each recipient once, found by the start of its INN";
    ASSERT_TRUE(byInn->popup()->isVisible());
    // Down moves to a row of the popup and Return accepts it. The whole set of requisites must
    // then follow from that one choice, down to the bank's account and the KPP.
    QTest::keyClick(byInn->popup(), Qt::Key_Down);
    QTest::keyClick(byInn->popup(), Qt::Key_Return);

    EXPECT_EQ(Form->edInnPoluch->text(), QStringLiteral("7809876543"));
    EXPECT_EQ(Form->mmPoluch->toPlainText(), QStringLiteral("ЗАО \"Василек\"\nфилиал"));
    EXPECT_EQ(Form->edSchPoluch->text(), QStringLiteral("40702810200000005678"));
    EXPECT_EQ(Form->mmBankPoluch->toPlainText(), QStringLiteral("ПАО Сбербанк\nг. Москва"));
    EXPECT_EQ(Form->edBIKBankPoluch->text(), QStringLiteral("044525225"));
    EXPECT_EQ(Form->edSchBankPoluch->text(), QStringLiteral("30101810400000000225"));
    EXPECT_EQ(Form->edKppPoluch->text(), QStringLiteral("770701001"));

    // By a part of the name, in the recipient memo.
    QCompleter* byName = Form->DirectoryAssist()->NameCompleter();
    Form->mmPoluch->clear();
    Form->mmPoluch->setFocus();
    // The three lower-case letters match inside ПАО "Лютик", so the name is searched anywhere in
    // the text and without regard to case, unlike the INN, which is matched from its start.
    Type(Form->mmPoluch, QStringLiteral("лют"));
    ASSERT_TRUE(byName->popup()->isVisible());
    EXPECT_EQ(byName->completionCount(), 1);
    // The row is made current directly, so this part does not depend on where the popup starts.
    // Accepting it replaces the three typed letters and also the INN and account left by the first
    // choice.
    byName->popup()->setCurrentIndex(byName->completionModel()->index(0, 0));
    QTest::keyClick(byName->popup(), Qt::Key_Return);
    EXPECT_EQ(Form->mmPoluch->toPlainText(), QStringLiteral("ПАО \"Лютик\""));
    EXPECT_EQ(Form->edInnPoluch->text(), QStringLiteral("7707083893"));
    EXPECT_EQ(Form->edSchPoluch->text(), QStringLiteral("40702810938000000001"));
}

// The recipients come from their own table, which every save keeps: each set of requisites
// once, and a recipient stays known when its orders are gone.
TEST_P(PPOnlyDirectory, KnownRecipientsAreKeptBySavesNotReadFromTheOrders) {
    // Three orders were saved in SetUp, two of them to the same recipient, which gives two rows.
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT count(*) FROM recipients")), QStringList{"2"});
    AddOrder("5001122339", "ИП Новиков", "40802810200000000042");
    // With the orders gone, a list derived from them would be empty. Three recipients remain: the
    // two from SetUp and the one just added.
    FDb.Exec(QStringLiteral("DELETE FROM Platechky"));
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT Inn_credit FROM recipients ORDER BY Inn_credit")),
              (QStringList{"5001122339", "7707083893", "7809876543"}));

    // A new window offers them; a changed order adds its new recipient and keeps the old one.
    Form->edInnPoluch->setFocus();
    QTest::keyClicks(Form->edInnPoluch, QStringLiteral("50"));
    // This window was opened in SetUp, before 5001122339 was saved, so its completer has to take
    // in recipients added later.
    EXPECT_EQ(Offered(Form->DirectoryAssist()->InnCompleter()), QStringList{"5001122339"});
    AddOrder("6449013711", "ООО \"Новый\"", "40702810000000000001");
    TPlatDocOne changed(FDb.ConnectionString());
    // The orders were deleted above, so the largest id is that of the order just added. Load needs
    // the id set first, since it decides which row is read.
    changed.id().SetValue(
        FDb.Column(QStringLiteral("SELECT max(id) FROM Platechky")).value(0).toInt());
    changed.Load();
    changed.Name_credit().SetValue(QStringLiteral("ООО \"Новый-2\""));
    changed.Update(-1);
    // The INN stayed the same and the name changed, which makes a second set of requisites. The
    // update adds a row instead of rewriting the old one.
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT Name_credit FROM recipients WHERE Inn_credit = "
                                        "'6449013711' ORDER BY Name_credit")),
              (QStringList{"ООО \"Новый\"", "ООО \"Новый-2\""}));
}

// The database kind becomes the end of the test's name, so it must consist of characters
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Databases, PPOnlyDirectory, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
