/*
 * Builds documents in code, paginates them and checks where components land, how tables are cut
 * into pieces, what is repeated at the top of a page and what reaches the printed PDF. The tests
 * fill an EditorSheet, set bands, frames and header rows before calling Paginate, and then read
 * the resulting pages from the paginator. Component ids count from 1 in creation order, while page
 * indexes and cell rows count from 0. Printing tests choose the PDF output before each print and
 * read the result back with pdftotext, pdfinfo and pdftoppm, so these must be on the path.
 */
#include "Paginator.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "PaginationFixture.h"
#include "Printer.h"
#include "ScriptedPrompt.h"
#include "VarsTestSupport.h"

namespace platdoc {
namespace {

using test::EditorSheet;
using test::LabelsOn;
using test::TablesOn;

// The texts of one column of a piece, top to bottom.
QStringList ColumnTexts(const TSheetTable& piece, int col) {
    QStringList texts;
    for (int r = 0; r < piece.RowCount(); ++r) {
        texts << piece.GetCell(col, r)->Text();
    }
    return texts;
}

// Every piece lies within the body of its page.
void ExpectPiecesFit(const TPaginator& paginator) {
    for (int p = 0; p < paginator.PageCount(); ++p) {
        const TSheet& page = *paginator.Page(p);
        for (const TSheetTable* piece : TablesOn(page)) {
            // The piece's height is converted from printer pixels to grid rows of its page. The
            // comparison is strict because a bottom equal to NetHeight already counts as not
            // fitting, the same limit the label test below pins down.
            EXPECT_LT(piece->GridY + page.PxToGridHeight(piece->PrnHeight), page.NetHeight())
                << "page " << p + 1;
        }
    }
}

TEST(Pagination, SmallDocumentIsOnePageWithComponentsBelowTheirAnchors) {
    EditorSheet doc;
    TSheetLabel* title = doc.AddLabel("Реестр платежей", 0, 3);
    // Three columns and five rows, anchored to component 1, the title, with two empty grid rows
    // between them.
    doc.AddTable(3, 5, 1, 2);
    doc.Paginate();

    ASSERT_EQ(doc.Paginator.PageCount(), 1);
    const TSheet& page = *doc.Paginator.Page(0);
    ASSERT_EQ(LabelsOn(page).size(), 1);
    EXPECT_EQ(LabelsOn(page)[0]->GridY, 3);
    EXPECT_EQ(LabelsOn(page)[0]->Str(), "Реестр платежей");
    ASSERT_EQ(TablesOn(page).size(), 1);
    const TSheetTable& piece = *TablesOn(page)[0];
    EXPECT_EQ(piece.GridY, 3 + title->GridHeight + 2);
    EXPECT_EQ(piece.RowCount(), 5);
    EXPECT_EQ(piece.GetCell(2, 4)->Text(), "r4c2");
    EXPECT_FALSE(page.OutScaleNet());
    EXPECT_TRUE(page.FullPage);
    // Id 2 is the table, the second component created. Its recorded bottom must agree with the
    // piece on the page, since whatever is anchored to it is placed from there.
    EXPECT_EQ(doc.Paginator.Placement(2)->Bottom, piece.GridY + piece.GridHeight);
}

TEST(Pagination, LongTableRepeatsItsHeaderRowsOnEveryFollowingPage) {
    EditorSheet doc;
    TSheetTable* table = doc.AddTable(2, 100, 0, 0, [](int c, int r) {
        return r < 2 ? QStringLiteral("Шапка %1.%2").arg(r).arg(c)
                     : QStringLiteral("Строка %1/%2").arg(r).arg(c);
    });
    table->RepeatHeader = true;
    // Header rows are numbered from 1 here, so 1..2 means the cell rows 0 and 1 that the lambda
    // fills with "Шапка".
    table->HeaderFirst = 1;
    table->HeaderLast = 2;
    doc.AddLabel("Итого", 1, 1);
    doc.Paginate();

    ASSERT_EQ(doc.Paginator.PageCount(), 3);
    QStringList data;
    for (int p = 0; p < 3; ++p) {
        const QList<TSheetTable*> pieces = TablesOn(*doc.Paginator.Page(p));
        ASSERT_EQ(pieces.size(), 1) << "page " << p + 1;
        const QStringList texts = ColumnTexts(*pieces[0], 1);
        EXPECT_EQ(texts.mid(0, 2), QStringList({"Шапка 0.1", "Шапка 1.1"})) << "page " << p + 1;
        EXPECT_EQ(pieces[0]->GridY, 0);
        // Drops the two header rows and keeps the rest, so that the pieces joined together must
        // give the data rows once each and in order: 100 - 2 = 98.
        data << texts.mid(2);
    }
    ASSERT_EQ(data.size(), 98);
    for (int r = 2; r < 100; ++r) {
        EXPECT_EQ(data[r - 2], QStringLiteral("Строка %1/1").arg(r));
    }
    ExpectPiecesFit(doc.Paginator);

    // The label under the table follows the table's last piece.
    const TSheetTable& last = *TablesOn(*doc.Paginator.Page(2))[0];
    ASSERT_EQ(LabelsOn(*doc.Paginator.Page(2)).size(), 1);
    EXPECT_EQ(LabelsOn(*doc.Paginator.Page(2))[0]->GridY, last.GridY + last.GridHeight + 1);
}

TEST(Pagination, GroupValueBlankedAsRepeatShowsAgainAtTheTopOfTheNextPage) {
    EditorSheet doc;
    // Column 0 groups: the value opens its group with a top frame; repeats are blank, unframed.
    TSheetTable* table = doc.AddTable(2, 70, 0, 0, [](int c, int r) {
        if (c == 1) {
            return QStringLiteral("Сумма %1").arg(r);
        }
        return r == 0 ? QStringLiteral("Банк А") : r == 65 ? QStringLiteral("Банк Б") : QString();
    });
    // Frames are set once the table is filled and before Paginate, which reads them when it cuts.
    // The two columns get different top frames, 6 and 3, so that the checks can tell which one
    // closed the cut row.
    for (int r = 0; r < 70; ++r) {
        TBrixCell& group = *table->GetCell(0, r);
        group.GroupMode = 1;
        group.FrameTop = (r == 0 || r == 65) ? 6 : 0;
        table->GetCell(1, r)->FrameTop = 3;
    }
    doc.Paginate();

    ASSERT_EQ(doc.Paginator.PageCount(), 2);
    const TSheetTable& first = *TablesOn(*doc.Paginator.Page(0))[0];
    const TSheetTable& second = *TablesOn(*doc.Paginator.Page(1))[0];
    // The number of rows on page 1 is also the document row that opens page 2.
    const int cut = first.RowCount();
    ASSERT_GT(cut, 1);
    // The cut has to fall inside the first group. At row 65 the next page would open with a value
    // of its own, and nothing blanked would have to be restored.
    ASSERT_LT(cut, 65);
    // Top of page 2: the group's value and frame again; the rest as the editor had it.
    EXPECT_EQ(second.GetCell(0, 0)->Text(), "Банк А");
    EXPECT_EQ(second.GetCell(0, 0)->FrameTop, 6);
    // Only the top row gets the value back; the next repeat stays blank.
    EXPECT_EQ(second.GetCell(0, 1)->Text(), "");
    EXPECT_EQ(second.GetCell(1, 0)->Text(), QStringLiteral("Сумма %1").arg(cut));
    // Document row 65 is row 65 - cut of the second piece: with a cut at 50 it would be row 15.
    EXPECT_EQ(second.GetCell(0, 65 - cut)->Text(), "Банк Б");
    // The cut row is closed with the frame the next row would have drawn.
    EXPECT_EQ(first.GetCell(1, cut - 1)->FrameBottom, 3);
    // The group cell of the next row has no top frame in the document. The 6 comes from the frame
    // that its restored value gets on page 2.
    EXPECT_EQ(first.GetCell(0, cut - 1)->FrameBottom, 6);
    EXPECT_EQ(first.GetCell(0, 0)->Text(), "Банк А");
}

TEST(Pagination, LabelReachingTheBodyBottomMovesToTheNextPage) {
    EditorSheet probe;
    probe.AddLabel("x", 0, 0);
    probe.Paginate();
    // The body height is measured on a throwaway document, so the cases below hold for whatever
    // page and band sizes apply.
    const int net = probe.Paginator.Page(0)->NetHeight();

    struct Case {
        int Bottom;
        int Pages;
    };
    // The two sides of the limit: a label ending at net - 1 stays, one ending at net moves.
    for (const Case& c : {Case{net - 1, 1}, Case{net, 2}}) {
        EditorSheet doc;
        // Two rows high and starting at Bottom - 2, so it ends exactly at Bottom.
        doc.AddLabel("Подпись", 0, c.Bottom - 2, 2);
        doc.Paginate();
        ASSERT_EQ(doc.Paginator.PageCount(), c.Pages) << "bottom " << c.Bottom;
        const QList<TSheetLabel*> labels = LabelsOn(*doc.Paginator.Page(c.Pages - 1));
        ASSERT_EQ(labels.size(), 1);
        // A moved label starts at the top of the next page and does not keep its offset.
        EXPECT_EQ(labels[0]->GridY, c.Pages == 1 ? c.Bottom - 2 : 0);
        EXPECT_TRUE(LabelsOn(*doc.Paginator.Page(0)).size() == (c.Pages == 1 ? 1 : 0));
    }
}

TEST(Pagination, TableWhoseFirstRowDoesNotFitStartsOnTheNextPage) {
    EditorSheet probe;
    probe.AddLabel("x", 0, 0);
    probe.Paginate();
    const int net = probe.Paginator.Page(0)->NetHeight();

    EditorSheet doc;
    doc.AddLabel("Над таблицей", 0, 0);
    // Anchored to the sheet's top, not to the label, so that one grid row is left above the limit,
    // too little for the first table row.
    doc.AddTable(2, 3, 0, net - 1);
    doc.Paginate();
    ASSERT_EQ(doc.Paginator.PageCount(), 2);
    EXPECT_TRUE(TablesOn(*doc.Paginator.Page(0)).isEmpty());
    ASSERT_EQ(TablesOn(*doc.Paginator.Page(1)).size(), 1);
    EXPECT_EQ(TablesOn(*doc.Paginator.Page(1))[0]->GridY, 0);
    EXPECT_EQ(TablesOn(*doc.Paginator.Page(1))[0]->RowCount(), 3);
}

TEST(Pagination, RowTallerThanAPageGetsAPageOfItsOwn) {
    EditorSheet doc;
    QString tall;
    for (int i = 0; i < 120; ++i) {
        // Each \r starts a new line in the cell, and 120 lines are more than a page can hold.
        tall += QStringLiteral("строка %1\r").arg(i);
    }
    doc.AddTable(2, 3, 0, 0, [&](int c, int r) {
        return r == 1 && c == 0 ? tall : QStringLiteral("r%1c%2").arg(r).arg(c);
    });
    doc.Paginate();

    ASSERT_EQ(doc.Paginator.PageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QList<TSheetTable*> pieces = TablesOn(*doc.Paginator.Page(p));
        ASSERT_EQ(pieces.size(), 1);
        // The tall row shares its page with neither neighbour: row 0 stays alone before it and row
        // 2 goes to a third page.
        EXPECT_EQ(pieces[0]->RowCount(), 1);
        EXPECT_EQ(pieces[0]->GetCell(1, 0)->Text(), QStringLiteral("r%1c1").arg(p));
    }
    // A table's placement tells where its last piece ended, here the third page, index 2.
    EXPECT_EQ(doc.Paginator.Placement(1)->PageIndex, 2);
}

// Pages substitute their headers and footers; the texts of labels and cells stay as the
// document has them.
TEST(Pagination, PagesSubstituteTheirHeadersNotTheTextsOfTheirComponents) {
    EditorSheet doc;
    TVarList vars{true};
    test::AddVar(vars, QStringLiteral("Client"), vkString, QStringLiteral("ООО Ромашка"));
    // The source keeps a pointer, so the list has to live until Paginate has run.
    doc.Source.DocVars = &vars;
    const QString text = QStringLiteral("a@{Client}");
    doc.Sheet.SetHeaderStr(text);
    doc.AddLabel(text, 0, 0);
    doc.AddTable(1, 1, 1, 1, [&](int, int) { return text; });
    doc.Paginate();
    ASSERT_EQ(doc.Paginator.PageCount(), 1);
    const TSheet& page = *doc.Paginator.Page(0);
    EXPECT_EQ(page.HeaderStr(), "ООО Ромашка");  // the last "@" field of the substituted text
    ASSERT_EQ(LabelsOn(page).size(), 1);
    EXPECT_EQ(LabelsOn(page)[0]->Str(), text);
    ASSERT_EQ(TablesOn(page).size(), 1);
    EXPECT_EQ(TablesOn(page)[0]->GetCell(0, 0)->Text(), text);
}

// The tall row is cut where the footer band starts: the band keeps its page number and its
// white paper, and the user is told on which page text was cut.
TEST(Pagination, RowTallerThanAPageIsCutAtTheFooterWithAWarning) {
    EditorSheet doc;
    doc.Sheet.FooterHeight = 3;
    doc.Sheet.SetFooterStr("Лист {Нумерация_страниц(1,1)}");
    QString tall;
    for (int i = 0; i < 120; ++i) {
        tall += QStringLiteral("строка %1\r").arg(i);
    }
    TSheetTable* table = doc.AddTable(1, 1, 0, 0, [&](int, int) { return tall; });
    // A colour found nowhere else on the page, so that any of it in the footer band shows the cell
    // running over.
    table->GetCell(0, 0)->BackColor = Qt::blue;
    // Has to be in place before Paginate, which raises the warning.
    ScopedScriptedPrompt prompt;
    doc.Paginate();
    ASSERT_EQ(doc.Paginator.PageCount(), 1);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Warning);
    EXPECT_TRUE(prompt->History()[0].Text.endsWith("(страницы 1)."))
        << prompt->History()[0].Text.toStdString();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("tall.pdf");
    Printer().SetPdfOutput(pdf);
    ASSERT_TRUE(doc.Paginator.PrintPages(1));
    EXPECT_TRUE(test::PdfPageText(pdf, 1).contains("Лист 1"));
    // The band at 50 dpi (a twelfth of the printer pixels): no pixel of the cell's background.
    const QString png = dir.filePath("tall");
    test::RunTool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, png});
    const QImage paper(png + ".png");
    ASSERT_FALSE(paper.isNull());
    const TSheet& page = *doc.Paginator.Page(0);
    // The band's top goes from 600 to 50 dpi by the division by 12. The extra 1 here and the 2
    // taken off the bottom keep blurred edge pixels out of the count; 3 * 115 / 12 is 28 in whole
    // numbers, so the scan covers 26 rows.
    const int top = page.FooterTopPx() / 12 + 1;
    const int bottom = top + 3 * 115 / 12 - 2;
    int blue = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < paper.width(); ++x) {
            const QColor c = paper.pixelColor(x, y);
            // White paper is strong in blue as well, so red must be low too before a pixel counts.
            blue += c.blue() > 200 && c.red() < 100;
        }
    }
    EXPECT_EQ(blue, 0);
}

