#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>

#include "Cp1251File.h"
#include "OutputFile.h"
#include "Paginator.h"
#include "PrintFrmBrix.h"
#include "PrintSelPrnFrm.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"
#include "TestDatabases.h"
#include "ToolOutput.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

// The process printer goes to a PDF file of its own for each test and returns to A4 portrait.
struct PdfPrinter {
    PdfPrinter() {
        File = Dir.filePath("out.pdf");
        Printer().SetPdfOutput(File);
        SetPaperAndOrientation(9, 1);
    }
    ~PdfPrinter() { SetPaperAndOrientation(9, 1); }

    QTemporaryDir Dir;
    QString File;
};

TEST(PrinterSetup, DeviceModeCodesRoundTrip) {
    PdfPrinter pdf;
    struct Case {
        int Paper, Orientation;
        QPageSize::PageSizeId Size;
    };
    for (const Case& c :
         {Case{9, 1, QPageSize::A4}, Case{8, 2, QPageSize::A3}, Case{11, 1, QPageSize::A5},
          Case{1, 2, QPageSize::Letter}, Case{5, 1, QPageSize::Legal}}) {
        SCOPED_TRACE(c.Paper);
        EXPECT_TRUE(SetPaperAndOrientation(c.Paper, c.Orientation));
        const TPaperAndOrientation read = GetPaperAndOrientation();
        EXPECT_EQ(read.PaperSize, c.Paper);
        EXPECT_EQ(read.Orientation, c.Orientation);
        EXPECT_EQ(Printer().Device().pageLayout().pageSize().id(), c.Size);
    }
    // A code without a Qt size and an orientation that is neither leave the printer as it is.
    SetPaperAndOrientation(11, 2);
    EXPECT_TRUE(SetPaperAndOrientation(4711, 7));
    const TPaperAndOrientation kept = GetPaperAndOrientation();
    EXPECT_EQ(kept.PaperSize, 11);
    EXPECT_EQ(kept.Orientation, 2);
}

TEST(PrinterSetup, PrinterWithoutDeviceModeIsLeftAlone) {
    PdfPrinter pdf;
    SetPaperAndOrientation(8, 1);
    {
        ScopedPrinterWithoutDeviceMode none;
        const TPaperAndOrientation read = GetPaperAndOrientation();
        EXPECT_EQ(read.PaperSize, -1);
        EXPECT_EQ(read.Orientation, -1);
        EXPECT_TRUE(SetPaperAndOrientation(11, 2));
    }
    const TPaperAndOrientation after = GetPaperAndOrientation();
    EXPECT_EQ(after.PaperSize, 8);
    EXPECT_EQ(after.Orientation, 1);
}

// A document laid out while another prints takes the printer's metrics of its own paper; the
// document being printed keeps the paper it began on to its last page.
TEST(PrinterSetup, PaperGivenWhilePrintingWaitsForTheNextDocument) {
    PdfPrinter pdf;
    ASSERT_TRUE(Printer().BeginDoc());
    Printer().Canvas()->drawText(100, 100, QStringLiteral("1"));
    SetPaperAndOrientation(9, 2);
    const TPrinterMetrics laidOut = Printer().Metrics();
    EXPECT_GT(laidOut.PhysWidth.value_or(0), laidOut.PhysHeight.value_or(0));
    const TPrinterMetrics job = Printer().JobMetrics();
    EXPECT_LT(job.PhysWidth.value_or(0), job.PhysHeight.value_or(0));
    Printer().NewPage();
    Printer().Canvas()->drawText(100, 100, QStringLiteral("2"));
    ASSERT_TRUE(Printer().EndDoc());
    const QString info = ToolOutput("pdfinfo", {"-f", "1", "-l", "2", pdf.File});
    EXPECT_EQ(info.count(QRegularExpression("Page +[12] size: +595 x 842 pts")), 2)
        << info.toStdString();
    // The next document is on the paper given meanwhile.
    ASSERT_TRUE(Printer().BeginDoc());
    ASSERT_TRUE(Printer().EndDoc());
    EXPECT_TRUE(ToolOutput("pdfinfo", {pdf.File})
                    .contains(QRegularExpression("Page size: +842 x 595 pts")));
}

