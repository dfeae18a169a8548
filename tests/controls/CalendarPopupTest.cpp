/*
 * Operates the calendar popup of a date edit with simulated keys and mouse, and checks its date,
 * its cells, its place on the screen and what it assigns. The popup starts from the edit's value,
 * or from today if there is none, so a test sets the value before OpenPopup. Moving changes the
 * popup's date alone; Enter or releasing the mouse on a day assigns it to the edit, after which
 * the popup closes and is freed. Tests that wait for this hold the popup in a QPointer, which
 * becomes null on deletion.
 */
#include <gtest/gtest.h>
#include <QScreen>

#include "CalendarPopup.h"
#include "ControlsTestSupport.h"
#include "Exceptions.h"

using namespace platdoc;
using namespace platdoc::test;

namespace {

// Opens the popup of a shown form's edit by double click.
TfrmCalPop* OpenPopup(DateEditForm& form) {
    // The popup is fetched directly after the double click, so it has to open within the event and
    // not later from the event loop.
    QTest::mouseDClick(form.Edit, Qt::LeftButton, {}, QPoint(5, 5));
    return form.Edit->CalendarPopup();
}

QDate CurQDate(const TfrmCalPop* popup) {
    return QDateFromDateTime(popup->CurDate());
}

}  // namespace

struct MoveCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* Name;
    QDate From;
    Qt::Key Key;
    QDate To;
};

class CalendarKeys : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CalendarKeys, MoveTheCurrentDate) {
    const MoveCase& c = GetParam();
    DateEditForm form;
    form.Edit->SetValue(DateTimeFromQDate(c.From));
    ASSERT_TRUE(form.ShowActive());
    TfrmCalPop* popup = OpenPopup(form);
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, c.Key);
    EXPECT_EQ(CurQDate(popup), c.To);
    // FirstCell is the weekday of the 1st, with Monday as 1, and the days follow from there. 29
    // February 2000: the 1st was a Tuesday, so the first cell is 2 and the current one 2 + 29 - 1
    // = 30.
    EXPECT_EQ(popup->FirstCell(), QDate(c.To.year(), c.To.month(), 1).dayOfWeek());
    EXPECT_EQ(popup->CurCell(), popup->FirstCell() + c.To.day() - 1);
    EXPECT_EQ(form.Edit->Value(), DateTimeFromQDate(c.From)) << "moving assigns nothing";
    popup->close();
}

// The month keys move by a number of days and may skip a month. Page Down adds the length of the
// current month: 31 January 2000 plus 31 days is 2 March. Page Up subtracts the length of the
// previous one: 31 March less 29 days is 2 March. Home goes a year forward and End a year back, by
// 365 or 366 days, so that the day normally stays the same. Near the leap day it may not: 1 March
// 1999 goes 365 days to 29 February 2000, and 29 February 2000 goes 366 days to 1 March 2001.
INSTANTIATE_TEST_SUITE_P(
    Popup, CalendarKeys,
    ::testing::Values(
        MoveCase{"LeftAcrossMonth", QDate(2000, 3, 1), Qt::Key_Left, QDate(2000, 2, 29)},
        MoveCase{"RightAcrossYear", QDate(1999, 12, 31), Qt::Key_Right, QDate(2000, 1, 1)},
        MoveCase{"UpAWeek", QDate(2000, 3, 3), Qt::Key_Up, QDate(2000, 2, 25)},
        MoveCase{"DownAWeek", QDate(2000, 2, 25), Qt::Key_Down, QDate(2000, 3, 3)},
        MoveCase{"PageDownByThisMonth", QDate(2000, 1, 31), Qt::Key_PageDown, QDate(2000, 3, 2)},
        MoveCase{"PageUpByPreviousMonth", QDate(2000, 3, 31), Qt::Key_PageUp, QDate(2000, 3, 2)},
        MoveCase{"PageUpFromJanuary", QDate(2000, 1, 15), Qt::Key_PageUp, QDate(1999, 12, 15)},
        MoveCase{"HomeFromLeapFebruary", QDate(2000, 2, 15), Qt::Key_Home, QDate(2001, 2, 15)},
        MoveCase{"HomeIntoLeapMarch", QDate(2003, 3, 15), Qt::Key_Home, QDate(2004, 3, 15)},
        MoveCase{"HomeOntoLeapDay", QDate(1999, 3, 1), Qt::Key_Home, QDate(2000, 2, 29)},
        MoveCase{"HomeFromLeapDay", QDate(2000, 2, 29), Qt::Key_Home, QDate(2001, 3, 1)},
        MoveCase{"EndFromLeapMarch", QDate(2000, 3, 15), Qt::Key_End, QDate(1999, 3, 15)},
        MoveCase{"EndIntoLeapMarch", QDate(2001, 3, 15), Qt::Key_End, QDate(2000, 3, 15)},
        MoveCase{"EndIntoLeapFebruary", QDate(2001, 2, 15), Qt::Key_End, QDate(2000, 2, 15)}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.Name); });

