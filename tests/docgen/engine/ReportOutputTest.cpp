// The long report of the benchmarks over 40 rows, as its PDF gives it back: the pages and the
// text at its places (pdftotext -layout) that were read from it once and stored. A change of
// wrapping, pagination or drawing that moves, loses or adds text shows here.
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "Cp1251File.h"
#include "CsvData.h"
#include "Diagnostics.h"
#include "RenderJob.h"
#include "ReportWorkload.h"

namespace platdoc {
namespace {

TEST(ReportOutput, FortyRowsPrintTheStoredPagesAndText) {
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("report.tpl"));
    WriteCp1251Lines(tpl, bench::ReportTemplate());
    TDiagnostics read;
    TRenderJob job;
    job.TemplateName = tpl;
    job.PdfFile = dir.filePath(QStringLiteral("report.pdf"));
    job.DataSources[QStringLiteral("Q")] =
        CsvDataSource(ReadCsvFile(bench::CsvFile(dir.path(), 40), read), QStringLiteral("Q"));
    const TRenderResult result = RunRenderJob(job);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Pages, 3);

    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), job.PdfFile, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QFile expected(QString::fromLocal8Bit(std::getenv("PLATDOC_TEST_FIXTURES")) +
                   QStringLiteral("/engine/report-40-rows.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).toStdString(),
              QString::fromUtf8(expected.readAll()).toStdString());
}

}  // namespace
}  // namespace platdoc
