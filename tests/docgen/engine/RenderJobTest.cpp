// The generator's one entry point: a job in, a result with its pages and findings out.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <thread>

#include "Cp1251File.h"
#include "DocumentRun.h"
#include "Paginator.h"
#include "PrintDevice.h"
#include "RenderCommand.h"
#include "RenderJob.h"
#include "ScriptedPrompt.h"
#include "SheetLabel.h"
#include "SheetTable.h"
#include "TemplateLoader.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

// Names may climb out of the folder with "../", as the minimal template's does. Without
// PLATDOC_TEST_FIXTURES the path starts at the root and opening the file fails later.
QString Fixture(const QString& name) {
    return QString::fromLocal8Bit(std::getenv("PLATDOC_TEST_FIXTURES")) + QStringLiteral("/") +
           name;
}

// Waits up to 60 seconds and returns standard output alone, decoded as UTF-8. The exit code is not
// looked at: a program that cannot start gives an empty string, and the caller's comparison has to
// notice it.
QString Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString& pdf) {
    // The final "-" sends the text to standard output, where Run picks it up. pdftotext ends every
    // page with a form feed, which the tests use to count and to split pages.
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// "595 x 842 pts (A4)" as pdfinfo gives it.
QString PdfPageSize(const QString& pdf) {
    for (const QString& line : Run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Page size:"))) {
            // "Page size:" is 10 characters long, so the rest of the line is the size, padded with
            // blanks that trimmed() removes.
            return line.mid(10).trimmed();
        }
    }
    // No such line, for instance when pdfinfo could not read the file, gives a null string, which
    // equals none of the expected sizes.
    return QString();
}

// A file that cannot be opened reads as empty, so a check that an earlier PDF still holds its
// bytes also fails when that PDF has been deleted.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates what was there, and the QFile destructor flushes and closes, so
// the bytes are on disk when the call returns. A failed ASSERT leaves just this helper; the
// calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The minimal template with one of its lines (0-based) replaced.
QString MinimalTemplateWith(const QTemporaryDir& dir, const QString& name, int line,
                            const QByteArray& value) {
    // The file has CRLF line ends and is split at the line feed alone, so each element keeps its
    // carriage return. The replacement has to bring its own, or the joined file would have one
    // line ending differently from the others.
    QList<QByteArray> lines =
        ReadAll(Fixture(QStringLiteral("../fixtures/minimal.tpl"))).split('\n');
    lines[line] = value + '\r';
    const QString path = dir.filePath(name);
    WriteAll(path, lines.join('\n'));
    return path;
}

// The CSV is parsed once, here, and the returned function holds its own copy of the table. It can
// therefore be called after this helper has returned, and again for another run of the same job.
TDataSource CsvSource(const QString& fixture) {
    const TCsvTable table = ParseCsv(QString::fromUtf8(ReadAll(Fixture(fixture))));
    return [table](TVarList& out, TDiagnostics&) { AppendCsvValues(table, out); };
}

TEST(RenderJob, TemplateWithNamedDataToPdf) {
    // Records the questions and messages that go through the prompt while it is in scope; the
    // check of its history below relies on it being set up before the job runs.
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
    // Pages counts the pages of the document, not the sheets printed: one page in two copies is
    // Pages 1 here and two form feeds in the PDF's text below.
    EXPECT_EQ(result.Pages, 1);
    EXPECT_TRUE(result.Diagnostics.empty());
    EXPECT_TRUE(prompt->History().empty()) << "the engine asks nobody";
    const QString text = PdfText(job.PdfFile);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов, И.И."))) << text.toStdString();
    EXPECT_EQ(dir.path() + QStringLiteral("/invoice.pdf"), job.PdfFile);
    // Listing the whole folder, rather than asking whether the PDF exists, is what would reveal a
    // temporary file that was not renamed or removed.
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
        // Written anew for every case, so that damage done by one case cannot be blamed on the
        // next.
        WriteAll(earlier, "earlier");
        TRenderJob job;
        job.TemplateName = c.Template;
        job.DocumentFile = c.Document;
        job.PdfFile = c.Pdf;
        job.PaperSize = c.Paper;
        const TRenderResult result = RunRenderJob(job);
        EXPECT_FALSE(result.Ok);
        ASSERT_FALSE(result.Diagnostics.empty());
        // The first finding is the one compared, so an error that follows from the first one may
        // be added behind it without breaking the test.
        const TDiagnostic& first = result.Diagnostics.front();
        EXPECT_EQ(first.Severity, TSeverity::Error);
        EXPECT_EQ(first.File, c.File);
        EXPECT_EQ(first.Line, c.Line);
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(first.Message, c.Message);
        } else {
            EXPECT_FALSE(first.Message.isEmpty());
        }
        // Most cases name this file as their PDF, so a run that opened its target before checking
        // the job would have emptied it by now.
        EXPECT_EQ(ReadAll(earlier), "earlier");
    }
}