TEST(CalendarPopup, MetricsFollowTheFontAndTheDayTableTheMonth) {
    DateEditForm form;
    form.Edit->SetValue(D(2000, 2, 15));  // 1 February 2000 was a Tuesday
    ASSERT_TRUE(form.ShowActive());
    TfrmCalPop* popup = OpenPopup(form);
    ASSERT_NE(popup, nullptr);
    const QFontMetrics metrics(popup->font());
    EXPECT_EQ(popup->CellW(), qRound(metrics.averageCharWidth() * 1.6));
    EXPECT_EQ(popup->RowH(), qRound(metrics.height() * 4.0 / 3.0));
    // Seven columns of three CellW make the 21, with a margin of 4 pixels on either side. The 42
    // day cells take six of the eight rows, the lowest ones.
    EXPECT_EQ(popup->size(), QSize(popup->CellW() * 21 + 8, popup->RowH() * 8 + 3));
    EXPECT_EQ(popup->CellRect(1).topLeft().x(), 4);
    // QRect::right() is the last column inside the rectangle, hence the + 1.
    EXPECT_EQ(popup->CellRect(7).right() + 1, popup->CellW() * 21 + 4);
    EXPECT_EQ(popup->CellRect(42).bottom(), popup->height() - 2);

    EXPECT_EQ(popup->FirstCell(), 2);
    EXPECT_EQ(popup->CurCell(), 16);
    // Cells before the 1st and after the last day give two blanks, and days below 10 are padded to
    // the same width. Cell 30 is the 29th, so 31 is the first one past the end of February.
    EXPECT_EQ(popup->DayText(1), QStringLiteral("  "));
    EXPECT_EQ(popup->DayText(2), QStringLiteral(" 1"));
    EXPECT_EQ(popup->DayText(30), QStringLiteral("29"));
    EXPECT_EQ(popup->DayText(31), QStringLiteral("  "));
    EXPECT_EQ(popup->CellAt(popup->CellRect(16).center()), 16);
    // x = 2 lies in the left margin; 0 means that no cell was hit.
    EXPECT_EQ(popup->CellAt(QPoint(2, popup->CellRect(16).center().y())), 0);
    popup->close();
}

