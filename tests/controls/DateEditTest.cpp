/*
 * Drives the date edit with simulated keys, mouse clicks, clipboard and focus changes, and checks
 * its text, value, caret, beeps and messages. Typing only changes the masked text and marks it
 * modified. Enter, leaving the edit, stepping with an arrow or reading Value() then tries to turn
 * that text into a date. A refusal beeps, calls OnInvalidDate and leaves the text modified, so a
 * later Value() read tries again and beeps again. For this reason the order of checks matters:
 * beep and message counts are read before Value() wherever the text may still be bad.
 */
#include <gtest/gtest.h>
#include <QClipboard>
#include <QLineEdit>

#include "CalendarPopup.h"
#include "ControlsTestSupport.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "ProcessSettings.h"

using namespace platdoc;
using namespace platdoc::test;

namespace {

// The same wording is expected on both routes of refusal: as the text of the EConvertError that
// SetValue throws, and as the message handed to OnInvalidDate for typed dates.
const QString BelowRange = QStringLiteral("Дата меньше нижней границы диапазона");
const QString AboveRange = QStringLiteral("Дата больше верхней границы диапазона");

// Types text from the start of the mask, as a clerk would after pressing Home.
void TypeFromStart(QWidget* edit, const QString& keys) {
    // Keys overwrite the mask in place from position 0, so a short string leaves the rest as it
    // was: "17" typed over 02/06/1999 gives 17/06/1999.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, keys);
}

}  // namespace

// The settings object is shared by the whole process. A different format is put in first, so that
// the change made by creating the edit can be seen, and the system's format is restored at the end
// so later tests don't inherit dd/mm/yyyy.
TEST(DateEdit, NewEditShowsTheMaskAndSetsTheProgramDateFormat) {
    ProcessSettings::Instance().SetShortDateFormat(QStringLiteral("M/d/yy"));
    DateEditForm form;
    EXPECT_EQ(form.Edit->text(), QStringLiteral("__/__/____"));
    EXPECT_EQ(form.Edit->Value(), NoDate);
    EXPECT_EQ(ProcessSettings::Instance().ShortDateFormat(), QStringLiteral("dd/mm/yyyy"));
    ProcessSettings::Instance().ResetFromSystemLocale();
}

// The value is a day number with the time as its fraction, so 0.75 is 18:00. Reading Value() must
// return the fraction too, which shows that unmodified text is not parsed back into the value.
TEST(DateEdit, ValueIsShownAsDayMonthYearAndSpaceClearsIt) {
    DateEditForm form;
    form.Edit->SetValue(D(1998, 5, 1) + 0.75);  // a time of day is kept but not shown
    EXPECT_EQ(form.Edit->text(), QStringLiteral("01/05/1998"));
    EXPECT_EQ(form.Edit->Day(), 1);
    EXPECT_EQ(form.Edit->Month(), 5);
    EXPECT_EQ(form.Edit->Year(), 1998);
    EXPECT_EQ(form.Edit->Value(), D(1998, 5, 1) + 0.75);

    // Space empties all the fields at once, and the value becomes NoDate without Enter. Day() then
    // reports 0 rather than a part of the old date.
    QTest::keyClick(form.Edit, Qt::Key_Space);
    EXPECT_EQ(form.Edit->text(), QStringLiteral("__/__/____"));
    EXPECT_EQ(form.Edit->Value(), NoDate);
    EXPECT_EQ(form.Edit->Day(), 0);
}