// One document at a time: while one prints, a second is refused rather than joined (its end
// would cut the first short), and a queue or file chosen meanwhile is the next document's.
TEST(PrinterSetup, OutputGivenWhilePrintingWaitsForTheNextDocument) {
    PdfPrinter pdf;
    ASSERT_TRUE(Printer().BeginDoc());
    Printer().Canvas()->drawText(100, 100, QStringLiteral("1"));
    EXPECT_FALSE(Printer().BeginDoc());
    EXPECT_EQ(Printer().ReadQueueMedia(), nullptr);
    EXPECT_EQ(Printer().JobProblem(), kAnotherDocumentPrinting);
    Printer().SelectQueue(QStringLiteral("platdoc-other-queue"));
    const QString next = pdf.Dir.filePath("next.pdf");
    Printer().SetPdfOutput(next);
    ASSERT_NE(Printer().Canvas(), nullptr);
    Printer().NewPage();
    Printer().Canvas()->drawText(100, 100, QStringLiteral("2"));
    ASSERT_TRUE(Printer().EndDoc());
    EXPECT_TRUE(ToolOutput("pdfinfo", {pdf.File}).contains(QRegularExpression("Pages: +2\\n")));
    EXPECT_FALSE(QFile::exists(next));
    ASSERT_TRUE(Printer().BeginDoc());
    Printer().Canvas()->drawText(100, 100, QStringLiteral("3"));
    ASSERT_TRUE(Printer().EndDoc());
    EXPECT_TRUE(ToolOutput("pdfinfo", {next}).contains(QRegularExpression("Pages: +1\\n")));
    Printer().SetPdfOutput(pdf.File);
}

// Without a printer every run asks for its own file, proposing the document's name; it used to
// keep the first run's file, so the second order silently replaced the first one's PDF.
TEST(PrinterSetup, NoPrinterInstalledAsksEveryRunForItsFile) {
    if (Printer().Installed()) {
        GTEST_SKIP() << "a system printer is installed";
    }
    PdfPrinter pdf;
    ScopedScriptedPrompt prompt;
    int told = 0;
    QStringList proposed;
    QStringList answers = {pdf.Dir.filePath("first.pdf"), pdf.Dir.filePath("second.pdf")};
    const auto ask = [&](const QString& name) {
        proposed << name;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    const QString offer = pdf.Dir.filePath("Платежное поручение 17.pdf");
    const TPrintOutput first = PrepareOutput(
        QString(), offer, [&] { ++told; }, ask);
    EXPECT_TRUE(first.Ready);
    EXPECT_TRUE(first.Asked);
    EXPECT_EQ(first.PdfFile, pdf.Dir.filePath("first.pdf"));
    EXPECT_EQ(Printer().PdfOutput(), first.PdfFile);
    const TPrintOutput second = PrepareOutput(
        QString(), offer, [&] { ++told; }, ask);
    EXPECT_EQ(second.PdfFile, pdf.Dir.filePath("second.pdf"));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(proposed, (QStringList{offer, offer}));
    EXPECT_TRUE(prompt->History().empty());

    // An existing file is replaced only after a yes; a no asks again, proposing that file.
    ASSERT_TRUE(WriteCp1251Lines(pdf.Dir.filePath("taken.pdf"), {"earlier"}));
    answers = {pdf.Dir.filePath("taken.pdf"), pdf.Dir.filePath("taken.pdf")};
    prompt->Answer(PromptAnswer::No);
    prompt->Answer(PromptAnswer::Yes);
    proposed.clear();
    const TPrintOutput taken = PrepareOutput(QString(), offer, {}, ask);
    EXPECT_EQ(taken.PdfFile, pdf.Dir.filePath("taken.pdf"));
    EXPECT_EQ(proposed, (QStringList{offer, pdf.Dir.filePath("taken.pdf")}));
    ASSERT_EQ(prompt->History().size(), 2u);
    EXPECT_EQ(prompt->History()[0].Text,
              "Файл \"" + pdf.Dir.filePath("taken.pdf") + "\" уже существует, заменить его?");

    // Neither a printer nor a file: the document cannot be had.
    EXPECT_FALSE(PrepareOutput(QString(), offer, {}, ask).Ready);
    // A file given for the run is used without asking.
    const TPrintOutput given = PrepareOutput(pdf.Dir.filePath("given.pdf"), offer, {}, ask);
    EXPECT_TRUE(given.Ready);
    EXPECT_FALSE(given.Asked);
    EXPECT_EQ(Printer().PdfOutput(), pdf.Dir.filePath("given.pdf"));
}

TEST(PrinterSetup, ProposedFileIsTheDocumentNameInTheDocumentsFolder) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    const QDir homeDir(home.path());
    // Without a documents folder the home folder; once there is one, that folder.
    const QString withoutDocuments = ProposedPdfFile("Платежное поручение 17");
    homeDir.mkdir(QStringLiteral("Documents"));
    const QString withDocuments = ProposedPdfFile("Платежное поручение 17");
    // A number typed into the order stays a file name in that folder.
    const QString typed = ProposedPdfFile("Платежное поручение ../../x/1");
    const QString dots = ProposedPdfFile("..");
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty()) {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    EXPECT_EQ(withoutDocuments, homeDir.filePath("Платежное поручение 17.pdf"));
    EXPECT_EQ(withDocuments, homeDir.filePath("Documents/Платежное поручение 17.pdf"));
    EXPECT_EQ(typed, homeDir.filePath("Documents/Платежное поручение .._.._x_1.pdf"));
    EXPECT_EQ(dots, homeDir.filePath("Documents/Документ.pdf"));
}

