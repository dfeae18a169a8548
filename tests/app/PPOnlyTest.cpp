#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "AccessibleTree.h"
#include "CurrencyEdit.h"
#include "DataFolders.h"
#include "DateEdit.h"
#include "DocPrint.h"
#include "EditForm.h"
#include "HotLabel.h"
#include "MdiChildren.h"
#include "MoneyFormat.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "OrderBankState.h"
#include "OrderPrintValues.h"
#include "OwnCompany.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "ProcessSettings.h"
#include "QtPrompt.h"
#include "ScopedDataHome.h"
#include "ScriptedPrompt.h"
#include "TestSchema.h"
#include "VarsObj.h"
#include "WindowHandle.h"
#include "WindowMessage.h"
#include "ZOLCustomObject.h"

namespace platdoc {
namespace {

const QString kTemplateNotFound = QStringLiteral("Шаблон Платежного поручения не найден!");

// Stands in for the main window: keeps the "order saved" notices posted to it and has a status
// bar with one panel.
class TMainStandIn : public QWidget {
  public:
    // Registers itself as the main window for as long as it lives, and the destructor withdraws
    // it, so that no window addresses an object that is gone. The panel is the status bar's label,
    // where the saved order's text is expected.
    TMainStandIn() {
        SetMainForm(this, nullptr);
        auto* bar = new QStatusBar(this);
        Panel = new QLabel(bar);
        bar->addWidget(Panel);
    }
    QLabel* Panel = nullptr;
    ~TMainStandIn() override { SetMainForm(nullptr, nullptr); }
    struct TNotice {
        qintptr WParam;
        qintptr LParam;
    };
    // One entry for each notice, in order of arrival. The tests read WParam as the sender's handle
    // and LParam as the order's key.
    std::vector<TNotice> Saved;

  protected:
    // Takes in every window message but records just the saved-order ones. It does not pass them
    // on to other windows, so a test that needs the relay has to post the notices itself.
    bool event(QEvent* event) override {
        if (const TWindowMessage* m = TWindowMessage::From(event)) {
            if (m->Msg() == amOrderSaved) {
                Saved.push_back({m->WParam(), m->LParam()});
            }
            return true;
        }
        return QWidget::event(event);
    }
};

// A print run that records the settings it was started with and asks the window for its values
// the way the generator does for one host-answered query.
class TRecordingDocPrint : public TDocPrint {
  public:
    int Runs = 0;
    QString RunConnectionString;
    QStringList Answer;

  protected:
    // Raises the query event for 24 variables, the number of values on the first form. The values
    // given to one variable are joined with a bar, so a variable answered twice would show in
    // Answer.
    void Run() override {
        ++Runs;
        RunConnectionString = ConnectionString();
        TVarList vars(true);
        for (int i = 0; i < 24; ++i) {
            vars.Add(new TVar);
        }
        OnExecuteQuery(QStringLiteral("Plat"), vars);
        Answer.clear();
        for (TVar* var : vars) {
            Answer.append(var->Values.join(QLatin1Char('|')));
        }
    }
};

// The process date separator for one test, restored after it; the expected dates use "/".
class TDateSeparatorScope {
  public:
    // The old separator is read in the initialiser list, before the body replaces it. These scopes
    // can be nested, as each one puts back what it found.
    explicit TDateSeparatorScope(QChar separator)
        : FSaved(ProcessSettings::Instance().DateSeparator()) {
        ProcessSettings::Instance().SetDateSeparator(separator);
    }
    ~TDateSeparatorScope() { ProcessSettings::Instance().SetDateSeparator(FSaved); }

  private:
    QChar FSaved;
};

// Window messages are posted, not sent, so what they do can be seen only after this call. Objects
// waiting for deferred deletion need their own call with that event type.
void Deliver() {
    QCoreApplication::sendPostedEvents();
}

// Types the text key by key as a keyboard would (QTest's key clicks know only Latin letters).
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Sets the connection first, then posts creation and the given message, which are delivered in
// that order. The key goes as the second argument: the order's id for amLoadOrder, and 0 for a new
// order.
std::unique_ptr<TFormPPOnly> OpenWindow(const QString& connectStr, int msg, qintptr key = 0) {
    auto form = std::make_unique<TFormPPOnly>();
    form->SetConnectStr(connectStr);
    PostMessage(form.get(), amCreateObject);
    PostMessage(form.get(), msg, 0, key);
    Deliver();
    return form;
}

// Every field of the order typed into the window, with Cyrillic texts and apostrophes.
void TypeOrder(TFormPPOnly& f) {
    f.edNumber->setText(QStringLiteral("17'Б"));
    f.DateEdit1->SetValue(EncodeDate(2026, 12, 18));
    f.edTypePlat->setText(QStringLiteral("почтой"));
    f.CESumma->SetValue(QStringLiteral("1234.5"));
    f.edInnPlat->setText(QStringLiteral("7736207543"));
    f.edKppPlat->setText(QStringLiteral("770401001"));
    f.mmPlat->setPlainText(QStringLiteral("ООО 'Ромашка'\nг. Москва"));
    f.mmBankPlat->setPlainText(QStringLiteral("ПАО \"Банк\""));
    f.edSchPlat->setText(QStringLiteral("40702810938000000001"));
    f.edBIKBankPlat->setText(QStringLiteral("044525225"));
    f.edSchBankPlat->setText(QStringLiteral("30101810400000000225"));
    f.edInnPoluch->setText(QStringLiteral("7812014560"));
    f.edKppPoluch->setText(QStringLiteral("7801AB001"));
    f.mmPoluch->setPlainText(QStringLiteral("АО д'Артаньян"));
    f.mmBankPoluch->setPlainText(QStringLiteral("Северо-Западный банк"));
    f.edSchPoluch->setText(QStringLiteral("40702810055000000002"));
    f.edBIKBankPoluch->setText(QStringLiteral("044030653"));
    f.edSchBankPoluch->setText(QStringLiteral("30101810500000000653"));
    f.mmNaznPlat->setPlainText(QStringLiteral("Оплата по счёту №5 за 'услуги'"));
    f.edVidOp->setText(QStringLiteral("02"));
    f.edNazPl->setText(QStringLiteral("ПОД"));
    f.edKod->setText(QStringLiteral("1234567890123456789012345"));
    f.deSrokPlat->SetValue(EncodeDate(2026, 12, 21));
    f.edOcherPlat->setText(QStringLiteral("5"));
    f.edRezPole->setText(QStringLiteral("''"));
    f.edStatus->setText(QStringLiteral("01"));
    f.edKBK->setText(QStringLiteral("18210102010011000110"));
    f.edOKTMO->setText(QStringLiteral("45382000"));
    f.edOsnPlat->setText(QStringLiteral("ТП"));
    f.edNalogPeriod->setText(QStringLiteral("МС.11.2026"));
    f.edNomDoc->setText(QStringLiteral("0"));
    f.edDateDoc->setText(QStringLiteral("0"));
}

// Tests address this list by index: 0 is the number, 3 the amount in words, 4 the amount in
// figures, 6 the payer's name, 17 the purpose, 21 the payment term and 33 today's amount.
// Inserting a value in the middle shifts those that follow and breaks these references.
const QStringList kTypedValues = {
    QStringLiteral("17'Б"),
    QStringLiteral("18.12.2026"),  // printed dates are DD.MM.YYYY whatever the separator
    QStringLiteral("почтой"),
    QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек"),
    QStringLiteral("1.234=50"),
    QStringLiteral("7736207543"),
    QStringLiteral("ООО 'Ромашка'\nг. Москва"),
    QStringLiteral("ПАО \"Банк\""),
    QStringLiteral("40702810938000000001"),
    QStringLiteral("044525225"),
    QStringLiteral("30101810400000000225"),
    QStringLiteral("7812014560"),
    QStringLiteral("АО д'Артаньян"),
    QStringLiteral("Северо-Западный банк"),
    QStringLiteral("40702810055000000002"),
    QStringLiteral("044030653"),
    QStringLiteral("30101810500000000653"),
    QStringLiteral("Оплата по счёту №5 за 'услуги'"),
    QStringLiteral("02"),
    QStringLiteral("ПОД"),
    QStringLiteral("1234567890123456789012345"),
    QStringLiteral("21.12.2026"),
    QStringLiteral("5"),
    QStringLiteral("''"),
    // Today's values after the first 24.
    QStringLiteral("770401001"),
    QStringLiteral("7801AB001"),
    QStringLiteral("01"),
    QStringLiteral("18210102010011000110"),
    QStringLiteral("45382000"),
    QStringLiteral("ТП"),
    QStringLiteral("МС.11.2026"),
    QStringLiteral("0"),
    QStringLiteral("0"),
    QStringLiteral("1234-50"),
};

class PPOnlyDb : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override { FDb.CreatePlatechky(); }

    int RowCount() {
        return FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")).first().toInt();
    }

    test::TTestSchema FDb{GetParam()};
    TDateSeparatorScope FSeparator{QLatin1Char('/')};
    ScopedScriptedPrompt FPrompt;
    TMainStandIn FMain;
};

TEST_P(PPOnlyDb, NewOrderSavedTwiceIsInsertedOnceThenUpdated) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    ASSERT_NE(form->PlatDoc(), nullptr);
    EXPECT_EQ(form->edNumber->text(), QStringLiteral("1"));  // the year's first number
    EXPECT_EQ(form->edVidOp->text(), QStringLiteral("01"));  // the defaults survive the load
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Платежное поручение (новое)"));
    TypeOrder(*form);