// The mask has ten positions, 0 to 9, with separators at 2 and 5. The static search functions are
// checked first, then the keys that should land on the same positions.
TEST(DateEdit, CaretSkipsTheSeparators) {
    struct Case {
        int From;
        int Next;
        int Prev;
    };
    // Next: at or after; running past 9 searches back. Prev: at or before; below 0 forwards.
    const Case cases[] = {{-1, 0, 0}, {0, 0, 0}, {1, 1, 1},  {2, 3, 1},
                          {5, 6, 4},  {9, 9, 9}, {10, 9, 9}, {12, 9, 9}};
    // From separator 2 the forward search gives 3 and the backward one 1. Outside the mask both
    // directions end on the nearest editable end: -1 gives 0, and 10 or 12 gives 9.
    for (const Case& c : cases) {
        EXPECT_EQ(TCustomDateEdit::NextEditablePos(c.From), c.Next) << c.From;
        EXPECT_EQ(TCustomDateEdit::PrevEditablePos(c.From), c.Prev) << c.From;
    }

    DateEditForm form;
    form.Edit->SetValue(D(1999, 12, 31));
    QTest::keyClick(form.Edit, Qt::Key_Home);
    EXPECT_EQ(form.Edit->CaretPos(), 0);
    QTest::keyClick(form.Edit, Qt::Key_Left);
    EXPECT_EQ(form.Edit->CaretPos(), 0);
    // The first Right goes from 0 to 1; the second would reach separator 2 and so lands on 3.
    QTest::keyClick(form.Edit, Qt::Key_Right);
    QTest::keyClick(form.Edit, Qt::Key_Right);
    EXPECT_EQ(form.Edit->CaretPos(), 3);
    QTest::keyClick(form.Edit, Qt::Key_End);
    EXPECT_EQ(form.Edit->CaretPos(), 9);
    QTest::keyClick(form.Edit, Qt::Key_Right);
    EXPECT_EQ(form.Edit->CaretPos(), 9);
    // The edit keeps its own caret position beside Qt's cursor, and the two have to agree, with no
    // selection left behind.
    EXPECT_EQ(form.Edit->cursorPosition(), 9);
    EXPECT_FALSE(form.Edit->hasSelectedText());
}

// Neither key removes a digit. From 9, Backspace goes to 8, two Deletes go on to 7 and 6, and the
// last Backspace skips separator 5 and stops at 4. The text must stay unmodified, or the next
// Value() read would parse it.
TEST(DateEdit, BackspaceAndDeleteOnlyMoveTheCaret) {
    DateEditForm form;
    form.Edit->SetValue(D(1999, 12, 31));
    QTest::keyClick(form.Edit, Qt::Key_End);
    QTest::keyClick(form.Edit, Qt::Key_Backspace);
    EXPECT_EQ(form.Edit->CaretPos(), 8);
    QTest::keyClick(form.Edit, Qt::Key_Delete);
    QTest::keyClick(form.Edit, Qt::Key_Delete);
    EXPECT_EQ(form.Edit->CaretPos(), 6);
    QTest::keyClick(form.Edit, Qt::Key_Backspace);
    EXPECT_EQ(form.Edit->CaretPos(), 4);
    EXPECT_EQ(form.Edit->text(), QStringLiteral("31/12/1999"));
    EXPECT_FALSE(form.Edit->isModified());
    EXPECT_EQ(form.Edit->Beeps, 0);
}

