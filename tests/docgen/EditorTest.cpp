#include "EditForm.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "DeferredClick.h"
#include "Doc.h"
#include "EditorTestSupport.h"
#include "MemoF.h"
#include "PrevForm.h"
#include "PrintFrmBrix.h"
#include "Printer.h"
#include "ProcessSettings.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"
#include "TestDatabases.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

using test::WaitFor;
using test::WhenShown;

QString InvoiceTemplate() {
    return test::FixturePath(QStringLiteral("editor/invoice.tpl"));
}

// The host's answer to the invoice template's one query: `rows` recipients with amounts.
TExecuteQueryEvent AnswerOrders(int rows, QStringList* asked = nullptr) {
    // The row count is copied into the handler, but asked is a bare pointer, so the list has to
    // outlive the handler.
    return [rows, asked](const QString& name, TVarList& varsOut) {
        if (asked)
            *asked << name;
        // Both variables get the same number of values, one pair per row: the second row is
        // "Получатель 2" with "200.50".
        for (int i = 0; i < rows; ++i) {
            varsOut[0]->Values << QStringLiteral("Получатель %1").arg(i + 1);
            varsOut[1]->Values << QStringLiteral("%1.50").arg(100 * (i + 1));
        }
    };
}

// The invoice with `rows` recipients saved as a document file by the render job, as the save run
// writes it; the editor opens it to edit.
QString SavedInvoice(const QTemporaryDir& dir, int rows) {
    const QString file = dir.filePath(QStringLiteral("invoice%1.dcm").arg(rows));
    TRenderJob job;
    job.TemplateName = InvoiceTemplate();
    job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001"),
                  QStringLiteral("ООО \"Ромашка\"")};
    job.OtherSources = [answer = AnswerOrders(rows)](const QString& name, TVarList& varsOut,
                                                     TDiagnostics&) { answer(name, varsOut); };
    job.DcmFile = file;
    const TRenderResult result = RunRenderJob(job);
    EXPECT_TRUE(result.Ok);
    return file;
}

// Types the text key by key, as a keyboard with any layout would deliver it.
void TypeText(QWidget* target, const QString& text) {
    // The key code is unknown and the character travels as the event's text, so a Cyrillic letter
    // or a brace arrives without any key mapping. sendEvent returns after delivery, which lets the
    // events live on the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

// Closes the preview once it has paginated (it has closed the editor by then).
std::unique_ptr<QTimer> ClosePreviewWhenPaginated(int* pages = nullptr) {
    // The caller has to keep the returned timer in a variable while the run blocks: dropping it
    // deletes the timer, and nobody would close the preview. The second function holds the action
    // back until pages exist and pagination has ended.
    return WhenShown<TPrevFrm>(
        [pages](TPrevFrm& preview) {
            if (pages)
                *pages = preview.PageCount();
            preview.close();
        },
        [](TPrevFrm& preview) { return !preview.Paginating() && preview.PageCount() > 0; });
}

// Closes the editor once its mode has run (it is enabled again).
std::unique_ptr<QTimer> CloseEditorWhenIdle(std::function<void(TEditFrm&)> inspect = {}) {
    // The editor is disabled while its mode runs, so being enabled marks the end. Whatever inspect
    // needs must be read there, because the editor is closed right after it.
    return WhenShown<TEditFrm>(
        [inspect](TEditFrm& editor) {
            if (inspect)
                inspect(editor);
            editor.close();
        },
        [](TEditFrm& editor) { return editor.isEnabled(); });
}

// The PDF file a component's printing runs write to without asking.
class PdfOutput {
  public:
    // FFile is built from FDir, so FDir has to stay declared first: members are initialised in the
    // order of declaration. The shared printer is pointed at the same file that GiveTo hands to a
    // component.
    PdfOutput() : FFile(FDir.filePath(QStringLiteral("out.pdf"))) { Printer().SetPdfOutput(FFile); }
    // Takes the path away from the shared printer before the temporary directory goes, so that
    // later tests do not inherit it.
    ~PdfOutput() { Printer().SetPdfOutput(QString()); }
    const QString& File() const { return FFile; }
    void GiveTo(TDocSettings& doc) const { doc.SetPdfFileName(FFile); }
    QString Dir(const QString& name) const { return FDir.filePath(name); }

  private:
    QTemporaryDir FDir;
    QString FFile;
};

TEST(EditorWindow, CreatingItSetsTheProcessDecimalSeparatorToAPoint) {
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char(','));
    TEditFrm editor;
    EXPECT_EQ(ProcessSettings::Instance().DecimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(editor.windowTitle(), "Редактор документа");
    EXPECT_EQ(editor.size(), QSize(720, 518));
    EXPECT_EQ(editor.WP()->Sheet().Scale(), 100);
    EXPECT_FALSE(editor.WP()->Sheet().FullPage);
    EXPECT_FALSE(editor.Button(QStringLiteral("PrintButton"))->isVisibleTo(&editor));
    EXPECT_EQ(editor.Button(QStringLiteral("PreviewButton"))->toolTip(), "Разбить на страницы");
}

TEST(EditorWindow, ZoomStepsByTwentyBetweenTwentyAndHundred) {
    TEditFrm editor;
    std::vector<int> zooms;
    for (int i = 0; i < 5; ++i) {
        editor.ZoomOutClick();
        zooms.push_back(editor.Zoom());
    }
    EXPECT_EQ(zooms, (std::vector<int>{80, 60, 40, 20, 20}));
    EXPECT_EQ(editor.WP()->Sheet().Scale(), 20);
    for (int i = 0; i < 5; ++i)
        editor.ZoomInClick();
    EXPECT_EQ(editor.Zoom(), 100);
    EXPECT_EQ(editor.WP()->Sheet().Scale(), 100);
}

TEST(EditorWindow, ProgressShowsItsTextAndAGaugeOfAtLeastOneStep) {
    TEditFrm editor;
    editor.show();
    editor.ShowProgress(kFormattingTableText, 0, 0);
    EXPECT_TRUE(editor.ProgPanel()->isVisible());
    EXPECT_EQ(editor.ProgLabel()->text(), "идет форматирование таблицы...");
    EXPECT_EQ(editor.GG()->maximum(), 1);  // a maximum below 1 is raised to 1
    editor.ShowProgress(kDrawingTableText, 40, 0);
    EXPECT_EQ(editor.ProgLabel()->text(), "идет отрисовка таблицы...");
    editor.SetProgressPosition(12);
    EXPECT_EQ(editor.GG()->value(), 12);
    editor.HideProgress();
    EXPECT_FALSE(editor.ProgPanel()->isVisible());
}

// Global because a Qt message handler is a plain function pointer and cannot carry a list of its
// own. Whoever installs KeepWarning empties the list first.
QStringList GWarnings;

void KeepWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's note that the sheet shown again changed the window's size hints.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    GWarnings << message;
}