    // The first save inserts the row and gives the window's order its id. The second save below
    // finds that id and updates, so the count stays 1.
    form->SBSaveClick();
    const int key = form->PlatDoc()->id().Value();
    ASSERT_GT(key, 0);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT MAX(id) FROM Platechky")),
              QStringList{QString::number(key)});
    // The notice is posted to the main window, so there is nothing to see until the events are
    // delivered.
    Deliver();
    ASSERT_EQ(FMain.Saved.size(), 1u);
    EXPECT_EQ(FMain.Saved[0].WParam, WindowHandle(form.get()));
    EXPECT_EQ(FMain.Saved[0].LParam, key);
    // Saving says so, and the window is titled with the saved number.
    EXPECT_EQ(FMain.Panel->text(), QStringLiteral("Сохранено: № 17'Б от 18/12/2026"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Платежное поручение № 17'Б от 18/12/2026"));

    form->mmNaznPlat->setPlainText(QStringLiteral("Изменено 'снова'"));
    form->SBSaveClick();
    EXPECT_EQ(form->PlatDoc()->id().Value(), key);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{QStringLiteral("Изменено 'снова'")});

    // Opened in a window of its own, the order shows every field as typed.
    form->mmNaznPlat->setPlainText(kTypedValues[17]);
    // The purpose is back to the reference text, so a window opened on this order can be compared
    // with the whole list at once.
    form->SBSaveClick();
    auto opened = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    EXPECT_EQ(opened->PrintValues(), kTypedValues);
    // In the session's marks, as the list shows amounts.
    EXPECT_EQ(opened->CESumma->text(), FormatScreenAmount(QStringLiteral("1234.50")));
}

// Printing has two sources that must agree after a save: the window's fields and a record read
// without any window. Once the window is edited they part, and the window's values show the
// unsaved text while the record keeps the stored one.
TEST_P(PPOnlyDb, TheSavedRecordPrintsWhatTheWindowPrintsAndUnsavedEditsPrintFromTheWindow) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*form);
    form->mmNaznPlat->setPlainText(kTypedValues[17]);
    form->SBSaveClick();
    const int key = form->PlatDoc()->id().Value();

    // No window: the record alone gives every value, today's after the first form's 24.
    TPlatDocOne record(FDb.ConnectionString());
    record.id().SetValue(key);
    record.Load();
    // The statement is not at its end, so the row was found. Without this check a missing row
    // would show up later as a confusing difference in values.
    ASSERT_FALSE(record.ReadStatement()->Eof());
    EXPECT_EQ(PrintValuesOf(record), kTypedValues);

    form->mmPlat->setPlainText(QStringLiteral("не сохранено"));
    EXPECT_EQ(form->PrintValues()[6], QStringLiteral("не сохранено"));
    EXPECT_EQ(PrintValuesOf(record)[6], kTypedValues[6]);
}

TEST_P(PPOnlyDb, NewAfterOpeningKeepsEveryFieldButTheNumberAndSavesANewRow) {
    auto first = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*first);
    first->SBSaveClick();
    const int key = first->PlatDoc()->id().Value();

    auto form = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Платежное поручение № 17'Б от 18/12/2026"));
    // Starting a new order from an opened one resets the id to 0, which makes the next save an
    // insert. The fields stay, so the new order is a copy that differs in its number.
    form->SBNewClick();
    // "17'Б" is no number: the year has none yet.
    EXPECT_EQ(form->edNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(form->PlatDoc()->id().Value(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Платежное поручение (новое)"));
    // The expected copy is the reference list with its first value replaced.
    QStringList expected = kTypedValues;
    expected[0] = QStringLiteral("1");
    EXPECT_EQ(form->PrintValues(), expected);

    form->SBSaveClick();
    const int copy = form->PlatDoc()->id().Value();
    EXPECT_GT(copy, key);
    EXPECT_EQ(RowCount(), 2);
    auto reopened = OpenWindow(FDb.ConnectionString(), amLoadOrder, copy);
    EXPECT_EQ(reopened->PrintValues(), expected);
}

TEST_P(PPOnlyDb, OtherWindowsOfTheSavedKeyReloadAndTheSenderIgnoresItsOwnNotice) {
    auto saver = OpenWindow(FDb.ConnectionString(), amNewOrder);
    // An empty order fails its checks: the clerk saves it all the same.
    FPrompt->Answer(PromptAnswer::Yes);
    saver->SBSaveClick();
    const int key = saver->PlatDoc()->id().Value();
    auto same = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    auto other = OpenWindow(FDb.ConnectionString(), amNewOrder);
    other->edRezPole->setText(QStringLiteral("не мой"));

    // The second save is what the other window must pick up. The text typed after it remains
    // unsaved in the saver's window and serves to show whether that window was reloaded.
    saver->edKod->setText(QStringLiteral("сохранено"));
    FPrompt->Answer(PromptAnswer::Yes);
    saver->SBSaveClick();
    saver->edKod->setText(QStringLiteral("набрано после"));
    Deliver();
    ASSERT_EQ(FMain.Saved.size(), 2u);
    // The main window's relay: the notice goes to every child.
    for (TFormPPOnly* child : {saver.get(), same.get(), other.get()}) {
        // The notice names the saver as its sender. The saver ignores it, the window on the same
        // key reloads without asking because nothing was typed there, and the window with a new
        // order is not concerned.
        PostMessage(child, amOrderSaved, FMain.Saved[1].WParam, FMain.Saved[1].LParam);
    }
    Deliver();
    EXPECT_EQ(same->edKod->text(), QStringLiteral("сохранено"));
    EXPECT_EQ(saver->edKod->text(), QStringLiteral("набрано после"));
    EXPECT_EQ(other->edRezPole->text(), QStringLiteral("не мой"));

    // The same key from another sender reloads the sender's window, whose typing is not saved:
    // only when the clerk agrees.
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    // A sender of -1 is not this window's handle, so the notice counts as a change made elsewhere.
    // Unsaved typing is at stake now, and the window asks before it reloads.
    PostMessage(saver.get(), amOrderSaved, -1, key);
    Deliver();
    EXPECT_EQ(saver->edKod->text(), QStringLiteral("набрано после"));
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Question);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Платежное поручение изменено в другом окне. Загрузить заново?"));
    FPrompt->Answer(PromptAnswer::Yes);
    PostMessage(saver.get(), amOrderSaved, -1, key);
    Deliver();
    EXPECT_EQ(saver->edKod->text(), QStringLiteral("сохранено"));
}

TEST_P(PPOnlyDb, SavingWithFailingFieldsListsThemAndTheClerkDecides) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*form);
    // The ninth digit is the key: 40702810055000000002 agrees with BIK 044030653 and
    // 40702810155000000002 does not. Together with the priority 06, outside 1 to 5, this gives two
    // errors in a single question.
    form->edSchPoluch->setText(QStringLiteral("40702810155000000002"));  // a key digit mistyped
    form->edOcherPlat->setText(QStringLiteral("06"));
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    form->SBSaveClick();
    // The refused save leaves no row and no id, so the order is still a new one.
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(form->PlatDoc()->id().Value(), 0);
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Question);
    EXPECT_EQ(FPrompt->History()[0].Buttons, PromptButtons::YesNo);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Реквизиты с ошибками:\n"
                             "№ счета получателя: контрольный ключ счета не сходится с БИК "
                             "044030653\n"
                             "Очередность платежа: очередность платежа должна быть от 1 до 5\n\n"
                             "Сохранить все равно?"));
    Deliver();
    EXPECT_TRUE(FMain.Saved.empty());

    // After a yes the order is stored exactly as typed, wrong key included.
    FPrompt->Answer(PromptAnswer::Yes);
    form->SBSaveClick();
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT Acc_credit FROM Platechky")),
              QStringList{QStringLiteral("40702810155000000002")});
}

// The real question box: a missing recipient's name is among the errors, Enter answers "Нет"
// (nothing is saved), and the box is wide enough for its whole title.
TEST_P(PPOnlyDb, TheSaveQuestionTakesNoOnEnterAndShowsItsWholeTitle) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*form);
    form->mmPoluch->setPlainText(QStringLiteral("  "));
    // SetPrompt hands back the prompt it replaces. The scripted one is held here and put back
    // after the save, so that the fixture's prompt is in place again for the rest.
    std::unique_ptr<IPrompt> scripted = SetPrompt(std::make_unique<QtPrompt>());
    QString shownText, defaultText;
    int boxWidth = 0, titleWidth = 0;
    QTimer watch;
    watch.setInterval(10);
    // The save blocks inside the message box, which runs its own event loop, so the box has to be
    // examined and answered from a timer that fires in that loop. The timer is stopped before the
    // key is sent, otherwise it could act on the same box again.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible()) {
                continue;
            }
            watch.stop();
            shownText = box->text();
            // A box without a default button gives an empty text, which then fails the comparison
            // with "Нет" instead of reading through a null pointer.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            boxWidth = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
    });
    watch.start();
    // Two spaces do not count as a name, so the recipient is reported as not filled. Return takes
    // the default answer and the save returns false.
    const bool saved = form->SBSaveClick();
    SetPrompt(std::move(scripted));
    EXPECT_FALSE(saved);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(shownText.contains(QStringLiteral("Получатель: наименование не заполнено")))
        << shownText.toStdString();
    EXPECT_EQ(defaultText, QStringLiteral("Нет"));
    EXPECT_TRUE(form->RequisiteFails(form->mmPoluch));

    // A short text under a long title.
    watch.start();
    // The scripted prompt is installed again, so the real box is shown through an object of its
    // own. The restarted timer closes it and records its widths.
    QtPrompt().Show(PromptKind::Information, PromptButtons::Ok,
                    QStringLiteral("Платежное поручение № 12 от 31.12.2026: проверка реквизитов"),
                    QStringLiteral("Готово."));
    // Room for the title and the frame's buttons beside it.
    EXPECT_GE(boxWidth, titleWidth + 100) << boxWidth << " " << titleWidth;
    EXPECT_EQ(shownText, QStringLiteral("Готово."));
}