// Each document keeps its own paper: the second one laid out does not change the first one's.
TEST(RenderJob, TwoDocumentsInOneProcessPrintOnTheirOwnPaper) {
    QTemporaryDir dir;
    const QString landscape = MinimalTemplateWith(dir, QStringLiteral("landscape.tpl"), 7, "2");
    const QString portrait = MinimalTemplateWith(dir, QStringLiteral("portrait.tpl"), 7, "1");
    // Each run prints through its own device. The devices are declared before the runs and so are
    // destroyed after them, which keeps the pointers given to the runs valid for their whole life.
    TPdfDevice firstPdf, secondPdf;
    firstPdf.SetFileName(dir.filePath(QStringLiteral("first.pdf")));
    secondPdf.SetFileName(dir.filePath(QStringLiteral("second.pdf")));
    TDocumentRun first(&firstPdf), second(&secondPdf);
    bool declined = false;
    // Both documents are built before either is printed. Were the paper kept in one shared place,
    // the portrait build would overwrite the landscape one and the first PDF would come out as 595
    // x 842.
    ASSERT_TRUE(first.Build(landscape, {}, nullptr, declined));
    ASSERT_TRUE(second.Build(portrait, {}, nullptr, declined));
    ASSERT_TRUE(first.Print(1));
    ASSERT_TRUE(second.Print(1));
    // PDF sizes are in points, 72 to the inch: A4 is 210 x 297 mm, which is 595 x 842 points, and
    // landscape swaps the two.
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
    // Orientation 2 is landscape. A5 is 148 x 210 mm, or 420 x 595 points, so the PDF is expected
    // to be 595 wide and 420 high.
    job.Orientation = 2;
    const TRenderResult result = RunRenderJob(job);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(PdfPageSize(job.PdfFile), QStringLiteral("595 x 420 pts (A5)"));

    // This job gives no paper or orientation, so the A5 landscape size can come from nowhere but
    // the document file the first job wrote.
    TRenderJob reopened;
    reopened.DocumentFile = job.DcmFile;
    reopened.PdfFile = dir.filePath(QStringLiteral("reopened.pdf"));
    ASSERT_TRUE(RunRenderJob(reopened).Ok);
    EXPECT_EQ(PdfPageSize(reopened.PdfFile), QStringLiteral("595 x 420 pts (A5)"));
}

// A document saved and opened again prints its header as first printed: the values of the
// variables and queries are kept in the file, the page numbers are still counted per page.
TEST(RenderJob, SavedDocumentKeepsItsHeaderAsPrinted) {
    QTemporaryDir dir;
    QList<QByteArray> lines = ReadAll(Fixture(QStringLiteral("editor/invoice.tpl"))).split('\n');
    // The header is edited by position, so this guards the offsets: the tag is at index 51, its
    // text follows at 52, and the height is at 54. A fixture with lines added above would
    // otherwise be changed in the wrong place.
    ASSERT_EQ(lines[51], "@#^str:\r");
    // The three fields cover the three sources of a header value: a parameter of the job, the row
    // count of a query, and the page number. The text has to be encoded as Windows-1251, like the
    // rest of the template.
    lines[52] = ToCp1251(QStringLiteral("Реестр {Номер} на {Количество_строк(Orders)} строки, "
                                        "лист {Нумерация_страниц(1,1)}")) +
                '\r';
    lines[54] = "2\r";  // the header's height
    const QString withHeader = dir.filePath(QStringLiteral("header.tpl"));
    WriteAll(withHeader, lines.join('\n'));

    TRenderJob first;
    first.TemplateName = withHeader;
    first.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
    first.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
    first.PdfFile = dir.filePath(QStringLiteral("first.pdf"));
    first.DcmFile = dir.filePath(QStringLiteral("saved.dcm"));
    const TRenderResult made = RunRenderJob(first);
    ASSERT_TRUE(made.Ok) << (made.Diagnostics.empty()
                                 ? std::string()
                                 : made.Diagnostics.front().Text().toStdString());
    // Neither Params nor DataSources are given here. The 17 and the 3 in the reopened header must
    // therefore have been saved with the document, as this job has nothing to work them out from.
    TRenderJob again;
    again.DocumentFile = first.DcmFile;
    again.PdfFile = dir.filePath(QStringLiteral("again.pdf"));
    ASSERT_TRUE(RunRenderJob(again).Ok);

    const QString text = PdfText(first.PdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("Реестр 17 на 3 строки, лист 1")))
        << text.toStdString();
    // Comparing the whole text, not just the header, also covers the table and the labels of the
    // reopened document.
    EXPECT_EQ(PdfText(again.PdfFile), text);
}