// Each digit is judged by its position alone, not by its neighbours: 9 is fine at position 1 even
// after a 3, so 39 can be typed as a day and is only caught when the text is parsed.
TEST(DateEdit, DigitsAreAcceptedOrRefusedByPosition) {
    struct Case {
        int Pos;
        char Ch;
        bool Accepted;
    };
    const Case cases[] = {{0, '3', true},  {0, '4', false}, {1, '9', true},   {3, '1', true},
                          {3, '2', false}, {4, '9', true},  {6, '0', true},   {9, '9', true},
                          {2, '1', false}, {5, '1', false}, {10, '1', false}, {1, 'a', false}};
    // Separators 2 and 5 and position 10, just past the mask, take no character, not even a digit.
    for (const Case& c : cases) {
        EXPECT_EQ(TCustomDateEdit::IsCharAccepted(c.Pos, QLatin1Char(c.Ch)), c.Accepted)
            << c.Pos << " " << c.Ch;
    }

    DateEditForm form;
    QTest::keyClick(form.Edit, Qt::Key_Home);
    // A refused key beeps and changes neither the text nor the caret, so the right digit can
    // follow at once.
    QTest::keyClick(form.Edit, '4');
    EXPECT_EQ(form.Edit->Beeps, 1);
    EXPECT_EQ(form.Edit->text(), QStringLiteral("__/__/____"));
    EXPECT_EQ(form.Edit->CaretPos(), 0);
    QTest::keyClick(form.Edit, '3');
    EXPECT_EQ(form.Edit->text(), QStringLiteral("3_/__/____"));
    EXPECT_EQ(form.Edit->CaretPos(), 1);
    QTest::keyClick(form.Edit, '1');
    EXPECT_EQ(form.Edit->CaretPos(), 3);  // jumped over the separator
    // With the caret on the first month digit, 2 is refused, and then the letter x. Together with
    // the earlier 4 that makes three beeps.
    QTest::keyClick(form.Edit, '2');
    QTest::keyClick(form.Edit, 'x');
    EXPECT_EQ(form.Edit->Beeps, 3);
    EXPECT_EQ(form.Edit->text(), QStringLiteral("31/__/____"));
    EXPECT_TRUE(form.Edit->isModified());
    // This read parses the modified text. The day 31 is a number, but the month is still "__",
    // which is the part the message quotes. The beeps were counted above because this failure
    // would add one.
    EXPECT_EQ(form.Edit->Value(), NoDate) << "half-typed text is refused, the value stays";
    ASSERT_EQ(form.Messages.size(), 1u);
    EXPECT_EQ(form.Messages[0], QStringLiteral("\"__\" не является целым числом"));
}

struct ParseCase {
    const char* Name;
    const char* Typed;    // digits typed from position 0
    TDateTime Expected;   // NoDate: refused
    const char* Message;  // the refusal's text
};

// One body serves both outcomes; Expected decides which branch of the test runs.
class DateEditParsing : public ::testing::TestWithParam<ParseCase> {};

// The edit starts from a valid date, so a refusal can be told from an edit that was simply empty.
// The typed text is saved before Enter to show afterwards that it wasn't replaced.
TEST_P(DateEditParsing, EnterCommitsOrReportsTheTypedText) {
    const ParseCase& c = GetParam();
    DateEditForm form;
    form.Edit->SetValue(D(2001, 1, 1));
    TypeFromStart(form.Edit, QString::fromUtf8(c.Typed));
    const QString typedText = form.Edit->text();
    QTest::keyClick(form.Edit, Qt::Key_Return);
    if (c.Expected != NoDate) {
        EXPECT_TRUE(form.Messages.empty());
        EXPECT_EQ(form.Edit->Value(), c.Expected);
        EXPECT_FALSE(form.Edit->isModified());
        EXPECT_EQ(form.Edit->Beeps, 0);
    } else {
        ASSERT_EQ(form.Messages.size(), 1u);
        EXPECT_EQ(form.Messages[0], QString::fromUtf8(c.Message));
        // Exactly one beep, from Enter, also proves that every digit got past the check by
        // position and that only the finished date was refused.
        EXPECT_EQ(form.Edit->Beeps, 1);
        EXPECT_EQ(form.Edit->text(), typedText) << "the typed text stays for mending";
        // PrevValue() is read here because Value() would parse the bad text again, with another
        // beep and message. The previous value is still the NoDate from before the first SetValue,
        // so the refused date didn't shift the history.
        EXPECT_EQ(form.Edit->PrevValue(), NoDate);
        // Digits typed after the message start the date again from its first digit.
        EXPECT_EQ(form.Edit->CaretPos(), 0);
        // No Home is pressed: the eight digits fit only because the refusal put the caret back to
        // 0. The message count staying at 1 shows that the second Enter succeeded.
        QTest::keyClicks(form.Edit, QStringLiteral("15031998"));
        QTest::keyClick(form.Edit, Qt::Key_Return);
        EXPECT_EQ(form.Messages.size(), 1u);
        EXPECT_EQ(form.Edit->Value(), D(1998, 3, 15));
    }
}