// The reason a PDF cannot be written there, as the user is told it.
TEST(PrinterSetup, WriteProblemsNameTheirReason) {
    QTemporaryDir dir;
    EXPECT_EQ(OutputTargetProblem(dir.filePath("a.pdf")), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("a.pdf")));  // the check leaves no file behind
    EXPECT_EQ(OutputTargetProblem(dir.filePath("нет/a.pdf")),
              "папка \"" + dir.filePath("нет") + "\" не существует");
    // Even the superuser may not create files there.
    EXPECT_EQ(OutputTargetProblem("/sys/a.pdf"), "нет прав на запись в папку \"/sys\"");
    EXPECT_EQ(WriteErrorReason(ENOSPC, dir.filePath("a.pdf")), "на диске нет места");
    EXPECT_EQ(OutputTargetProblem(dir.path()), "это имя папки");
    EXPECT_EQ(CannotWriteText("/x/a.pdf", "на диске нет места"),
              "Не удалось записать файл \"/x/a.pdf\": на диске нет места");
}

// A sheet of three labels a page apart, from a template asking for landscape A4.
struct ThreePages {
    ThreePages() : Loader(&Sheet) {
        Sheet.FullPage = false;
        Sheet.SetOutScaleNet(false);
        Sheet.SetScale(1);
        Sheet.UpdateMetrics();
        Pages.OnApplyPaper = [](int paper, int orientation) {
            SetPaperAndOrientation(paper, orientation);
        };
    }
    void Build() {
        ASSERT_TRUE(Loader.LoadTemplate(test::FixturePath("../fixtures/pages.tpl")));
        Loader.BuildComponents();
        TPaginationSource source;
        source.Sheet = &Sheet;
        source.PaperSize = Loader.PaperSize;
        source.Orientation = Loader.Orientation;
        Pages.Paginate(source);
    }

    ScopedScriptedPrompt Prompt;
    TWorkPlace View;  // shows the sheet and owns it
    TSheet& Sheet = View.Sheet();
    TTemplateLoader Loader;
    TPaginator Pages;
};

// The markers of the printed pages, in print order.
QStringList PrintedMarkers(const QString& pdf) {
    QStringList markers;
    const QString text = ToolOutput("pdftotext", {"-layout", pdf, "-"});
    for (const QString& page : text.split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        const int at = page.indexOf("Страница-");
        markers << (at >= 0 ? page.mid(at + 9, 1) : QStringLiteral("?"));
    }
    return markers;
}

TEST(PrintDialog, PageRangeAndCopiesOfALandscapeTemplate) {
    PdfPrinter pdf;
    ThreePages doc;
    doc.Build();
    ASSERT_EQ(doc.Pages.PageCount(), 3);

    TPrintFrmBrix dialog(doc.Pages.PageCount(), false);
    EXPECT_EQ(dialog.windowTitle(), "Печать");
    EXPECT_EQ(dialog.CopiesLabel->text(), "Количество копий");
    EXPECT_TRUE(dialog.AllRB->isChecked());
    EXPECT_EQ(dialog.FromPageEdit->maximum(), 3);
    EXPECT_EQ(dialog.CopiesEdit->maximum(), 99);
    EXPECT_TRUE(dialog.PrinterBox->isHidden());
    EXPECT_FALSE(dialog.PrinterEdit->text().isEmpty());
    int runs = 0;
    dialog.OnPrint = [&](int first, int last, int copies) {
        ++runs;
        EXPECT_TRUE(doc.Pages.PrintPages(copies, first, last));
    };
    dialog.FromPageEdit->setValue(3);  // a range given backwards is put in order
    dialog.ToPageEdit->setValue(2);
    dialog.CopiesEdit->setValue(2);
    EXPECT_TRUE(dialog.PartRB->isChecked());
    dialog.grab().save(qEnvironmentVariable("PLATDOC_TEST_FIXTURES") +
                       "/../../build/screenshots/print_dialog.png");
    dialog.OkButton->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FirstPage(), 1);
    EXPECT_EQ(dialog.LastPage(), 2);

    EXPECT_EQ(PrintedMarkers(pdf.File), QStringList({"B", "C", "B", "C"}));
    const QString info = ToolOutput("pdfinfo", {pdf.File});
    EXPECT_TRUE(info.contains("Pages:           4")) << info.toStdString();
    const QRegularExpression size("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
    const QRegularExpressionMatch match = size.match(info);
    ASSERT_TRUE(match.hasMatch()) << info.toStdString();
    EXPECT_GT(match.captured(1).toDouble(), match.captured(2).toDouble());  // landscape
}