// A shown table lays itself out inside its own paint and reports the progress meanwhile: the
// progress panel must not repaint inside that paint, where Qt refuses the nested repaint and the
// table's picture is lost.
TEST(EditorWindow, ProgressDuringATablesPaintLeavesThePaintWhole) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString file = SavedInvoice(dir, 3);
    TEditFrm editor;
    editor.show();
    editor.SB()->hide();  // as a run starts
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    GWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    const bool opened = editor.Open(file);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(opened) << (prompt->History().empty() ? std::string()
                                                      : prompt->History()[0].Text.toStdString());
    EXPECT_TRUE(prompt->History().empty());
    EXPECT_TRUE(GWarnings.isEmpty()) << GWarnings.join('\n').toStdString();
    EXPECT_FALSE(editor.ProgPanel()->isVisible());
}

TEST(DeferredClick, RunsItsClickAfterTheEventsAlreadyQueued) {
    QWidget host;
    TDeferredClick sync(&host);
    std::vector<QString> order;
    sync.OnClick = [&] { order.push_back(QStringLiteral("click")); };
    sync.Trigger();
    QTimer::singleShot(0, [&] { order.push_back(QStringLiteral("timer")); });
    order.push_back(QStringLiteral("now"));
    host.setEnabled(false);  // deferred work often runs in a disabled window
    ASSERT_TRUE(WaitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order[0], "now");
    EXPECT_EQ(order[1], "click");
    EXPECT_FALSE(sync.isVisible());
}

// The text editor dialog on a cell and a label: references typed into it are substituted at
// once; Cancel keeps the text.
TEST(EditorWindow, TextEditorSubstitutesWhatIsTypedIntoACell) {
    TEditFrm editor;
    editor.show();
    TSheetTable* table = editor.WP()->Sheet().NewTable();
    table->SetColCount(2);
    table->SetRowCount(2);
    table->ColGridWidth[0] = table->ColGridWidth[1] = 8;
    table->UpdateColumnWidths();
    table->EndUpdate();
    table->SetLocked(true);
    table->CurCol = 1;
    table->CurRow = 1;
    editor.WP()->CurrentComponent = editor.WP()->ControlOf(*table);

    const auto type = [](const QString& text, bool ok) {
        return WhenShown<TMemoFrm>([text, ok](TMemoFrm& memo) {
            memo.Memo()->selectAll();
            TypeText(memo.Memo(), text);
            QTest::mouseClick(ok ? memo.OkButton() : memo.CancelButton(), Qt::LeftButton);
        });
    };
    {
        auto watch = type(QStringLiteral("{Нумерация_выборки(1,1)}"), true);
        editor.EditText();
    }
    EXPECT_EQ(table->GetCell(1, 1)->Text(), "1");
    EXPECT_EQ(table->GetCell(0, 1)->Text(), "");
    EXPECT_TRUE(table->Locked());
    {
        auto watch = type(QStringLiteral("{Нумерация_выборки(5,1)}"), false);
        editor.EditText();
    }
    EXPECT_EQ(table->GetCell(1, 1)->Text(), "1");

    TSheetLabel* label = editor.WP()->Sheet().NewLabel();
    label->GridWidth = 20;
    label->GridHeight = 2;
    label->SetStr(QStringLiteral("Было"));
    editor.WP()->CurrentComponent = editor.WP()->ControlOf(*label);
    QString shown;
    {
        auto watch = WhenShown<TMemoFrm>([&shown](TMemoFrm& memo) {
            shown = memo.Text();
            memo.SetText(QStringLiteral("Лист {Нумерация_страниц(1,1)}\r\nвторая"));
            memo.accept();
        });
        editor.EditText();
    }
    EXPECT_EQ(shown, "Было");
    EXPECT_EQ(label->Str(), "Лист 1\r\nвторая");
}