// A new order's payer is the organisation's default account; the order counts as unchanged
// until the clerk types. Without an account the payer stays empty.
TEST_P(PPOnlyDb, ANewOrderTakesItsPayerFromTheDefaultOwnAccount) {
    auto empty = OpenWindow(FDb.ConnectionString(), amNewOrder);
    EXPECT_EQ(empty->mmPlat->toPlainText(), QString());
    // The default account is the second of the two, so taking simply the first row would fail this
    // test.
    SaveOwnAccounts(
        FDb.ConnectionString(),
        {TOwnAccount{QStringLiteral("ЗАО \"Василек\""), QStringLiteral("7809876549"),
                     QStringLiteral("780901001"), QStringLiteral("40702810400000005678"),
                     QStringLiteral("Северо-Западный банк"), QStringLiteral("044030653"),
                     QStringLiteral("30101810500000000653"), false},
         TOwnAccount{QStringLiteral("ООО \"Ромашка\""), QStringLiteral("7701234560"),
                     QStringLiteral("770101001"), QStringLiteral("40702810600000001234"),
                     QStringLiteral("АКБ \"Надежный\", г. Москва"), QStringLiteral("044525123"),
                     QStringLiteral("30101810900000000123"), true}});
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    EXPECT_EQ(form->mmPlat->toPlainText(), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(form->edInnPlat->text(), QStringLiteral("7701234560"));
    EXPECT_EQ(form->edKppPlat->text(), QStringLiteral("770101001"));
    EXPECT_EQ(form->edSchPlat->text(), QStringLiteral("40702810600000001234"));
    EXPECT_EQ(form->mmBankPlat->toPlainText(), QStringLiteral("АКБ \"Надежный\", г. Москва"));
    EXPECT_EQ(form->edBIKBankPlat->text(), QStringLiteral("044525123"));
    EXPECT_EQ(form->edSchBankPlat->text(), QStringLiteral("30101810900000000123"));
    // The payer was filled in by the window and not by the clerk. If it counted as a change,
    // closing an untouched new order would ask whether to save it.
    EXPECT_FALSE(form->HasUnsavedChanges());
    for (QWidget* payer :
         {static_cast<QWidget*>(form->edInnPlat), static_cast<QWidget*>(form->edSchPlat),
          static_cast<QWidget*>(form->mmPlat)}) {
        EXPECT_FALSE(form->RequisiteFails(payer)) << payer->objectName().toStdString();
    }
}

// The buttons' keys work from any field of the window, and the hints name them.
TEST_P(PPOnlyDb, CtrlSSavesCtrlPPrintsAndCtrlNStartsANewOrder) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    // The form takes over the print run, and the raw pointer stays for reading its records. It is
    // valid as long as the form keeps that object.
    auto docPrint = std::make_unique<TRecordingDocPrint>();
    TRecordingDocPrint* recorder = docPrint.get();
    form->SetDocPrint(std::move(docPrint));
    form->SBPrint->setEnabled(true);  // the test program may have no template beside it
    TypeOrder(*form);
    form->show();
    form->activateWindow();
    // Shortcuts are handled in the active window, so the keys must wait for its activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    FPrompt->Clear();

    form->mmNaznPlat->setFocus();
    // Each shortcut is sent to a different kind of field: a memo, a line edit and the amount edit.
    // None of them may keep the key for itself.
    QTest::keyClick(form->mmNaznPlat, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_GT(form->PlatDoc()->id().Value(), 0);
    form->edInnPlat->setFocus();
    QTest::keyClick(form->edInnPlat, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(recorder->Runs, 1);
    form->CESumma->setFocus();
    QTest::keyClick(form->CESumma, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->PlatDoc()->id().Value(), 0);
    // The order was saved before Ctrl+N, so there is nothing unsaved to ask about.
    EXPECT_TRUE(FPrompt->History().empty()) << FPrompt->History().front().Text.toStdString();
    EXPECT_EQ(form->SBSave->toolTip(), QStringLiteral("Сохранить (Ctrl+S)"));
    EXPECT_EQ(form->SBPrint->toolTip(), QStringLiteral("Печать (Ctrl+P)"));
    EXPECT_EQ(form->SBNew->toolTip(), QStringLiteral("Новый документ (Ctrl+N)"));
}

// An order sent to the bank is changed only when the clerk says so, and keeps its status and
// day as history either way.
TEST_P(PPOnlyDb, ChangingAnOrderSentToTheBankAsksFirst) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*form);
    form->SBSaveClick();
    const int key = form->PlatDoc()->id().Value();
    ASSERT_GT(key, 0);
    // The status is changed behind the open window, and the save must still notice it, so it
    // cannot rely on what was loaded.
    MarkOrdersSent(FDb.ConnectionString(), {key}, QDate(2026, 12, 18));

    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    form->mmNaznPlat->setPlainText(QStringLiteral("Изменено после отправки"));
    EXPECT_FALSE(form->SBSaveClick());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Buttons, PromptButtons::YesNo);
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("отправлено в банк 18.12.2026")))
        << FPrompt->History()[0].Text.toStdString();
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{kTypedValues[17]});

    // The text is still the one typed before the refusal, so the second save needs no new typing.
    // It changes the purpose while the status and the day of sending stay as they were.
    FPrompt->Answer(PromptAnswer::Yes);
    EXPECT_TRUE(form->SBSaveClick());
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{QStringLiteral("Изменено после отправки")});
    const TOrderBankState state = ReadOrderBankState(FDb.ConnectionString(), key);
    EXPECT_EQ(state.Status, SentStatus());
    EXPECT_EQ(state.Sent, QDate(2026, 12, 18));
}

// Two windows on one order: the later save of a field the earlier one changed writes nothing,
// keeps what was typed, and reloads only when asked to.
TEST_P(PPOnlyDb, TheLaterOfTwoSavesOfOneOrderIsRefused) {
    auto creator = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*creator);  // valid requisites: no question before the saves
    creator->SBSaveClick();
    const int key = creator->PlatDoc()->id().Value();
    auto first = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    auto second = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    first->mmNaznPlat->setPlainText(QStringLiteral("первый"));
    first->SBSaveClick();
    Deliver();
    FMain.Saved.clear();

    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{QStringLiteral("первый")});
    // Both windows changed the same field. Answering no keeps the typed text in the window and the
    // first text in the database, and no notice goes out.
    second->mmNaznPlat->setPlainText(QStringLiteral("второй"));
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    second->SBSaveClick();
    Deliver();
    EXPECT_TRUE(FMain.Saved.empty());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Question);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Платежное поручение изменено другим пользователем после того, как "
                             "его открыли.\nЗагрузить его заново? Введенные изменения будут "
                             "потеряны."));
    EXPECT_EQ(second->mmNaznPlat->toPlainText(), QStringLiteral("второй"));
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{QStringLiteral("первый")});

    // Agreeing loads the order again, which replaces the typed text with the stored one. It is
    // still not a save, so no notice follows.
    FPrompt->Answer(PromptAnswer::Yes);
    second->SBSaveClick();
    Deliver();
    EXPECT_EQ(second->mmNaznPlat->toPlainText(), QStringLiteral("первый"));
    EXPECT_TRUE(FMain.Saved.empty());
}

TEST_P(PPOnlyDb, SavingAnOrderDeletedMeanwhileSaysSoAndAnnouncesNothing) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*form);  // valid requisites: no question before the saves
    form->SBSaveClick();
    Deliver();
    FMain.Saved.clear();
    // The row disappears while the window keeps its id, so the save becomes an update that finds
    // nothing. It must end in an error and not insert the order again unnoticed.
    FDb.Exec(QStringLiteral("DELETE FROM Platechky"));
    form->edNazPl->setText(QStringLiteral("7"));
    FPrompt->Clear();
    form->SBSaveClick();
    Deliver();
    EXPECT_TRUE(FMain.Saved.empty());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Платежное поручение удалено другим пользователем"));
    // What was typed stays on the screen, so the clerk does not lose it with the order.
    EXPECT_EQ(form->edNazPl->text(), QStringLiteral("7"));
}

