#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "DocPrint.h"
#include "HotLabel.h"
#include "MdiChildren.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "ProcessSettings.h"
#include "ScriptedPrompt.h"
#include "TestSchema.h"
#include "VarsObj.h"
#include "WindowHandle.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

const QString kTemplateNotFound = QStringLiteral("Шаблон Платежного поручения не найден!");

// Stands in for the main window: keeps the "order saved" notices posted to it.
class TMainStandIn : public QWidget {
  public:
    TMainStandIn() { SetMainForm(this, nullptr); }
    ~TMainStandIn() override { SetMainForm(nullptr, nullptr); }
    struct TNotice {
        qintptr WParam;
        qintptr LParam;
    };
    std::vector<TNotice> Saved;

  protected:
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
    explicit TDateSeparatorScope(QChar separator)
        : FSaved(ProcessSettings::Instance().DateSeparator()) {
        ProcessSettings::Instance().SetDateSeparator(separator);
    }
    ~TDateSeparatorScope() { ProcessSettings::Instance().SetDateSeparator(FSaved); }

  private:
    QChar FSaved;
};

void Deliver() {
    QCoreApplication::sendPostedEvents();
}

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

const QStringList kTypedValues = {
    QStringLiteral("17'Б"),
    QStringLiteral("18/12/2026"),
    QStringLiteral("почтой"),
    QStringLiteral("Одна тысяча  двести тридцать четыре рубля 50 копеек"),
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
    QStringLiteral("21/12/2026"),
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
    EXPECT_EQ(form->edNumber->text(), QStringLiteral("01"));  // the defaults survive the load
    TypeOrder(*form);

    form->SBSaveClick();
    const int key = form->PlatDoc()->id().Value();
    ASSERT_GT(key, 0);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT MAX(id) FROM Platechky")),
              QStringList{QString::number(key)});
    Deliver();
    ASSERT_EQ(FMain.Saved.size(), 1u);
    EXPECT_EQ(FMain.Saved[0].WParam, WindowHandle(form.get()));
    EXPECT_EQ(FMain.Saved[0].LParam, key);

    form->mmNaznPlat->setPlainText(QStringLiteral("Изменено 'снова'"));
    form->SBSaveClick();
    EXPECT_EQ(form->PlatDoc()->id().Value(), key);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT description FROM Platechky")),
              QStringList{QStringLiteral("Изменено 'снова'")});

    // Opened in a window of its own, the order shows every field as typed.
    form->mmNaznPlat->setPlainText(kTypedValues[17]);
    form->SBSaveClick();
    auto opened = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    EXPECT_EQ(opened->PrintValues(), kTypedValues);
    EXPECT_EQ(opened->CESumma->text(), QStringLiteral("1,234.50"));
}