// A host that keeps the laid-out pages gets them whole once the job succeeded, and prints them
// after the job is gone as the job would have; a failed job hands over nothing.
TEST(RenderJob, KeptPagesOutliveTheJobAndPrintAsItsPdf) {
    QTemporaryDir dir;
    TRenderJob job;
    job.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
    job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
    job.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
    job.PdfFile = dir.filePath(QStringLiteral("job.pdf"));
    ASSERT_TRUE(RunRenderJob(job).Ok);

    // Declared before kept, so it is destroyed after it: the kept pages print through this device
    // once the job has returned.
    TPdfDevice device;
    // With the file name cleared, the device is the output of the second run. The job.pdf of the
    // first run stays on disk as the text to compare with.
    job.PdfFile.clear();
    job.Device = &device;
    std::unique_ptr<TPaginator> kept;
    int handed = 0;
    job.KeepPages = [&](std::unique_ptr<TPaginator> pages) {
        ++handed;
        // The pages arrive as a unique_ptr, so the host becomes their owner; without this move
        // they would be freed when the callback returns.
        kept = std::move(pages);
    };
    const TRenderResult result = RunRenderJob(job);
    ASSERT_TRUE(result.Ok);
    ASSERT_EQ(handed, 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->PageCount(), result.Pages);
    // The device gets its file name after the job has finished, so kept.pdf can only be the work
    // of the PrintPages call that follows.
    device.SetFileName(dir.filePath(QStringLiteral("kept.pdf")));
    ASSERT_TRUE(kept->PrintPages(1));
    EXPECT_EQ(PdfText(dir.filePath(QStringLiteral("kept.pdf"))),
              PdfText(dir.filePath(QStringLiteral("job.pdf"))));

    // KeepPages is still set on this job, so an unchanged count of 1 shows that the failed run did
    // not call it, not even with a null pointer.
    job.TemplateName = dir.filePath(QStringLiteral("none.tpl"));
    EXPECT_FALSE(RunRenderJob(job).Ok);
    EXPECT_EQ(handed, 1);
}

// A table wider than the page is printed with a warning that counts the columns left off;
// one that fits prints without one.
TEST(RenderJob, TableWiderThanThePageIsAWarning) {
    QTemporaryDir dir;
    QList<QByteArray> lines = ReadAll(Fixture(QStringLiteral("editor/invoice.tpl"))).split('\n');
    // The widths follow their tag one to a line, so widths + 2 is the second column. The assertion
    // below stops the test if the tag is absent, when indexOf gives -1 and the wrong line would be
    // changed.
    const int widths = static_cast<int>(lines.indexOf("@#^widths:\r"));
    ASSERT_GT(widths, 0);
    for (const int second : {10, 1000}) {
        SCOPED_TRACE(second);
        lines[widths + 2] = QByteArray::number(second) + '\r';
        const QString wide = dir.filePath(QStringLiteral("wide.tpl"));
        WriteAll(wide, lines.join('\n'));
        TRenderJob job;
        job.TemplateName = wide;
        job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
        job.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
        job.PdfFile = dir.filePath(QStringLiteral("wide.pdf"));
        const TRenderResult result = RunRenderJob(job);
        EXPECT_TRUE(result.Ok);
        // At width 10 the whole table fits and the run must be silent. At 1000 the second column
        // no longer fits and takes the third with it, hence "2 из 3" starting from the 2nd. The
        // result is Ok both times, because a warning does not fail a job.
        if (second == 10) {
            EXPECT_TRUE(result.Diagnostics.empty());
        } else {
            ASSERT_EQ(result.Diagnostics.size(), 1u);
            EXPECT_EQ(result.Diagnostics[0].Severity, TSeverity::Warning);
            EXPECT_EQ(result.Diagnostics[0].Message,
                      QStringLiteral("Таблица шире страницы: 2 из 3 столбцов, начиная с 2-го, не "
                                     "помещаются на лист и не печатаются."));
        }
    }
}

