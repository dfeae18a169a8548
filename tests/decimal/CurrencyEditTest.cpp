/*
 * Drives the decimal and currency edits with key presses, the clipboard and setters, and checks
 * the text shown, the value, the caret, the colour and the beeps. The text carries grouping marks
 * (1,234.50) while the value is plain (1234.50), so many tests check both. The marks come from
 * process-wide settings, which the fixture sets before each test and resets after it. The
 * clipboard is shared as well, so a test that pastes puts its own text there first. The last test
 * saves a picture of two fields and looks for red in the negative one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>

#include "Currency.h"
#include "ProcessSettings.h"
#include "QStringPrinter.h"
#include "ScriptedPrompt.h"

using namespace platdoc;

namespace {

// Counts the beeps instead of sounding them.
template <typename Base>
class Listening : public Base {
  public:
    using Base::Base;
    // Goes up by one for each refusal that sounds a beep; a silent refusal leaves it alone, and
    // the tests rely on that difference.
    int Beeps = 0;

  protected:
    void Beep() override { ++Beeps; }
};

using CurrencyEdit = Listening<TCurrencyEdit>;
using DecimalEdit = Listening<TCustomDecimalEdit>;

// Every edit test runs with grouping "," and point ".", whatever the machine's locale.
class CurrencyEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ProcessSettings::Instance().SetThousandSeparator(QLatin1Char(','));
        ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char('.'));
    }
    // Runs even when a test stops at a failed ASSERT, so separators changed in a test body do not
    // leak into the next one.
    void TearDown() override { ProcessSettings::Instance().ResetFromSystemLocale(); }

    // The clerk tabs into the field (all selected) and types.
    static void TypeInto(QLineEdit& edit, const QString& keys) {
        // With everything selected the first key replaces the old amount. Later keyClicks without
        // this helper go on from where the caret stands.
        edit.selectAll();
        QTest::keyClicks(&edit, keys);
    }

    static QColor TextColour(const QLineEdit& edit) { return edit.palette().color(QPalette::Text); }
};

// The two controls differ in their defaults: the decimal edit starts without fraction digits and
// lets them grow with the value, while the currency edit holds exactly two.
TEST_F(CurrencyEditTest, Defaults) {
    const QColor windowText = QApplication::palette().color(QPalette::Text);
    TCustomDecimalEdit decimal;
    TCurrencyEdit currency;
    EXPECT_EQ(decimal.Value(), "0");
    EXPECT_EQ(decimal.text(), "0");
    EXPECT_EQ(decimal.Precision(), 0);
    EXPECT_TRUE(decimal.ValueAutoResize());
    EXPECT_EQ(decimal.Alignment(), Qt::AlignLeft);
    EXPECT_EQ(decimal.FontColor_Negative(), windowText);
    EXPECT_TRUE(decimal.HasCommas());
    EXPECT_TRUE(decimal.UseRegionalSettings());
    EXPECT_EQ(decimal.ThousandSeparator(), QLatin1Char(','));
    EXPECT_EQ(decimal.DecimalSeparator(), QLatin1Char('.'));

    EXPECT_EQ(currency.Value(), "0.00");
    EXPECT_EQ(currency.text(), "0.00");
    EXPECT_EQ(currency.Precision(), 2);
    EXPECT_FALSE(currency.ValueAutoResize());
    EXPECT_EQ(currency.Alignment(), Qt::AlignRight);
    EXPECT_TRUE(currency.alignment() & Qt::AlignRight);
    EXPECT_EQ(currency.FontColor_Negative(), QColor(Qt::red));
    EXPECT_EQ(currency.FontColor_Positive(), windowText);
    EXPECT_EQ(currency.FontColor_Zero(), windowText);
    EXPECT_EQ(currency.CurrencyType(), ctRUB);
    // Reads the value by name through Qt's property system, which works only while Value stays a
    // declared property.
    EXPECT_EQ(currency.property("Value").toString(), "0.00");
}

TEST_F(CurrencyEditTest, TypingAnAmountGroupsAndFillsTheFraction) {
    CurrencyEdit edit;
    TypeInto(edit, QStringLiteral("1234.5"));
    EXPECT_EQ(edit.text(), "1,234.50");
    EXPECT_EQ(edit.Value(), "1234.50");
    // The caret stays before the filled-in zero at index 7, so a second fraction digit would
    // overtype that zero instead of being refused.
    EXPECT_EQ(edit.cursorPosition(), 7);  // after the 5
    EXPECT_EQ(edit.Beeps, 0);

    // The system's decimal separator typed as such is the point too.
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char(','));
    CurrencyEdit comma;
    // The control now shows "." while the process separator is ",", so the typed "," has to be
    // turned into the control's own mark.
    comma.SetDecimalSeparator(QLatin1Char('.'));
    TypeInto(comma, QStringLiteral("7,25"));
    EXPECT_EQ(comma.Value(), "7.25");
}

struct TDecimalMarkCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* Name;
    char ProcessSeparator;  // the process-wide decimal separator at the time of typing
    const char* Keys;
    const char* Value;
};

class CurrencyEditDecimalMark : public CurrencyEditTest,
                                public ::testing::WithParamInterface<TDecimalMarkCase> {};

// "," and "." both mark the fraction whatever the process-wide separator is (the document
// editor switches it to "." for the whole program).
TEST_P(CurrencyEditDecimalMark, EitherMarkStartsTheFraction) {
    // Runs after SetUp and overrides its point for this case; TearDown puts the system's separator
    // back.
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char(GetParam().ProcessSeparator));
    CurrencyEdit edit;
    // From here the control uses the two marks set below, so only the meaning of the typed key can
    // depend on the process separator.
    edit.SetUseRegionalSettings(false);
    edit.SetThousandSeparator(QLatin1Char(','));
    edit.SetDecimalSeparator(QLatin1Char('.'));
    TypeInto(edit, QString::fromUtf8(GetParam().Keys));
    EXPECT_EQ(edit.Value(), QString::fromUtf8(GetParam().Value));
    EXPECT_EQ(edit.Beeps, 0);
}

// In the last case the text already holds "," as grouping mark (1,234,567) when "," is typed, and
// the key must still start the fraction.
INSTANTIATE_TEST_SUITE_P(
    Marks, CurrencyEditDecimalMark,
    ::testing::Values(TDecimalMarkCase{"CommaUnderPoint", '.', "12,5", "12.50"},
                      TDecimalMarkCase{"CommaUnderComma", ',', "12,5", "12.50"},
                      TDecimalMarkCase{"PointUnderComma", ',', "12.5", "12.50"},
                      TDecimalMarkCase{"PointUnderPoint", '.', "12.5", "12.50"},
                      TDecimalMarkCase{"MillionsCommaUnderPoint", '.', "1234567,89", "1234567.89"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CurrencyEditTest, FractionDigitsOvertypeAndAFullFractionRefusesMore) {
    CurrencyEdit edit;
    edit.SetValue(QStringLiteral("1234.50"));
    edit.setCursorPosition(6);  // just after the point
    // The 7 replaces the 5 and the 8 replaces the 0, so the text keeps its length of 8. The caret
    // then stands at the end, where the 9 finds no digit to overtype.
    QTest::keyClicks(&edit, QStringLiteral("78"));
    EXPECT_EQ(edit.text(), "1,234.78");
    EXPECT_EQ(edit.cursorPosition(), 8);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), "1,234.78");
    EXPECT_EQ(edit.Beeps, 0);  // refused by the rules, not by the filter

    // A point where there is one already only moves the caret after it.
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("."));
    EXPECT_EQ(edit.text(), "1,234.78");
    EXPECT_EQ(edit.cursorPosition(), 6);
}

// A minus on zero changes nothing, so "-0.00" does not appear. On other amounts the minus key
// flips the sign, and plus makes the amount positive.
TEST_F(CurrencyEditTest, SignKeys) {
    CurrencyEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("-"));
    EXPECT_EQ(edit.text(), "0.00");
    EXPECT_EQ(edit.Value(), "0.00");

    edit.SetValue(QStringLiteral("5"));
    EXPECT_EQ(TextColour(edit), QApplication::palette().color(QPalette::Text));
    QTest::keyClicks(&edit, QStringLiteral("-"));
    EXPECT_EQ(edit.text(), "-5.00");
    EXPECT_EQ(edit.Value(), "-5.00");
    EXPECT_EQ(TextColour(edit), QColor(Qt::red));
    QTest::keyClicks(&edit, QStringLiteral("-"));
    EXPECT_EQ(edit.Value(), "5.00");
    // The minus makes it -5.00 and the plus brings back 5.00.
    QTest::keyClicks(&edit, QStringLiteral("-+"));
    EXPECT_EQ(edit.Value(), "5.00");
    EXPECT_EQ(edit.Beeps, 0);

    edit.SetFontColor_Positive(Qt::darkGreen);
    edit.SetFontColor_Zero(Qt::gray);
    // A new colour shows at once, without waiting for the next change of value.
    EXPECT_EQ(TextColour(edit), QColor(Qt::darkGreen));
    edit.SetValue(QStringLiteral("0"));
    EXPECT_EQ(TextColour(edit), QColor(Qt::gray));
}

TEST_F(CurrencyEditTest, ClearingGivesZeroAndANonNumberValueIsZero) {
    CurrencyEdit edit;
    edit.SetValue(QStringLiteral("12.34"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Value(), "0.00");
    EXPECT_EQ(edit.text(), "0.00");

    for (const char* text : {"12a", "1.2.3", "", "--1"}) {
        // Starting from 7 proves that the bad text really sets zero and does not merely leave an
        // earlier zero in place.
        edit.SetValue(QStringLiteral("7"));
        edit.SetValue(QString::fromUtf8(text));
        EXPECT_EQ(edit.Value(), "0.00") << text;
        EXPECT_EQ(edit.text(), "0.00") << text;
    }
    // The third fraction digit carries over: .895 becomes .90.
    edit.SetValue(QStringLiteral("1234567.895"));  // rounded into the fixed two digits
    EXPECT_EQ(edit.text(), "1,234,567.90");
}

TEST_F(CurrencyEditTest, FilterDropsOtherCharactersWithABeep) {
    CurrencyEdit edit;
    TypeInto(edit, QStringLiteral("1a2 3"));
    EXPECT_EQ(edit.Value(), "123.00");
    // One beep for the letter and one for the space; the digits around them still go in.
    EXPECT_EQ(edit.Beeps, 2);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.Beeps, 3);
    EXPECT_EQ(edit.Value(), "123.00");

    edit.setReadOnly(true);
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("9."));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // In a read-only field the 9, the point and Backspace each beep, which takes the count from 3
    // to 6.
    EXPECT_EQ(edit.Beeps, 6);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QStringLiteral("-"));
    // Delete and the minus key together add only one beep, and neither changes the value.
    EXPECT_EQ(edit.Beeps, 7);
    EXPECT_EQ(edit.Value(), "123.00");
}

// Marks belong to the layout and cannot be deleted: Backspace or Delete next to one only moves the
// caret across it. The positions count from 0 in "1,234.56", where the grouping mark is at 1 and
// the point at 5.
TEST_F(CurrencyEditTest, BackspaceAndDeleteStepOverMarks) {
    CurrencyEdit edit;
    edit.SetValue(QStringLiteral("1234.56"));  // 1,234.56
    edit.setCursorPosition(2);                 // after the grouping mark
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1,234.56");
    EXPECT_EQ(edit.cursorPosition(), 1);
    QTest::keyClick(&edit, Qt::Key_Delete);  // at the grouping mark
    EXPECT_EQ(edit.text(), "1,234.56");
    EXPECT_EQ(edit.cursorPosition(), 2);

    edit.setCursorPosition(5);  // before the point
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.cursorPosition(), 6);
    QTest::keyClick(&edit, Qt::Key_Backspace);  // right after the point
    EXPECT_EQ(edit.cursorPosition(), 5);
    EXPECT_EQ(edit.text(), "1,234.56");

    edit.setCursorPosition(8);  // end of the fraction
    // A deleted fraction digit turns into 0, since the fraction keeps its two places: .56 becomes
    // .50, then .00, and the caret moves left each time.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1,234.50");
    EXPECT_EQ(edit.cursorPosition(), 7);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1,234.00");
    EXPECT_EQ(edit.cursorPosition(), 6);

    edit.setCursorPosition(4);  // 1,23|4.00: an integer digit goes, the caret keeps its distance
    // The 3 goes and the grouping mark goes with it. The caret was 4 characters from the end of 8,
    // so in the new text of 6 it stands at 2.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "124.00");
    EXPECT_EQ(edit.cursorPosition(), 2);
}

// The order's amount: digits and one mark only, no more integer digits than the form holds,
// and every refusal tells its reason; a value the program sets is not held to the limit.
TEST_F(CurrencyEditTest, AnIntegerLimitRefusesMoreDigitsAndEveryRefusalSaysWhy) {
    const QString onlyDigits = QStringLiteral("Вводятся только цифры и один десятичный знак");
    const QString tooMany = QStringLiteral("Не более 13 цифр до десятичного знака");
    CurrencyEdit edit;
    edit.SetMaxIntegerDigits(13);
    QStringList reasons;
    edit.OnRefused = [&](const QString& reason) { reasons << reason; };
    // Three letters and twenty digits: the letters are refused for one reason, the last 7 digits
    // for the other, and 3 + 7 gives the 10 beeps.
    TypeInto(edit, QStringLiteral("abc12345678901234567890"));
    EXPECT_EQ(edit.Value(), "1234567890123.00");
    EXPECT_EQ(reasons.count(onlyDigits), 3);
    EXPECT_EQ(reasons.count(tooMany), 7);
    EXPECT_EQ(edit.Beeps, 10);
    // The limit counts integer digits only, so a full integer part still takes a point and a
    // fraction.
    QTest::keyClicks(&edit, QStringLiteral(".45"));
    EXPECT_EQ(edit.Value(), "1234567890123.45");

    reasons.clear();
    // The first text has 14 digits, one over the limit, and is refused whole. The second is no
    // number, and its reason quotes the pasted text.
    for (const QString& pasted : {QStringLiteral("12345678901234"), QStringLiteral("abc")}) {
        QApplication::clipboard()->setText(pasted);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(reasons, (QStringList{tooMany, QStringLiteral("Вставляемый текст не число: «abc»")}));
    EXPECT_EQ(edit.Value(), "1234567890123.45");

    edit.SetValue(QStringLiteral("123456789012345"));
    EXPECT_EQ(edit.Value(), "123456789012345.00");
}

TEST_F(CurrencyEditTest, PasteOnlyWhatMakesANumber) {
    CurrencyEdit edit;
    QApplication::clipboard()->setText(QStringLiteral("1,000.5"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1000.50");
    EXPECT_EQ(edit.Beeps, 0);

    // The text is refused as a whole: the leading 12 is not picked out of it, and the old value
    // stays although all of it was selected.
    QApplication::clipboard()->setText(QStringLiteral("12 рублей"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1000.50");
    EXPECT_EQ(edit.Beeps, 1);

    // More digits than the value holds are refused, not cut.
    QApplication::clipboard()->setText(QString(300, QLatin1Char('9')));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1000.50");
    EXPECT_EQ(edit.text(), "1,000.50");
    EXPECT_EQ(edit.Beeps, 2);

    // An amount from outside: the "," is its decimal mark, not the control's grouping mark.
    QApplication::clipboard()->setText(QStringLiteral("1234,05"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1234.05");
    // The escape takes exactly four hex digits, so the three zeros after it belong to the amount.
    // The non-breaking space is read as a grouping mark.
    QApplication::clipboard()->setText(QStringLiteral("1\u00A0000,5"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1000.50");
    // Two commas can be neither one decimal mark nor proper grouping, so the paste is refused with
    // the third beep.
    QApplication::clipboard()->setText(QStringLiteral("1,5,0"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1000.50");
    EXPECT_EQ(edit.Beeps, 3);
    edit.setReadOnly(true);
    QApplication::clipboard()->setText(QStringLiteral("5"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // Cutting must leave the clipboard alone too: it still holds the 5 and not the field's amount.
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "1000.50");
    EXPECT_EQ(QApplication::clipboard()->text(), "5");

    // The value the record hands over is read the same way.
    edit.SetValue(QStringLiteral("70,00"));
    EXPECT_EQ(edit.Value(), "70.00");
}

TEST_F(CurrencyEditTest, ChangeHandlersSeeEveryAcceptedChangeOnce) {
    TCurrencyEdit edit;
    QStringList seen;
    int changes = 0;
    edit.CurrencySetProc = [&](const QString& text) { seen << text; };
    edit.OnChange = [&] { ++changes; };
    edit.SetValue(QStringLiteral("1"));
    // Handlers get the amount in its final layout, 1.00, not the text that was passed in.
    EXPECT_EQ(seen, QStringList{QStringLiteral("1.00")});
    EXPECT_EQ(changes, 1);
    edit.SetValue(QStringLiteral("1.000"));  // the same value: nothing happens
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.AmountInWords(), "Один рубль 00 копеек");
    // Changes the words but not the amount, so it does not count as a change.
    edit.SetCurrencyType(ctUSD);
    EXPECT_EQ(edit.AmountInWords(), "Один доллар США 00 центов");

    TypeInto(edit, QStringLiteral("25"));
    EXPECT_EQ(seen.last(), "25.00");
    // One change from SetValue and one for each of the two typed digits.
    EXPECT_EQ(changes, 3);
}

TEST_F(CurrencyEditTest, AHandlerFailureIsShownNotThrownThroughTheToolkit) {
    ScopedScriptedPrompt prompt;
    TCurrencyEdit edit;
    QString words;
    // Sixteen integer digits are more than the words can spell, so AmountInWords throws inside the
    // handler. The error ends in the scripted prompt, and the typed amount is kept.
    edit.CurrencySetProc = [&](const QString&) { words = edit.AmountInWords(); };
    TypeInto(edit, QStringLiteral("1000000000000000"));
    EXPECT_EQ(edit.Value(), "1000000000000000.00");
    // The handler runs on each accepted key, so only the last box is looked at; back() needs a
    // history that is not empty.
    ASSERT_FALSE(prompt->History().empty());
    EXPECT_TRUE(prompt->History().back().Text.contains(QStringLiteral("прописью")));
}

// Here the number of fraction digits follows what is typed: .5, .50, then .501. Setting a
// precision of 2 afterwards rounds the value to 12345.50.
TEST_F(CurrencyEditTest, DecimalEditResizesItsValue) {
    DecimalEdit edit;
    TypeInto(edit, QStringLiteral("12345.5"));
    EXPECT_EQ(edit.text(), "12,345.5");
    EXPECT_EQ(edit.Value(), "12345.5");
    QTest::keyClicks(&edit, QStringLiteral("0"));  // a trailing zero may be typed on
    EXPECT_EQ(edit.text(), "12,345.50");
    QTest::keyClicks(&edit, QStringLiteral("1"));
    EXPECT_EQ(edit.Value(), "12345.501");

    edit.SetPrecision(2);
    EXPECT_EQ(edit.Value(), "12345.50");
    edit.SetHasCommas(false);
    EXPECT_EQ(edit.text(), "12345.50");
    // The control's own marks take effect although regional settings are on by default. Switching
    // those on again below brings back the "," and "." of the process.
    edit.SetDecimalSeparator(QLatin1Char(','));
    edit.SetThousandSeparator(QLatin1Char(' '));
    edit.SetHasCommas(true);
    EXPECT_EQ(edit.text(), "12 345,50");
    edit.SetUseRegionalSettings(true);
    EXPECT_EQ(edit.text(), "12,345.50");

    QApplication::clipboard()->setText(QString(256, QLatin1Char('7')));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), "12345.50");  // refused by the money reader: the value stays as it was
    EXPECT_EQ(edit.text(), "12,345.50");
    EXPECT_EQ(edit.Beeps, 1);

    // A point in a fixed layout without fraction digits is refused.
    TCustomDecimalEdit whole;
    whole.SetValueAutoResize(false);
    // Only the point is dropped, and the digit after it joins the integer part: 12.5 becomes 125.
    TypeInto(whole, QStringLiteral("12.5"));
    EXPECT_EQ(whole.Value(), "125");
}

TEST_F(CurrencyEditTest, SelectionIsClampedToTheText) {
    TCurrencyEdit edit;
    edit.SetValue(QStringLiteral("1234"));  // 1,234.00
    // The arguments are a start and an end, not a length: 2 and 5 select "234". A start below 0 or
    // an end past the text is pulled back to its edge, and an end of -1 means the end of the text.
    edit.SetSelection(-3, 100);
    EXPECT_EQ(edit.selectedText(), "1,234.00");
    edit.SetSelection(6, -1);
    EXPECT_EQ(edit.selectedText(), "00");
    edit.SetSelection(2, 5);
    EXPECT_EQ(edit.selectedText(), "234");
}

TEST_F(CurrencyEditTest, Screenshots) {
    QWidget window;
    // The layout and both fields are children of the window, which deletes them when it goes out
    // of scope.
    auto* layout = new QHBoxLayout(&window);
    auto* positive = new TCurrencyEdit(&window);
    auto* negative = new TCurrencyEdit(&window);
    layout->addWidget(positive);
    layout->addWidget(negative);
    positive->SetValue(QStringLiteral("1234567.5"));
    negative->SetValue(QStringLiteral("-98765.43"));
    window.resize(360, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    positive->clearFocus();  // the picture shows the fields as read, without a caret
    const QString folder = QStringLiteral(PLATDOC_SCREENSHOT_DIR);
    // Saving does not create folders, so the path has to exist before the picture is written.
    QDir().mkpath(folder);
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(folder + QStringLiteral("/currency-edit.png")));

    // The negative amount is drawn in red: some pixels of its field are strongly red.
    const QImage field = negative->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < field.height(); ++y) {
        for (int x = 0; x < field.width(); ++x) {
            const QColor c = field.pixelColor(x, y);
            // White background fails on green and blue, dark text on red. Smoothed glyph edges
            // blend into the background, so the test asks for more than 10 clearly red pixels and
            // not for an exact number.
            redPixels += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    EXPECT_GT(redPixels, 10);
}

}  // namespace