// Up and Down move the date a day, across months and within the range; F4 and Alt+Down open
// the calendar.
TEST(DateEdit, ArrowsStepTheDayAndF4OrAltDownOpensTheCalendar) {
    // 2000 is a leap year, so two steps up from 28 February pass through the 29th and reach 1
    // March, which is also the end of the range.
    DateEditForm form;
    form.Edit->SetDateEnd(D(2000, 3, 1));
    form.Edit->SetValue(D(2000, 2, 28));
    QTest::keyClick(form.Edit, Qt::Key_Up);
    EXPECT_EQ(form.Edit->text(), QStringLiteral("29/02/2000"));
    QTest::keyClick(form.Edit, Qt::Key_Up);
    EXPECT_EQ(form.Edit->Value(), D(2000, 3, 1));
    QTest::keyClick(form.Edit, Qt::Key_Up);  // past the range's end
    EXPECT_EQ(form.Edit->Value(), D(2000, 3, 1));
    ASSERT_EQ(form.Messages.size(), 1u);
    EXPECT_EQ(form.Messages[0], AboveRange);
    EXPECT_EQ(form.Edit->Beeps, 1);
    QTest::keyClick(form.Edit, Qt::Key_Down);
    QTest::keyClick(form.Edit, Qt::Key_Down);
    EXPECT_EQ(form.Edit->Value(), D(2000, 2, 28));
    // Typed text is taken first, then stepped.
    TypeFromStart(form.Edit, QStringLiteral("31012000"));
    // The typed 31/01/2000 has not been committed by Enter. Up commits it and adds a day, which
    // crosses into February; stepping the old value would have given 29 February.
    QTest::keyClick(form.Edit, Qt::Key_Up);
    EXPECT_EQ(form.Edit->Value(), D(2000, 2, 1));

    // Each round starts by checking that no popup exists, so the one from the round before must be
    // gone. Closing it isn't enough: a posted deletion has to be delivered here, as no event loop
    // is running to do it.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        EXPECT_EQ(form.Edit->CalendarPopup(), nullptr);
        QTest::keyClick(form.Edit, key, modifiers);
        ASSERT_NE(form.Edit->CalendarPopup(), nullptr);
        EXPECT_TRUE(form.Edit->CalendarPopup()->isVisible());
        form.Edit->CalendarPopup()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The leap day cases differ only in the century rule: 2000 divides by 400 and has 29 February,
// 1900 doesn't. In every refused case each digit is allowed at its position. The name of each case
// becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateEditParsing,
    ::testing::Values(ParseCase{"Plain", "15031998", D(1998, 3, 15), ""},
                      ParseCase{"LeapDay2000", "29022000", D(2000, 2, 29), ""},
                      ParseCase{"Feb31", "31021999", NoDate, "Неверная дата"},
                      ParseCase{"LeapDay1900", "29021900", NoDate, "Неверная дата"},
                      ParseCase{"Month13", "01131999", NoDate, "Неверная дата"},
                      ParseCase{"DayZero", "00121999", NoDate, "Неверная дата"},
                      ParseCase{"YearZero", "01010000", NoDate, "Неверная дата"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.Name); });