// The PDF without what differs between any two runs: the time it was made and its identifiers.
QByteArray WithoutTimeAndIds(QByteArray pdf) {
    // Matches date strings, uuid values, the pair of hexadecimal strings after /ID, and the XMP
    // date elements. Each is replaced by a single dash, so a difference in length does not matter
    // either.
    static const QRegularExpression varying(QStringLiteral(
        "(D:[0-9+\\-Z']{14,})|(uuid:[0-9a-fA-F-]+)|(/ID *\\[ *<[0-9a-fA-F]*> *<[0-9a-fA-F]*> *\\])|"
        "(<xmp:[A-Za-z]*Date>[^<]*</xmp:[A-Za-z]*Date>)"));
    // Latin-1 maps each of the 256 byte values to one character and back, so the compressed
    // streams come through this round trip unchanged. Decoding as UTF-8 would replace invalid
    // bytes and could hide a real difference.
    QString text = QString::fromLatin1(pdf);
    text.replace(varying, QStringLiteral("-"));
    return text.toLatin1();
}

// Jobs share nothing: two run at once on two threads, each on its own paper, and give the
// bytes each gives run alone.
TEST(RenderJob, TwoJobsOnTwoThreadsGiveTheBytesOfEachAlone) {
    QTemporaryDir dir;
    // The name serves both as the first parameter and as the file name, so two jobs differ in
    // their text as well as in their paper, and they write to separate files.
    const auto makeJob = [&](const QString& name, int paper, int orientation) {
        TRenderJob job;
        job.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
        job.Params = {name, QStringLiteral("05/01/2001")};
        job.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
        job.PaperSize = paper;
        job.Orientation = orientation;
        job.PdfFile = dir.filePath(name + QStringLiteral(".pdf"));
        return job;
    };
    const TRenderJob a4 = makeJob(QStringLiteral("a4"), 9, 1);
    const TRenderJob a5 = makeJob(QStringLiteral("a5"), 11, 2);
    ASSERT_TRUE(RunRenderJob(a4).Ok);
    ASSERT_TRUE(RunRenderJob(a5).Ok);
    // Read before the threads start, because the later rounds write to the same two files.
    const QByteArray aloneA4 = WithoutTimeAndIds(ReadAll(a4.PdfFile));
    const QByteArray aloneA5 = WithoutTimeAndIds(ReadAll(a5.PdfFile));
    // If the two outputs were equal, jobs that mixed up their data could still pass the
    // comparisons below.
    ASSERT_NE(aloneA4, aloneA5);

    // How the threads interleave changes from run to run; repeating gives a clash more than one
    // chance to show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TRenderResult first, second;
        // Each thread writes to a result of its own, and both are read after the joins, so the
        // test itself adds no data race.
        std::thread one([&] { first = RunRenderJob(a4); });
        std::thread two([&] { second = RunRenderJob(a5); });
        one.join();
        two.join();
        EXPECT_TRUE(first.Ok && second.Ok);
        EXPECT_EQ(WithoutTimeAndIds(ReadAll(a4.PdfFile)), aloneA4);
        EXPECT_EQ(WithoutTimeAndIds(ReadAll(a5.PdfFile)), aloneA5);
    }
    EXPECT_EQ(PdfPageSize(a5.PdfFile), QStringLiteral("595 x 420 pts (A5)"));
}

