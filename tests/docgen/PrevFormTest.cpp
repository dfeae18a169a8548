/*
 * Drives the preview window the way a user would, through its buttons, page-number box, keys and
 * resizing, and checks the page in view, the zoom, the splitting progress, printing and closing. A
 * test builds a sheet in memory, hands its Source to Preview, shows the window and runs events
 * until pagination has filled it. The document is declared before the preview and so outlives the
 * window that reads it. Callbacks and print settings have to be set before the window is shown,
 * because pagination runs from the events that follow.
 */
#include "PrevForm.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdlib>
#include <utility>

#include "PaginationFixture.h"

namespace platdoc {
namespace {

using test::EditorSheet;
using test::LabelsOn;
using test::TablesOn;

// A preview of the sheet, shown and paginated; the window frees itself when closed.
struct Preview {
    // The callbacks capture this, so a Preview has to stay at the address where it was built for
    // as long as its window lives.
    explicit Preview(EditorSheet& doc) : Window(new TPrevFrm) {
        Window->Source = doc.Source;
        Window->OnCloseEditor = [this] { ++EditorClosed; };
        Window->OnClosedPrev = [this](void* data) {
            ClosedWith = data;
            ++Closed;
        };
    }
    // A window that has already freed itself leaves the pointer null, and deleting null does
    // nothing. Otherwise the window goes here, while the counters its callbacks write to still
    // exist.
    ~Preview() { delete Window.data(); }

    void ShowAndWait() {
        Window->show();
        // The label reads "/0" until pages exist. Twenty rounds at most, so a pagination that
        // never finishes fails the test's expectations instead of hanging; Window is tested first
        // because it can become null during the events.
        for (int i = 0; i < 20 && Window && Window->HowLabel->text() == "/0"; ++i) {
            QCoreApplication::processEvents();
        }
        // One more round handles what the last one queued, such as layout, before sizes are read.
        QCoreApplication::processEvents();
    }

