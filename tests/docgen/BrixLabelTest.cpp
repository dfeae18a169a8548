/*
 * Checks labels on a sheet: the height formulas, the wrapping of text into lines, justified gaps,
 * geometry, locking and mouse handling. Setting a label's text passes it through the host and
 * splits it into Lines measured at printer resolution; the printer size and the size of the
 * control that shows the label are checked against these. A line that ends a paragraph carries a
 * '\r', which tells it from a wrapped line. Painting produces a bitmap that a locked label goes on
 * showing until the sheet is rescaled.
 */
#include "BrixLabel.h"

#include <gtest/gtest.h>
#include <QMouseEvent>

#include "DocGenUnits.h"
#include "LayoutFixture.h"
#include "ScriptedPrompt.h"
#include "TextBox.h"

namespace platdoc {
namespace {

using test::SheetFixture;

TEST(TextHeights, LabelCountsSpacingBetweenLinesCellOncePerLine) {
    // h 96, spacing 0.1, PadY 7, frames of 2/260 inch at 600 dpi (4.615 pixels each).
    EXPECT_EQ(units::LabelTextHeightPx(3, 96, 0.1L, 7, 0, 0, 600), 321);  // 288 + 19.2 + 14
    // The sum is rounded once at the end: 96 + 14 + 2 x 4.615 is 119.23, whereas frames rounded
    // first to 5 pixels each would give 120.
    EXPECT_EQ(units::LabelTextHeightPx(1, 96, 0.1L, 7, 2, 2, 600), 119);  // 96 + 14 + 9.23
    EXPECT_EQ(units::CellTextHeightPx(1, 96, 0.1L, 7, 2, 2, 600), 129);   // + 9.6
    EXPECT_EQ(units::CellTextHeightPx(0, 96, 0.1L, 7, 2, 2, 600), 129);   // at least one line
    EXPECT_EQ(units::CellMinimalHeightPx(7, 2, 2, 600), 23);
    EXPECT_EQ(units::FrameToPx(2, 600), 5);
    // A point is 1/72 inch, so 10 points at 600 dpi are 83.3 pixels.
    EXPECT_EQ(units::FontPixelSize(10, 600), 83);
}

// A label on the fallback page: 10 grid cells are 1154 printer pixels, of which 2 x PadX (50)
// are padding.
struct LabelFixture : SheetFixture {
    // ControlOf needs a Label that is already set, so Label must stay declared before Control:
    // members are initialized in the order of their declaration.
    LabelFixture() : Label(Place->NewLabel()), Control(ControlOf(*Label)) {}

    // Uses the label's font scaled to the printer's resolution, so its widths compare directly
    // with printer pixels such as PrnWidth.
    TTextMeasure Measure() const {
        return TTextMeasure(Label->Font.ForCanvas(Place->PrinterDpiY).ToQFont());
    }
    void CheckLinesFit() const {
        for (const QString& line : Label->Lines) {
            EXPECT_LE(Label->MeasureLine(line), Label->PrnWidth) << line.toStdString();
        }
    }