// A double click on a label opens the text editor on it; a failure while the typed text is
// substituted is shown, and the label keeps its text.
TEST(EditorWindow, TextEditorFailureKeepsTheText) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    TEditFrm editor;
    editor.show();
    ASSERT_TRUE(editor.Open(SavedInvoice(dir, 1)));
    ASSERT_TRUE(prompt->History().empty());
    // A date variable whose value is no date: a text naming it cannot be substituted.
    auto* date = new TVar;
    date->Name = QStringLiteral("Дата");
    date->Kind = vkDate;
    date->Value = QStringLiteral("не дата");
    editor.Loader().DocVars.Add(date);
    TSheetLabel* label = editor.Loader().Labels.back();
    const QString before = label->Str();
    QWidget* control = editor.WP()->ControlOf(*label);
    ASSERT_NE(control, nullptr);
    QString shown;
    auto watch = WhenShown<TMemoFrm>([&shown](TMemoFrm& memo) {
        shown = memo.Text();
        memo.SetText(QStringLiteral("от {Дата}"));
        memo.accept();
    });
    QTest::mouseDClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(shown, before);
    EXPECT_EQ(editor.WP()->CurrentComponent, control);
    EXPECT_EQ(label->Str(), before);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_TRUE(label->Locked());
}

TEST(EditorWindow, AbortClosesTheWindow) {
    TEditFrm editor;
    editor.show();
    editor.Abort();
    EXPECT_TRUE(editor.AbortRequested);
    EXPECT_FALSE(editor.isVisible());
}

TEST(DocumentComponent, DefaultsAndMainFormOfAnMdiOwner) {
    TDoc plain;
    EXPECT_TRUE(plain.SelectPrinter());
    EXPECT_EQ(plain.NumberCopies(), 1);
    EXPECT_FALSE(plain.MdiType());
    EXPECT_TRUE(plain.Params().isEmpty());
    EXPECT_EQ(plain.MainFormRef(), nullptr);
    EXPECT_EQ(plain.UserData, nullptr);

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* child = new QWidget;
    area->addSubWindow(child);
    // The owner sits inside an MDI subwindow, and the component finds the main window above it. A
    // main window as owner is its own answer, and a widget without one gives null.
    TDoc ofChild(child);
    TDoc ofMain(&main);
    QWidget lone;
    TDoc ofLone(&lone);
    EXPECT_EQ(ofChild.MainFormRef(), &main);
    EXPECT_EQ(ofMain.MainFormRef(), &main);
    EXPECT_EQ(ofLone.MainFormRef(), nullptr);
}

// A modal run in the preview mode: the host's query is answered, the preview shows the
// document, and OnClosedPrev with the user pointer comes before Execute returns.
TEST(DocumentComponent, ModalExecuteReturnsAfterThePreviewClosed) {
    TDoc doc;
    int marker = 0;
    doc.UserData = &marker;
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    QStringList asked;
    doc.OnExecuteQuery = AnswerOrders(3, &asked);
    std::vector<void*> closed;
    doc.OnClosedPrev = [&](void* p) { closed.push_back(p); };
    int pages = 0;
    // Set up before Execute, which does not return until the preview is closed.
    auto watch = ClosePreviewWhenPaginated(&pages);
    doc.Execute();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Orders")});
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], &marker);
    // Execute has returned, so the pointer to the editor must be null and not left dangling.
    EXPECT_EQ(doc.Editor(), nullptr);  // the editor of the run is freed
}

TEST(DocumentComponent, FewerParamsThanVariablesLeaveTheRestEmpty) {
    PdfOutput output;
    TDoc doc;
    output.GiveTo(doc);
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
    doc.OnExecuteQuery = AnswerOrders(1);
    doc.Print();
    const QString text = test::PdfLayoutText(output.File());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("плательщик: *\n"))))
        << text.toStdString();
}

// Declining the large result ends the run with the question as its one box: no document, no
// preview left open, no close event.
TEST(DocumentComponent, DecliningALargeResultEndsTheRunWithoutADocument) {
    ScopedScriptedPrompt prompt;
    prompt->Answer(PromptAnswer::No);
    TDoc doc;
    doc.SetTemplateName(InvoiceTemplate());
    doc.OnExecuteQuery = AnswerOrders(1001);
    int closedPrev = 0;
    doc.OnClosedPrev = [&](void*) { ++closedPrev; };
    bool pagesSeen = false;
    auto watch = WhenShown<TPrevFrm>([&](TPrevFrm&) { pagesSeen = true; },
                                     [](TPrevFrm& preview) { return preview.PageCount() > 0; });
    doc.Execute();
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Buttons, PromptButtons::YesNo);
    EXPECT_FALSE(pagesSeen);
    EXPECT_EQ(closedPrev, 0);
    EXPECT_EQ(doc.Preview(), nullptr);
    EXPECT_EQ(doc.Editor(), nullptr);
}

// A long run shows its phase and gauge in the preview with a cancel button; cancelling ends
// the run without a box, a document or the close event.
TEST(DocumentComponent, ALongRunShowsItsProgressAndCanBeCancelled) {
    ScopedScriptedPrompt prompt;
    prompt->Answer(PromptAnswer::Yes);  // the large result goes on
    TDoc doc;
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
    doc.OnExecuteQuery = AnswerOrders(20000);
    int closedPrev = 0;
    doc.OnClosedPrev = [&](void*) { ++closedPrev; };
    QString phase;
    int position = 0;
    auto watch = WhenShown<TPrevFrm>(
        [&](TPrevFrm& preview) {
            phase = preview.ProgLabel->text();
            position = preview.GG->value();
            preview.CancelButton->click();
        },
        [](TPrevFrm& preview) {
            return preview.CancelButton->isVisible() && preview.GG->value() > 0 &&
                   preview.GG->value() < preview.GG->maximum();
        });
    doc.Execute();
    EXPECT_FALSE(phase.isEmpty());
    EXPECT_GT(position, 0);
    ASSERT_EQ(prompt->History().size(), 1u);  // the large-result question only
    EXPECT_EQ(closedPrev, 0);
    EXPECT_EQ(doc.Preview(), nullptr);
}