// A date set by code is refused with an exception, a typed one with a beep and a message. Both
// limits belong to the range, and NoDate passes whatever the limits are.
TEST(DateEdit, BoundsRefuseDatesOutsideTheRange) {
    DateEditForm form;
    form.Edit->SetDateStart(D(1998, 1, 1));
    form.Edit->SetDateEnd(D(1998, 12, 31));
    form.Edit->SetValue(D(1998, 6, 1));
    const std::pair<TDateTime, QString> outside[] = {{D(1997, 12, 31), BelowRange},
                                                     {D(1999, 1, 1), AboveRange}};
    for (const auto& [date, message] : outside) {
        try {
            form.Edit->SetValue(date);
            ADD_FAILURE() << "no error for " << date;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    form.Edit->SetValue(D(1998, 1, 1));  // the bounds themselves are inside
    form.Edit->SetValue(D(1998, 12, 31));
    form.Edit->SetValue(NoDate);  // no date is always allowed

    // Typed out of range: reported, the value stays.
    form.Edit->SetValue(D(1998, 6, 1));
    TypeFromStart(form.Edit, QStringLiteral("31121997"));
    QTest::keyClick(form.Edit, Qt::Key_Return);
    // The message count is checked before Value() is read, since the out-of-range text is still in
    // the edit and the read reports it again.
    ASSERT_EQ(form.Messages.size(), 1u);
    EXPECT_EQ(form.Messages[0], BelowRange);
    EXPECT_EQ(form.Edit->Value(), D(1998, 6, 1));
    EXPECT_EQ(form.Edit->Beeps, 2) << "Enter and the Value read both beep";
}

TEST(DateEdit, ChainedPairKeepsTheRangeInOrder) {
    // The window is declared before the edits, so they are destroyed first and detach themselves;
    // otherwise the window would delete children that live on the stack.
    QWidget window;
    TDateEdit start(&window);
    TDateEdit end(&window);
    // The link is set from both sides, as each edit pushes the other: the start moves its slave
    // later, the end moves its master earlier.
    start.SetSlaveDateEdit(&end);
    end.SetMasterDateEdit(&start);
    start.SetValue(D(1998, 7, 1));
    end.SetValue(D(1998, 7, 1));

    // 5 July is after the end of 1 July, so the end is pulled up to the same day. Setting the end
    // to 1 June below pulls the start down in the same way.
    start.SetValue(D(1998, 7, 5));
    EXPECT_EQ(end.Value(), D(1998, 7, 5));
    EXPECT_EQ(end.text(), QStringLiteral("05/07/1998"));
    end.SetValue(D(1998, 6, 1));
    EXPECT_EQ(start.Value(), D(1998, 6, 1));
    // Inside the range nothing moves; clearing one end never drags the other.
    end.SetValue(D(1998, 8, 1));
    EXPECT_EQ(start.Value(), D(1998, 6, 1));
    start.SetValue(NoDate);
    EXPECT_EQ(end.Value(), D(1998, 8, 1));

    {
        // The inner block destroys the new partner while the start still points to it. The pointer
        // must then read as null, and the next SetValue must not follow it.
        TDateEdit gone(&window);
        start.SetSlaveDateEdit(&gone);
    }
    EXPECT_EQ(start.SlaveDateEdit(), nullptr);
    start.SetValue(D(2000, 1, 1));  // a destroyed partner is forgotten, not touched
}

// Esc has two stages. With modified text it only restores the display of the current value; with
// unmodified text it swaps the current and previous values, so pressing it twice returns to where
// it began.
TEST(DateEdit, EscDiscardsTypingThenGoesBackToThePreviousValue) {
    DateEditForm form;
    form.Edit->SetValue(D(1998, 5, 1));
    form.Edit->SetValue(D(1999, 6, 2));
    TypeFromStart(form.Edit, QStringLiteral("17"));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("17/06/1999"));

    QTest::keyClick(form.Edit, Qt::Key_Escape);
    EXPECT_EQ(form.Edit->text(), QStringLiteral("02/06/1999"));
    EXPECT_FALSE(form.Edit->isModified());
    EXPECT_EQ(form.Edit->Value(), D(1999, 6, 2));

    QTest::keyClick(form.Edit, Qt::Key_Escape);
    EXPECT_EQ(form.Edit->Value(), D(1998, 5, 1));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("01/05/1998"));
    QTest::keyClick(form.Edit, Qt::Key_Escape);  // and back again
    EXPECT_EQ(form.Edit->Value(), D(1999, 6, 2));
}