    TSheetLabel* Label;
    TBrixLabel* Control;  // shows Label
};

TEST(LabelWrap, EmptyTextIsOneParagraphEndOfOneLineHeight) {
    LabelFixture f;
    f.Label->SetAutoHeight(true);
    f.Label->SetStr("  \n ");
    EXPECT_EQ(f.Label->Lines, QStringList{"\r"});
    const int h = f.Measure().TextHeight();
    // Spacing counts only between lines, so a single line adds just its own height and the two
    // paddings.
    EXPECT_EQ(f.Label->PrnHeight, units::Round(h + 2 * f.Place->PadY));
    EXPECT_EQ(f.Label->GridHeight, 1);
}

TEST(LabelWrap, ParagraphsAtCarriageReturnsAndBlanksAtTheirEdgesDropped) {
    LabelFixture f;
    // Blanks inside a paragraph stay, and the empty paragraph survives as a line holding its mark
    // alone.
    f.Label->SetStr(" первый  \r\n  второй\r\n\r\nа   б  ");
    EXPECT_EQ(f.Label->Lines, (QStringList{"первый\r", "второй\r", "\r", "а   б\r"}));
}

// A memo typed on this system breaks its lines with a line feed alone: each is a paragraph,
// as a CR LF pair or a CR is.
TEST(LabelWrap, LineFeedsAloneBreakParagraphsAsCarriageReturnsDo) {
    LabelFixture f;
    f.Label->SetStr("раз\nдва\r\nтри\rчетыре\n\nпять");
    EXPECT_EQ(f.Label->Lines, (QStringList{"раз\r", "два\r", "три\r", "четыре\r", "\r", "пять\r"}));
}

TEST(LabelWrap, LongWordIsBrokenIntoPiecesThatFitAndItsTailGoesOn) {
    LabelFixture f;
    // The width is set before the text, since SetStr wraps to the width it finds.
    f.Label->GridWidth = 3;
    const QString word(40, QChar(0x0416));  // Ж
    f.Label->SetStr(word + " да");
    const QStringList& lines = f.Label->Lines;
    ASSERT_GE(lines.size(), 3);
    f.CheckLinesFit();
    QString joined;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        joined += lines[i];
        // Every piece but the tail is as long as fits: one more letter would not.
        EXPECT_GT(f.Label->MeasureLine(lines[i] + QChar(0x0416)), f.Label->PrnWidth);
    }
    ASSERT_TRUE(lines.last().endsWith(" да\r"));
    // Drops the four characters of " да\r", which leaves the tail of the long word.
    joined += lines.last().chopped(4);
    EXPECT_EQ(joined, word);
}

TEST(LabelWrap, LinesAreFilledGreedily) {
    LabelFixture f;
    f.Label->SetStr(
        "Оплата по счету номер сто двадцать три от первого мая за поставку товаров "
        "согласно договору поставки и спецификации к нему");
    const QStringList& lines = f.Label->Lines;
    ASSERT_GE(lines.size(), 2);
    f.CheckLinesFit();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].endsWith('\r'));
        // A next line of a single word may end the paragraph, so the mark is removed before its
        // width is measured.
        const QString next = lines[i + 1].section(' ', 0, 0).remove('\r');
        EXPECT_GT(f.Label->MeasureLine(lines[i] + ' ' + next), f.Label->PrnWidth);
    }
    EXPECT_TRUE(lines.last().endsWith('\r'));
}

TEST(LabelJustify, GapsFillTheInnerWidthWithRemainderOnTheLeft) {
    LabelFixture f;
    const TTextMeasure measure = f.Measure();
    const QString line = "один два три четыре";
    const int words = measure.TextWidth("одиндватричетыре");
    const int available = words + 3 * 40 + 2;
    // The 122 spare pixels go to three gaps: 122 / 3 is 40 with 2 left over, and the leftmost gaps
    // take one each. The result has an entry per word, so the last one follows the last word and
    // fills no gap.
    const QVector<int> gaps = f.Label->JustifyGaps(line, available);
    EXPECT_EQ(gaps, (QVector<int>{41, 41, 40, 40}));
    EXPECT_EQ(f.Label->JustifyGaps("один", 900), QVector<int>{0});
    // Spare room smaller than the words: truncation toward zero, no extra pixels.
    const int three = measure.TextWidth("одиндватри");
    // -5 over two gaps is -2.5, cut to -2; the pixel left over is not handed out.
    EXPECT_EQ(f.Label->JustifyGaps("один два три", three - 5), (QVector<int>{-2, -2, -2}));
    // The gap arithmetic adds up words measured one by one, which is right only if their widths
    // sum to that of the whole line.
    EXPECT_EQ(measure.TextWidth("один два"),
              measure.TextWidth("один") + measure.TextWidth(" ") + measure.TextWidth("два"));
}

