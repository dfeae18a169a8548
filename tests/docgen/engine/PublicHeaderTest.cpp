// The engine's README example, through its public header alone.
#include <gtest/gtest.h>
#include <platdoc/DocumentEngine.h>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

// The folder comes from PLATDOC_TEST_FIXTURES; when it is unset, the null pointer becomes an empty
// string and the path starts at the root.
QString Fixture(const char* name) {
    return QString::fromLocal8Bit(std::getenv("PLATDOC_TEST_FIXTURES")) + QStringLiteral("/") +
           QString::fromUtf8(name);
}

TEST(PublicHeader, ReadmeExampleRendersTheTemplateWithItsCsv) {
    QTemporaryDir dir;
    platdoc::TDiagnostics read;
    platdoc::TRenderJob job;
    job.TemplateName = Fixture("editor/invoice.tpl");
    job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
    // The CSV is read while this argument is built, before the job runs, so its findings land in
    // read and are checked apart from result.Diagnostics.
    job.DataSources[QStringLiteral("Orders")] = platdoc::CsvDataSource(
        platdoc::ReadCsvFile(Fixture("editor/orders.csv"), read), QStringLiteral("Orders"));
    job.PdfFile = dir.filePath(QStringLiteral("invoice.pdf"));
    const platdoc::TRenderResult result = platdoc::RunRenderJob(job);
    EXPECT_TRUE(read.List().empty());
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Pages, 1);
    EXPECT_TRUE(result.Diagnostics.empty());
}

}  // namespace