TEST_P(PPOnlyDb, AFailedSaveIsReportedAndAnnouncesNothing) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    // With the table gone the insert itself fails. The error comes after the question about
    // requisites, so it is the last entry of the history, and the id remains 0.
    FDb.Exec(QStringLiteral("DROP TABLE Platechky"));
    FPrompt->Answer(PromptAnswer::Yes);  // to the question about the empty order's requisites
    form->SBSaveClick();
    Deliver();
    EXPECT_TRUE(FMain.Saved.empty());
    ASSERT_FALSE(FPrompt->History().empty());
    EXPECT_EQ(FPrompt->History().back().Kind, PromptKind::Error);
    EXPECT_EQ(form->PlatDoc()->id().Value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, PPOnlyDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

// A window without a connection string, for what needs no database. The prompt and the main window
// are declared before the form, because the form's constructor already shows a message when no
// template is found.
class PPOnlyWindow : public ::testing::Test {
  protected:
    TDateSeparatorScope FSeparator{QLatin1Char('/')};
    ScopedScriptedPrompt FPrompt;
    TMainStandIn FMain;
    TFormPPOnly FForm;
};

// Under the form stands why the focused field's frame is red, or why a keystroke was refused:
// the clerk needs no mouse to read it.
TEST_F(PPOnlyWindow, TheReasonOfARedFrameIsShownUnderTheForm) {
    TypeOrder(FForm);
    FForm.show();
    FForm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
    // The reason belongs to the focused field. With the focus in the recipient's INN the label is
    // empty while the value passes, fills when eight digits are set, and empties again when the
    // focus moves to a field without errors.
    FForm.edInnPoluch->setFocus();
    EXPECT_EQ(FForm.LabelReason->text(), QString());
    FForm.edInnPoluch->setText(QStringLiteral("78120145"));
    ASSERT_TRUE(FForm.RequisiteFails(FForm.edInnPoluch));
    EXPECT_TRUE(FForm.LabelReason->text().startsWith(QStringLiteral("ИНН получателя: ")))
        << FForm.LabelReason->text().toStdString();
    FForm.edKod->setFocus();
    EXPECT_EQ(FForm.LabelReason->text(), QString());

    FForm.CESumma->setFocus();
    FForm.CESumma->selectAll();
    // The letters are refused and the first 13 of the 20 digits are taken, giving 1234567890123.
    // The remaining seven are refused for length, so that is the reason left standing. The "x"
    // typed next is refused as a character and replaces it.
    QTest::keyClicks(FForm.CESumma, QStringLiteral("abc12345678901234567890"));
    EXPECT_EQ(FForm.CESumma->Value(), QStringLiteral("1234567890123.00"));
    EXPECT_EQ(FForm.LabelReason->text(), QStringLiteral("Не более 13 цифр до десятичного знака"));
    QTest::keyClicks(FForm.CESumma, QStringLiteral("x"));
    EXPECT_EQ(FForm.LabelReason->text(),
              QStringLiteral("Вводятся только цифры и один десятичный знак"));
}

// The boxes that had a hint only show their field's number, clear of the box's text; the names
// are in the form's one font; the direction combo says what it holds before a choice.
TEST_F(PPOnlyWindow, EveryBoxHasAVisibleCaptionAndTheNamesOneFont) {
    FForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    // Number 110 has a caption but no box of its own, so the null entry limits its check to
    // visibility and text.
    const std::pair<const char*, QWidget*> boxes[] = {
        {"101", FForm.edStatus},      {"104", FForm.edKBK},
        {"105", FForm.edOKTMO},       {"106", FForm.edOsnPlat},
        {"107", FForm.edNalogPeriod}, {"108", FForm.edNomDoc},
        {"109", FForm.edDateDoc},     {"110", nullptr},
    };
    for (const auto& [number, box] : boxes) {
        auto* caption = FForm.findChild<QLabel*>(QStringLiteral("Caption") + number);
        ASSERT_NE(caption, nullptr) << number;
        EXPECT_TRUE(caption->isVisible()) << number;
        EXPECT_EQ(caption->text(), QString::fromLatin1(number));
        if (box) {
            EXPECT_FALSE(caption->geometry().intersects(box->geometry())) << number;
            // The caption starts within 8 pixels of its box's left edge, so it cannot be mistaken
            // for the neighbour's.
            EXPECT_LT(qAbs(caption->x() - box->x()), 8) << number;
        }
    }
    EXPECT_EQ(FForm.mmPlat->font().family(), FForm.mmPoluch->font().family());
    EXPECT_NE(QFontInfo(FForm.mmPlat->font()).fixedPitch(), true);
    const QString placeholder = FForm.CBDebetCredit->placeholderText();
    EXPECT_FALSE(placeholder.isEmpty());
    // The placeholder must fit with 24 pixels to spare, as part of the combo's width is taken by
    // its frame and arrow.
    EXPECT_LT(FForm.CBDebetCredit->fontMetrics().horizontalAdvance(placeholder),
              FForm.CBDebetCredit->width() - 24);
}

TEST_F(PPOnlyWindow, WithoutATemplatePrintingIsDisabledWithTheMessage) {
    // The test program has no template beside it.
    ASSERT_EQ(TFormPPOnly::FindTemplate(QCoreApplication::applicationDirPath()), QString());
    EXPECT_FALSE(FForm.SBPrint->isEnabled());
    // The message was shown while the fixture built the form, before the test body started.
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(FPrompt->History()[0].Buttons, PromptButtons::Ok);
    // The fixed text first, then every folder that was searched.
    const QStringList lines = FPrompt->History()[0].Text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), kTemplateNotFound);
    EXPECT_EQ(lines.mid(2), TemplateFolders(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(FForm.DocPrint()->TemplateName().isEmpty());
    // The rest of the window works.
    FForm.CESumma->SetValue(QStringLiteral("1"));
    EXPECT_EQ(FForm.edMoney->toPlainText(), QStringLiteral("Один рубль 00 копеек"));
}

TEST_F(PPOnlyWindow, TheTemplateIsLookedForInTheTemplateFolderFirst) {
    QTemporaryDir dir;
    auto touch = [&](const QString& relative) {
        QDir(dir.path()).mkpath(QFileInfo(relative).path());
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()), QString());
    // A folder with the template's name must not be taken for a file. It is removed again before
    // the file is made, since both cannot exist under one path.
    QDir(dir.path()).mkpath(QStringLiteral("Шаблоны/PlatClnt.tpl"));  // a folder is no template
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()), QString());
    touch(QStringLiteral("PlatClnt.tpl"));
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()), dir.filePath(QStringLiteral("PlatClnt.tpl")));
    QDir(dir.path()).rmdir(QStringLiteral("Шаблоны/PlatClnt.tpl"));
    touch(QStringLiteral("Шаблоны/PlatClnt.tpl"));
    // Both files exist now, and the one in the template folder is found before the one beside the
    // program.
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()),
              dir.filePath(QStringLiteral("Шаблоны/PlatClnt.tpl")));
}

// An installed program: the user's own template wins over the one beside the program, and the
// installation's shared one is the last resort.
TEST_F(PPOnlyWindow, TheUsersTemplateComesFirstAndTheInstalledOneLast) {
    QTemporaryDir prefix;
    const test::TScopedDataHome dataHome;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    };
    // The templates are created from the last choice to the first: shared, beside the program, the
    // user's own. Each new one must win over those already there, so a wrong order of search shows
    // at the step where it happens.
    QDir().mkpath(bin);
    EXPECT_EQ(TFormPPOnly::FindTemplate(bin), QString());
    const QString shared = prefix.filePath(QStringLiteral("share/platdoc/Шаблоны/PlatClnt.tpl"));
    touch(shared);
    EXPECT_EQ(TFormPPOnly::FindTemplate(bin), shared);
    const QString beside = prefix.filePath(QStringLiteral("bin/Шаблоны/PlatClnt.tpl"));
    touch(beside);
    EXPECT_EQ(TFormPPOnly::FindTemplate(bin), beside);
    const QString own = dataHome.FilePath(QStringLiteral("platdoc/Шаблоны/PlatClnt.tpl"));
    touch(own);
    EXPECT_EQ(TFormPPOnly::FindTemplate(bin), own);
    // The search order itself: the user's folder, the template folder beside the program, the
    // program's folder, then the shared folder of the installation.
    EXPECT_EQ(TemplateFolders(bin),
              (QStringList{dataHome.FilePath(QStringLiteral("platdoc/Шаблоны/")),
                           prefix.filePath(QStringLiteral("bin/Шаблоны/")),
                           prefix.filePath(QStringLiteral("bin/")),
                           prefix.filePath(QStringLiteral("share/platdoc/Шаблоны/"))}));
}

TEST_F(PPOnlyWindow, WithAnEmptyConnectionStringSaveAndPrintDoNothing) {
    auto docPrint = std::make_unique<TRecordingDocPrint>();
    TRecordingDocPrint* recorder = docPrint.get();
    FForm.SetDocPrint(std::move(docPrint));
    // The messages arrive without a connection string being set. The window must then have no
    // order object, and the three buttons' handlers have to cope with that null.
    for (int msg : {amCreateObject, amNewOrder, amLoadOrder}) {
        PostMessage(&FForm, msg, 0, 1);
    }
    Deliver();
    EXPECT_EQ(FForm.PlatDoc(), nullptr);
    FForm.SBSaveClick();
    FForm.SBNewClick();
    FForm.SBPrintClick();
    Deliver();
    EXPECT_TRUE(FMain.Saved.empty());
    EXPECT_EQ(recorder->Runs, 0);
    // The number keeps the text the window is built with, since nothing numbered an order.
    EXPECT_EQ(FForm.edNumber->text(), QStringLiteral("01"));
}

TEST_F(PPOnlyWindow, PrintHandsTheConnectionAndAnswersTheQueryWithTheShownValues) {
    auto docPrint = std::make_unique<TRecordingDocPrint>();
    TRecordingDocPrint* recorder = docPrint.get();
    FForm.SetDocPrint(std::move(docPrint));
    // Printing passes this string on without opening it here, so a source that does not exist is
    // enough.
    FForm.SetConnectStr(QStringLiteral("DSN=nowhere;"));
    TypeOrder(FForm);
    FForm.SBPrintClick();
    ASSERT_EQ(recorder->Runs, 1);
    // The run got the connection of the window, which means it was handed over before the run
    // started.
    EXPECT_EQ(recorder->RunConnectionString, QStringLiteral("DSN=nowhere;"));
    // The order's name titles the PDF and, without a printer, names the file proposed.
    EXPECT_EQ(recorder->DocumentName(), QStringLiteral("Платежное поручение № 17'Б от 18.12.2026"));
    EXPECT_TRUE(recorder->SelectPrinter());
    EXPECT_EQ(recorder->NumberCopies(), 1);
    EXPECT_FALSE(recorder->MdiType());
    // Each variable got exactly one value: a second one would have added a bar to the joined text.
    EXPECT_EQ(recorder->Answer, kTypedValues.mid(0, 24));
    for (const ScriptedPrompt::Shown& shown : FPrompt->History()) {
        EXPECT_NE(shown.Kind, PromptKind::Question) << "every requisite passes: no question";
    }
}