TEST(LabelJustify, WrappedLinesEndAtTheInnerRightEdgeLastLineLeft) {
    LabelFixture f;
    f.Label->Alignment = taJustify;
    f.Label->SetStr(
        "Сумма прописью: сто двадцать три тысячи четыреста пятьдесят шесть "
        "рублей семьдесят восемь копеек без НДС");
    const QStringList& lines = f.Label->Lines;
    ASSERT_GE(lines.size(), 3);
    const TTextMeasure measure = f.Measure();
    const int inner = f.Label->PrnWidth - 2 * f.Place->PadX;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QStringList words = lines[i].split(' ');
        const QVector<int> gaps = f.Label->JustifyGaps(lines[i], inner);
        int right = 0;
        for (int w = 0; w < words.size(); ++w) {
            right += measure.TextWidth(words[w]) + (w + 1 < words.size() ? gaps[w] : 0);
        }
        EXPECT_EQ(right, inner) << lines[i].toStdString();
        // The last real gap is the entry before the last, so each wrapped line here needs at least
        // two words.
        EXPECT_GE(gaps.first(), gaps[gaps.size() - 2]);
    }
    EXPECT_TRUE(lines.last().endsWith('\r'));  // drawn left-aligned
}

TEST(LabelGeometry, AutoHeightFollowsTheLinesAndSetsGridHeight) {
    LabelFixture f;
    f.Label->SetAutoHeight(true);
    f.Label->SetStr("раз\rдва\rтри");
    ASSERT_EQ(f.Label->Lines.size(), 3);
    const int h = f.Measure().TextHeight();
    const int expected = units::LabelTextHeightPx(3, h, 0.1L, f.Place->PadY, 0, 0, 600);
    EXPECT_EQ(f.Label->PrnHeight, expected);
    EXPECT_EQ(f.Control->height(), f.Place->ScreenY(expected));
}

// Whole cells that hold every line, however many: a component anchored below starts under the
// last one instead of covering it.
TEST(LabelGeometry, AutoHeightCellsHoldEveryLine) {
    LabelFixture f;
    f.Label->SetAutoHeight(true);
    QString text = QStringLiteral("строка");
    for (int lines = 1; lines <= 8; ++lines, text += QStringLiteral("\rстрока")) {
        f.Label->SetStr(text);
        ASSERT_EQ(f.Label->Lines.size(), lines);
        int cells = f.Label->GridHeight;
        EXPECT_GE(f.Place->GridHeightToPx(cells), f.Label->PrnHeight) << lines << " lines";
        // One cell fewer must be too small, which proves that no cell is wasted; a single cell is
        // already the minimum.
        if (f.Label->GridHeight > 1) {
            cells = f.Label->GridHeight - 1;
            EXPECT_LT(f.Place->GridHeightToPx(cells), f.Label->PrnHeight) << lines << " lines";
        }
    }
}

TEST(LabelGeometry, GridValuesAreClampedAndKept) {
    LabelFixture f;
    f.Label->GridX = 30;
    f.Label->GridY = 3;
    f.Label->GridWidth = 50;
    f.Label->GridHeight = 0;
    f.Label->UpdateGeometry();
    // The width is cut to 36 cells and the height raised to 1, while GridX keeps its 30 cells.
    EXPECT_EQ(f.Label->GridWidth, 36);
    EXPECT_EQ(f.Label->GridHeight, 1);
    EXPECT_EQ(f.Label->GridX, 30);
    EXPECT_EQ(f.Label->PrnWidth, 4154);
    EXPECT_EQ(f.Label->PrnLeft, 3924);  // 462 + 30 x 115.38
    EXPECT_EQ(f.Label->PrnTop, 693);    // 231 + 4 x 115.38
    // Screen values are the printer values divided by 6: 3924 gives 654, 693 gives 116 and 4154
    // gives 692.
    EXPECT_EQ(f.Control->geometry(), QRect(654, 116, 692, 19));
}

TEST(LabelText, HostRewritesTheTextBeforeItIsWrapped) {
    LabelFixture f;
    f.Host.Rewrite = [](const QString& s) { return s == "{Сумма}" ? "100=00" : s; };
    f.Label->SetStr("{Сумма}");
    EXPECT_EQ(f.Label->Str(), "100=00");
    EXPECT_EQ(f.Label->Lines, QStringList{"100=00\r"});
    // The host sees the text once and gets the original, not its own replacement.
    ASSERT_EQ(f.Host.Count(TTextPlace::Label), 1);
    EXPECT_EQ(f.Host.Texts.back().Value, "{Сумма}");
    EXPECT_EQ(f.Host.Texts.back().Label, f.Label);
}