TEST_P(PPOnlyDb, NewAfterOpeningKeepsEveryFieldButTheNumberAndSavesANewRow) {
    auto first = OpenWindow(FDb.ConnectionString(), amNewOrder);
    TypeOrder(*first);
    first->SBSaveClick();
    const int key = first->PlatDoc()->id().Value();

    auto form = OpenWindow(FDb.ConnectionString(), amLoadOrder, key);
    form->SBNewClick();
    EXPECT_EQ(form->edNumber->text(), QStringLiteral("0"));
    EXPECT_EQ(form->PlatDoc()->id().Value(), 0);
    QStringList expected = kTypedValues;
    expected[0] = QStringLiteral("0");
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

    saver->edKod->setText(QStringLiteral("сохранено"));
    FPrompt->Answer(PromptAnswer::Yes);
    saver->SBSaveClick();
    saver->edKod->setText(QStringLiteral("набрано после"));
    Deliver();
    ASSERT_EQ(FMain.Saved.size(), 2u);
    // The main window's relay: the notice goes to every child.
    for (TFormPPOnly* child : {saver.get(), same.get(), other.get()}) {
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
    form->edSchPoluch->setText(QStringLiteral("40702810155000000002"));  // a key digit mistyped
    form->edOcherPlat->setText(QStringLiteral("06"));
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    form->SBSaveClick();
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

    FPrompt->Answer(PromptAnswer::Yes);
    form->SBSaveClick();
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(FDb.Column(QStringLiteral("SELECT Acc_credit FROM Platechky")),
              QStringList{QStringLiteral("40702810155000000002")});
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
    EXPECT_EQ(form->edNazPl->text(), QStringLiteral("7"));
}

TEST_P(PPOnlyDb, AFailedSaveIsReportedAndAnnouncesNothing) {
    auto form = OpenWindow(FDb.ConnectionString(), amNewOrder);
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

class PPOnlyWindow : public ::testing::Test {
  protected:
    TDateSeparatorScope FSeparator{QLatin1Char('/')};
    ScopedScriptedPrompt FPrompt;
    TMainStandIn FMain;
    TFormPPOnly FForm;
};

TEST_F(PPOnlyWindow, WithoutATemplatePrintingIsDisabledWithTheMessage) {
    // The test program has no template beside it.
    ASSERT_EQ(TFormPPOnly::FindTemplate(QCoreApplication::applicationDirPath()), QString());
    EXPECT_FALSE(FForm.SBPrint->isEnabled());
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(FPrompt->History()[0].Buttons, PromptButtons::Ok);
    EXPECT_EQ(FPrompt->History()[0].Text, kTemplateNotFound);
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
    QDir(dir.path()).mkpath(QStringLiteral("Шаблоны/PlatClnt.tpl"));  // a folder is no template
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()), QString());
    touch(QStringLiteral("PlatClnt.tpl"));
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()), dir.filePath(QStringLiteral("PlatClnt.tpl")));
    QDir(dir.path()).rmdir(QStringLiteral("Шаблоны/PlatClnt.tpl"));
    touch(QStringLiteral("Шаблоны/PlatClnt.tpl"));
    EXPECT_EQ(TFormPPOnly::FindTemplate(dir.path()),
              dir.filePath(QStringLiteral("Шаблоны/PlatClnt.tpl")));
}

TEST_F(PPOnlyWindow, WithAnEmptyConnectionStringSaveAndPrintDoNothing) {
    auto docPrint = std::make_unique<TRecordingDocPrint>();
    TRecordingDocPrint* recorder = docPrint.get();
    FForm.SetDocPrint(std::move(docPrint));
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
    EXPECT_EQ(FForm.edNumber->text(), QStringLiteral("01"));
}

TEST_F(PPOnlyWindow, PrintHandsTheConnectionAndAnswersTheQueryWithTheShownValues) {
    auto docPrint = std::make_unique<TRecordingDocPrint>();
    TRecordingDocPrint* recorder = docPrint.get();
    FForm.SetDocPrint(std::move(docPrint));
    FForm.SetConnectStr(QStringLiteral("DSN=nowhere;"));
    TypeOrder(FForm);
    FForm.SBPrintClick();
    ASSERT_EQ(recorder->Runs, 1);
    EXPECT_EQ(recorder->RunConnectionString, QStringLiteral("DSN=nowhere;"));
    EXPECT_TRUE(recorder->SelectPrinter());
    EXPECT_EQ(recorder->NumberCopies(), 1);
    EXPECT_FALSE(recorder->MdiType());
    EXPECT_EQ(recorder->Answer, kTypedValues.mid(0, 24));
    for (const ScriptedPrompt::Shown& shown : FPrompt->History()) {
        EXPECT_NE(shown.Kind, PromptKind::Question) << "every requisite passes: no question";
    }
}

TEST_F(PPOnlyWindow, EveryHostQueryGetsOneValuePerVariableAndShortListsFail) {
    TypeOrder(FForm);
    TVarList vars(true);
    for (int i = 0; i < 25; ++i) {
        vars.Add(new TVar);
    }
    FForm.DocPrintExecuteQuery(QStringLiteral("first"), vars);
    FForm.mmPlat->setPlainText(QStringLiteral("не сохранено"));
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
    EXPECT_ANY_THROW(FForm.DocPrintExecuteQuery(QString(), shortList));
    EXPECT_TRUE(shortList[0]->Values.isEmpty());
}