TEST_F(PPOnlyWindow, EveryHostQueryGetsOneValuePerVariableAndShortListsFail) {
    TypeOrder(FForm);
    TVarList vars(true);
    // One variable more than the first form has, to see that the values after the first 24 are
    // given too.
    for (int i = 0; i < 25; ++i) {
        vars.Add(new TVar);
    }
    FForm.DocPrintExecuteQuery(QStringLiteral("first"), vars);
    FForm.mmPlat->setPlainText(QStringLiteral("не сохранено"));
    // The same variables are answered twice, so each ends up with two values: the first from the
    // typed order, the second from the window as it stands at the second query.
    FForm.DocPrintExecuteQuery(QStringLiteral("second"), vars);
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(vars[i]->Values.size(), 2) << i;
        EXPECT_EQ(vars[i]->Values[0], kTypedValues[i]) << i;
    }
    EXPECT_EQ(vars[6]->Values[1], QStringLiteral("не сохранено"));
    ASSERT_EQ(vars[24]->Values.size(), 2) << "the first value after the 24";
    EXPECT_EQ(vars[24]->Values[0], kTypedValues[24]);

    TVarList shortList(true);
    for (int i = 0; i < 23; ++i) {
        shortList.Add(new TVar);
    }
    // With 23 variables the values cannot all be placed. The query throws before it fills any, so
    // the first variable is still empty.
    EXPECT_ANY_THROW(FForm.DocPrintExecuteQuery(QString(), shortList));
    EXPECT_TRUE(shortList[0]->Values.isEmpty());
}

// The printed form's dates are DD.MM.YYYY whatever the session's separator.
TEST_F(PPOnlyWindow, DatesPrintAsDayMonthYearWithDotsAndNoDatePrintsNothing) {
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('-')}) {
        TDateSeparatorScope scope(separator);
        // The added 0.75 is a time of day, 18:00, which must not move the date or appear in print.
        FForm.DateEdit1->SetValue(EncodeDate(2026, 1, 2) + 0.75);
        FForm.deSrokPlat->SetValue(NoDate);
        const QStringList values = FForm.PrintValues();
        EXPECT_EQ(values[1], QStringLiteral("02.01.2026")) << QString(separator).toStdString();
        EXPECT_EQ(values[21], QString());
    }
}

// One amount with the notations expected for it. Words is null where a case checks figures alone.
struct TAmountCase {
    const char* Name;
    const char* Value;
    const char* Figures;
    const char* TodaysFigures;  // the value after the 24 that today's template prints
    const char* Words;          // null: not checked here
};

class PPOnlyAmount : public ::testing::TestWithParam<TAmountCase> {
  protected:
    ScopedScriptedPrompt FPrompt;
};

// The two figure notations differ: the first form groups thousands with dots and separates kopecks
// with "=", so 1234.5 prints as 1.234=50. Today's form has no groups and uses "-", giving 1234-50,
// but a whole amount ends in "=", as in 1000000=. A minus sign stands directly before the digits,
// with no dot after it, even when the first group is full: -123.456=78.
TEST_P(PPOnlyAmount, WordsOnTheWindowAndFiguresOnThePrintout) {
    TFormPPOnly form;
    form.CESumma->SetValue(QStringLiteral("7"));  // a change, so that the case's value is one too
    form.CESumma->SetValue(QString::fromUtf8(GetParam().Value));
    const QStringList values = form.PrintValues();
    EXPECT_EQ(values[4], QString::fromUtf8(GetParam().Figures));
    EXPECT_EQ(values[33], QString::fromUtf8(GetParam().TodaysFigures));
    if (GetParam().Words) {
        EXPECT_EQ(form.edMoney->toPlainText(), QString::fromUtf8(GetParam().Words));
    }
    // The printed words are the same text the window shows, also in the cases that state no words
    // of their own.
    EXPECT_EQ(values[3], form.edMoney->toPlainText());
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, PPOnlyAmount,
    ::testing::Values(TAmountCase{"Zero", "0", "0=00", "0=", "Ноль рублей 00 копеек"},
                      TAmountCase{"Grouped", "1234.5", "1.234=50", "1234-50",
                                  "Одна тысяча двести тридцать четыре рубля 50 копеек"},
                      TAmountCase{"NegativeFullGroup", "-123456.78", "-123.456=78", "-123456-78",
                                  nullptr},
                      TAmountCase{"NegativeShort", "-123.4", "-123=40", "-123-40", nullptr},
                      TAmountCase{"Millions", "1000000", "1.000.000=00", "1000000=", nullptr},
                      TAmountCase{"Kopecks", "7654321.09", "7.654.321=09", "7654321-09", nullptr},
                      TAmountCase{"OnlyKopecks", "0.05", "0=05", "0-05", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PPOnlyWindow, AnAmountBeyondTheWordsRangeSaysSoInsteadOfTheWords) {
    // This amount has 16 digits. The field for the words must neither stay empty nor claim zero
    // roubles, since either would go unnoticed.
    FForm.CESumma->SetValue(QStringLiteral("1000000000000000"));
    EXPECT_FALSE(FForm.edMoney->toPlainText().isEmpty());
    EXPECT_NE(FForm.edMoney->toPlainText(), QStringLiteral("Ноль рублей 00 копеек"));
}

TEST_F(PPOnlyWindow, TheKindListOpensUnderTheKindAndOnlyAChoiceChangesIt) {
    FForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    QTest::mouseClick(FForm.HotLabel1, Qt::LeftButton);
    EXPECT_TRUE(FForm.ListView1->isVisible());
    EXPECT_EQ(FForm.ListView1->pos(), QPoint(345, 22));
    QStringList kinds;
    for (int i = 0; i < FForm.ListView1->count(); ++i) {
        kinds.append(FForm.ListView1->item(i)->text());
        EXPECT_FALSE(FForm.ListView1->item(i)->icon().isNull());
    }
    EXPECT_EQ(kinds, (QStringList{"(не указан)", "срочно", "почтой", "телеграфом", "электронно"}));

    // Leaving without a choice.
    QApplication::setActiveWindow(&FForm);
    // The list takes the focus when it opens, and it is the loss of focus that closes it. Leaving
    // this way changes nothing in the kind.
    ASSERT_TRUE(FForm.ListView1->hasFocus());
    FForm.edInnPlat->setFocus();
    EXPECT_FALSE(FForm.ListView1->isVisible());
    EXPECT_EQ(FForm.edTypePlat->text(), QString()) << "a new order's kind is empty";

    FForm.HotLabel1Click();
    QListWidgetItem* mail = FForm.ListView1->item(2);
    // The item is clicked at its centre in the coordinates of the viewport, where a list view
    // receives its mouse events.
    QTest::mouseClick(FForm.ListView1->viewport(), Qt::LeftButton, {},
                      FForm.ListView1->visualItemRect(mail).center());
    EXPECT_EQ(FForm.edTypePlat->text(), QStringLiteral("почтой"));
    EXPECT_FALSE(FForm.ListView1->isVisible());

    // "(не указан)" is the empty kind of today's form.
    FForm.HotLabel1Click();
    // The first entry is a label for "no kind": choosing it after "почтой" has to empty the field
    // and not write the label into it.
    QTest::mouseClick(FForm.ListView1->viewport(), Qt::LeftButton, {},
                      FForm.ListView1->visualItemRect(FForm.ListView1->item(0)).center());
    EXPECT_EQ(FForm.edTypePlat->text(), QString());
}

TEST_F(PPOnlyWindow, ExitClosesAndFreesTheWindowAloneAndInTheFrame) {
    QMdiArea area;
    area.resize(800, 600);
    for (bool inFrame : {false, true}) {
        // Created with plain new because the window frees itself on closing. The guarded pointers
        // turn null when the objects are destroyed, which is how the test sees it without touching
        // freed memory.
        auto* form = new TFormPPOnly;
        QPointer<TFormPPOnly> guard(form);
        QPointer<QMdiSubWindow> frame = inFrame ? AddMdiChild(&area, form) : ShowMdiChild(form);
        // Only the window placed in the area has a frame. The lone one gives null from the start.
        EXPECT_EQ(frame.isNull(), !inFrame);
        form->SBExitClick();
        // Closing schedules the deletion, and such events are not delivered by an ordinary
        // sendPostedEvents outside the event loop, so they are asked for by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << inFrame;
        EXPECT_TRUE(frame.isNull()) << inFrame;
    }
}

TEST_F(PPOnlyWindow, ThePayersNameHoldsAtMostItsColumnsWidth) {
    // One short of the limit: of the three letters typed next, the first brings the name to 160
    // characters and the other two are refused.
    FForm.mmPlat->setPlainText(QString(159, QChar(0x0416)));
    FForm.mmPlat->moveCursor(QTextCursor::End);
    TypeText(FForm.mmPlat, QStringLiteral("абв"));
    EXPECT_EQ(FForm.mmPlat->toPlainText(), QString(159, QChar(0x0416)) + QStringLiteral("а"));
}

// The purpose holds what the paper form's box holds, the count shows as the clerk types, and a
// longer paste is refused whole with the reason, never cut; an older, longer purpose loads whole.
TEST_F(PPOnlyWindow, ThePurposeHoldsTheFormsLimitAndALongerPasteIsRefused) {
    ASSERT_EQ(TFormPPOnly::MaxLength({FForm.mmNaznPlat, QString(), QStringLiteral("description")}),
              210);
    FForm.mmNaznPlat->setFocus();
    TypeText(FForm.mmNaznPlat, QStringLiteral("Оплата"));
    EXPECT_EQ(FForm.LabelPurposeCount->text(), QStringLiteral("6 из 210"));
    // At 209 characters one more fits, so "а" is taken, "б" and "в" are not, and the counter stops
    // at 210.
    FForm.mmNaznPlat->setPlainText(QString(209, QChar(0x0416)));
    FForm.mmNaznPlat->moveCursor(QTextCursor::End);
    TypeText(FForm.mmNaznPlat, QStringLiteral("абв"));
    EXPECT_EQ(FForm.mmNaznPlat->toPlainText(), QString(209, QChar(0x0416)) + QStringLiteral("а"));
    EXPECT_EQ(FForm.LabelPurposeCount->text(), QStringLiteral("210 из 210"));

    // With the added letter the clipboard holds 254 characters. The whole purpose is selected and
    // would be replaced, so the message counts 254 and not 210 plus 254.
    const QString pasted = QString(253, QChar(0x0431));
    FForm.mmNaznPlat->selectAll();
    QApplication::clipboard()->setText(pasted + QStringLiteral("я"));
    FPrompt->Clear();
    FForm.mmNaznPlat->paste();
    EXPECT_EQ(FForm.mmNaznPlat->toPlainText(), QString(209, QChar(0x0416)) + QStringLiteral("а"));
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Текст не вставлен: поле «Назначение платежа» вмещает не более 210 "
                             "символов, а с ним было бы 254."));
    QApplication::clipboard()->setText(QStringLiteral("Оплата\nпо счету"));
    // The refused paste left the selection in place, so this one, which fits, replaces the full
    // text. A line break is accepted as part of the purpose.
    FForm.mmNaznPlat->paste();
    EXPECT_EQ(FForm.mmNaznPlat->toPlainText(), QStringLiteral("Оплата\nпо счету"));

    // Text set by program is not subject to the limit: cutting it would damage an old order on
    // loading. The excess shows in the counter, 253 of 210, and as a failing field.
    FForm.mmNaznPlat->setPlainText(pasted);  // an order kept before the limit
    EXPECT_EQ(FForm.mmNaznPlat->toPlainText(), pasted);
    EXPECT_EQ(FForm.LabelPurposeCount->text(), QStringLiteral("253 из 210"));
    EXPECT_TRUE(FForm.RequisiteFails(FForm.mmNaznPlat));
}