// Printing many pages shows their progress; closing the window meanwhile waits for the last
// page, so the file holds the whole document.
TEST(DocumentComponent, PrintingShowsItsProgressAndACloseWaitsForTheLastPage) {
    ScopedScriptedPrompt prompt;
    prompt->Answer(PromptAnswer::Yes);  // the large result goes on
    PdfOutput output;
    TDoc doc;
    output.GiveTo(doc);
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
    doc.OnExecuteQuery = AnswerOrders(3000);
    int closedPrev = 0;
    doc.OnClosedPrev = [&](void*) { ++closedPrev; };
    int position = -1, maximum = 0;
    auto watch = WhenShown<TPrevFrm>(
        [&](TPrevFrm& preview) {
            position = preview.GG->value();
            maximum = preview.GG->maximum();
            preview.close();
        },
        [](TPrevFrm& preview) {
            return preview.ProgPanel->isVisible() &&
                   preview.ProgLabel->text() == QStringLiteral("идет печать...");
        });
    doc.Print();
    EXPECT_GE(position, 1);
    EXPECT_LT(position, maximum);
    EXPECT_EQ(closedPrev, 1);
    EXPECT_EQ(test::PdfPageCount(output.File()), maximum);
    EXPECT_EQ(doc.Preview(), nullptr);
}

// A warning of the run (a table wider than the page) stands above the page the preview shows;
// a run without one shows no such line.
TEST(DocumentComponent, TheRunsWarningsStandAboveThePreviewsPage) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    QFile source(InvoiceTemplate());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = source.readAll().split('\n');
    const int widths = static_cast<int>(lines.indexOf("@#^widths:\r"));
    ASSERT_GT(widths, 0);
    for (const int second : {10, 1000}) {
        SCOPED_TRACE(second);
        lines[widths + 2] = QByteArray::number(second) + '\r';
        const QString wide = dir.filePath(QStringLiteral("wide%1.tpl").arg(second));
        ASSERT_TRUE(test::WriteBytes(wide, lines.join('\n')));
        TDoc doc;
        doc.SetTemplateName(wide);
        doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
        doc.OnExecuteQuery = AnswerOrders(2);
        QStringList warnings;
        bool shown = false;
        auto watch = WhenShown<TPrevFrm>(
            [&](TPrevFrm& preview) {
                warnings = preview.Warnings();
                shown = preview.WarningsLabel->isVisible();
                preview.close();
            },
            [](TPrevFrm& preview) { return !preview.Paginating() && preview.PageCount() > 0; });
        doc.Execute();
        EXPECT_EQ(shown, second == 1000);
        if (second == 1000) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Таблица шире страницы: 2 из 3")))
                << warnings[0].toStdString();
        }
    }
    EXPECT_TRUE(prompt->History().empty());
}

TEST(DocumentComponent, PrintModePrintsTheCopiesToTheOutput) {
    PdfOutput output;
    TDoc doc;
    output.GiveTo(doc);
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.SetNumberCopies(2);
    doc.OnExecuteQuery = AnswerOrders(2);
    int closedPrev = 0;
    doc.OnClosedPrev = [&](void*) { ++closedPrev; };
    doc.Print();
    // Printing without showing a preview to the user still reports OnClosedPrev, once per run and
    // not per copy.
    EXPECT_EQ(closedPrev, 1);
    const QString text = test::PdfLayoutText(output.File());
    // One page in two copies makes two pages in the same file, and each row therefore appears
    // twice in its text.
    EXPECT_EQ(test::PdfPageCount(output.File()), 2);
    EXPECT_EQ(text.count(QStringLiteral("Получатель 2")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("200.50")));
}

// Without a printer each printing run asks for its own file under the document's name and says
// where it went; the second order no longer replaces the first one's PDF.
TEST(DocumentComponent, EachPrintingRunWritesTheFileAskedForIt) {
    if (Printer().Installed()) {
        GTEST_SKIP() << "a system printer is installed";
    }
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    TDoc doc;
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetDocumentName(QStringLiteral("Реестр 17"));
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.OnExecuteQuery = AnswerOrders(1);
    QStringList proposed;
    QStringList answers = {dir.filePath("one.pdf"), dir.filePath("two.pdf")};
    doc.AskPdfFileName = [&](const QString& name) {
        proposed << QFileInfo(name).fileName();
        return answers.takeFirst();
    };
    doc.Print();
    doc.SetParams({QStringLiteral("18"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.Print();
    EXPECT_EQ(proposed, (QStringList{"Реестр 17.pdf", "Реестр 17.pdf"}));
    EXPECT_TRUE(test::PdfLayoutText(dir.filePath("one.pdf")).contains("Реестр № 17"));
    EXPECT_TRUE(test::PdfLayoutText(dir.filePath("two.pdf")).contains("Реестр № 18"));
    QStringList shown;
    for (const auto& box : prompt->History()) {
        shown << box.Text;
    }
    // The file dialog is the one question: no box before it.
    EXPECT_EQ(shown, (QStringList{"Документ записан в файл \"" + dir.filePath("one.pdf") + "\".",
                                  "Документ записан в файл \"" + dir.filePath("two.pdf") + "\"."}));
}

// Printing from the preview without a printer: the save dialog alone, in the home folder when
// there is no documents folder, with the document's name; the whole document goes to that file.
TEST(DocumentComponent, PrintingToPdfIsTheSaveDialogAloneStartingInAnExistingFolder) {
    if (Printer().Installed()) {
        GTEST_SKIP() << "a system printer is installed";
    }
    ScopedScriptedPrompt prompt;
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    TDoc doc;
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetDocumentName(QStringLiteral("Реестр 17"));
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.OnExecuteQuery = AnswerOrders(2);
    QString folder, name;
    int rangeDialogs = 0;
    auto rangeWatch = WhenShown<TPrintFrmBrix>([&](TPrintFrmBrix& dialog) {
        ++rangeDialogs;
        dialog.reject();
    });
    auto fileWatch = WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        folder = dialog.directory().absolutePath();
        name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        static_cast<QDialog&>(dialog).accept();  // the dialog's own check of the name
    });
    auto previewWatch = WhenShown<TPrevFrm>(
        [](TPrevFrm& preview) {
            preview.PrintBtn->click();
            preview.close();
        },
        [](TPrevFrm& preview) { return !preview.Paginating() && preview.PageCount() > 0; });
    doc.Execute();
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty()) {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    EXPECT_EQ(folder, QDir(home.path()).absolutePath());
    EXPECT_EQ(name, QStringLiteral("Реестр 17.pdf"));
    EXPECT_EQ(rangeDialogs, 0);
    const QString written = QDir(home.path()).filePath(QStringLiteral("Реестр 17.pdf"));
    EXPECT_EQ(test::PdfPageCount(written), 1);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, "Документ записан в файл \"" + written + "\".");
}