TEST(LabelGeometry, SheetWithoutMetricsReportsAndKeepsTheBounds) {
    // The prompt is replaced before the sheet exists, so that every message from the creation of
    // the label on is recorded.
    ScopedScriptedPrompt prompt;
    TWorkPlace wp;  // RoundKoef stays 0 until the first metrics update
    TSheetLabel* label = wp.Sheet().NewLabel();
    const QWidget* control = wp.ControlOf(*label);
    ASSERT_NE(control, nullptr);
    const QRect before = control->geometry();
    label->SetStr("x");
    ASSERT_EQ(prompt->History().size(), 2u);
    EXPECT_EQ(prompt->History()[0].Text, "WP.RoundKoef = 0 !!!");
    EXPECT_EQ(control->geometry(), before);
}

TEST(LabelLocking, RescaleRendersALockedLabelAnewAndKeepsItLocked) {
    LabelFixture f;
    f.Label->SetStr("Текст");
    // Paints the image that the lock then keeps.
    f.Label->Repaint();
    f.Label->SetLocked(true);
    EXPECT_EQ(f.Control->Bitmap().width(), 192);  // 1154 / 6
    const QImage before = f.Control->Bitmap();
    f.Label->BackColor = Qt::black;
    f.Label->Repaint();
    EXPECT_EQ(f.Control->Bitmap(), before);  // a locked label only shows its last image
    f.Place->SetScale(50);
    SheetFixture::Drain();
    EXPECT_TRUE(f.Label->Locked());
    EXPECT_EQ(f.Control->Bitmap().width(), 96);  // 1154 / 12
    EXPECT_EQ(f.Control->width(), 96);
    // The black set while locked appears only now, which shows that the rescale drew the label
    // again instead of shrinking the old image.
    EXPECT_EQ(f.Control->Bitmap().pixelColor(48, 10), QColor(Qt::black));
}

TEST(LabelLocking, LabelBuiltAndLockedOnAShownSheetStillShowsItsText) {
    // Built as a reader builds it, but on a sheet that is shown in a small window: the label
    // lies outside what the window shows, so the paint its creator asks for draws nothing
    // before the lock.
    QWidget window;
    window.resize(300, 300);
    SheetFixture sheet;
    sheet.View->setParent(&window);
    window.show();
    SheetFixture::Drain();
    TSheetLabel* label = sheet.Place->NewLabel();
    const TBrixLabel* control = sheet.ControlOf(*label);
    label->GridX = 2;
    label->GridY = 30;
    label->BackColor = QColor(255, 255, 0);
    label->SetStr("Текст");
    label->Repaint();
    // The label is locked before it has an image, so it still has to make its first one when it is
    // shown.
    label->SetLocked(true);
    SheetFixture::Drain();

    const QImage shot = sheet.View->grab().toImage();
    const QPoint inside = control->geometry().center();
    EXPECT_EQ(shot.pixelColor(inside), QColor(255, 255, 0));
    ASSERT_FALSE(control->Bitmap().isNull());
    EXPECT_EQ(control->Bitmap().pixelColor(control->width() - 5, control->height() - 5),
              QColor(255, 255, 0));

    // Still locked: ordinary repaints keep showing that image.
    label->BackColor = Qt::black;
    label->Repaint();
    sheet.View->grab();
    EXPECT_EQ(control->Bitmap().pixelColor(control->width() - 5, control->height() - 5),
              QColor(255, 255, 0));
}

TEST(LabelMouse, DoubleClickMakesItCurrentAndAsksTheHostToEdit) {
    LabelFixture f;
    f.Label->SetLocked(true);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Control, &click);
    // The lock stops repainting, not the mouse: the click still selects the label, and the edit
    // request arrives without a Drain.
    EXPECT_EQ(f.View->CurrentComponent, f.Control);
    EXPECT_EQ(f.Host.Edits, 1);
}

}  // namespace
}  // namespace platdoc