// Two labels under one table keep their distance when the table's end pushes them onto the
// next page, whatever the number of rows.
TEST(RenderJob, LabelsUnderOneTableKeepTheirDistanceOnTheNextPage) {
    QTemporaryDir dir;
    QList<QByteArray> lines = ReadAll(Fixture(QStringLiteral("editor/invoice.tpl"))).split('\n');
    const int label = static_cast<int>(lines.lastIndexOf("@#^label:\r"));
    const int end = static_cast<int>(lines.indexOf("@#^end_label\r", label));
    // Guards the offsets used below: the line two after the tag holds the label's place, here row
    // 1 under object 2, the table.
    ASSERT_EQ(lines[label + 2], "2/1\r");  // under the table
    const int height = lines[label + 3 + 9 + 3].trimmed().toInt();
    // Measured from top to top: the second label starts two rows below the lower edge of the
    // first, so the two do not overlap under the table.
    const int distance = height + 2;
    // Copies the label's whole record, its end tag included. The copy then gets a number, a place
    // and a text of its own: with the first label at row 1, it stands at row 1 + distance.
    QList<QByteArray> second = lines.mid(label, end - label + 1);
    second[1] = "4\r";
    second[2] = "2/" + QByteArray::number(1 + distance) + '\r';
    const int text = static_cast<int>(second.indexOf("@#^str:\r"));
    second[text + 1] = ToCp1251(QStringLiteral("Подпись")) + '\r';
    for (int i = 0; i < second.size(); ++i) {
        // Every insertion pushes the following lines down by one, so adding i keeps the copy in
        // order directly behind the end tag of the first label.
        lines.insert(end + 1 + i, second[i]);
    }
    const QString twoLabels = dir.filePath(QStringLiteral("labels.tpl"));
    WriteAll(twoLabels, lines.join('\n'));

    bool spilled = false;
    // Growing the table a row at a time moves its end through the whole height of a page, so the
    // labels meet the page's edge at each possible offset, including those where just one of them
    // still fits.
    for (int rows = 20; rows <= 90; ++rows) {
        SCOPED_TRACE(rows);
        QString csv = QStringLiteral("N,S\n");
        for (int i = 0; i < rows; ++i) {
            csv += QStringLiteral("Получатель %1,1.00\n").arg(i);
        }
        const TCsvTable table = ParseCsv(csv);
        // No file name is set and nothing is printed: the test looks at the laid-out pages
        // directly. The device is declared before the run that uses it.
        TPdfDevice pdf;
        TDocumentRun run(&pdf);
        bool declined = false;
        ASSERT_TRUE(run.Build(
            twoLabels, {QStringLiteral("17"), QStringLiteral("05/01/2001")},
            [&](const QString&, TVarList& out) { AppendCsvValues(table, out); }, declined));
        TPaginator pages;
        const TPaginationSource source = run.PaginationSource();
        pages.Paginate(source);
        // A page of -1 means the label was not found. The two assertions after the search catch
        // that for both labels, since signPage must be at least countPage, which must be at least
        // 0.
        int countPage = -1, signPage = -1, countY = 0, signY = 0;
        for (int p = 0; p < pages.PageCount(); ++p) {
            for (TSheetComponent* component : pages.Page(p)->Components()) {
                if (const auto* shown = dynamic_cast<const TSheetLabel*>(component)) {
                    if (shown->Str().startsWith(QStringLiteral("Строк:"))) {
                        countPage = p;
                        countY = shown->GridY;
                    } else if (shown->Str() == QStringLiteral("Подпись")) {
                        signPage = p;
                        signY = shown->GridY;
                    }
                }
            }
        }
        ASSERT_GE(countPage, 0);
        ASSERT_GE(signPage, countPage);
        // GridY is counted on the label's own page, so the difference has a meaning only when both
        // are on one page. A pair split between two pages is accepted, provided the lower label is
        // not on the earlier one.
        if (signPage == countPage) {
            EXPECT_EQ(signY - countY, distance);
        }
        // Row 0 of a later page means that the first label was pushed over by the page's end.
        // Without at least one such case the loop would have proved nothing about spilling.
        spilled = spilled || (countPage > 0 && countY == 0);
    }
    EXPECT_TRUE(spilled) << "no row count pushed the labels onto the next page";
}

// A host that records the progress it is told and stops the run at a given step.
struct TRecordingHost : IRunHost {
    int StopAt = -1;  // steps told before Cancelled says yes; -1: never
    int Steps = 0;
    QStringList Phases;
    void Progress(const QString& text, int position, int maximum) override {
        // Reports in a row with the same text count as one phase. A phase that comes back after
        // another one is listed again.
        if (Phases.isEmpty() || Phases.back() != text) {
            Phases << text;
        }
        EXPECT_LE(position, maximum) << text.toStdString();
        ++Steps;
    }
    // Once the step is reached the answer stays yes, so it does not matter how many more steps are
    // told before the engine asks. With StopAt 5, the answer turns to yes after the fifth report.
    bool Cancelled() override { return StopAt >= 0 && Steps >= StopAt; }
};

// A template parameter the job does not give is asked of the host by its name and place.
TEST(RenderJob, MissingParametersAreAskedOfTheHost) {
    struct TAnsweringHost : IRunHost {
        QStringList Asked;
        std::optional<QString> MissingParameter(const QString& name, int index) override {
            Asked << QStringLiteral("%1:%2").arg(index).arg(name);
            // Answers the date and leaves the other parameter without a value. The job still
            // succeeds, so an unanswered parameter is no error.
            return name == QStringLiteral("Дата")
                       ? std::optional<QString>(QStringLiteral("05/01/2001"))
                       : std::nullopt;
        }
    } host;
    QTemporaryDir dir;
    TRenderJob job;
    job.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
    job.Params = {QStringLiteral("17")};
    job.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
    job.PdfFile = dir.filePath(QStringLiteral("asked.pdf"));
    job.Host = &host;
    ASSERT_TRUE(RunRenderJob(job).Ok);
    // The one value in Params fills index 0, which is not asked. The questions start at index 1,
    // counted from 0, and come in the order of the parameters.
    EXPECT_EQ(host.Asked, (QStringList{QStringLiteral("1:Дата"), QStringLiteral("2:Плательщик")}));
    EXPECT_TRUE(PdfText(job.PdfFile).contains(QStringLiteral("Реестр № 17 от 05/01/2001")));
}

