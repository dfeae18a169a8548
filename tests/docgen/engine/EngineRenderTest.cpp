// The generator's engine on its own: no widget library is linked into this program, and its
// application object is a QGuiApplication.
#include <gtest/gtest.h>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "DocumentRun.h"
#include "PrintDevice.h"
#include "Progress.h"
#include "RenderCommand.h"
#include "ScriptedPrompt.h"
#include "Sheet.h"
#include "SheetTable.h"
#include "TemplateLoader.h"
#include "TestLocale.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

// Without the environment variable the directory part is empty and the path starts at the root, so
// the fixture is not found.
QString Fixture(const QString& name) {
    return QString::fromLocal8Bit(std::getenv("PLATDOC_TEST_FIXTURES")) + QStringLiteral("/") +
           name;
}

QString PdfText(const QString& pdf) {
    QProcess process;
    // The dash sends the text to standard output. If the tool is absent or needs more than 60
    // seconds, the text is empty or incomplete, which the caller's checks then show.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(EngineRender, TemplateFilledByTheHostPrintsToPdf) {
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    QFile csv(Fixture(QStringLiteral("editor/orders.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const TCsvTable orders = ParseCsv(QString::fromUtf8(csv.readAll()));
    QTemporaryDir dir;
    TPdfDevice pdf;
    pdf.SetFileName(dir.filePath(QStringLiteral("invoice.pdf")));
    // Print writes to the current device, so the PDF device has to be installed before the run
    // prints.
    TScopedPrintDevice device(&pdf);

    TDocumentRun run;
    bool declined = false;
    ASSERT_TRUE(run.Build(
        Fixture(QStringLiteral("editor/invoice.tpl")),
        {QStringLiteral("17"), QStringLiteral("05/01/2001")},
        [&](const QString& name, TVarList& out) {
            // The name is trimmed before the comparison. A query with any other name gets no
            // values from this host.
            if (name.trimmed() == QLatin1String("Orders"))
                AppendCsvValues(orders, out);
        },
        declined));
    ASSERT_TRUE(run.Print(2));

    const QString text = PdfText(pdf.FileName());
    // pdftotext ends each page with a form feed, so two of them mean two pages, one for each copy
    // requested from Print.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Реестр № 17 от 05/01/2001, плательщик:")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов, И.И."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Строк: 3")));
}

// A failure comes back to the caller: the message through the prompt, the result as false, and
// nothing printed.
TEST(EngineRender, UnreadableTemplateIsReportedAndBuildsNothing) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.tpl"));
    TDocumentRun run;
    bool declined = true;
    EXPECT_FALSE(run.Build(missing, {}, nullptr, declined));
    EXPECT_FALSE(declined);
    // Told to the run's findings, not in a box: the engine asks nobody.
    EXPECT_TRUE(prompt->History().empty());
    const std::vector<TDiagnostic>& found = run.Sheet().Diagnostics().List();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().Message, missing + QStringLiteral(" not found!"));
    EXPECT_EQ(found.front().File, missing);
    EXPECT_TRUE(run.Sheet().Components().isEmpty());
}

// A value of the file outside its range stops the build with an exception that names the file
// and the line, for the window or the command to show.
TEST(EngineRender, AValueOutOfItsRangeComesBackWithItsFileAndLine) {
    QFile fixture(Fixture(QStringLiteral("../fixtures/minimal.tpl")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = fixture.readAll().split('\n');
    // Splitting at line feeds leaves the carriage return in place, so the check and the
    // replacement both carry it. If the fixture's layout changes, the test stops here instead of
    // altering some other value.
    ASSERT_EQ(lines[8], "20\r");  // the left margin
    lines[8] = "999\r";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("margin.tpl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join('\n'));
    // Closing flushes the text to disk before Build opens the file by its path.
    file.close();

    TDocumentRun run;
    bool declined = false;
    try {
        run.Build(path, {}, nullptr, declined);
        // Reached when no exception came; without it the test would pass although nothing was
        // checked.
        ADD_FAILURE() << "the template was read";
    } catch (const ETemplateFormatError& failure) {
        EXPECT_EQ(failure.FileName, path);
        EXPECT_EQ(failure.Line, 9);
        EXPECT_TRUE(failure.Message().startsWith(path + QStringLiteral(":9: '999'")))
            << failure.Message().toStdString();
    }
}

// What a window is told of a table's long work when it shows the progress itself.
struct TRecordedProgress : IProgress {
    // One record for each ShowProgress call. Later positions and the hiding go to the newest
    // record, so ShowProgress has to come first; back() on an empty vector is undefined.
    struct Run {
        QString Text;
        int Maximum = 0, Last = 0, Steps = 0;
        bool Hidden = false;
    };
    std::vector<Run> Runs;
    void ShowProgress(const QString& text, int maximum, int position) override {
        Runs.push_back({text, maximum, position, 0, false});
    }
    void SetProgressPosition(int position) override {
        Runs.back().Last = position;
        ++Runs.back().Steps;
    }
    void HideProgress() override { Runs.back().Hidden = true; }
};

TEST(EngineProgress, TableLayoutAndDrawingReportThroughTheSheetsProgress) {
    TSheet sheet;
    TRecordedProgress progress;
    sheet.Progress = &progress;
    sheet.UpdateMetrics();
    TSheetTable* table = sheet.NewTable();
    table->SetColCount(3);
    table->SetRowCount(4);
    table->ShowProgress = true;
    table->Repaint();
    // Repaint reports two runs, layout and then drawing. For 3 * 4 = 12 cells the layout counts up
    // to 24, while the drawing reports 12 times, once per cell. The size is asserted because the
    // records are indexed below.
    ASSERT_EQ(progress.Runs.size(), 2u);
    EXPECT_EQ(progress.Runs[0].Text, kFormattingTableText);
    EXPECT_EQ(progress.Runs[0].Maximum, 3 * 4 * 2);
    EXPECT_EQ(progress.Runs[0].Last, 3 * 4 * 2);
    EXPECT_EQ(progress.Runs[1].Text, kDrawingTableText);
    EXPECT_EQ(progress.Runs[1].Steps, 3 * 4);
    EXPECT_TRUE(progress.Runs[0].Hidden && progress.Runs[1].Hidden);
}

}  // namespace
}  // namespace platdoc

int main(int argc, char** argv) {
    platdoc::test::UseTheTestsLocale();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