// A file that cannot be written is reported with the reason, not taken for printed.
TEST(DocumentComponent, UnwritablePdfIsReportedWithItsReason) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    TDoc doc;
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.OnExecuteQuery = AnswerOrders(1);
    doc.SetPdfFileName(dir.filePath("нет/a.pdf"));
    // Nothing printed: the preview stays open to try again.
    int pages = 0;
    auto watch = ClosePreviewWhenPaginated(&pages);
    doc.Print();
    EXPECT_GT(pages, 0);
    ASSERT_FALSE(prompt->History().empty());
    EXPECT_EQ(prompt->History().back().Text, "Не удалось записать файл \"" +
                                                 dir.filePath("нет/a.pdf") + "\": папка \"" +
                                                 dir.filePath("нет") + "\" не существует");
}

// Two hosts, each with its own component: a print from one asks only its own host.
TEST(DocumentComponent, EachHostAnswersOnlyItsOwnRuns) {
    PdfOutput output;
    QWidget hostA, hostB;
    TDoc docA(&hostA), docB(&hostB);
    QStringList askedA, askedB;
    // Both components write to the same PDF, as the test is about who is asked for the rows and
    // not about what is printed.
    for (auto [doc, asked] : {std::pair{&docA, &askedA}, std::pair{&docB, &askedB}}) {
        output.GiveTo(*doc);
        doc->SetTemplateName(InvoiceTemplate());
        doc->OnExecuteQuery = AnswerOrders(1, asked);
    }
    docB.Print();
    EXPECT_TRUE(askedA.isEmpty());
    EXPECT_EQ(askedB, QStringList{QStringLiteral("Orders")});
    // The second print adds one question to its own host's list and leaves the other list at one.
    docA.Print();
    EXPECT_EQ(askedA.size(), 1);
    EXPECT_EQ(askedB.size(), 1);
}

TEST(DocumentComponent, EditModeLeavesAnEmptySheetOpen) {
    TDoc doc;
    bool empty = false;
    auto watch = CloseEditorWhenIdle([&](TEditFrm& editor) {
        empty = editor.WP()->Sheet().Components().isEmpty() && editor.SB()->isVisible() &&
                editor.Mode == "ExecuteEdit";
    });
    doc.ExecuteEdit();
    EXPECT_TRUE(empty);
}

