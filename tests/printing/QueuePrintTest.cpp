#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "Doc.h"
#include "Paginator.h"
#include "PrevForm.h"
#include "PrintFrmBrix.h"
#include "PrintSelPrnFrm.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"
#include "TestPrintServer.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

// Three labels a page apart on landscape A4, paginated for the process printer.
struct ThreePages {
    ThreePages() : Loader(&Sheet) {
        Printer();  // the process printer is the device pages are laid out for
        Sheet.FullPage = false;
        Sheet.SetOutScaleNet(false);
        Sheet.SetScale(1);
        Sheet.UpdateMetrics();
        Pages.OnApplyPaper = [](int paper, int orientation) {
            SetPaperAndOrientation(paper, orientation);
        };
        const bool loaded = Loader.LoadTemplate(qEnvironmentVariable("PLATDOC_TEST_FIXTURES") +
                                                "/../fixtures/pages.tpl");
        EXPECT_TRUE(loaded);
        Loader.BuildComponents();
        Source = Loader.PaginationSource(Loader.PaperSize, Loader.Orientation);
        Pages.Paginate(Source);
    }
    ~ThreePages() { SetPaperAndOrientation(9, 1); }

    TWorkPlace View;  // shows the sheet and owns it
    TSheet& Sheet = View.Sheet();
    TTemplateLoader Loader;
    TPaginationSource Source;
    TPaginator Pages;
};

int Lpadmin(const QStringList& args) {
    return QProcess::execute("lpadmin", args);
}

// The printer chosen in the print dialog gets the form where the PDF has it, whatever its
// margins and paper; a printable area too small for the form is told by how much first. Pages
// laid out before the choice used to be printed with the previous printer's offsets.
TEST(QueuePrint, TheFormSitsWhereThePdfHasItOnThePrinterChosenInTheDialog) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    ThreePages doc;
    ASSERT_EQ(doc.Pages.PageCount(), 3);
    const QString reference = dir.filePath("reference.pdf");
    Printer().SetPdfOutput(reference);
    ASSERT_TRUE(doc.Pages.PrintPages(1));

    const TPrintOutput output = PrepareOutput(QString(), QString(), {}, {});
    ASSERT_TRUE(output.Ready);
    EXPECT_EQ(output.Queue, "platdoc-a4");
    struct Case {
        const char* Queue;
        const char* PageSize;  // points, the paper as the printer is fed
        const char* Overflow;  // what the question says, empty: no question
    };
    for (const Case& c : {Case{"platdoc-a4", "595 x 842", ""},
                          Case{"platdoc-a4-20mm", "595 x 842", "на 0,4 мм слева, на 5,4 мм сверху"},
                          Case{"platdoc-letter-only", "612 x 792", ""}}) {
        SCOPED_TRACE(c.Queue);
        prompt->Clear();
        if (*c.Overflow)
            prompt->Answer(PromptAnswer::Yes);
        TPrintFrmBrix dialog(doc.Pages.PageCount(), output.Queues);
        const int index = dialog.PrinterBox->findData(QString(c.Queue));
        ASSERT_GE(index, 0);
        EXPECT_TRUE(
            dialog.PrinterBox->itemText(index).contains(" (" + QString(c.Queue) + ") — Комната"));
        dialog.PrinterBox->setCurrentIndex(index);
        bool printed = false;
        dialog.OnPrint = [&](int first, int last, int copies) {
            printed = PrintToOutput(output, doc.Pages, copies, first, last);
        };
        dialog.OkButton->click();
        ASSERT_TRUE(printed) << (prompt->History().empty()
                                     ? std::string()
                                     : prompt->History().back().Text.toStdString());
        if (*c.Overflow) {
            ASSERT_EQ(prompt->History().size(), 1u);
            const QString question = prompt->History()[0].Text;
            EXPECT_EQ(question, "Форма не помещается в область печати принтера \"" +
                                    QString(c.Queue) + "\": выходит за неё " +
                                    QString::fromUtf8(c.Overflow) + ".\nПечатать всё равно?");
        } else {
            EXPECT_TRUE(prompt->History().empty());
        }
        const QString job = test::KeptJob(c.Queue, Printer().JobId()) + ".pdf";
        ASSERT_TRUE(QFile::exists(job)) << job.toStdString();
        EXPECT_EQ(test::PdfPageSize(job), c.PageSize);
        // 0.1 pt is 0.035 mm.
        EXPECT_EQ(test::WordsDiffer(reference, job, 0.1).toStdString(), "");
    }
}

