// The generator's one entry point: a job in, a result with its pages and findings out.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "DocumentRun.h"
#include "PrintDevice.h"
#include "RenderCommand.h"
#include "RenderJob.h"
#include "ScriptedPrompt.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

QString Fixture(const QString& name) {
    return QString::fromLocal8Bit(std::getenv("PLATDOC_TEST_FIXTURES")) + QStringLiteral("/") +
           name;
}

QString Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString& pdf) {
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// "595 x 842 pts (A4)" as pdfinfo gives it.
QString PdfPageSize(const QString& pdf) {
    for (const QString& line : Run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Page size:"))) {
            return line.mid(10).trimmed();
        }
    }
    return QString();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The minimal template with one of its lines (0-based) replaced.
QString MinimalTemplateWith(const QTemporaryDir& dir, const QString& name, int line,
                            const QByteArray& value) {
    QList<QByteArray> lines =
        ReadAll(Fixture(QStringLiteral("../fixtures/minimal.tpl"))).split('\n');
    lines[line] = value + '\r';
    const QString path = dir.filePath(name);
    WriteAll(path, lines.join('\n'));
    return path;
}

TDataSource CsvSource(const QString& fixture) {
    const TCsvTable table = ParseCsv(QString::fromUtf8(ReadAll(Fixture(fixture))));
    return [table](TVarList& out, TDiagnostics&) { AppendCsvValues(table, out); };
}

TEST(RenderJob, TemplateWithNamedDataToPdf) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    TRenderJob job;
    job.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
    job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
    job.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
    job.PdfFile = dir.filePath(QStringLiteral("invoice.pdf"));
    job.Copies = 2;

    const TRenderResult result = RunRenderJob(job);
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Pages, 1);
    EXPECT_TRUE(result.Diagnostics.empty());
    EXPECT_TRUE(prompt->History().empty()) << "the engine asks nobody";
    const QString text = PdfText(job.PdfFile);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов, И.И."))) << text.toStdString();
    EXPECT_EQ(dir.path() + QStringLiteral("/invoice.pdf"), job.PdfFile);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"invoice.pdf"})
        << "no part file is left beside the PDF";
}

// Every refusal is an error of the result with the place it concerns; an earlier PDF of the
// target's name stays as it was.
TEST(RenderJob, FailuresAreErrorsOfTheResultWithTheirPlace) {
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));
    const QString missing = dir.filePath(QStringLiteral("none.tpl"));
    const QString badPaper = MinimalTemplateWith(dir, QStringLiteral("paper.tpl"), 6, "500");
    const QString badOrientation =
        MinimalTemplateWith(dir, QStringLiteral("orientation.tpl"), 7, "3");
    const QString notTemplate = dir.filePath(QStringLiteral("text.tpl"));
    WriteAll(notTemplate, "hello\r\n");
    const QString minimal = Fixture(QStringLiteral("../fixtures/minimal.tpl"));
    struct Case {
        const char* Name;
        QString Template, Document, Pdf;
        int Paper;
        QString File;
        int Line;
        QString Message;
    } cases[] = {
        {"missing template", missing, {}, earlier, -1, missing, 0, missing + " not found!"},
        {"not a template",
         notTemplate,
         {},
         earlier,
         -1,
         notTemplate,
         1,
         notTemplate + " is not ZOL Template File!"},
        {"paper code of the file",
         badPaper,
         {},
         earlier,
         -1,
         badPaper,
         7,
         "неизвестный код формата бумаги 500"},
        {"orientation code of the file",
         badOrientation,
         {},
         earlier,
         -1,
         badOrientation,
         8,
         "неизвестный код ориентации 3"},
        {"paper code of the job",
         minimal,
         {},
         earlier,
         500,
         {},
         0,
         "неизвестный код формата бумаги 500"},
        {"template and document",
         minimal,
         minimal,
         earlier,
         -1,
         {},
         0,
         "give a template or a document file, not both"},
        {"no output", minimal, {}, {}, -1, {}, 0, "give a PDF file, a device or a document file"},
        {"folder as the PDF", minimal, {}, dir.path(), -1, dir.path(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(earlier, "earlier");
        TRenderJob job;
        job.TemplateName = c.Template;
        job.DocumentFile = c.Document;
        job.PdfFile = c.Pdf;
        job.PaperSize = c.Paper;
        const TRenderResult result = RunRenderJob(job);
        EXPECT_FALSE(result.Ok);
        ASSERT_FALSE(result.Diagnostics.empty());
        const TDiagnostic& first = result.Diagnostics.front();
        EXPECT_EQ(first.Severity, TSeverity::Error);
        EXPECT_EQ(first.File, c.File);
        EXPECT_EQ(first.Line, c.Line);
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(first.Message, c.Message);
        } else {
            EXPECT_FALSE(first.Message.isEmpty());
        }
        EXPECT_EQ(ReadAll(earlier), "earlier");
    }
}

// Each document keeps its own paper: the second one laid out does not change the first one's.
TEST(RenderJob, TwoDocumentsInOneProcessPrintOnTheirOwnPaper) {
    QTemporaryDir dir;
    const QString landscape = MinimalTemplateWith(dir, QStringLiteral("landscape.tpl"), 7, "2");
    const QString portrait = MinimalTemplateWith(dir, QStringLiteral("portrait.tpl"), 7, "1");
    TPdfDevice firstPdf, secondPdf;
    firstPdf.SetFileName(dir.filePath(QStringLiteral("first.pdf")));
    secondPdf.SetFileName(dir.filePath(QStringLiteral("second.pdf")));
    TDocumentRun first(&firstPdf), second(&secondPdf);
    bool declined = false;
    ASSERT_TRUE(first.Build(landscape, {}, nullptr, declined));
    ASSERT_TRUE(second.Build(portrait, {}, nullptr, declined));
    ASSERT_TRUE(first.Print(1));
    ASSERT_TRUE(second.Print(1));
    EXPECT_EQ(PdfPageSize(firstPdf.FileName()), QStringLiteral("842 x 595 pts (A4)"));
    EXPECT_EQ(PdfPageSize(secondPdf.FileName()), QStringLiteral("595 x 842 pts (A4)"));
}

// A job's own paper overrides the template's, and a document file written by the job keeps it.
TEST(RenderJob, PaperOfTheJobOverridesTheTemplates) {
    QTemporaryDir dir;
    TRenderJob job;
    job.TemplateName = Fixture(QStringLiteral("../fixtures/minimal.tpl"));
    job.PdfFile = dir.filePath(QStringLiteral("a5.pdf"));
    job.DcmFile = dir.filePath(QStringLiteral("a5.dcm"));
    job.PaperSize = 11;  // A5
    job.Orientation = 2;
    const TRenderResult result = RunRenderJob(job);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(PdfPageSize(job.PdfFile), QStringLiteral("595 x 420 pts (A5)"));

    TRenderJob reopened;
    reopened.DocumentFile = job.DcmFile;
    reopened.PdfFile = dir.filePath(QStringLiteral("reopened.pdf"));
    ASSERT_TRUE(RunRenderJob(reopened).Ok);
    EXPECT_EQ(PdfPageSize(reopened.PdfFile), QStringLiteral("595 x 420 pts (A5)"));
}

}  // namespace
}  // namespace platdoc