// A run that makes no document (a missing template, a refused connection) says why in an error
// box and leaves no window and no close event behind.
TEST(DocumentComponent, ARunThatMakesNoDocumentSaysWhyInAnErrorBox) {
    struct Case {
        const char* name;
        QString templateName;
        QString connection;
        QString told;
    };
    const Case cases[] = {
        {"missing template", QStringLiteral("/nonexistent/none.tpl"), QString(),
         QStringLiteral("/nonexistent/none.tpl")},
        {"refused connection", InvoiceTemplate(), QStringLiteral("DSN=platdoc-no-such-source"),
         QStringLiteral("IM002")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedPrompt prompt;
        TDoc doc;
        doc.SetTemplateName(c.templateName);
        doc.SetConnectionString(c.connection);
        bool queried = false;
        doc.OnExecuteQuery = [&](const QString&, TVarList&) { queried = true; };
        int closedPrev = 0;
        doc.OnClosedPrev = [&](void*) { ++closedPrev; };
        doc.Execute();
        EXPECT_FALSE(queried);
        EXPECT_EQ(closedPrev, 0);
        EXPECT_EQ(doc.Preview(), nullptr);
        ASSERT_EQ(prompt->History().size(), 1u);
        EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
        EXPECT_TRUE(prompt->History()[0].Text.contains(c.told))
            << prompt->History()[0].Text.toStdString();
    }
}

// The preview's print button opens the print dialog of the run; its copies reach the printer.
TEST(DocumentComponent, PreviewPrintButtonPrintsWhatTheDialogChose) {
    PdfOutput output;
    TDoc doc;
    output.GiveTo(doc);
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.OnExecuteQuery = AnswerOrders(2);
    auto dialogWatch = WhenShown<TPrintFrmBrix>([](TPrintFrmBrix& dialog) {
        dialog.CopiesEdit->setValue(3);
        dialog.OkButton->click();
    });
    auto previewWatch = WhenShown<TPrevFrm>(
        [](TPrevFrm& preview) {
            preview.PrintBtn->click();
            preview.close();
        },
        [](TPrevFrm& preview) { return !preview.Paginating() && preview.PageCount() > 0; });
    doc.Execute();
    EXPECT_EQ(test::PdfPageCount(output.File()), 3);
}

// A save run writes over an existing file without the question, raises OnSaveDocum once with
// the user pointer and closes; the document then opens, and prints, like the generated one.
TEST(DocumentComponent, SaveRunsWriteTheDocumentAndOpenRunsReadItBack) {
    ScopedScriptedPrompt prompt;
    PdfOutput output;
    const QString file = output.Dir(QStringLiteral("doc.dcm"));
    ASSERT_TRUE(test::WriteBytes(file, "old"));

    TDoc doc;
    output.GiveTo(doc);
    int marker = 0;
    doc.UserData = &marker;
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.OnExecuteQuery = AnswerOrders(3);
    std::vector<void*> saved;
    doc.OnSaveDocum = [&](void* p) { saved.push_back(p); };
    doc.ExecuteSave(file);
    EXPECT_TRUE(prompt->History().empty());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], &marker);
    EXPECT_EQ(doc.Editor(), nullptr);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readLine().startsWith("*** ZOL Document File ***"));
    written.close();

    int components = 0;
    QString title;
    {
        auto watch = CloseEditorWhenIdle([&](TEditFrm& editor) {
            components = static_cast<int>(editor.WP()->Sheet().Components().size());
            title = editor.windowTitle();
        });
        doc.ExecuteOpen(file);
    }
    EXPECT_EQ(components, 3);
    EXPECT_EQ(title, "Редактор документа");

    doc.ExecuteOpenNPrint(file);
    const QString opened = test::PdfLayoutText(output.File());
    EXPECT_TRUE(opened.contains(QStringLiteral("Получатель 3")));
    EXPECT_TRUE(opened.contains(QStringLiteral("Строк: 3")));

    QFile::remove(output.File());
    doc.ExecuteSaveNPrint(output.Dir(QStringLiteral("second.dcm")));
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_TRUE(QFile::exists(output.Dir(QStringLiteral("second.dcm"))));
    EXPECT_EQ(test::PdfLayoutText(output.File()), opened);
    EXPECT_TRUE(prompt->History().empty());
}

// The editor prints what it holds, its edits included, as its document file would print.
TEST(DocumentComponent, TheEditorPrintsWhatItHoldsWithItsEdits) {
    ScopedScriptedPrompt prompt;
    PdfOutput output;
    const QString file = output.Dir(QStringLiteral("doc.dcm"));
    TDoc doc;
    output.GiveTo(doc);
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("Банк")});
    doc.OnExecuteQuery = AnswerOrders(3);
    doc.ExecuteSave(file);
    ASSERT_TRUE(QFile::exists(file));
    auto watch = WhenShown<TEditFrm>(
        [](TEditFrm& editor) {
            ASSERT_FALSE(editor.Loader().Labels.empty());
            TSheetLabel* label = editor.Loader().Labels.back();
            label->SetStr(QStringLiteral("Исправлено в редакторе"));
            editor.PrintClick();  // the preview prints, then closes the editor and itself
        },
        [](TEditFrm& editor) { return editor.isEnabled(); });
    doc.ExecuteOpen(file);
    const QString text = test::PdfLayoutText(output.File());
    EXPECT_TRUE(text.contains(QStringLiteral("Исправлено в редакторе"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Получатель 3")));
    EXPECT_TRUE(prompt->History().empty());
}

TEST(DocumentComponent, OpeningAFileThatIsNoDocumentLeavesAnEmptyEditor) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("note.dcm"));
    ASSERT_TRUE(test::WriteBytes(file, "*** ZOL Template File ***\r\n"));
    TDoc doc;
    bool empty = false;
    auto watch = CloseEditorWhenIdle([&](TEditFrm& editor) {
        empty = editor.WP()->Sheet().Components().isEmpty() && editor.Zoom() == 100 &&
                editor.WP()->Sheet().HeaderStr().isEmpty();
    });
    doc.ExecuteOpen(file);
    EXPECT_TRUE(empty);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, file + " is not ZOL Document File!");
}