// The window shown and active, as a clerk has it; keys go to the focused control.
class PPOnlyKeyboard : public PPOnlyWindow {
  protected:
    void SetUp() override {
        FForm.show();
        QApplication::setActiveWindow(&FForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
        FPrompt->Clear();  // the missing template's message
    }
    // Asks the application each time, because the key just sent may have moved the focus. Key
    // needs some control to have the focus, as it sends to whatever is returned here.
    QWidget* Focused() { return QApplication::focusWidget(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focused(), key, modifiers);
    }
};

TEST_F(PPOnlyKeyboard, TabAndShiftTabWalkThePaperFormInOrder) {
    // Controls are known here by their accessible names, so renaming one changes this list as
    // well. The recipient's bank comes before the recipient, as the rows follow each other on the
    // paper form.
    const QStringList order = {
        "Номер",
        "Дата",
        "Вид платежа",
        "Статус составителя (101)",
        "Расходное или приходное",
        "ИНН плательщика",
        "КПП плательщика",
        "Плательщик",
        "№ счета плательщика",
        "Банк плательщика",
        "БИК банка плательщика",
        "№ счета банка плательщика",
        "Банк получателя",
        "БИК банка получателя",
        "№ счета банка получателя",
        "ИНН получателя",
        "КПП получателя",
        "Получатель",
        "№ счета получателя",
        "Сумма",
        "Вид. оп.",
        "Наз. пл.",
        "Код",
        "Срок плат.",
        "Очер плат.",
        "Рез. поле",
        "КБК (104)",
        "ОКТМО (105)",
        "Основание платежа (106)",
        "Налоговый период (107)",
        "Номер документа (108)",
        "Дата документа (109)",
        "Назначение платежа",
        "Печать",
        "Сохранить",
        "Новый документ",
        "Выход",
    };
    FForm.SBPrint->setEnabled(true);  // the test program has no template to disable it
    FForm.edNumber->setFocus(Qt::TabFocusReason);
    QStringList forward{Focused()->accessibleName()};
    // The starting control is already in the list, so one step fewer than the number of controls
    // is needed. Going back starts from the last one and puts each name in front, which makes both
    // lists comparable with the same order.
    for (int i = 1; i < order.size(); ++i) {
        Key(Qt::Key_Tab);
        forward.append(Focused()->accessibleName());
    }
    EXPECT_EQ(forward, order);
    QStringList backward{Focused()->accessibleName()};
    for (int i = 1; i < order.size(); ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(Focused()->accessibleName());
    }
    EXPECT_EQ(backward, order);
    // Tab in a memo moved on and typed nothing.
    EXPECT_FALSE(FForm.mmPlat->toPlainText().contains(QLatin1Char('\t')));
    // The amount in words is computed from the sum and is not typed, so it takes no focus and is
    // absent from the order above.
    EXPECT_EQ(FForm.edMoney->focusPolicy(), Qt::NoFocus);
}

TEST_F(PPOnlyKeyboard, ADateTypedRightAfterTabbingInIsTaken) {
    FForm.edNumber->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), FForm.DateEdit1);
    // Eight digits without separators: the mask places them around the "/" as 26/12/2026. This
    // works only if the caret stands at the beginning when the field receives the focus by Tab.
    QTest::keyClicks(FForm.DateEdit1, QStringLiteral("26122026"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FForm.DateEdit1->Value(), EncodeDate(2026, 12, 26));
    EXPECT_TRUE(FPrompt->History().empty());
}

TEST_F(PPOnlyKeyboard, ADateTypedRightAfterClickingInIsTaken) {
    FForm.edNumber->setFocus(Qt::TabFocusReason);
    // A click right of the text, where the caret would stand past the mask.
    QTest::mouseClick(FForm.DateEdit1, Qt::LeftButton, {},
                      QPoint(FForm.DateEdit1->width() - 2, FForm.DateEdit1->height() / 2));
    ASSERT_EQ(Focused(), FForm.DateEdit1);
    QTest::keyClicks(FForm.DateEdit1, QStringLiteral("26122026"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FForm.DateEdit1->Value(), EncodeDate(2026, 12, 26));
}

TEST_F(PPOnlyKeyboard, AnImpossibleDateIsRefusedAtOnceNamingIt) {
    const TDateTime before = FForm.DateEdit1->Value();
    FForm.DateEdit1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(FForm.DateEdit1, QStringLiteral("31022026"));
    Key(Qt::Key_Tab);
    // The message comes when the field is left, once, and quotes the date as it stands in the
    // mask.
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Error);
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("31/02/2026")))
        << FPrompt->History()[0].Text.toStdString();
    // The focus returns through the event queue and not within the key press, so pending events
    // have to run before it is checked.
    QTest::qWait(0);  // the edit takes the focus back
    EXPECT_EQ(Focused(), FForm.DateEdit1);
    // The wrong text remains for correction, while the field's value is still the last valid date.
    // The two may differ until the text is corrected.
    EXPECT_EQ(FForm.DateEdit1->text(), QStringLiteral("31/02/2026"));
    EXPECT_EQ(FForm.DateEdit1->Value(), before);
}

// One way through the list by keyboard: the key that opens it, the keys pressed inside, and the
// kind expected in the field afterwards.
struct TKindCase {
    const char* Name;
    std::vector<Qt::Key> Keys;  // after opening
    Qt::KeyboardModifiers OpenModifiers;
    Qt::Key Open;
    const char* Kind;
};