TEST_F(PPOnlyWindow, DatesPrintInTheShortDateFormatAndNoDatePrintsNothing) {
    TDateSeparatorScope dots(QLatin1Char('.'));
    FForm.DateEdit1->SetValue(EncodeDate(2026, 1, 2) + 0.75);
    FForm.deSrokPlat->SetValue(NoDate);
    const QStringList values = FForm.PrintValues();
    EXPECT_EQ(values[1], QStringLiteral("02.01.2026"));
    EXPECT_EQ(values[21], QString());
}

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
    EXPECT_EQ(values[3], form.edMoney->toPlainText());
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, PPOnlyAmount,
    ::testing::Values(TAmountCase{"Zero", "0", "0=00", "0=", "Ноль рублей 00 копеек"},
                      TAmountCase{"Grouped", "1234.5", "1.234=50", "1234-50",
                                  "Одна тысяча  двести тридцать четыре рубля 50 копеек"},
                      TAmountCase{"NegativeFullGroup", "-123456.78", "-123.456=78", "-123456-78",
                                  nullptr},
                      TAmountCase{"NegativeShort", "-123.4", "-123=40", "-123-40", nullptr},
                      TAmountCase{"Millions", "1000000", "1.000.000=00", "1000000=", nullptr},
                      TAmountCase{"Kopecks", "7654321.09", "7.654.321=09", "7654321-09", nullptr},
                      TAmountCase{"OnlyKopecks", "0.05", "0=05", "0-05", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PPOnlyWindow, AnAmountBeyondTheWordsRangeSaysSoInsteadOfTheWords) {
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
    ASSERT_TRUE(FForm.ListView1->hasFocus());
    FForm.edInnPlat->setFocus();
    EXPECT_FALSE(FForm.ListView1->isVisible());
    EXPECT_EQ(FForm.edTypePlat->text(), QString()) << "a new order's kind is empty";

    FForm.HotLabel1Click();
    QListWidgetItem* mail = FForm.ListView1->item(2);
    QTest::mouseClick(FForm.ListView1->viewport(), Qt::LeftButton, {},
                      FForm.ListView1->visualItemRect(mail).center());
    EXPECT_EQ(FForm.edTypePlat->text(), QStringLiteral("почтой"));
    EXPECT_FALSE(FForm.ListView1->isVisible());

    // "(не указан)" is the empty kind of today's form.
    FForm.HotLabel1Click();
    QTest::mouseClick(FForm.ListView1->viewport(), Qt::LeftButton, {},
                      FForm.ListView1->visualItemRect(FForm.ListView1->item(0)).center());
    EXPECT_EQ(FForm.edTypePlat->text(), QString());
}

TEST_F(PPOnlyWindow, ExitClosesAndFreesTheWindowAloneAndInTheFrame) {
    QMdiArea area;
    area.resize(800, 600);
    for (bool inFrame : {false, true}) {
        auto* form = new TFormPPOnly;
        QPointer<TFormPPOnly> guard(form);
        QPointer<QMdiSubWindow> frame = inFrame ? AddMdiChild(&area, form) : ShowMdiChild(form);
        EXPECT_EQ(frame.isNull(), !inFrame);
        form->SBExitClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << inFrame;
        EXPECT_TRUE(frame.isNull()) << inFrame;
    }
}

TEST_F(PPOnlyWindow, ThePayersNameHoldsAtMost150Characters) {
    FForm.mmPlat->setPlainText(QString(149, QChar(0x0416)));
    FForm.mmPlat->moveCursor(QTextCursor::End);
    FForm.mmPlat->insertPlainText(QStringLiteral("абв"));
    EXPECT_EQ(FForm.mmPlat->toPlainText(), QString(149, QChar(0x0416)) + QStringLiteral("а"));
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
    QTest::keyClicks(FForm.edInnPlat, QStringLiteral("77O1234567abc"));
    EXPECT_TRUE(FForm.RequisiteFails(FForm.edInnPlat));
    EXPECT_EQ(FForm.edInnPlat->toolTip(),
              QStringLiteral("ИНН плательщика: ИНН должен состоять из 10 цифр (организация) или 12 "
                             "(физическое лицо)"));
    FForm.edInnPlat->clear();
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
    FForm.CESumma->SetValue(QStringLiteral("0"));
    FPrompt->Clear();
    FPrompt->Answer(PromptAnswer::No);
    FForm.SBPrintClick();
    EXPECT_EQ(recorder->Runs, 0);
    ASSERT_EQ(FPrompt->History().size(), 1u);
    EXPECT_EQ(FPrompt->History()[0].Text,
              QStringLiteral("Реквизиты с ошибками:\nСумма: сумма должна быть больше нуля\n\n"
                             "Печатать все равно?"));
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

}  // namespace
}  // namespace platdoc