// The editor's runs open no database of their own: a refused connection is no matter for
// opening or editing a document, and the save run's job tells it in one box; nothing escapes
// to the caller.
TEST(DocumentComponent, ARefusedConnectionIsToldByTheRunThatNeedsIt) {
    QTemporaryDir dir;
    const QString saved = SavedInvoice(dir, 2);
    const QString target = dir.filePath(QStringLiteral("new.dcm"));
    struct Case {
        const char* name;
        std::function<void(TDoc&)> run;
        int boxes;
        int components;  // in the editor once its mode has run
    };
    const Case cases[] = {
        {"open", [&](TDoc& doc) { doc.ExecuteOpen(saved); }, 0, 3},
        {"edit", [](TDoc& doc) { doc.ExecuteEdit(); }, 0, 0},
        {"save", [&](TDoc& doc) { doc.ExecuteSave(target); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedPrompt prompt;
        TDoc doc;
        doc.SetTemplateName(InvoiceTemplate());
        doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
        doc.SetConnectionString(QStringLiteral("DSN=platdoc-no-such-source"));
        int components = -1;
        auto watch = CloseEditorWhenIdle([&](TEditFrm& editor) {
            components = static_cast<int>(editor.WP()->Sheet().Components().size());
        });
        EXPECT_NO_THROW(c.run(doc));
        EXPECT_EQ(components, c.components);
        ASSERT_EQ(static_cast<int>(prompt->History().size()), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
            EXPECT_TRUE(prompt->History()[0].Text.contains(QStringLiteral("IM002")))
                << prompt->History()[0].Text.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(target));
}

// A document file damaged part-way is refused whole: one error box naming its file and line,
// and nothing of it is left in the editor to edit or save.
TEST(DocumentComponent, OpeningADamagedDocumentTellsItOnceAndOpensNothing) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    QFile whole(SavedInvoice(dir, 6));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.dcm"));
    ASSERT_TRUE(test::WriteBytes(cut, bytes.left(bytes.size() * 9 / 10)));
    TDoc doc;
    bool shown = true;
    int components = -1;
    auto watch = CloseEditorWhenIdle([&](TEditFrm& editor) {
        components = static_cast<int>(editor.WP()->Sheet().Components().size());
        shown = editor.SB()->isVisible();
    });
    doc.ExecuteOpen(cut);
    EXPECT_EQ(components, 0);
    EXPECT_FALSE(shown);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_TRUE(prompt->History()[0].Text.startsWith(cut + ":"))
        << prompt->History()[0].Text.toStdString();
}

// An MDI run returns at once; the preview making the document is a child of the main form,
// and its close still reaches the component.
TEST(DocumentComponent, MdiRunOpensItsWindowAsAChild) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* host = new QWidget;
    area->addSubWindow(host);
    main.show();
    TDoc doc(host);
    doc.SetMdiType(true);
    doc.SetTemplateName(InvoiceTemplate());
    doc.SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
    doc.OnExecuteQuery = AnswerOrders(2);
    int closedPrev = 0;
    doc.OnClosedPrev = [&](void*) { ++closedPrev; };
    doc.Execute();
    ASSERT_NE(doc.Preview(), nullptr);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(doc.Preview()->parentWidget()));
    ASSERT_TRUE(WaitFor([&] { return doc.Preview() && doc.Preview()->PageCount() > 0; }));
    EXPECT_EQ(doc.Preview()->PageCount(), 1);
    doc.Preview()->close();
    ASSERT_TRUE(WaitFor([&] { return closedPrev == 1; }));
    EXPECT_TRUE(WaitFor([&] { return area->subWindowList().size() == 1; }));
}

// "595 x 842": the first page's size in points, as poppler reads it.
QString PdfPaper(const QString& pdf) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(test::RunTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? QStringLiteral("%1 x %2")
                              .arg(qRound(m.captured(1).toDouble()))
                              .arg(qRound(m.captured(2).toDouble()))
                        : QString();
}

// Two previews open at once each print on the paper they were laid out on, whichever was laid
// out last: an order on A4 portrait and a register on A4 landscape, printed in turn.
TEST(DocumentComponent, EachOpenPreviewPrintsOnItsOwnPaper) {
    QTemporaryDir dir;
    QFile invoice(InvoiceTemplate());
    ASSERT_TRUE(invoice.open(QIODevice::ReadOnly));
    QByteArray landscape = invoice.readAll();
    // The page setup: paper 9 (A4), orientation 1 (portrait) -> 2 (landscape).
    ASSERT_TRUE(landscape.contains("@#^list:\r\n9\r\n1\r\n"));
    landscape.replace("@#^list:\r\n9\r\n1\r\n", "@#^list:\r\n9\r\n2\r\n");
    const QString landscapeTemplate = dir.filePath(QStringLiteral("landscape.tpl"));
    ASSERT_TRUE(test::WriteBytes(landscapeTemplate, landscape));

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* host = new QWidget;
    area->addSubWindow(host);
    main.show();
    struct Run {
        QString Template, Pdf;
        std::unique_ptr<TDoc> Doc;
    };
    Run runs[] = {{InvoiceTemplate(), dir.filePath(QStringLiteral("order.pdf")), nullptr},
                  {landscapeTemplate, dir.filePath(QStringLiteral("register.pdf")), nullptr}};
    for (Run& run : runs) {
        run.Doc = std::make_unique<TDoc>(host);
        run.Doc->SetMdiType(true);
        run.Doc->SetTemplateName(run.Template);
        run.Doc->SetPdfFileName(run.Pdf);
        run.Doc->SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
        run.Doc->OnExecuteQuery = AnswerOrders(2);
        run.Doc->Execute();
        TDoc& doc = *run.Doc;
        ASSERT_TRUE(WaitFor([&] { return doc.Preview() && doc.Preview()->PageCount() > 0; }));
    }
    const auto print = [](Run& run) {
        QFile::remove(run.Pdf);
        auto dialog = WhenShown<TPrintFrmBrix>([](TPrintFrmBrix& d) { d.OkButton->click(); });
        run.Doc->Preview()->PrintBtn->click();
        return PdfPaper(run.Pdf);
    };
    // The order first, after the register was laid out; then the register; the order again.
    EXPECT_EQ(print(runs[0]), "595 x 842");
    EXPECT_EQ(print(runs[1]), "842 x 595");
    EXPECT_EQ(print(runs[0]), "595 x 842");
    for (Run& run : runs) {
        run.Doc->Preview()->close();
    }
    SetPaperAndOrientation(9, 1);
}