TEST(CalendarPopup, HolidaysAreWeekendsAndTheFixedFeastDays) {
    // The list changes with 2005, and the cases on both sides of it pin that year: 5 January and 4
    // November are ordinary days in 2004 and holidays in 2005, while 2 May is one in 2003 but no
    // longer in 2005. All of these are weekdays. 9 March 2026 is the Monday after a feast day that
    // fell on a Sunday, and its false shows that the day off is not carried over.
    const std::pair<QDate, bool> cases[] = {
        {QDate(2001, 1, 1), true},
        {QDate(2001, 1, 2), true},
        {QDate(2001, 1, 3), false},
        {QDate(2001, 1, 7), true},
        {QDate(2001, 3, 8), true},
        {QDate(2001, 5, 1), true},
        {QDate(2001, 5, 2), true},
        {QDate(2001, 5, 9), true},
        {QDate(2001, 6, 12), true},
        {QDate(2001, 11, 7), true},
        {QDate(2001, 2, 23), false},
        {QDate(2001, 11, 8), false},
        {QDate(2001, 11, 10), true},
        {QDate(2001, 11, 11), true},
        {QDate(2001, 11, 12), false},
        // From 2005 on: 1 to 8 January, 23 February, 8 March, 1 and 9 May, 12 June, 4 November
        // (weekdays chosen, so that only the list decides).
        {QDate(2026, 1, 5), true},
        {QDate(2026, 1, 8), true},
        {QDate(2026, 1, 9), false},
        {QDate(2026, 2, 23), true},
        {QDate(2026, 3, 9), false},
        {QDate(2026, 5, 1), true},
        {QDate(2026, 5, 4), false},
        {QDate(2026, 6, 12), true},
        {QDate(2026, 11, 4), true},
        {QDate(2026, 11, 6), false},
        {QDate(2005, 1, 5), true},
        {QDate(2004, 1, 5), false},
        {QDate(2004, 11, 4), false},
        {QDate(2005, 11, 4), true},
        {QDate(2005, 5, 2), false},
        {QDate(2003, 5, 2), true}};
    for (const auto& [date, holiday] : cases) {
        EXPECT_EQ(TfrmCalPop::IsHoliday(DateTimeFromQDate(date)), holiday)
            << date.toString().toStdString();
    }
}

TEST(CalendarPopup, PlacedUnderTheEditOrAboveItAndInsideTheScreen) {
    const QRect screen(0, 0, 800, 600);
    const QSize size(176, 139);
    // One pixel right of the edit's left side and directly below it: 100 + 21 = 121. In the next
    // case 701 + 176 would pass the right border at 800, so x is pulled back to 623. With the edit
    // at 500, the lower end would be 521 + 139 = 660, beyond 600, so the popup goes above and ends
    // where the edit begins. At 440 the sum is exactly 600, which is still allowed.
    EXPECT_EQ(TfrmCalPop::PopupPosition(QRect(100, 100, 66, 21), size, screen), QPoint(101, 121));
    EXPECT_EQ(TfrmCalPop::PopupPosition(QRect(700, 100, 66, 21), size, screen),
              QPoint(800 - 176 - 1, 121));
    EXPECT_EQ(TfrmCalPop::PopupPosition(QRect(100, 500, 66, 21), size, screen),
              QPoint(101, 500 - 139));
    EXPECT_EQ(TfrmCalPop::PopupPosition(QRect(100, 440, 66, 21), size, screen), QPoint(101, 461))
        << "ending on the last pixel row still fits";

    // A real edit near the bottom of the screen.
    DateEditForm form;
    const QRect available = form.Window.screen()->geometry();
    // The space left below the edit must be smaller than the popup's height, or it would open
    // downwards.
    form.Window.move(available.left() + 50, available.bottom() - 80);
    ASSERT_TRUE(form.ShowActive());
    TfrmCalPop* popup = OpenPopup(form);
    ASSERT_NE(popup, nullptr);
    const QPoint editTop = form.Edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->geometry().bottom() + 1, editTop.y());
    EXPECT_EQ(popup->x(), editTop.x() + 1);
    popup->close();
}

TEST(CalendarPopup, StartsFromTodayWithoutAValueAndEscChangesNothing) {
    DateEditForm form;
    ASSERT_TRUE(form.ShowActive());
    QPointer<TfrmCalPop> popup = OpenPopup(form);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->CurDate(), Date());
    // Moves away from today first, so that Esc has a change to discard.
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return popup.isNull(); })) << "freed on close";
    EXPECT_EQ(form.Edit->Value(), NoDate);
}

