/*
 * Prints a page built in code to a PDF and reads the file back with command-line tools, checking
 * the order of its texts and the colour of its header band against the screen; a second test
 * compares the metrics of two PDF devices. The PDF output is chosen before the page is built, so
 * layout and printing work from the same printer metrics. The tests share the process-wide
 * Printer(), so a paper set in one would carry over to the next.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Printer.h"
#include "ToolOutput.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

// Where the pictures of a run go for people to look at: build/screenshots of the source tree.
QString ScreenshotDir() {
    // Climbs two levels from the fixtures folder: /src/tests/fixtures gives
    // /src/build/screenshots. mkpath also succeeds when the folder already exists, and cleanPath
    // removes the ".." steps.
    QDir dir(qEnvironmentVariable("PLATDOC_TEST_FIXTURES"));
    const QString path = dir.absoluteFilePath("../../build/screenshots");
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

// A page as a template would give it: header, footer, a justified label, a table with spans.
struct PageFixture {
    PageFixture() {
        wp.SetBorderLeft(20);
        wp.HeaderHeight = 2;
        wp.FooterHeight = 2;
        wp.HeaderFrameBottom = 4;
        wp.FooterFrameTop = 2;
        wp.HeaderColor = QColor(235, 235, 235);
        wp.SetHeaderAlignment(taCenter);
        wp.SetFooterAlignment(taRightJustify);
        wp.SetHeaderStr("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 17");
        wp.SetFooterStr("Страница 1");
        // Called once the borders and bands are set and before anything is placed on the grid.
        wp.UpdateMetrics();

        label = wp.NewLabel();
        label->GridX = 1;
        label->GridY = 1;
        label->GridWidth = 20;
        label->FrameLeft = label->FrameRight = label->FrameTop = label->FrameBottom = 2;
        label->Alignment = taJustify;
        label->SetAutoHeight(true);
        label->SetStr(
            "Назначение платежа: оплата по счету номер 123 от 1 мая 1998 года за поставку "
            "канцелярских товаров согласно договору поставки, в том числе налог на "
            "добавленную стоимость.\r\nВторой абзац.");
        label->Repaint();
        label->SetLocked(true);

        table = wp.NewTable();
        table->GridX = 1;
        // The label's height comes from its text, so it has to be filled before this line. A label
        // 5 rows high covers rows 1 to 5, and the table starts at 1 + 5 + 1 = 7, leaving row 6
        // empty.
        table->GridY = 1 + label->GridHeight + 1;
        table->SetColCount(3);
        // 8 + 6 + 6 = 20 grid columns, the label's width, so both end at the same right edge.
        table->ColGridWidth[0] = 8;
        table->ColGridWidth[1] = 6;
        table->ColGridWidth[2] = 6;
        table->UpdateColumnWidths();
        table->BeginUpdate();
        table->SetRowCount(3);
        TBrixCell* title = table->GetCell(0, 0);
        // Merge counts give the cells added to the first one: 2 makes the title span all three
        // columns, and MergeRows of 1 below covers rows 1 and 2. The covered cells get no text.
        title->MergeCols = 2;
        title->Alignment = taCenter;
        title->Font.Style = fsBold;
        title->SetText("Получатель");
        TBrixCell* side = table->GetCell(0, 1);
        side->MergeRows = 1;
        side->SetText("Банк получателя");
        table->GetCell(1, 1)->SetText("БИК 044525225");
        table->GetCell(2, 1)->SetText("Сч. № 30101810400000000225");
        table->GetCell(1, 2)->SetText("ИНН 7707083893");
        table->GetCell(2, 2)->Alignment = taRightJustify;
        table->GetCell(2, 2)->SetText("1.234=50");
        table->EndUpdate();
        table->SetLocked(true);
    }

    TWorkPlace view;  // shows the sheet and owns it
    // Bound from view, so it has to be declared after it: members are initialised in order of
    // declaration.
    TSheet& wp = view.Sheet();
    TSheetLabel* label;
    TSheetTable* table;
};

TEST(PrintPage, PdfHoldsTheTextsInReadingOrderAndLooksLikeTheScreen) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    Printer().SetPdfOutput(pdf);
    PageFixture page;
    EXPECT_EQ(page.wp.PrinterDpiY, 600);
    page.view.show();
    // Lets the window lay itself out and paint before its picture is taken.
    QCoreApplication::processEvents();
    const QString shots = ScreenshotDir();
    ASSERT_TRUE(page.view.grab().save(shots + "/docgen_page_screen.png"));

    ASSERT_TRUE(Printer().BeginDoc());
    page.wp.PrintPage();
    // The PDF is complete only once the document has ended, so the tools below run after this.
    Printer().EndDoc();

    const QString text = ToolOutput("pdftotext", {pdf, "-"}).simplified();
    const QStringList order = {"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 17",
                               "Назначение",
                               "стоимость.",
                               "Второй абзац.",
                               "Получатель",
                               "Банк получателя",
                               "БИК 044525225",
                               "ИНН 7707083893",
                               "1.234=50",
                               "Страница 1"};
    int at = 0;
    for (const QString& piece : order) {
        // Searching from the end of the previous match makes this a test of order: a text that
        // stands too early is not found. After a miss the position stays put, so the remaining
        // pieces are still checked.
        const int found = text.indexOf(piece, at);
        EXPECT_GE(found, 0) << piece.toStdString() << " after " << at << " in "
                            << text.toStdString();
        if (found >= 0) {
            at = found + piece.size();
        }
    }

    ToolOutput("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, shots + "/docgen_page_pdf"});
    const QImage image(shots + "/docgen_page_pdf.png");
    ASSERT_FALSE(image.isNull());
    // 210 mm / 25.4 * 100 = 826.8, rounded to 827.
    EXPECT_EQ(image.width(), 827);  // A4 at 100 dpi
    // The header band is grey from the top margin (231 printer pixels, 38.5 at 100 dpi) for two
    // grid rows, as on the screen.
    EXPECT_EQ(image.pixelColor(700, 36).red(), 255);
    // 235 is the red part of HeaderColor. Column 700 lies clear of the centred title, so the band
    // itself is sampled.
    EXPECT_EQ(image.pixelColor(700, 41).red(), 235);
    EXPECT_EQ(image.pixelColor(700, 60).red(), 235);
    const QImage screen(shots + "/docgen_page_screen.png");
    EXPECT_EQ(screen.pixelColor(700, 60).red(), 235);
}

// The engine's own PDF device (the render and print-order commands print on it) gives the
// geometry the system printer's PDF output gives, paper by paper, so both lay out the same pages.
TEST(PdfDevice, LaysOutLikeThePrintersPdfOutput) {
    QTemporaryDir dir;
    TPrinter& printer = Printer();
    printer.SetPdfOutput(dir.filePath(QStringLiteral("probe.pdf")));
    TPdfDevice pdf;
    struct Paper {
        int Code, Orientation;
    };
    // Codes 9, 8, 11 and 1 are A4, A3, A5 and Letter; orientation 1 is portrait and 2 landscape.
    for (const Paper paper : {Paper{9, 1}, Paper{9, 2}, Paper{8, 1}, Paper{11, 2}, Paper{1, 1}}) {
        printer.ApplyPaper(paper.Code, paper.Orientation);
        pdf.ApplyPaper(paper.Code, paper.Orientation);
        const TPrinterMetrics a = printer.Metrics();
        const TPrinterMetrics b = pdf.Metrics();
        // Folds both codes into one number for the failure message: A5 landscape shows as 11 * 10
        // + 2 = 112.
        SCOPED_TRACE(paper.Code * 10 + paper.Orientation);
        EXPECT_EQ(a.DpiX, b.DpiX);
        EXPECT_EQ(a.DpiY, b.DpiY);
        // The physical sizes are optional values, and two empty ones compare equal.
        EXPECT_EQ(a.PhysWidth, b.PhysWidth);
        EXPECT_EQ(a.PhysHeight, b.PhysHeight);
        EXPECT_EQ(a.PhysOffsetX, b.PhysOffsetX);
        EXPECT_EQ(a.PhysOffsetY, b.PhysOffsetY);
        EXPECT_EQ(printer.PaperAndOrientation().PaperSize, pdf.PaperAndOrientation().PaperSize);
        EXPECT_EQ(printer.PaperAndOrientation().Orientation, pdf.PaperAndOrientation().Orientation);
    }
    // Puts the shared printer back to A4 portrait for whatever test runs next.
    printer.ApplyPaper(9, 1);
}

}  // namespace
}  // namespace platdoc