// Printers are read on every print: one added meanwhile is offered, and without a default the
// clerk chooses; one deleted while the dialog was open is told with the server's reason.
TEST(QueuePrint, WithoutADefaultTheClerkChoosesAndADeletedPrinterIsTold) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    ScopedScriptedPrompt prompt;
    ThreePages doc;
    const QString name = QString("platdoc-tmp-%1").arg(getpid());
    const QString jobs = test::KeptJobsDir();
    ASSERT_EQ(Lpadmin({"-p", name, "-E", "-v", "keep:" + jobs, "-P", jobs + "/../ppd/a4.ppd", "-D",
                       "Временный"}),
              0);
    // The account names a default the server does not have.
    qputenv("LPDEST", "platdoc-no-such-default");
    Printer().SetPdfOutput(QString());
    QStringList offered;
    const TPrintOutput output =
        PrepareOutput(QString(), QString(), {}, {}, [&](const TQueueList& list) {
            for (const TPrintQueue& queue : list.Queues)
                offered << queue.Name;
            return name;
        });
    qunsetenv("LPDEST");
    EXPECT_TRUE(offered.contains(name));
    EXPECT_TRUE(offered.contains("platdoc-a4"));
    ASSERT_TRUE(output.Ready);
    EXPECT_TRUE(output.Chosen);
    EXPECT_EQ(Printer().QueueName(), name);
    EXPECT_TRUE(prompt->History().empty());

    ASSERT_EQ(Lpadmin({"-x", name}), 0);
    EXPECT_FALSE(PrintToOutput(output, doc.Pages, 1));
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    const QString told = prompt->History()[0].Text;
    EXPECT_TRUE(told.startsWith("Принтер \"" + name + "\" не принял задание: "))
        << told.toStdString();
    EXPECT_TRUE(told.contains("does not exist")) << told.toStdString();
}

// Printing from the preview on a queue that takes no jobs: the clerk is warned first, the
// server's refusal is told with its reason, and the preview stays open to try another printer.
TEST(QueuePrint, ThePreviewStaysOpenWhenTheQueueRefusesTheJob) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    ScopedScriptedPrompt prompt;
    ThreePages doc;
    Printer().SetPdfOutput(QString());
    TPrintOutput output = PrepareOutput(QString(), QString(), {}, {});
    Printer().SelectQueue("platdoc-closed");
    output.Queue = "platdoc-closed";
    prompt->Clear();
    prompt->Answer(PromptAnswer::Yes);  // send it anyway

    QPointer<TPrevFrm> preview = new TPrevFrm;
    preview->Source = doc.Source;
    preview->PrintAfter = true;
    bool printed = true;
    preview->OnPrintAll = [&](TPaginator& pages, int copies) {
        printed = PrintToOutput(output, pages, copies);
        return printed;
    };
    preview->show();
    for (int i = 0; i < 50 && preview && preview->PageCount() == 0; ++i)
        QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(printed);
    ASSERT_EQ(prompt->History().size(), 2u);
    EXPECT_EQ(prompt->History()[0].Text,
              "Принтер \"platdoc-closed\" не принимает задания: Очередь закрыта на обслуживание.\n"
              "Отправить задание на этот принтер?");
    EXPECT_EQ(prompt->History()[1].Kind, PromptKind::Error);
    EXPECT_TRUE(
        prompt->History()[1].Text.startsWith("Принтер \"platdoc-closed\" не принял задание: "));
    EXPECT_TRUE(prompt->History()[1].Text.contains("not accepting jobs"));
    preview->close();
    Printer().SetPdfOutput(QString());
}

// The render command prints the register as one job titled with the register, page for page as
// its PDF; on a queue whose own paper is Letter the job takes the register's A4.
TEST(QueuePrint, RenderPrintsTheRegisterAsItsPdfOnTheQueue) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    QTemporaryDir dir;
    const QString database = dir.filePath("accdemo.db");
    ASSERT_TRUE(QFile::copy(PLATDOC_DEMO_DB, database));
    const QStringList render{
        "render",    QString(PLATDOC_TEMPLATES) + "/Реестр платежных поручений.tpl",
        "--param",   "1998-01-01",
        "--param",   "1998-12-31",
        "--connect", "DRIVER=SQLite3;Database=" + database + ";"};
    const auto run = [](const QStringList& args) {
        QProcess process;
        process.start(PLATDOC_BINARY, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString pdf = dir.filePath("register.pdf");
    run(render + QStringList{"--pdf", pdf});
    const QString job = run(render + QStringList{"--printer", "platdoc-letter"});
    ASSERT_TRUE(job.startsWith("platdoc-letter-")) << job.toStdString();
    const QString kept = test::KeptJobsDir() + "/" + job;
    EXPECT_GT(test::PdfPageCount(pdf), 0);
    EXPECT_EQ(test::PdfPageCount(kept + ".pdf"), test::PdfPageCount(pdf));
    EXPECT_EQ(test::PdfPageSize(kept + ".pdf"), "595 x 842");
    EXPECT_EQ(test::WordsDiffer(pdf, kept + ".pdf", 0.1).toStdString(), "");
    QFile info(kept + ".info");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(info.readAll()).contains("title=Реестр платежных поручений\n"));
}