TEST(DateEdit, ReadOnlyEditTypesNothingButStillMovesAndCopies) {
    DateEditForm form;
    form.Edit->SetValue(D(1999, 6, 2));
    form.Edit->setReadOnly(true);
    // Both the digit and the clearing space are ignored without a beep, and the caret doesn't
    // advance.
    TypeFromStart(form.Edit, QStringLiteral("1 "));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("02/06/1999"));
    EXPECT_EQ(form.Edit->Value(), D(1999, 6, 2));
    EXPECT_EQ(form.Edit->Beeps, 0);
    EXPECT_EQ(form.Edit->CaretPos(), 0);

    form.Edit->selectAll();
    QTest::keyClick(form.Edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("02/06/1999"));
    QTest::mouseDClick(form.Edit, Qt::LeftButton);
    EXPECT_EQ(form.Edit->CalendarPopup(), nullptr);
}

// The day comes first, so 07/11/2003 is 7 November, not 11 July. Pasting only marks the text
// modified; the Value() read does the parsing.
TEST(DateEdit, PastedTextIsParsedByPosition) {
    DateEditForm form;
    QApplication::clipboard()->setText(QStringLiteral("07/11/2003"));
    form.Edit->selectAll();
    QTest::keyClick(form.Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(form.Edit->isModified());
    EXPECT_EQ(form.Edit->Value(), D(2003, 11, 7));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("07/11/2003"));

    // Cut leaves a short text; typing fills the mask in again rather than running off its end.
    form.Edit->selectAll();
    QTest::keyClick(form.Edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(form.Edit->text(), QString());
    QTest::keyClicks(form.Edit, QStringLiteral("2"));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("2_/__/____"));
}

TEST(DateEdit, LeavingCommitsAndAFailureKeepsTheFocus) {
    DateEditForm form;
    // The second field is declared after the form, so it is destroyed before the window that is
    // its parent.
    QLineEdit other(&form.Window);
    other.setGeometry(10, 50, 90, 21);
    // Focus events reach the edits only while their window is active, and the commit on leaving
    // depends on them.
    ASSERT_TRUE(form.ShowActive());
    ASSERT_TRUE(form.Edit->hasFocus());

    TypeFromStart(form.Edit, QStringLiteral("24121999"));
    other.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.Edit->Value(), D(1999, 12, 24));
    EXPECT_TRUE(other.hasFocus());

    form.Edit->setFocus(Qt::TabFocusReason);
    TypeFromStart(form.Edit, QStringLiteral("31022000"));
    // The message and beep come at once, during the focus change. The focus itself may return only
    // after events are processed, so it is waited for.
    other.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.Messages.size(), 1u);
    EXPECT_EQ(form.Edit->Beeps, 1);
    EXPECT_TRUE(WaitFor([&] { return form.Edit->hasFocus(); }));
    EXPECT_EQ(form.Edit->text(), QStringLiteral("31/02/2000"));
}

TEST(DateEdit, MousePressPutsTheCaretOnAnEditableCharacter) {
    DateEditForm form;
    form.Edit->SetValue(D(1999, 12, 31));
    ASSERT_TRUE(form.ShowActive());
    // The middle of character i lies halfway between the boundaries i and i + 1.
    auto middleOf = [&](int index) {
        // Measuring moves Qt's cursor, so the click has to come afterwards and set it anew. For
        // character 9 the right-hand boundary is 10, the end of the text.
        form.Edit->setCursorPosition(index);
        const int left = form.Edit->cursorRect().center().x();
        form.Edit->setCursorPosition(index + 1);
        const int right = form.Edit->cursorRect().center().x();
        return QPoint((left + right) / 2, form.Edit->height() / 2);
    };
    // A click on a separator goes to the digit before it, 2 to 1 and 5 to 4, as PrevEditablePos
    // does; digits keep the caret where they were clicked.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 1}, {4, 4}, {5, 4}, {7, 7}, {9, 9}};
    for (const auto& [character, caret] : cases) {
        const QPoint at = middleOf(character);
        QTest::mouseClick(form.Edit, Qt::LeftButton, {}, at);
        EXPECT_EQ(form.Edit->CaretPos(), caret) << character;
        EXPECT_EQ(form.Edit->cursorPosition(), caret) << character;
    }
}