// Adds a parameter to a fixture that has none, so the shown and active window of PPOnlyKeyboard
// can be used here as it is.
class PPOnlyKindList : public PPOnlyKeyboard, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(PPOnlyKindList, OpensTakesAndLeavesByKeyboard) {
    // The list opens on the kind the field already has. From "телеграфом" one step down is
    // "электронно" and one step up is "почтой", while Enter without moving keeps it.
    FForm.edTypePlat->setText(QStringLiteral("телеграфом"));  // an older order's kind
    FForm.edTypePlat->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm.edTypePlat, GetParam().Open, GetParam().OpenModifiers);
    ASSERT_TRUE(FForm.ListView1->isVisible());
    EXPECT_EQ(Focused(), FForm.ListView1);
    for (Qt::Key key : GetParam().Keys) {
        Key(key);
    }
    EXPECT_FALSE(FForm.ListView1->isVisible());
    EXPECT_EQ(FForm.edTypePlat->text(), QString::fromUtf8(GetParam().Kind));
    // Whether a kind was taken or Esc pressed, the focus returns to the field, so the clerk can go
    // on from there with Tab.
    EXPECT_EQ(Focused(), FForm.edTypePlat);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PPOnlyKindList,
    ::testing::Values(
        TKindCase{
            "SpaceDownEnter", {Qt::Key_Down, Qt::Key_Return}, {}, Qt::Key_Space, "электронно"},
        TKindCase{"AltDownUpEnter",
                  {Qt::Key_Up, Qt::Key_Return},
                  Qt::AltModifier,
                  Qt::Key_Down,
                  "почтой"},
        TKindCase{"EnterTakesTheShownKind", {Qt::Key_Return}, {}, Qt::Key_Space, "телеграфом"},
        TKindCase{"EscLeavesItUnchanged",
                  {Qt::Key_Down, Qt::Key_Escape},
                  {},
                  Qt::Key_Space,
                  "телеграфом"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PPOnlyWindow, TheKindListShowsEveryKindWhole) {
    for (int i = 0; i < FForm.ListView1->count(); ++i) {
        QListWidgetItem* item = FForm.ListView1->item(i);
        // Text and icon together must be narrower than the visible part of the list, otherwise a
        // kind would be cut off.
        const int needed = FForm.ListView1->fontMetrics().horizontalAdvance(item->text()) +
                           FForm.ListView1->iconSize().width();
        EXPECT_LT(needed, FForm.ListView1->viewport()->width()) << item->text().toStdString();
    }
    const int kindText =
        FForm.edTypePlat->fontMetrics().horizontalAdvance(QStringLiteral("телеграфом"));
    EXPECT_LT(kindText, FForm.edTypePlat->width());
}

// The same keys typed into the amount give the same value before and after a preview (the
// document editor switches the process-wide decimal separator to ".").
TEST_F(PPOnlyKeyboard, TheAmountTypedIsTheSameBeforeAndAfterAPreview) {
    // Both the comma and the dot are accepted as the decimal sign, and one decimal digit is
    // completed to two.
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12.50"}, {"1234567,89", "1234567.89"}, {"12.5", "12.50"}};
    for (bool afterPreview : {false, true}) {
        if (afterPreview) {
            // The editor is destroyed at the end of this block, but the separator it switched
            // belongs to the process, so the change is still in effect for the typing below.
            TEditFrm editor;  // what a print preview creates
        }
        for (const auto& [keys, value] : cases) {
            FForm.CESumma->setFocus(Qt::TabFocusReason);
            FForm.CESumma->selectAll();
            QTest::keyClicks(FForm.CESumma, QString::fromUtf8(keys));
            EXPECT_EQ(FForm.CESumma->Value(), QString::fromUtf8(value))
                << keys << (afterPreview ? " after a preview" : " before a preview");
        }
    }
}

// One way of closing the window: whether something was typed, the answer to the question, whether
// the save can succeed, and what should be left on the screen and in the table.
struct TCloseCase {
    const char* Name;
    bool Edited;
    PromptAnswer Answer;
    bool SaveFails;
    bool Closed;
    int Rows;  // orders in the table afterwards
};

// GoogleTest passes one parameter to a test, so the database and the closing case are combined in
// one value.
struct TCloseParam {
    QString Database;
    TCloseCase Case;
};

class PPOnlyCloseDb : public ::testing::TestWithParam<TCloseParam> {
  protected:
    void SetUp() override { FDb.CreatePlatechky(); }
    test::TTestSchema FDb{GetParam().Database};
    TDateSeparatorScope FSeparator{QLatin1Char('/')};
    ScopedScriptedPrompt FPrompt;
    TMainStandIn FMain;
};

// Closing by the frame's close button asks about unsaved changes: Да saves and closes only when
// the save succeeded, Нет discards, Отмена keeps the window; an unchanged window closes at once.
TEST_P(PPOnlyCloseDb, ClosingWithUnsavedChangesAsks) {
    const TCloseCase& c = GetParam().Case;
    QMdiArea area;
    area.resize(800, 600);
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    QPointer<TFormPPOnly> guard(form.get());
    // The frame becomes responsible for the window, hence the release. From here on the window is
    // reached through the guarded pointer, which turns null if closing destroys it.
    QPointer<QMdiSubWindow> frame = AddMdiChild(&area, form.release());
    if (c.Edited) {
        guard->mmNaznPlat->setPlainText(QStringLiteral("Оплата"));
    }
    if (c.SaveFails) {
        FDb.Exec(QStringLiteral("DROP TABLE Platechky"));
    }
    FPrompt->Clear();
    FPrompt->Answer(c.Answer);
    // An order with nothing but a purpose fails its requisite checks, so the save asks once more.
    // That second answer is queued only when the first leads to a save.
    if (c.Answer == PromptAnswer::Yes) {
        FPrompt->Answer(PromptAnswer::Yes);  // to saving an order whose requisites fail
    }
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(guard.isNull(), c.Closed);
    if (!c.Edited) {
        // An unchanged window closes without a question, so the queued answer is not used.
        EXPECT_TRUE(FPrompt->History().empty());
    } else {
        ASSERT_FALSE(FPrompt->History().empty());
        EXPECT_EQ(FPrompt->History()[0].Text,
                  QStringLiteral("Сохранить изменения в платежном поручении?"));
        EXPECT_EQ(FPrompt->History()[0].Buttons, PromptButtons::YesNoCancel);
    }
    // In the failing case the table was dropped, and there is nothing to count.
    if (!c.SaveFails) {
        EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")),
                  QStringList{QString::number(c.Rows)});
    }
    // Still open means that the clerk cancelled or the save failed, and the typed text must be
    // there in both cases. Deleting the frame then removes the window with it.
    if (guard) {
        EXPECT_EQ(guard->mmNaznPlat->toPlainText(), QStringLiteral("Оплата"));
        delete frame;
    }
}

// Pairs each database kind with each of the closing cases, so a new case added to the array runs
// on all kinds without further changes.
std::vector<TCloseParam> CloseParams() {
    const TCloseCase cases[] = {
        {"Unchanged", false, PromptAnswer::Cancel, false, true, 0},
        {"Yes", true, PromptAnswer::Yes, false, true, 1},
        {"No", true, PromptAnswer::No, false, true, 0},
        {"Cancel", true, PromptAnswer::Cancel, false, false, 0},
        {"YesButTheSaveFails", true, PromptAnswer::Yes, true, false, 0},
    };
    std::vector<TCloseParam> params;
    for (const QString& db : test::DatabaseKinds()) {
        for (const TCloseCase& c : cases) {
            params.push_back({db, c});
        }
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(Answers, PPOnlyCloseDb, ::testing::ValuesIn(CloseParams()),
                         [](const auto& info) {
                             // Both parts are needed in the name: a case alone would repeat for
                             // every database, and the names must be unique.
                             return info.param.Database.toStdString() + "_" + info.param.Case.Name;
                         });

TEST_P(PPOnlyDb, ASaveNeverStoresADateOtherThanTheOneShown) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*form);
    ASSERT_TRUE(form->SBSaveClick());
    const int key = form->PlatDoc()->id().Value();
    // Typed over the mask without leaving the edit, then saved.
    form->DateEdit1->setText(QStringLiteral("31/02/2026"));
    // Setting the text by program clears the edit's modified mark. It is set by hand to stand for
    // typing that has not yet been checked by leaving the field.
    form->DateEdit1->setModified(true);
    FPrompt->Clear();
    // The date's value is still 18.12.2026 while the edit shows 31/02/2026. Saving the value would
    // store a date nobody sees, so the save is refused and names the impossible one.
    EXPECT_FALSE(form->SBSaveClick());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("31/02/2026")));
    auto reopened = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    EXPECT_EQ(reopened->DateEdit1->Value(), EncodeDate(2026, 12, 18));
    // The refused save must not mark the window as saved, or closing it would drop the typing
    // without a question.
    EXPECT_TRUE(form->HasUnsavedChanges());
}

// Every edit takes as many characters as its column holds (the purpose what the paper form's
// box holds), alike on both databases: the longest texts are saved whole and read back
// unchanged, and what goes beyond was never typed.
TEST_P(PPOnlyDb, EveryInputTakesExactlyItsColumnsWidth) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    int checked = 0;
    for (const TOrderField& field : form->Fields()) {
        // A width of 0 or less means that the field has no text limit, and such fields are left
        // out here and in the comparison after reopening.
        const int width = TFormPPOnly::MaxLength(field);
        if (auto* line = qobject_cast<QLineEdit*>(field.Control); line && width > 0) {
            EXPECT_EQ(line->maxLength(), width) << field.Column.toStdString();
            // Five characters too many are offered, and a line edit cuts them off at its maximum
            // length.
            line->setText(QString(width + 5, QChar(0x0416)));
            ++checked;
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field.Control); memo && width > 0) {
            // A memo does not limit text set by program, so the limit is tested by typing: one
            // character short of it, the first of six keys is taken and the other five are
            // refused.
            memo->setPlainText(QString(width - 1, QChar(0x0416)));
            memo->moveCursor(QTextCursor::End);
            TypeText(memo, QString(6, QChar(0x0416)));
            EXPECT_EQ(memo->toPlainText().size(), width) << field.Column.toStdString();
            ++checked;
        }
    }
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::Yes);  // the texts fail their requisite checks
    ASSERT_TRUE(form->SBSaveClick());
    auto reopened = OpenWindow(FDb.ConnectionString(), amLoadOrder, form->PlatDoc()->id().Value());
    for (const TOrderField& field : reopened->Fields()) {
        if (const int width = TFormPPOnly::MaxLength(field); width > 0) {
            const QString text = qobject_cast<QLineEdit*>(field.Control)
                                     ? qobject_cast<QLineEdit*>(field.Control)->text()
                                     : qobject_cast<QPlainTextEdit*>(field.Control)->toPlainText();
            // The text read back must have exactly the allowed number of letters. A shorter one
            // would mean that the database cut it, a longer one that the edit let too much in.
            EXPECT_EQ(text, QString(width, QChar(0x0416))) << field.Column.toStdString();
        }
    }
    // Every text column has an edit of its width, the display width the driver reports.
    TPlatDoc* doc = reopened->PlatDoc();
    TODBCStatement* statement = doc->ReadStatement();
    int textColumnsShown = 0;
    for (size_t i = 0; i < doc->Attributes().size(); ++i) {
        if (doc->Attributes()[i]->Kind() != zkString) {
            continue;
        }
        const QString column = doc->Attributes()[i]->FieldName();
        for (const TOrderField& field : reopened->Fields()) {
            // Counts the fields bound to this text column. The sum is compared at the end with the
            // number of controls checked above, so a text column without an edit, or an edit
            // without a width, shows up.
            textColumnsShown += field.Column == column ? 1 : 0;
        }
        const QString result = doc->ResultColumns()[static_cast<int>(i)];
        // Stays -1 when the result has no such column, which no width can match. Names are
        // compared without regard to case, as a database may return them in another case than they
        // were written.
        int declared = -1;
        for (int f = 0; f < statement->FieldCount(); ++f) {
            if (statement->Fields(f)->FieldName().compare(result, Qt::CaseInsensitive) == 0) {
                declared = statement->Fields(f)->DisplayWidth();
            }
        }
        EXPECT_EQ(TPlatDoc::TextWidth(column), declared) << column.toStdString();
    }
    EXPECT_EQ(checked, textColumnsShown);
}