TEST(PrintDialog, AllPagesAndCancel) {
    PdfPrinter pdf;
    ThreePages doc;
    doc.Build();
    {
        TPrintFrmBrix dialog(3, false);
        int runs = 0;
        dialog.OnPrint = [&](int, int, int) { ++runs; };
        dialog.CancelButton->click();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Run modally as the preview runs it; the user keeps "all pages" and presses OK.
    QString shownPrinter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TPrintFrmBrix*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::processEvents();  // the deferred start after showing
        shownPrinter = dialog->PrinterEdit->text();
        dialog->FromPageEdit->setValue(2);
        dialog->AllRB->setChecked(true);  // all pages, whatever the range says
        dialog->CopiesEdit->setValue(2);
        dialog->OkButton->click();
    });
    EXPECT_TRUE(ExecPrintDialog(doc.Pages, false));
    if (!Printer().Installed()) {
        EXPECT_EQ(shownPrinter, "PDF: " + pdf.File);
    }
    // Collated copies, no blank sheet after the last page.
    EXPECT_EQ(PrintedMarkers(pdf.File), QStringList({"A", "B", "C", "A", "B", "C"}));
    EXPECT_TRUE(ToolOutput("pdfinfo", {pdf.File}).contains("Pages:           6"));
}

TEST(PrintDialog, PrinterListStandsInForThePrinterName) {
    TPrintFrmBrix dialog(1, QStringList{"Бухгалтерия", "Касса"});
    EXPECT_FALSE(dialog.PrinterBox->isHidden());
    EXPECT_TRUE(dialog.PrinterEdit->isHidden());
    QStringList chosen;
    dialog.OnSelectPrinter = [&](const QString& name) {
        chosen << name;
        return true;
    };
    dialog.PrinterBox->setCurrentIndex(1);
    EXPECT_EQ(chosen, QStringList{"Касса"});
    dialog.OnPrint = [](int, int, int) {};
    dialog.OkButton->click();
    EXPECT_EQ(chosen, QStringList({"Касса", "Касса"}));

    TPrintFrmBrix none(1, QStringList());
    EXPECT_TRUE(none.PrinterBox->isHidden());
    EXPECT_FALSE(none.PrinterEdit->isHidden());
}

TEST(PrinterSelection, ChosenPrinterBecomesCurrentOnOk) {
    TSelPrnFrm dialog(QStringList{"Бухгалтерия", "Касса"});
    EXPECT_EQ(dialog.windowTitle(), "Выбор принтера");
    QString selected;
    dialog.OnSelectPrinter = [&](const QString& name) {
        selected = name;
        return true;
    };
    dialog.CB->setCurrentIndex(1);
    EXPECT_TRUE(selected.isEmpty());
    dialog.OKBtn->click();
    EXPECT_EQ(selected, "Касса");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The question and the printers' descriptions are read whole, whatever the font's width.
TEST(PrinterSelection, TheLabelAndTheListAreShownWhole) {
    TPrintQueue queue;
    queue.Name = QStringLiteral("platdoc-a4");
    queue.Description = QStringLiteral("Бухгалтерия, A4, второй этаж");
    queue.Location = QStringLiteral("Комната 101");
    queue.IsDefault = true;
    TQueueList queues;
    queues.Queues = {queue};
    TSelPrnFrm names(QStringList{"Касса"});
    TSelPrnFrm described(queues);
    for (TSelPrnFrm* dialog : {&names, &described}) {
        EXPECT_GE(dialog->Label1->width(), dialog->Label1->sizeHint().width());
        EXPECT_GE(dialog->CB->width(), dialog->CB->sizeHint().width());
        for (QWidget* child :
             {static_cast<QWidget*>(dialog->Label1), static_cast<QWidget*>(dialog->CB),
              static_cast<QWidget*>(dialog->OKBtn)}) {
            EXPECT_TRUE(dialog->rect().contains(child->geometry()))
                << child->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace platdoc
