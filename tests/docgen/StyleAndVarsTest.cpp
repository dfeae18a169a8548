/*
 * Exercises styles, variable and query lists, line-based text and date parsing on objects built in
 * memory, with no template file or database. Most cases fill a list or text by hand, call one
 * function and compare the result with literal values; failed lookups are read back from a
 * diagnostics object. The date cases depend on process-wide settings, so their fixture sets the
 * format and separator before a case runs and resets them after it.
 */
#include <gtest/gtest.h>

#include "Diagnostics.h"
#include "Exceptions.h"
#include "ProcessSettings.h"
#include "ScriptedPrompt.h"
#include "Style.h"
#include "Text.h"
#include "TextBox.h"
#include "VarsObj.h"

using namespace platdoc;

namespace {

TEST(Style, NewStyleHasTheDefaults) {
    const TStyle style;
    EXPECT_EQ(style.Name, QStringLiteral("Normal"));
    EXPECT_EQ(style.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(style.Font.Size, 10);
    EXPECT_EQ(style.BackColor, QColor(Qt::white));
    // rgb() carries alpha in its top byte, so the mask leaves 0xFFFFFF, which is 16777215.
    EXPECT_EQ(style.BackColor.rgb() & 0xFFFFFF, 16777215u);
    EXPECT_EQ(style.FrameColor, QColor(Qt::black));
    EXPECT_DOUBLE_EQ(static_cast<double>(style.LineSpacing), 0.1);
    EXPECT_EQ(style.Alignment, 0);
}

TEST(Style, LookupIsExactAndTheFirstOfEqualNamesWins) {
    TStyleList styles;
    for (const char* name : {"Bold", "bold", "Bold"}) {
        styles.push_back(std::make_unique<TStyle>());
        styles.back()->Name = QString::fromUtf8(name);
    }
    // Comparing pointers tells the first "Bold" from the third, which has the same name.
    EXPECT_EQ(FindStyle(styles, QStringLiteral("Bold")), styles[0].get());
    EXPECT_EQ(FindStyle(styles, QStringLiteral("bold")), styles[1].get());
    EXPECT_EQ(FindStyle(styles, QStringLiteral("BOLD")), nullptr);
}

TEST(Style, ApplyingSetsAlignmentOnlyWhenAsked) {
    TStyle style;
    style.FrameColor = Qt::red;
    style.BackColor = Qt::yellow;
    style.Font.Name = QStringLiteral("Liberation Serif");
    style.Font.Size = 14;
    style.Font.Style = fsBold;
    style.Font.PixelsPerInch = 96;
    style.LineSpacing = 0.5;
    style.Alignment = taCenter;
    TTextBox cell;
    // Differs from the style's 96, so copying the whole font over the cell would show up below.
    cell.Font.PixelsPerInch = 600;
    ApplyStyle(style, cell, false);
    EXPECT_EQ(cell.FrameColor, QColor(Qt::red));
    EXPECT_EQ(cell.BackColor, QColor(Qt::yellow));
    EXPECT_EQ(cell.Font.Name, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(cell.Font.Size, 14);
    EXPECT_EQ(cell.Font.Style, fsBold);
    EXPECT_EQ(cell.Font.PixelsPerInch, 600) << "the cell keeps its resolution";
    EXPECT_DOUBLE_EQ(static_cast<double>(cell.LineSpacing), 0.5);
    // The style asks for taCenter, so a left-justified cell proves that the false flag kept the
    // cell's own alignment.
    EXPECT_EQ(cell.Alignment, taLeftJustify);
    ApplyStyle(style, cell, true);
    EXPECT_EQ(cell.Alignment, taCenter);
}

TEST(VarList, FindByNameIsExactAndTellsWhenMissing) {
    TDiagnostics found;
    TVarList list(true);
    for (const char* name : {"Sum", "sum", "Sum"}) {
        auto* var = new TVar;
        var->Name = QString::fromUtf8(name);
        list.Add(var);
    }
    EXPECT_EQ(list.FindByName(QStringLiteral("sum"), &found), list[1]);
    EXPECT_EQ(list.FindByName(QStringLiteral("Sum"), &found), list[0]);
    EXPECT_TRUE(found.List().empty());
    // Names are not trimmed: the leading blank makes this a miss. The list was empty until here,
    // so the single warning comes from this lookup.
    EXPECT_EQ(list.FindByName(QStringLiteral(" Sum"), &found), nullptr);
    ASSERT_EQ(found.List().size(), 1u);
    EXPECT_EQ(found.List()[0].Severity, TSeverity::Warning);
    EXPECT_EQ(found.List()[0].Message, QStringLiteral("Не найдено поле \" Sum\" !"));
}

TEST(VarList, QueryWithoutOutputVariablesHasNoRowCount) {
    TQue query;
    // The count comes from the values of the output variables; with none there is nothing to
    // count, and the call throws instead of returning 0.
    EXPECT_THROW(query.RowCount(), Exception);
    query.OutVars.Add(new TVar);
    query.OutVars[0]->Values << "a"
                             << "b";
    EXPECT_EQ(query.RowCount(), 2);
}

TEST(TextLines, TabsBecomeBlanksBelowTheFirstLineAndTextJoinsByCrLf) {
    TText text;
    text.SetItems({"a\tb", "c\td\t"});
    EXPECT_EQ(text.Items(), (QStringList{"a\tb", "c d "}));
    EXPECT_EQ(text.Text(), QStringLiteral("a\tb\r\nc d "));
    // Both CRLF and a bare LF split lines, and the final break adds no empty fourth line.
    text.SetText(QStringLiteral("x\r\ny\nz\r\n"));
    EXPECT_EQ(text.Items(), (QStringList{"x", "y", "z"}));
    EXPECT_EQ(text.Line(1), QStringLiteral("y"));
}

struct DateCase {
    const char* Label;
    const char* Text;
    int Year, Month, Day, Hour, Minute;  // Year 0: not a date
};

class DateTexts : public ::testing::TestWithParam<DateCase> {
  protected:
    // Day first with a slash makes 05/01/2001 the fifth of January on a machine of any locale.
    void SetUp() override {
        ProcessSettings::Instance().SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        ProcessSettings::Instance().SetDateSeparator(QLatin1Char('/'));
    }
    void TearDown() override { ProcessSettings::Instance().ResetFromSystemLocale(); }
};

TEST_P(DateTexts, ParseInTheShortFormatOrIso) {
    const DateCase& c = GetParam();
    TDateTime value = 0;
    const bool ok = TryStrToDateTimeValue(QString::fromUtf8(c.Text), &value);
    ASSERT_EQ(ok, c.Year != 0);
    if (ok) {
        // Reached for real dates alone, so the zeros of a refused case are not encoded.
        EXPECT_DOUBLE_EQ(value,
                         EncodeDate(c.Year, c.Month, c.Day) + EncodeTime(c.Hour, c.Minute, 0, 0));
    }
}

// 31/02/2001 has the right shape but names no real day; 05.01.2001 is a real day written with a
// separator other than the one set.
const DateCase kDateCases[] = {
    {"ShortFormat", "05/01/2001", 2001, 1, 5, 0, 0},
    {"ShortFormatWithTime", "05/01/2001 13:45", 2001, 1, 5, 13, 45},
    {"Iso", "2001-01-05", 2001, 1, 5, 0, 0},
    {"IsoTimestamp", "2001-01-05 13:45:00.000", 2001, 1, 5, 13, 45},
    {"ImpossibleDay", "31/02/2001", 0, 0, 0, 0, 0},
    {"OtherSeparator", "05.01.2001", 0, 0, 0, 0, 0},
    {"Empty", "", 0, 0, 0, 0, 0},
    {"Word", "завтра", 0, 0, 0, 0, 0},
};

// The labels become parts of test names, so they must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DateTexts, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