// The host is told of the long work as it goes and may stop it between rows: a stopped run
// fails with its reason and leaves an earlier PDF as it was.
TEST(RenderJob, HostSeesTheProgressAndMayCancel) {
    QTemporaryDir dir;
    QString csv = QStringLiteral("N,S\n");
    for (int i = 0; i < 300; ++i) {
        csv += QStringLiteral("Получатель %1,1.00\n").arg(i);
    }
    const TCsvTable table = ParseCsv(csv);
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    // -1 runs to the end, 5 stops almost at once, and 400 stops after much more work has been
    // done. All three use the same file name.
    for (const int stopAt : {-1, 5, 400}) {
        SCOPED_TRACE(stopAt);
        // Needed in every pass: the run that is not stopped replaces this file with a real PDF.
        WriteAll(pdf, "earlier");
        TRecordingHost host;
        host.StopAt = stopAt;
        TRenderJob job;
        job.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
        job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
        job.DataSources[QStringLiteral("Orders")] = CsvDataSource(table, QStringLiteral("Orders"));
        job.PdfFile = pdf;
        job.Host = &host;
        const TRenderResult result = RunRenderJob(job);
        if (stopAt < 0) {
            EXPECT_TRUE(result.Ok);
            EXPECT_TRUE(host.Phases.contains(kInsertingSampleText))
                << host.Phases.join('|').toStdString();
            EXPECT_TRUE(host.Phases.contains(kSplittingTableText))
                << host.Phases.join('|').toStdString();
            EXPECT_GT(result.Pages, 1);
        } else {
            EXPECT_FALSE(result.Ok);
            ASSERT_FALSE(result.Diagnostics.empty());
            // The reason is looked for at the end of the list, as the run may have gathered other
            // findings before it was stopped.
            EXPECT_EQ(result.Diagnostics.back().Message, QStringLiteral("the run was cancelled"));
            EXPECT_EQ(ReadAll(pdf), "earlier");
        }
    }
}

// Writing and reading a long document file are phases of their own that the host is told of
// up to their end; a short file passes without one.
TEST(RenderJob, DocumentFilesWrittenAndReadTellTheirProgress) {
    QTemporaryDir dir;
    const QString writing = QStringLiteral("идет запись документа...");
    const QString reading = QStringLiteral("идет чтение документа...");
    struct THost : IRunHost {
        QMap<QString, QPair<int, int>> Last;  // phase -> last position, maximum
        void Progress(const QString& text, int position, int maximum) override {
            // Every report overwrites the one before it for the same text, so what remains after
            // the run is how far each phase got.
            Last[text] = {position, maximum};
        }
    };
    for (const int rows : {300, 2}) {
        SCOPED_TRACE(rows);
        QString csv = QStringLiteral("N,S\n");
        for (int i = 0; i < rows; ++i) {
            csv += QStringLiteral("Получатель %1,1.00\n").arg(i);
        }
        const QString dcm = dir.filePath(QStringLiteral("doc%1.dcm").arg(rows));
        THost saving;
        TRenderJob save;
        save.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
        save.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
        save.DataSources[QStringLiteral("Orders")] =
            CsvDataSource(ParseCsv(csv), QStringLiteral("Orders"));
        // The document file is this job's only output, which is enough for a job to be accepted;
        // it needs no PDF beside it.
        save.DcmFile = dcm;
        save.Host = &saving;
        ASSERT_TRUE(RunRenderJob(save).Ok);

        THost opening;
        TRenderJob open;
        open.DocumentFile = dcm;
        open.PdfFile = dir.filePath(QStringLiteral("doc%1.pdf").arg(rows));
        open.Host = &opening;
        ASSERT_TRUE(RunRenderJob(open).Ok);
        if (rows > 2) {
            ASSERT_TRUE(saving.Last.contains(writing))
                << saving.Last.keys().join('|').toStdString();
            EXPECT_GT(saving.Last[writing].second, 4096);
            // Equal values mean the last report was made at the end of the work. A host that shows
            // a bar would otherwise be left with one that stops short.
            EXPECT_EQ(saving.Last[writing].first, saving.Last[writing].second);
            ASSERT_TRUE(opening.Last.contains(reading));
            EXPECT_EQ(opening.Last[reading].first, opening.Last[reading].second);
        } else {
            EXPECT_FALSE(saving.Last.contains(writing));
            EXPECT_FALSE(opening.Last.contains(reading));
        }
    }
}