    // Becomes null when the window is destroyed, which is how the abort test knows it was freed.
    QPointer<TPrevFrm> Window;
    int EditorClosed = 0;
    int Closed = 0;
    // The pointer passed to OnClosedPrev; the print test compares it with the UserData it set.
    void* ClosedWith = nullptr;
};

TEST(PreviewWindow, OneSheetDocumentShowsItsOnlyPage) {
    EditorSheet doc;
    doc.AddLabel("Платежное поручение № 17", 0, 1);
    doc.AddTable(3, 4, 1, 1);
    Preview preview(doc);
    ASSERT_EQ(preview.Window->windowTitle(), "Предварительный просмотр");
    // At least its old size, and most of the screen's height to read a page by.
    EXPECT_GE(preview.Window->width(), 720);
    EXPECT_GE(preview.Window->height(), 518);
    preview.ShowAndWait();

    TPrevFrm& w = *preview.Window;
    EXPECT_EQ(w.HowLabel->text(), "/1");
    EXPECT_EQ(w.windowTitle(), "Предварительный просмотр");
    EXPECT_EQ(preview.EditorClosed, 1);
    ASSERT_NE(w.CurrentPage(), nullptr);
    EXPECT_TRUE(w.RealSB->widget()->isAncestorOf(w.CurrentPage()));
    // The page opens at its whole width.
    EXPECT_LE(w.CurrentPage()->width(), w.RealSB->viewport()->width());
    // Together with the line above this brackets the fitted width: in a viewport of 700 pixels the
    // page must be wider than 560 and no wider than 700.
    EXPECT_GT(w.CurrentPage()->width(), w.RealSB->viewport()->width() * 8 / 10);
    EXPECT_TRUE(w.c->isEnabled());
    EXPECT_FALSE(w.ProgPanel->isVisible());
}

// A 100-row table between a title and a signature label, long enough to split over three sheets.
// The tests rely on that count and on the footer to tell the sheets apart.
struct ThreePages : EditorSheet {
    ThreePages() {
        Sheet.FooterHeight = 2;
        // The expression is worked out per sheet, so the footers read "Лист 1", "Лист 2" and "Лист
        // 3".
        Sheet.SetFooterStr("Лист {Нумерация_страниц(1,1)}");
        AddLabel("Реестр платежных поручений за май 1998 года", 0, 0);
        // Builds the texts of a whole row and picks column c from them: row 7, column 3 gives
        // "7.000=00". Row 0 holds the titles instead.
        TSheetTable* table = AddTable(4, 100, 1, 1, [](int c, int r) {
            if (r == 0) {
                return QStringList{"№", "Получатель", "Банк", "Сумма"}[c];
            }
            return QStringList{QString::number(r), QStringLiteral("ООО \"Ромашка\" %1").arg(r),
                               QStringLiteral("АКБ Сбережения"),
                               QStringLiteral("%1.000=00").arg(r)}[c];
        });
        table->RepeatHeader = true;
        // Header bounds count rows from 1 while GetCell counts from 0, so 1 here means the title
        // row at index 0.
        table->HeaderFirst = table->HeaderLast = 1;
        for (int c = 0; c < 4; ++c) {
            table->GetCell(c, 0)->Font.Style = fsBold;
            table->GetCell(c, 0)->BackColor = QColor(230, 230, 230);
            // As templates draw grids: a row's top frame separates it from the row above.
            for (int r = 0; r < 99; ++r) {
                // Row 99, the last, is left out: no row below it could draw the closing line.
                table->GetCell(c, r)->FrameBottom = 0;
            }
        }
        // The cells were changed directly through their fields, so the table is marked stale
        // before it is laid out again.
        table->LayoutDirty = true;
        table->Layout();
        AddLabel("Главный бухгалтер ____________", 2, 2);
    }
};

TEST(PreviewWindow, NavigationAndZoomStopAtTheirLimits) {
    ThreePages doc;
    Preview preview(doc);
    preview.ShowAndWait();
    TPrevFrm& w = *preview.Window;
    ASSERT_EQ(w.PageCount(), 3);
    ASSERT_EQ(w.HowLabel->text(), "/3");
    // Reads the footer of the sheet actually in view, so a page number that changes without the
    // page following is caught.
    auto shown = [&] { return w.CurrentPage() ? w.CurrentPage()->Sheet().FooterStr() : QString(); };

    w.LastPageButton->click();
    EXPECT_EQ(w.SPE->value(), 3);
    w.NextPageButton->click();
    EXPECT_EQ(w.SPE->value(), 3);
    EXPECT_EQ(shown(), "Лист 3");
    w.SPE->stepBy(1);
    EXPECT_EQ(w.SPE->value(), 3);
    w.PreviousPageButton->click();
    EXPECT_EQ(shown(), "Лист 2");
    w.FirstPageButton->click();
    w.PreviousPageButton->click();
    EXPECT_EQ(w.SPE->value(), 1);
    EXPECT_EQ(shown(), "Лист 1");

    // A typed number beyond the pages shows page 1.
    w.LastPageButton->click();
    // QSpinBox itself would cut 7 down to its maximum, so landing on 1 is the window's own rule
    // for typed numbers. Starting from page 3 makes the jump visible.
    w.SPE->setValue(7);
    EXPECT_EQ(w.SPE->value(), 1);
    EXPECT_EQ(shown(), "Лист 1");
    // Pages not shown are parked, tiny.
    ASSERT_NE(w.PageView(2), nullptr);
    // PageView and Page count from 0, so index 2 is the third sheet, while the page-number box
    // counts from 1.
    EXPECT_EQ(&w.PageView(2)->Sheet(), w.Paginator().Page(2));
    EXPECT_TRUE(w.SB->isAncestorOf(w.PageView(2)));
    EXPECT_EQ(w.Paginator().Page(2)->Scale(), TPaginator::kParkedScale);

    for (int i = 0; i < 6; ++i) {
        w.ZoomOutButton->click();
    }
    EXPECT_EQ(w.Zoom(), 20);
    EXPECT_EQ(w.CurrentPage()->Sheet().Scale(), 20);
    // At 20 a click, the step seen below from 200 to 180, going from 20 to 200 takes nine clicks;
    // the tenth tries to pass the limit.
    for (int i = 0; i < 10; ++i) {
        w.ZoomInButton->click();
    }
    EXPECT_EQ(w.Zoom(), 200);
    EXPECT_EQ(w.CurrentPage()->Sheet().Scale(), 200);
    w.ZoomOutButton->click();
    w.NextPageButton->click();  // a page moved into view takes the zoom
    EXPECT_EQ(w.CurrentPage()->Sheet().Scale(), 180);

    // Esc closes the preview.
    QPointer<TPrevFrm> guard(&w);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &escape);
    // A window that frees itself on closing does so through a deferred delete, flushed here. After
    // this only the guard may be used, not w; freed or merely hidden both count as closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

// The window may reach its final size only after the first fit: the page keeps its whole width
// and stands in the middle of the page area, until the user zooms by hand.
TEST(PreviewWindow, PageFollowsTheWindowWidthAndStaysCentred) {
    ThreePages doc;
    Preview preview(doc);
    preview.ShowAndWait();
    TPrevFrm& w = *preview.Window;
    ASSERT_NE(w.CurrentPage(), nullptr);
    // Runs the pending resize first, then measures the space on both sides of the page. A viewport
    // of 980 with a 940-pixel page at x 20 gives 20 and 20; a page that overflows gives a negative
    // margin.
    auto margins = [&] {
        QCoreApplication::processEvents();
        const int left = w.CurrentPage()->mapTo(w.RealSB->viewport(), QPoint(0, 0)).x();
        return std::pair{left, w.RealSB->viewport()->width() - left - w.CurrentPage()->width()};
    };
    // Wide, narrow, then in between, so the page has to shrink and to grow again with the window.
    for (const QSize size : {QSize(1300, 900), QSize(760, 700), QSize(1000, 800)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        const auto [left, right] = margins();
        EXPECT_GE(left, 0);
        EXPECT_GE(right, 0);
        // An odd remainder cannot be halved: 41 spare pixels give 20 and 21.
        EXPECT_LE(std::abs(left - right), 2);
        EXPECT_GT(w.CurrentPage()->width(), w.RealSB->viewport()->width() * 7 / 10);
    }
    // A zoom chosen by hand stays when the window grows; the smaller page is centred.
    w.ZoomOutButton->click();
    const int zoom = w.Zoom();
    w.resize(1300, 900);
    const auto [left, right] = margins();
    EXPECT_EQ(w.Zoom(), zoom);
    EXPECT_GT(left, 50);
    EXPECT_LE(std::abs(left - right), 2);
}

TEST(PreviewWindow, PictureOfTheFirstPage) {
    ThreePages doc;
    Preview preview(doc);
    preview.Window->resize(900, 1000);
    const QString shots = test::ScreenshotDir();
    bool panelShown = false;
    // The window's own handler is kept and called first in the replacement; without it the
    // progress panel would not follow the rows.
    const auto step = preview.Window->Paginator().OnSplitStep;
    preview.Window->Paginator().OnSplitStep = [&](int row) {
        step(row);
        if (row == 50) {
            // The panel is visible only while the table is being split, so its state and picture
            // are taken from inside the callback.
            panelShown = preview.Window->ProgPanel->isVisible() && !preview.Window->c->isEnabled();
            preview.Window->grab().save(shots + "/preview_splitting.png");
        }
    };
    preview.ShowAndWait();
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(preview.Window->GG->maximum(), 99);
    EXPECT_TRUE(preview.Window->grab().save(shots + "/preview_page1.png"));
    preview.Window->NextPageButton->click();
    EXPECT_TRUE(preview.Window->grab().save(shots + "/preview_page2.png"));
    preview.Window->LastPageButton->click();
    preview.Window->ZoomOutButton->click();
    preview.Window->ZoomOutButton->click();
    EXPECT_TRUE(preview.Window->grab().save(shots + "/preview_page3_zoom60.png"));
}

TEST(PreviewWindow, AbortDuringSplittingStopsTablesKeepsLabelsAndCloses) {
    ThreePages doc;
    // A second table, so that a single split start proves the abort also kept later tables from
    // being begun.
    doc.AddTable(2, 5, 3, 1);
    Preview preview(doc);
    int splitsStarted = 0;
    const auto step = preview.Window->Paginator().OnSplitStep;
    preview.Window->Paginator().OnSplitStep = [&](int row) {
        step(row);
        if (row == 10) {
            // As an abort button would: handled by the events run between the rows.
            QMetaObject::invokeMethod(preview.Window.data(), &TPrevFrm::Abort,
                                      Qt::QueuedConnection);
        }
    };
    const auto start = preview.Window->Paginator().OnSplitStart;
    preview.Window->Paginator().OnSplitStart = [&](int maximum) {
        ++splitsStarted;
        EXPECT_EQ(maximum, 99);
        start(maximum);
    };
    // -1 tells a close callback that never ran from one that counted nothing.
    int labels = -1, tables = -1;
    // Counts here because the window and its pages still exist during this callback and are gone
    // after the loop below. It replaces Preview's own handler, so Closed stays 0 and the loop
    // watches Window instead.
    preview.Window->OnClosedPrev = [&](void*) {
        labels = tables = 0;
        for (int p = 0; p < preview.Window->PageCount(); ++p) {
            labels += LabelsOn(*preview.Window->Paginator().Page(p)).size();
            tables += TablesOn(*preview.Window->Paginator().Page(p)).size();
        }
    };
    preview.Window->show();
    for (int i = 0; i < 20 && preview.Window; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(preview.Window.isNull());  // closed and freed
    EXPECT_EQ(splitsStarted, 1);
    // The title and the signature survive; both tables are dropped, including the one that was
    // partly split.
    EXPECT_EQ(labels, 2);
    EXPECT_EQ(tables, 0);
}

TEST(PreviewWindow, PrintAfterPaginationPrintsTheCopiesAndCloses) {
    ThreePages doc;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("preview.pdf");
    Printer().SetPdfOutput(pdf);
    Preview preview(doc);
    // Only the address matters: it must come back unchanged through OnClosedPrev.
    int data = 0;
    preview.Window->UserData = &data;
    preview.Window->PrintAfter = true;
    preview.Window->Copies = 2;
    preview.Window->show();
    for (int i = 0; i < 20 && preview.Closed == 0; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(preview.Closed, 1);
    EXPECT_EQ(preview.ClosedWith, &data);
    // Three sheets in two collated copies: PDF pages 4, 5 and 6 are the first, second and last
    // sheet of the second copy.
    ASSERT_EQ(test::PdfPageCount(pdf), 6);
    EXPECT_TRUE(test::PdfPageText(pdf, 4).contains("Реестр платежных поручений"));
    EXPECT_TRUE(test::PdfPageText(pdf, 6).contains("Главный бухгалтер"));
    // The repeated header row opens the continuation page (pdftotext reads column by column).
    const QString second = test::PdfPageText(pdf, 5);
    EXPECT_TRUE(second.startsWith("№ ")) << second.toStdString();
    for (const QString title : {"Получатель", "Банк", "Сумма"}) {
        // Read by columns, a title is followed directly by the first cell under it: a payee, a
        // bank, or an amount beginning with 4.
        EXPECT_TRUE(second.contains(title + " ООО") || second.contains(title + " АКБ") ||
                    second.contains(title + " 4"))
            << title.toStdString();
    }
}

// A document of more than 999 pages: every page is reachable by the buttons and by its number.
TEST(PreviewWindow, PagesPastTheNineHundredNinetyNinthAreReached) {
    EditorSheet doc;
    // Forty lines make a row so tall that a sheet holds just one, so 1001 rows give 1001 pages.
    const QString tall = QStringList(40, QStringLiteral("строка")).join(QChar(0x0D));
    doc.AddTable(1, 1001, 0, 0, [&](int, int) { return tall; });
    Preview preview(doc);
    preview.ShowAndWait();
    TPrevFrm& w = *preview.Window;
    ASSERT_EQ(w.PageCount(), 1001);
    EXPECT_EQ(w.HowLabel->text(), "/1001");
    w.LastPageButton->click();
    EXPECT_EQ(w.SPE->value(), 1001);
    EXPECT_EQ(&w.CurrentPage()->Sheet(), w.Paginator().Page(1000));
    w.SPE->setValue(1000);
    EXPECT_EQ(&w.CurrentPage()->Sheet(), w.Paginator().Page(999));
}

}  // namespace
}  // namespace platdoc