// While one preview prints (its printing lets the other windows be used), a print asked for
// elsewhere is refused with a box: another preview's print button, and a printing run that
// names its own file. The running document keeps its file and is written whole; the refused
// preview prints afterwards.
TEST(DocumentComponent, APrintAskedForWhileAnotherDocumentPrintsIsRefused) {
    ScopedScriptedPrompt prompt;
    prompt->Answer(PromptAnswer::Yes);  // the long document's large result goes on
    QTemporaryDir dir;
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* host = new QWidget;
    area->addSubWindow(host);
    main.show();
    const auto makeDoc = [&](int rows, const QString& pdf) {
        auto doc = std::make_unique<TDoc>(host);
        doc->SetMdiType(true);
        doc->SetTemplateName(InvoiceTemplate());
        doc->SetPdfFileName(dir.filePath(pdf));
        doc->SetParams({QStringLiteral("17"), QStringLiteral("05/01/2001")});
        doc->OnExecuteQuery = AnswerOrders(rows);
        return doc;
    };
    std::unique_ptr<TDoc> docs[] = {makeDoc(3000, QStringLiteral("long.pdf")),
                                    makeDoc(2, QStringLiteral("short.pdf"))};
    for (auto& doc : docs) {
        doc->Execute();
        TDoc& run = *doc;
        ASSERT_TRUE(WaitFor([&] {
            return run.Preview() && !run.Preview()->Paginating() && run.Preview()->PageCount() > 0;
        }));
    }
    const int longPages = docs[0]->Preview()->PageCount();
    ASSERT_GT(longPages, 10);

    std::unique_ptr<TDoc> printRun = makeDoc(2, QStringLiteral("run.pdf"));
    std::unique_ptr<QTimer> secondDialog;
    bool asked = false;
    QTimer meanwhile;
    meanwhile.setInterval(1);
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (asked || !Printer().Printing())
            return;
        asked = true;
        meanwhile.stop();
        // Should the second preview's print dialog come, it is accepted: the print would go on.
        secondDialog = WhenShown<TPrintFrmBrix>(
            [](TPrintFrmBrix& d) { d.OkButton->click(); },
            [&](TPrintFrmBrix& d) { return d.parentWidget() == docs[1]->Preview(); });
        docs[1]->Preview()->PrintBtn->click();
        printRun->Print();
    });
    meanwhile.start();
    {
        auto dialog = WhenShown<TPrintFrmBrix>([](TPrintFrmBrix& d) { d.OkButton->click(); });
        docs[0]->Preview()->PrintBtn->click();
    }
    ASSERT_TRUE(asked);
    // The print run's preview is left open to print again, as after any print that failed.
    ASSERT_TRUE(WaitFor([&] { return printRun->Preview() && !printRun->Preview()->Paginating(); }));
    EXPECT_EQ(test::PdfPageCount(dir.filePath(QStringLiteral("long.pdf"))), longPages);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("short.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run.pdf"))));
    int refusals = 0;
    for (const auto& shown : prompt->History()) {
        if (shown.Kind == PromptKind::Error && shown.Text == kAnotherDocumentPrinting)
            ++refusals;
    }
    EXPECT_EQ(refusals, 2);

    // Once the printer is free, the refused preview prints to its own file.
    secondDialog = WhenShown<TPrintFrmBrix>([](TPrintFrmBrix& d) { d.OkButton->click(); });
    docs[1]->Preview()->PrintBtn->click();
    EXPECT_EQ(test::PdfPageCount(dir.filePath(QStringLiteral("short.pdf"))), 1);
    EXPECT_EQ(test::PdfPageCount(dir.filePath(QStringLiteral("long.pdf"))), longPages);
    printRun->Preview()->close();
    for (auto& doc : docs) {
        doc->Preview()->close();
    }
}

// Finds the picture folder two levels above the fixtures directory named by the environment
// variable, and creates it if needed, because saving a picture does not create folders.
QString ScreenshotPath(const QString& name) {
    QDir dir(qEnvironmentVariable("PLATDOC_TEST_FIXTURES"));
    const QString path = dir.absoluteFilePath(QStringLiteral("../../build/screenshots"));
    QDir().mkpath(path);
    return QDir(path).filePath(name);
}

// Pictures of the editor holding a generated document and of its preview, for people to look
// at.
TEST(EditorScreenshots, EditorAndPreviewHoldingAGeneratedDocument) {
    QTemporaryDir dir;
    TEditFrm editor;
    editor.show();
    editor.SB()->hide();  // as a run starts
    ASSERT_TRUE(editor.Open(SavedInvoice(dir, 6)));
    QApplication::processEvents();
    ASSERT_TRUE(editor.grab().save(ScreenshotPath(QStringLiteral("editor_document.png"))));
    TMemoFrm memo(&editor);
    memo.SetText(QStringLiteral("{Нумерация_выборки(1,1)}\r\nвторая строка"));
    memo.show();
    QApplication::processEvents();
    EXPECT_TRUE(memo.grab().save(ScreenshotPath(QStringLiteral("editor_text_dialog.png"))));
    memo.hide();

    TDoc run;
    run.SetTemplateName(InvoiceTemplate());
    run.SetParams(
        {QStringLiteral("17"), QStringLiteral("05/01/2001"), QStringLiteral("ООО \"Ромашка\"")});
    run.OnExecuteQuery = AnswerOrders(6);
    bool saved = false;
    auto watch = WhenShown<TPrevFrm>(
        [&saved](TPrevFrm& preview) {
            QApplication::processEvents();
            saved = preview.grab().save(ScreenshotPath(QStringLiteral("editor_preview.png")));
            preview.close();
        },
        [](TPrevFrm& preview) { return !preview.Paginating() && preview.PageCount() > 0; });
    run.Execute();
    EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace platdoc