// A table of 100 rows with bands on its pages, paginated by the constructor. The bands are set
// first because they take their height from the body; a test that adds components afterwards must
// call Paginate again.
struct PagedBands : EditorSheet {
    PagedBands() {
        Sheet.HeaderHeight = 2;
        Sheet.FooterHeight = 2;
        Sheet.HeaderFromPage = 2;
        Sheet.SetHeaderStr("Реестр (продолжение)");
        Sheet.SetFooterStr("Страница {Нумерация_страниц(1,1)}");
        AddTable(2, 100, 0, 0);
        Paginate();
    }
};

TEST(Pagination, HeaderFromPageAndFooterPageNumbers) {
    PagedBands doc;
    ASSERT_EQ(doc.Paginator.PageCount(), 3);
    const TSheet& one = *doc.Paginator.Page(0);
    EXPECT_EQ(one.HeaderStr(), "");
    // A page without its header gives up the header's height as well, not just the text.
    EXPECT_EQ(one.HeaderHeight, 0);
    for (int p = 0; p < 3; ++p) {
        const TSheet& page = *doc.Paginator.Page(p);
        EXPECT_EQ(page.FooterStr(), QStringLiteral("Страница %1").arg(p + 1));
        if (p > 0) {
            EXPECT_EQ(page.HeaderStr(), "Реестр (продолжение)");
            EXPECT_EQ(page.HeaderHeight, 2);
        }
    }
    ExpectPiecesFit(doc.Paginator);
}

