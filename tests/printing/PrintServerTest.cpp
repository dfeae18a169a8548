#include "PrintServer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "TestPrintServer.h"

namespace platdoc {
namespace {

TEST(PrintServer, QueuesCarryTheirDescriptionLocationAndState) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    const TQueueList list = ReadPrintQueues();
    ASSERT_TRUE(list.Error.isEmpty()) << list.Error.toStdString();
    EXPECT_EQ(list.DefaultName, "platdoc-a4");
    const TPrintQueue* a4 = list.Find("platdoc-a4");
    ASSERT_NE(a4, nullptr);
    EXPECT_TRUE(a4->IsDefault);
    // Other tests print on this queue at the same time; a job under way adds its word.
    EXPECT_EQ(a4->Caption(), a4->State == TQueueState::Printing
                                 ? "Бухгалтерия, A4 (platdoc-a4) — Комната 101, печатает"
                                 : "Бухгалтерия, A4 (platdoc-a4) — Комната 101");
    EXPECT_EQ(a4->Problem(), "");

    const TPrintQueue* stopped = list.Find("platdoc-stopped");
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->State, TQueueState::Stopped);
    EXPECT_TRUE(stopped->Accepting);
    EXPECT_EQ(stopped->Problem(), "остановлен: Замятие бумаги");
    EXPECT_EQ(stopped->Caption(),
              "Остановленный (platdoc-stopped) — Склад, остановлен: Замятие бумаги");

    const TPrintQueue* closed = list.Find("platdoc-closed");
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->Accepting);
    EXPECT_EQ(closed->Problem(), "не принимает задания: Очередь закрыта на обслуживание");
}

TEST(PrintServer, QueuePapersCarryTheirPrintableArea) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    const TQueueMedia wide = ReadQueueMedia("platdoc-a4-20mm");
    ASSERT_TRUE(wide.Error.isEmpty()) << wide.Error.toStdString();
    const TPrintMedia* a4 = wide.Match(210, 297);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->Name, "iso_a4_210x297mm");
    for (double margin : {a4->LeftMm, a4->TopMm, a4->RightMm, a4->BottomMm})
        EXPECT_NEAR(margin, 20, 0.05);

    // A queue without the document's paper gives its own.
    const TQueueMedia letter = ReadQueueMedia("platdoc-letter-only");
    ASSERT_TRUE(letter.Error.isEmpty()) << letter.Error.toStdString();
    const TPrintMedia* own = letter.Match(210, 297);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Name, "na_letter_8.5x11in");
    EXPECT_NEAR(own->LeftMm, 25.4 / 6, 0.05);  // 12 points

    EXPECT_FALSE(ReadQueueMedia("platdoc-no-such-queue").Error.isEmpty());
}

// A small PDF of one page to send.
QString OnePagePdf(const QTemporaryDir& dir) {
    const QString file = dir.filePath("page.pdf");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
        "trailer<</Root 1 0 R>>\n%%EOF\n");
    return file;
}

// Each way a job can go wrong names the printer and the server's reason; a job that prints is
// kept by the server under the document's title.
TEST(PrintServer, EveryJobFailureNamesThePrinterAndTheReason) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    QTemporaryDir dir;
    const QString pdf = OnePagePdf(dir);

    const TJobOutcome printed = SubmitPdfJob(
        "platdoc-a4", pdf, "Платежное поручение № 1 от 12.05.1998", "iso_a4_210x297mm");
    ASSERT_TRUE(printed.Printed) << printed.Problem.toStdString();
    EXPECT_TRUE(printed.Problem.isEmpty());
    QFile info(test::KeptJob("platdoc-a4", printed.JobId) + ".info");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << info.fileName().toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(info.readAll()).contains("title=Платежное поручение № 1 от 12.05.1998"));

    struct Case {
        const char* Queue;
        bool Taken;  // the server gave the job a number
        const char* Reason;
    };
    for (const Case& c : {Case{"platdoc-closed", false, "is not accepting jobs"},
                          Case{"platdoc-stopped", true, "остановлен: Замятие бумаги. Задание №"},
                          Case{"platdoc-no-such-queue", false, "does not exist"}}) {
        SCOPED_TRACE(c.Queue);
        const TJobOutcome outcome = SubmitPdfJob(c.Queue, pdf, "Реестр", QString());
        EXPECT_FALSE(outcome.Printed);
        EXPECT_EQ(outcome.JobId != 0, c.Taken);
        EXPECT_TRUE(outcome.Problem.contains(QString("\"") + c.Queue + "\""))
            << outcome.Problem.toStdString();
        EXPECT_TRUE(outcome.Problem.contains(QString::fromUtf8(c.Reason)))
            << outcome.Problem.toStdString();
    }
}

// A server that takes the connection and never answers is given up after the bounded wait, and
// the caller's event loop keeps running meanwhile; a server that is gone is told at once.
TEST(PrintServer, ASilentServerIsGivenUpWhileTheEventLoopRuns) {
    const test::TSilentServer silent;
    ASSERT_FALSE(silent.Address().isEmpty());
    const QByteArray server = silent.Address().toLatin1();

    const QByteArray previous = qgetenv("CUPS_SERVER");
    const int timeout = PrintServerTimeoutMs();
    qputenv("CUPS_SERVER", server);
    SetPrintServerTimeoutMs(1000);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);

    const TQueueList list = ReadPrintQueues();
    EXPECT_EQ(list.Error, "Сервер печати \"" + QString(server) + "\" не ответил за 1 с");
    EXPECT_TRUE(list.Queues.isEmpty());
    EXPECT_GT(ticks, 5);  // the windows would have repainted

    QTemporaryDir dir;
    const TJobOutcome job = SubmitPdfJob("platdoc-a4", OnePagePdf(dir), "Реестр", QString());
    EXPECT_FALSE(job.Printed);
    EXPECT_EQ(job.Problem, "Принтер \"platdoc-a4\" не принял задание: Сервер печати \"" +
                               QString(server) + "\" не ответил за 1 с");

    // The server stopped: nobody listens on its socket any more.
    qputenv("CUPS_SERVER", dir.filePath("gone.sock").toLocal8Bit());
    const TQueueList gone = ReadPrintQueues();
    EXPECT_TRUE(
        gone.Error.startsWith("Сервер печати \"" + dir.filePath("gone.sock") + "\" недоступен: "))
        << gone.Error.toStdString();

    SetPrintServerTimeoutMs(timeout);
    if (previous.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", previous);
}

}  // namespace
}  // namespace platdoc
