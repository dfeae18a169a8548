// A long table and the editor's sheet draw only the part of them that is exposed, and that part
// looks exactly as it does in the picture of the whole.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "BrixTable.h"
#include "LayoutFixture.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

using test::SheetFixture;

// The rows of band (screen pixels of the component) in whole, against a picture of band alone.
void ExpectSameBand(const QImage& whole, const QImage& band, const QRect& where) {
    ASSERT_EQ(band.size(), where.size());
    int differing = 0;
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            differing += whole.pixel(where.x() + x, where.y() + y) != band.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "band at y " << where.y();
}

TEST(ExposedPaint, ALongTableDrawsTheExposedRowsAsInTheWholePicture) {
    SheetFixture sheet;
    TSheetTable* table = sheet.Place->NewTable();
    TBrixTable* control = sheet.ControlOf(*table);
    table->BeginUpdate();
    table->SetColCount(3);
    table->SetRowCount(300);
    for (int r = 0; r < table->RowCount(); ++r) {
        for (int c = 0; c < table->ColCount(); ++c) {
            table->GetCell(c, r)->SetText(
                r % 7 == 0 ? QStringLiteral("длинный текст ячейки в три строки %1").arg(r)
                           : QString::number(r * 10 + c));
        }
    }
    // A cell spanning rows that starts above the bands below still shows inside them.
    TBrixCell& span = *table->GetCell(1, 100);
    span.MergeRows = 20;
    span.SetText(QStringLiteral("объединенная\rячейка"));
    table->EndUpdate();
    table->SetLocked(true);

    const QImage whole = control->Bitmap();
    ASSERT_GT(whole.height(), 2000);
    const int inSpan = sheet.Place->ScreenY(table->CellOrigin(1, 110).y());
    for (const int top : {0, inSpan, whole.height() / 2 + 13, whole.height() - 40}) {
        const QRect where(0, top, whole.width(), std::min(40, whole.height() - top));
        QImage band(where.size(), whole.format());
        band.fill(Qt::black);  // every exposed pixel must be painted
        control->render(&band, QPoint(), QRegion(where));
        ExpectSameBand(whole, band, where);
    }
}

TEST(ExposedPaint, TheEditorsSheetFillsOnlyTheGridLinesItShows) {
    SheetFixture sheet;
    sheet.Place->FullPage = false;
    sheet.Place->NetTotal = 400;
    sheet.Place->UpdateMetrics();
    const QSize size = sheet.View->size();
    ASSERT_GT(size.height(), 2000);
    QImage whole(size, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        sheet.Place->Paint(painter);
    }
    for (const int top : {0, 333, size.height() - 50}) {
        const QRect where(0, top, size.width(), 50);
        QImage part(size, QImage::Format_RGB32);
        part.fill(Qt::black);
        {
            QPainter painter(&part);
            painter.setClipRect(where);
            sheet.Place->Paint(painter, where);
        }
        ExpectSameBand(whole, part.copy(where), where);
    }
}

}  // namespace
}  // namespace platdoc