TEST(Pagination, CopiesPrintCollatedWithoutATrailingSheet) {
    PagedBands doc;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("copies.pdf");
    Printer().SetPdfOutput(pdf);
    ASSERT_TRUE(doc.Paginator.PrintPages(2));
    ASSERT_EQ(test::PdfPageCount(pdf), 6);
    for (int sheet = 1; sheet <= 6; ++sheet) {
        const QString text = test::PdfPageText(pdf, sheet);
        // Collated copies run 1 2 3 1 2 3: sheet 4 gives (4 - 1) % 3 + 1 = 1. Copies printed page
        // by page would give 1 1 2 2 3 3 and fail on sheet 2.
        const int page = (sheet - 1) % 3 + 1;
        EXPECT_TRUE(text.endsWith(QStringLiteral("Страница %1").arg(page))) << text.toStdString();
        EXPECT_EQ(text.contains("Реестр (продолжение)"), page > 1) << "sheet " << sheet;
    }
}

// Printing page by page as the pages are made gives the pages of a whole pagination, also when
// components placed after a long table go back to its first page (anchored to the sheet's top
// or to a label placed there after the table), and frees the pages it printed.
TEST(Pagination, PagesPrintedAsTheyAreMadeAreThoseOfTheWholePagination) {
    PagedBands doc;  // a table of 100 rows over three pages
    // The table is component 1, so this label follows its last piece. The next one, component 3,
    // goes back to row 40 of the first page, and the last one hangs under that, so a page can't be
    // finished before these are placed.
    doc.AddLabel("Под таблицей", 1, 1);
    doc.AddLabel("Наверху первой страницы", 0, 40);
    doc.AddLabel("Под подписью", 3, 1);
    doc.Paginate();
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.pdf");
    Printer().SetPdfOutput(whole);
    ASSERT_TRUE(doc.Paginator.PrintPages(1));
    const int pages = doc.Paginator.PageCount();
    ASSERT_GE(pages, 3);

    const QString byPage = dir.filePath("by-page.pdf");
    Printer().SetPdfOutput(byPage);
    // A separate paginator, so that it can't lean on the pages already made by doc.
    TPaginator printing;
    ASSERT_TRUE(printing.PaginateAndPrint(doc.Source));
    // Printed pages still count although they are freed: PageCount keeps the total while Page(0)
    // is null.
    EXPECT_EQ(printing.PageCount(), pages);
    EXPECT_EQ(printing.Page(0), nullptr);
    ASSERT_EQ(test::PdfPageCount(byPage), pages);
    for (int p = 1; p <= pages; ++p) {
        EXPECT_EQ(test::PdfPageText(byPage, p), test::PdfPageText(whole, p)) << "page " << p;
    }
    // Equal texts alone would also pass if both runs had put the label on a wrong page.
    EXPECT_TRUE(test::PdfPageText(byPage, 1).contains("Наверху первой страницы"));
}

}  // namespace
}  // namespace platdoc