// A document printed from a window goes to the printer the clerk picks up front, under the
// document's name, not the generator's.
TEST(QueuePrint, TheDocumentPrintsOnThePrinterPickedUpFrontUnderItsName) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    ScopedScriptedPrompt prompt;
    Printer().SetPdfOutput(QString());
    TDoc doc;
    doc.SetTemplateName(qEnvironmentVariable("PLATDOC_TEST_FIXTURES") + "/../fixtures/pages.tpl");
    doc.SetDocumentName("Платежное поручение № 1 от 12.05.1998");
    QStringList offered;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TSelPrnFrm*>(window);
            if (!dialog || !dialog->isVisible())
                continue;
            pick.stop();
            for (int i = 0; i < dialog->CB->count(); ++i)
                offered << dialog->CB->itemText(i);
            dialog->CB->setCurrentIndex(dialog->CB->findData(QString("platdoc-letter-only")));
            dialog->OKBtn->click();
        }
    });
    pick.start(10);
    doc.Print();
    EXPECT_TRUE(offered.contains("Только Letter (platdoc-letter-only) — Комната 103"));
    EXPECT_TRUE(
        offered.contains("Остановленный (platdoc-stopped) — Склад, остановлен: Замятие бумаги"));
    EXPECT_TRUE(prompt->History().empty()) << prompt->History().front().Text.toStdString();
    EXPECT_EQ(Printer().QueueName(), "platdoc-letter-only");
    QFile info(test::KeptJob("platdoc-letter-only", Printer().JobId()) + ".info");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << info.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(info.readAll())
                    .contains("title=Платежное поручение № 1 от 12.05.1998\n"));
    Printer().SetPdfOutput(QString());
}

// A print server that stops while the program runs is told with its reason before the document
// is offered as a PDF file instead; the printer it had is not kept.
TEST(QueuePrint, AServerGoneMeanwhileIsToldBeforeThePdfIsOffered) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    ASSERT_TRUE(PrepareOutput(QString(), QString(), {}, {}).Ready);
    ASSERT_EQ(Printer().QueueName(), "platdoc-a4");
    const QByteArray server = qgetenv("CUPS_SERVER");
    const QString gone = dir.filePath("gone.sock");
    qputenv("CUPS_SERVER", gone.toLocal8Bit());
    QStringList told;
    const QString pdf = dir.filePath("order.pdf");
    const TPrintOutput output =
        PrepareOutput(QString(), dir.filePath("proposed.pdf"), {}, [&](const QString&) {
            for (const auto& shown : prompt->History())
                told << shown.Text;
            return pdf;
        });
    qputenv("CUPS_SERVER", server);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Сервер печати \"" + gone + "\" недоступен: "))
        << told[0].toStdString();
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Warning);
    ASSERT_TRUE(output.Ready);
    EXPECT_EQ(output.PdfFile, pdf);
    EXPECT_FALSE(Printer().Installed());
    Printer().SetPdfOutput(QString());
}

// A print server that takes connections and never answers, from the program's first print on:
// making the printer does not wait on it, and the print run tells it after the bounded wait
// before offering a PDF file. Qt's own printer support used to wait on it for minutes.
TEST(QueuePrint, AServerThatNeverAnswersIsToldAfterTheBoundedWait) {
    const test::TSilentServer silent;
    ASSERT_FALSE(silent.Address().isEmpty());
    ScopedScriptedPrompt prompt;
    qputenv("CUPS_SERVER", silent.Address().toLatin1());
    const int timeout = PrintServerTimeoutMs();
    SetPrintServerTimeoutMs(1000);
    QElapsedTimer clock;
    clock.start();
    Printer();  // the first use in this test program makes it
    EXPECT_LT(clock.elapsed(), 1000);
    const TPrintOutput output = PrepareOutput(QString(), QString(), {}, {});
    EXPECT_LT(clock.elapsed(), 5000);
    SetPrintServerTimeoutMs(timeout);
    qunsetenv("CUPS_SERVER");
    EXPECT_FALSE(output.Ready);  // no file was given when asked
    ASSERT_FALSE(prompt->History().empty());
    EXPECT_EQ(prompt->History()[0].Text,
              "Сервер печати \"" + silent.Address() + "\" не ответил за 1 с");
}

}  // namespace
}  // namespace platdoc