// Pages go to the PDF's temporary file as they are finished: a run stopped after some of them
// were written leaves the earlier PDF byte for byte and no file beside it.
TEST(RenderJob, RunStoppedAfterItsFirstPagesLeavesTheEarlierPdf) {
    struct TStopWhileSplitting : IRunHost {
        bool Splitting = false;
        int Position = 0;
        void Progress(const QString& text, int position, int) override {
            // Set anew by every report, so the flag drops again when another phase begins, and a
            // position of 250 reached elsewhere does not stop the run.
            Splitting = text == kSplittingTableText;
            Position = position;
        }
        // The table has 300 rows, so a stop at 250 falls late in the splitting, when several pages
        // are already finished but the document is not.
        bool Cancelled() override { return Splitting && Position >= 250; }
    } host;
    QTemporaryDir dir;
    QString csv = QStringLiteral("N,S\n");
    for (int i = 0; i < 300; ++i) {
        csv += QStringLiteral("Получатель %1,1.00\n").arg(i);
    }
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    WriteAll(pdf, "earlier");
    TRenderJob job;
    job.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
    job.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
    job.DataSources[QStringLiteral("Orders")] =
        CsvDataSource(ParseCsv(csv), QStringLiteral("Orders"));
    job.PdfFile = pdf;
    job.Host = &host;
    const TRenderResult result = RunRenderJob(job);
    EXPECT_FALSE(result.Ok);
    // A failed result still reports the pages made up to the stop. More than two shows that the
    // run was not stopped before there was anything to write.
    EXPECT_GT(result.Pages, 2);  // pages were made, and the first of them written
    EXPECT_EQ(ReadAll(pdf), "earlier");
    // Hidden files are listed too, since a temporary file whose name begins with a dot would not
    // show up otherwise.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("long.pdf")});
}

// A template printed as it is read gives the pages of the whole document, the same text on as
// many pages, and lets go of the rows it printed: group values blanked as repeats come back at
// the top of a page, header rows repeat, tables and labels under a long table follow it.
TEST(RenderJob, TemplateReadAsPrintedGivesThePagesOfTheWholeDocument) {
    struct TCase {
        QString Template, Query;
        QStringList Params;
        QString Csv;
    };
    QString group = QStringLiteral("K,N,Z\n");
    QString orders = QStringLiteral("N,S\n");
    for (int i = 0; i < 400; ++i) {
        // i / 7 gives groups of seven rows: 0 to 6 are "группа 0", 7 to 13 "группа 1". Seven rows
        // do not fill a page evenly, so pages also begin inside a group, where its blanked name
        // has to come back. Z has a value on every fifth row and is empty on the rest.
        group += QStringLiteral("группа %1,n%2,%3\n")
                     .arg(i / 7)
                     .arg(i)
                     .arg(i % 5 == 0 ? QStringLiteral("z%1").arg(i) : QString());
        orders += QStringLiteral("Получатель %1,1.00\n").arg(i);
    }
    const std::vector<TCase> cases = {
        {QStringLiteral("../fixtures/group.tpl"), QStringLiteral("G"), {}, group},
        {QStringLiteral("editor/invoice.tpl"),
         QStringLiteral("Orders"),
         {QStringLiteral("17"), QStringLiteral("05/01/2001")},
         orders},
    };
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Template.toStdString());
        const TCsvTable table = ParseCsv(c.Csv);
        // Refers to the table of this pass instead of copying it, so the table has to outlive both
        // runs. It does, being declared before them in the same loop body.
        const TExecuteQueryEvent answer = [&](const QString&, TVarList& out) {
            AppendCsvValues(table, out);
        };
        bool declined = false;
        const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
        TPdfDevice wholePdf;
        wholePdf.SetFileName(whole);
        // The reference: the document is built whole in memory and then printed. The second run
        // below gets the same template, parameters and answers, so any difference comes from the
        // way it is read.
        TDocumentRun held(&wholePdf);
        ASSERT_TRUE(held.Build(Fixture(c.Template), c.Params, answer, declined));
        ASSERT_TRUE(held.Print(1, [](TPaginator&) { return true; }));

        const QString read = dir.filePath(QStringLiteral("read.pdf"));
        TPdfDevice readPdf;
        readPdf.SetFileName(read);
        TDocumentRun streamed(&readPdf);
        // BuildForPrint goes together with PrintAsRead, which reads and prints the rest; Build
        // goes with Print.
        ASSERT_TRUE(streamed.BuildForPrint(Fixture(c.Template), c.Params, answer, declined));
        ASSERT_TRUE(streamed.PrintAsRead());

        EXPECT_EQ(streamed.PageCount(), held.PageCount());
        // With fewer pages there would be too few page breaks to test the repeated headers and
        // group names, and too few printed rows to let go of.
        EXPECT_GE(held.PageCount(), 3);
        const QStringList wholePages = PdfText(whole).split(QLatin1Char('\f'));
        const QStringList readPages = PdfText(read).split(QLatin1Char('\f'));
        ASSERT_EQ(readPages.size(), wholePages.size());
        for (int p = 0; p < wholePages.size(); ++p) {
            EXPECT_EQ(readPages[p], wholePages[p]) << "page " << p + 1;
        }
        // The first table the loader read, looked at after printing. Of the 400 data rows more
        // than 300 must have been dropped and fewer than 100 may remain, so the table held in
        // memory does not grow with the data.
        const TSheetTable& long_ = *streamed.Loader().Tables.front();
        EXPECT_GT(long_.DroppedRows, 300);
        EXPECT_LT(long_.RowCount(), 100);
    }
}