TEST(CalendarPopup, EnterAssignsTheDateOrReportsABoundAndStaysOpen) {
    DateEditForm form;
    form.Edit->SetDateEnd(D(2000, 3, 31));
    form.Edit->SetValue(D(2000, 3, 30));
    ASSERT_TRUE(form.ShowActive());
    QPointer<TfrmCalPop> popup = OpenPopup(form);
    ASSERT_TRUE(popup);
    // A week on from 30 March is 6 April, past the upper bound. The popup lets the date go there;
    // the bound is checked only when Enter tries to assign it.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(form.Messages.size(), 1u);
    EXPECT_EQ(form.Messages[0], QStringLiteral("Дата больше верхней границы диапазона"));
    EXPECT_EQ(form.Edit->Beeps, 1);
    EXPECT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(form.Edit->Value(), D(2000, 3, 30));

    // Back to 30 March and on to the 29th, in the same popup, which must still work after the
    // refusal.
    QTest::keyClick(popup, Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Left);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(form.Edit->Value(), D(2000, 3, 29));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("29/03/2000"));
    EXPECT_TRUE(WaitFor([&] { return popup.isNull(); }));
}

TEST(CalendarPopup, MouseChoosesADayAndTheButtonsMoveMonthsAndYears) {
    DateEditForm form;
    form.Edit->SetValue(D(2000, 2, 15));
    ASSERT_TRUE(form.ShowActive());
    QPointer<TfrmCalPop> popup = OpenPopup(form);
    ASSERT_TRUE(popup);

    // Each step starts from the result of the one before, so the order matters; the four together
    // lead back to 15 February 2000, which the checks below rely on.
    const std::pair<TfrmCalPop::TTitleButton, QDate> buttons[] = {
        {TfrmCalPop::tbNextMonth, QDate(2000, 3, 15)},
        {TfrmCalPop::tbNextYear, QDate(2001, 3, 15)},
        {TfrmCalPop::tbPrevMonth, QDate(2001, 2, 15)},
        {TfrmCalPop::tbPrevYear, QDate(2000, 2, 15)}};
    for (const auto& [button, expected] : buttons) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->ButtonRect(button).center());
        EXPECT_EQ(CurQDate(popup), expected) << button;
    }
    // A press outside the day cells of the month does nothing; 1 Feb 2000 is in cell 2.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->CellRect(1).center());
    // The day cells begin below the second row, so this point, just past the first, lies above
    // them.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() / 2, popup->RowH() + 3));
    EXPECT_EQ(CurQDate(popup), QDate(2000, 2, 15));
    EXPECT_TRUE(popup->isVisible());

    // Press on the 3rd, drag over the 31st (outside February) to the 10th, release there.
    QTest::mousePress(popup, Qt::LeftButton, {}, popup->CellRect(4).center());
    EXPECT_EQ(CurQDate(popup), QDate(2000, 2, 3));
    // The date stays on the 3rd while the mouse is over a cell without a day, and follows again at
    // the next valid one.
    QTest::mouseMove(popup, popup->CellRect(32).center());
    EXPECT_EQ(CurQDate(popup), QDate(2000, 2, 3));
    QTest::mouseMove(popup, popup->CellRect(11).center());
    EXPECT_EQ(CurQDate(popup), QDate(2000, 2, 10));
    // Pressing and dragging only move the popup's date; the edit gets it on release.
    EXPECT_EQ(form.Edit->Value(), D(2000, 2, 15));
    QTest::mouseRelease(popup, Qt::LeftButton, {}, popup->CellRect(11).center());
    EXPECT_EQ(form.Edit->Value(), D(2000, 2, 10));
    EXPECT_TRUE(WaitFor([&] { return popup.isNull(); }));
}

TEST(CalendarPopup, ClosesWhenItLosesActivation) {
    DateEditForm form;
    form.Edit->SetValue(D(2000, 2, 15));
    ASSERT_TRUE(form.ShowActive());
    QPointer<TfrmCalPop> popup = OpenPopup(form);
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, Qt::Key_Right);
    // Negative coordinates lie outside the popup. Such a click closes it and drops the move to the
    // 16th.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(WaitFor([&] { return popup.isNull(); }));
    EXPECT_EQ(form.Edit->Value(), D(2000, 2, 15));

    // The first popup has been freed, so the edit must create another one.
    popup = OpenPopup(form);
    ASSERT_TRUE(popup);
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    // The popup itself may be freed later, hence the wait.
    QApplication::sendEvent(popup, &deactivate);
    EXPECT_TRUE(WaitFor([&] { return popup.isNull(); })) << "another window became active";
}