TEST_P(PPOnlyDb, AnAmountBeyondTheColumnIsNamedBeforeTheDatabaseSeesIt) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    // The largest amount that fits: 13 digits before the decimal sign. The negative amount below
    // has 14 and is refused, with the field and the limit named.
    form->CESumma->SetValue(QStringLiteral("9999999999999.99"));
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::Yes);  // an order of an amount only fails its requisites
    ASSERT_TRUE(form->SBSaveClick());
    form->CESumma->SetValue(QStringLiteral("-10000000000000"));
    FPrompt->Clear();
    EXPECT_FALSE(form->SBSaveClick());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("«Сумма»")));
    EXPECT_TRUE(FPrompt->History()[0].Text.contains(QStringLiteral("13")));
    // One row, the one saved first: the refused amount added none.
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT COUNT(*) FROM Platechky")), QStringList{"1"});
}

// A new order gets the largest all-digit number of the current year plus one.
TEST_P(PPOnlyDb, ANewOrderGetsTheYearsNextNumber) {
    const int year = QDate::currentDate().year();
    auto insert = [this](const char* number, int y) {
        FDb.Exec(
            QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate, summa) VALUES ('%1', %2, "
                           "'1')")
                .arg(QString::fromUtf8(number),
                     TZOLCustomObject::DateLiteral(EncodeDate(y, 6, 1))));
    };
    // "17-Б" and the empty number are not made of digits and are passed over, and 500 belongs to
    // the year before. The largest left is 0099, read as 99, so the new order gets 100.
    for (const char* number : {"5", "12", "17-Б", "0099", ""}) {
        insert(number, year);
    }
    insert("500", year - 1);
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
    EXPECT_EQ(form->edNumber->text(), QStringLiteral("100"));
    // The proposed number is not the clerk's typing and does not make the order count as changed.
    EXPECT_FALSE(form->HasUnsavedChanges());
    form->edNumber->setText(QStringLiteral("999"));  // editable
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::Yes);  // an order of a number only fails its requisites
    ASSERT_TRUE(form->SBSaveClick());
    form->SBNewClick();
    // The next number follows the largest one saved, 999 as typed by the clerk, and not the 100
    // proposed earlier.
    EXPECT_EQ(form->edNumber->text(), QStringLiteral("1000"));
}

// Two clerks start new orders at once and are proposed one number: the second save takes the
// next free number of the year and says so, and its window shows the number saved.
TEST_P(PPOnlyDb, TheSecondOfTwoNewOrdersOfOneNumberIsToldItsOwn) {
    auto first = OpenWindow(FDb.ConnectionString(), amNewOrder);
    auto second = OpenWindow(FDb.ConnectionString(), amNewOrder);
    for (TFormPPOnly* form : {first.get(), second.get()}) {
        TypeOrder(*form);
        // Both windows are given the same number by hand, which stands for two proposals made
        // before either order was saved.
        form->edNumber->setText(QStringLiteral("41"));
    }
    ASSERT_TRUE(first->SBSaveClick());
    FPrompt->Clear();
    // Number 41 is taken by now, so the save succeeds under 42. The message is plain information
    // and not a question, since the order is already stored.
    ASSERT_TRUE(second->SBSaveClick());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Information);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Номер 41 за 2026 год уже есть у другого платежного поручения: "
                             "поручение сохранено под номером 42."));
    EXPECT_EQ(second->edNumber->text(), QStringLiteral("42"));
    // The number changed during the save is the stored one, so the window must not take it for an
    // edit of its own.
    EXPECT_FALSE(second->HasUnsavedChanges());
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT PlatNum FROM Platechky ORDER BY id")),
              (QStringList{QStringLiteral("41"), QStringLiteral("42")}));
}

}  // namespace
}  // namespace platdoc

namespace platdoc {
namespace {

TEST_F(PPOnlyWindow, AFailingFieldTurnsRedAndItsHintSaysWhyAsTheClerkTypes) {
    TypeOrder(FForm);
    for (QWidget* control :
         {static_cast<QWidget*>(FForm.edInnPlat), static_cast<QWidget*>(FForm.edSchPlat)}) {
        EXPECT_FALSE(FForm.RequisiteFails(control)) << control->objectName().toStdString();
    }
    FForm.edInnPlat->clear();
    // The letters make this neither 10 nor 12 digits. The frame and the hint change with the
    // typing, without the field being left.
    QTest::keyClicks(FForm.edInnPlat, QStringLiteral("77O1234567abc"));
    EXPECT_TRUE(FForm.RequisiteFails(FForm.edInnPlat));
    EXPECT_EQ(FForm.edInnPlat->toolTip(),
              QStringLiteral("ИНН плательщика: ИНН должен состоять из 10 цифр (организация) или 12 "
                             "(физическое лицо)"));
    FForm.edInnPlat->clear();
    // At nine digits the field still fails. The tenth completes a valid INN, and the hint goes
    // back to the plain name of the field.
    QTest::keyClicks(FForm.edInnPlat, QStringLiteral("773620754"));
    EXPECT_TRUE(FForm.RequisiteFails(FForm.edInnPlat)) << "nine digits are not an INN yet";
    QTest::keyClicks(FForm.edInnPlat, QStringLiteral("3"));
    EXPECT_FALSE(FForm.RequisiteFails(FForm.edInnPlat));
    EXPECT_EQ(FForm.edInnPlat->toolTip(), QStringLiteral("ИНН плательщика"));

    // Another bank's BIK: the account and the bank's account no longer agree with it.
    FForm.edBIKBankPlat->setText(QStringLiteral("044525593"));
    EXPECT_TRUE(FForm.RequisiteFails(FForm.edSchPlat));
    EXPECT_TRUE(FForm.RequisiteFails(FForm.edSchBankPlat));
    EXPECT_FALSE(FForm.RequisiteFails(FForm.edBIKBankPlat));
    EXPECT_EQ(FForm.edSchPlat->toolTip(),
              QStringLiteral("№ счета плательщика: контрольный ключ счета не сходится с БИК "
                             "044525593"));

    // A budget field filled without the status.
    FForm.edStatus->clear();
    // The other budget fields are still filled from the typed order, so the error is shown at the
    // empty status, the field that has to be completed.
    EXPECT_TRUE(FForm.RequisiteFails(FForm.edStatus));
    FForm.mmNaznPlat->clear();
    EXPECT_TRUE(FForm.RequisiteFails(FForm.mmNaznPlat));
}

TEST_F(PPOnlyWindow, PrintingWithFailingFieldsAsksFirst) {
    auto docPrint = std::make_unique<TRecordingDocPrint>();
    TRecordingDocPrint* recorder = docPrint.get();
    FForm.SetDocPrint(std::move(docPrint));
    FForm.SetConnectStr(QStringLiteral("DSN=nowhere;"));
    TypeOrder(FForm);
    // The rest of the order passes its checks, so the amount of zero is the one line in the
    // question.
    FForm.CESumma->SetValue(QStringLiteral("0"));
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    FForm.SBPrintClick();
    EXPECT_EQ(recorder->Runs, 0);
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Реквизиты с ошибками:\nСумма: сумма должна быть больше нуля\n\n"
                             "Печатать все равно?"));
    // Printing differs from saving just in the last line of the question. The answer is not
    // remembered, so a second attempt asks again and then runs.
    FPrompt->Answer(PromptAnswer::Yes);
    FForm.SBPrintClick();
    EXPECT_EQ(recorder->Runs, 1);
}

TEST_F(PPOnlyWindow, NewOrderHasTodaysDefaults) {
    EXPECT_EQ(FForm.edOcherPlat->text(), QStringLiteral("5"));
    EXPECT_EQ(FForm.edTypePlat->text(), QString());
    // "Код" shows a 25-digit UIN whole.
    EXPECT_GE(FForm.edKod->width(),
              FForm.edKod->fontMetrics().horizontalAdvance(QString(25, QLatin1Char('0'))));
}

// Assistive technology finds every input and button of the window by its name.
TEST_F(PPOnlyWindow, EveryControlIsFoundByItsAccessibleName) {
    FForm.show();
    // The purpose code's caption reads as on the printed form.
    QStringList captions;
    for (const QLabel* label : FForm.findChildren<QLabel*>()) {
        captions.append(label->text());
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("Наз. пл.")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Наз. оп.")));
    // Maps accessible names to the objects that assistive technology would reach under the window.
    const QMap<QString, QAccessibleInterface*> found = test::AccessibleByName(&FForm);
    std::vector<std::pair<QString, QWidget*>> expected;
    for (const TOrderField& field : FForm.Fields()) {
        // A field's name is both its accessible name and the one used in messages about it. The
        // buttons and the amount in words are not among the fields and are added under the names
        // they report themselves.
        expected.emplace_back(field.Name, field.Control);
    }
    for (QWidget* other :
         {static_cast<QWidget*>(FForm.SBPrint), static_cast<QWidget*>(FForm.SBSave),
          static_cast<QWidget*>(FForm.SBNew), static_cast<QWidget*>(FForm.SBExit),
          static_cast<QWidget*>(FForm.edMoney)}) {
        expected.emplace_back(other->accessibleName(), other);
    }
    for (const auto& [name, control] : expected) {
        ASSERT_TRUE(found.contains(name)) << name.toStdString();
        // The name has to lead to this very control. Two controls of the same name could not both
        // pass, as the map returns one object for a name.
        EXPECT_EQ(found[name]->object(), control) << name.toStdString();
        EXPECT_FALSE(found[name]->text(QAccessible::Description).isEmpty()) << name.toStdString();
    }
}

}  // namespace
}  // namespace platdoc