// A saved document cut anywhere, or a table whose counts its records cannot fill, is refused
// with its file and line: never printed in part with success.
TEST(RenderJob, CutOrDamagedFilesAreRefused) {
    QTemporaryDir dir;
    TRenderJob save;
    save.TemplateName = Fixture(QStringLiteral("editor/invoice.tpl"));
    save.Params = {QStringLiteral("17"), QStringLiteral("05/01/2001")};
    save.DataSources[QStringLiteral("Orders")] = CsvSource(QStringLiteral("editor/orders.csv"));
    save.DcmFile = dir.filePath(QStringLiteral("whole.dcm"));
    ASSERT_TRUE(RunRenderJob(save).Ok);
    const QByteArray whole = ReadAll(save.DcmFile);
    const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));

    // Opens the file as a document and expects a refusal that names it. A line of 0 means that any
    // line will do, as long as one is given; a positive one must match exactly.
    const auto refused = [&](const QString& file, int line) {
        WriteAll(earlier, "earlier");
        TRenderJob job;
        job.DocumentFile = file;
        job.PdfFile = earlier;
        const TRenderResult result = RunRenderJob(job);
        EXPECT_FALSE(result.Ok);
        ASSERT_FALSE(result.Diagnostics.empty());
        EXPECT_EQ(result.Diagnostics.front().File, file);
        if (line > 0) {
            EXPECT_EQ(result.Diagnostics.front().Line, line);
        } else {
            EXPECT_GT(result.Diagnostics.front().Line, 0);
        }
        EXPECT_EQ(ReadAll(earlier), "earlier");
    };
    const QString cut = dir.filePath(QStringLiteral("cut.dcm"));
    // Cuts from 5 to 95 percent, 19 in all. They fall at arbitrary bytes, so a file may end within
    // a tag, a value or a line end.
    for (int percent = 5; percent < 100; percent += 5) {
        SCOPED_TRACE(percent);
        WriteAll(cut, whole.left(whole.size() * percent / 100));
        refused(cut, 0);
    }
    // Without its last line only.
    WriteAll(cut, whole.left(whole.lastIndexOf("@#^end_components")));
    refused(cut, 0);

    // The table's column and row counts: out of their range, or more than its records.
    QList<QByteArray> lines = whole.split('\n');
    const int tableLine = static_cast<int>(lines.indexOf("@#^table:\r"));
    ASSERT_GT(tableLine, 0);
    // These index the list from 0, while findings count lines from 1, which is why the calls below
    // add 1.
    const int columnsLine = tableLine + 3, rowsLine = tableLine + 4;  // 0-based
    // Taken from the saved file's own count, so the value is well within range and wrong by one:
    // the refusal must come from comparing it with the records.
    const QByteArray oneRowMore = QByteArray::number(lines[rowsLine].trimmed().toInt() + 1);
    const QByteArray oneColumnMore = QByteArray::number(lines[columnsLine].trimmed().toInt() + 1);
    struct Case {
        int Line;
        QByteArray Value;
    } cases[] = {{rowsLine, "2147483647"},    {rowsLine, "-1"},   {rowsLine, "0"},
                 {rowsLine, oneRowMore},      {columnsLine, "0"}, {columnsLine, "101"},
                 {columnsLine, oneColumnMore}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        // A new copy for each case, so that every file has exactly one damaged line and the
        // expected line number belongs to it.
        QList<QByteArray> damaged = lines;
        damaged[c.Line] = c.Value + '\r';
        const QString file = dir.filePath(QStringLiteral("counts.dcm"));
        WriteAll(file, damaged.join('\n'));
        // One column more is found short where its widths are read.
        refused(file, c.Value == oneColumnMore ? 0 : c.Line + 1);
    }
}

}  // namespace
}  // namespace platdoc
