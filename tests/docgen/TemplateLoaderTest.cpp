/*
 * Checks how a template file becomes a sheet. Loading works in two steps: LoadTemplate reads
 * variables, styles and queries, then BuildComponents reads the page setup and creates labels and
 * tables on the sheet. Between the two, the tests write query results straight into the output
 * variables, so no database is involved. Placement ids recorded during the build tie a component
 * to the bottom of an earlier one. The remaining cases cover refused files, group columns, an
 * aborted expansion and clearing.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Cp1251File.h"
#include "Printer.h"
#include "QueryMaker.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"
#include "TestDatabases.h"
#include "VarsTestSupport.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

QString Fixture(const QString& name) {
    return test::FixturePath(QStringLiteral("../fixtures/") + name);
}

// An editor's sheet on the fallback page, with a loader that records the page setup instead
// of changing the process printer.
struct LoaderFixture {
    LoaderFixture() : Metrics(TPrinterMetrics{}), Loader(&Sheet) {
        Sheet.FullPage = false;
        Sheet.SetOutScaleNet(false);
        Sheet.SetScale(1);
        Sheet.UpdateMetrics();
        // The callback keeps a pointer to this fixture, so the fixture must stay where it was
        // built; Paper and Orientation remain 0 until the loader applies a page setup.
        Loader.OnApplyPaper = [this](int paper, int orientation) {
            Paper = paper;
            Orientation = orientation;
        };
    }

    TQue& Query(const QString& name) {
        TQue* query = FindQuery(Loader.Queries, name);
        EXPECT_NE(query, nullptr) << name.toStdString();
        return *query;
    }
    // Stands in for running the query. Call it after LoadTemplate, which creates the variables,
    // and before BuildComponents, which uses their values.
    void SetValues(const QString& query, const QString& column, const QStringList& values) {
        Query(query).OutVars.Find(column)->Values = values;
    }
    // GetCell takes the column first. The index in the returned list is the table row, header rows
    // included.
    QStringList Column(const TSheetTable& table, int col) const {
        QStringList texts;
        for (int row = 0; row < table.RowCount(); ++row) {
            texts << table.GetCell(col, row)->Text();
        }
        return texts;
    }
    // An id that was not recorded yields the Bottom of a default-built entry instead of a failure,
    // so a test that needs to know whether the id exists has to ask PlacementIds itself.
    int Bottom(int id) const { return Loader.PlacementIds.value(QString::number(id)).Bottom; }

    // Members are built in the order of declaration, and the order matters: the printer metrics
    // are in place before the view creates its sheet, and Sheet is bound before the constructor
    // hands its address to Loader.
    ScopedScriptedPrompt Prompt;
    ScopedPrinterMetrics Metrics;
    TWorkPlace View;  // shows the sheet and owns it
    TSheet& Sheet = View.Sheet();
    TTemplateLoader Loader;
    int Paper = 0, Orientation = 0;
};

// Loads the full fixture with Q.A and P.C of the given lengths.
void LoadFull(LoaderFixture& f, int rowsA, int rowsC) {
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // an unbuilt sheet.
    ASSERT_TRUE(f.Loader.LoadTemplate(Fixture("full.tpl")));
    f.Loader.DocVars.Find("Номер")->Value = "17";
    QStringList a, c;
    for (int i = 1; i <= rowsA; ++i) {
        a << QStringLiteral("a%1").arg(i);
    }
    for (int i = 1; i <= rowsC; ++i) {
        c << QStringLiteral("c%1").arg(i);
    }
    f.SetValues("Q", "A", a);
    f.SetValues("P", "C", c);
    // Must come last: the number of table rows and the substituted texts are settled here from the
    // values set above.
    f.Loader.BuildComponents();
}

// Every record that follows a style or a query is read from the right line only when the
// records before it took exactly 9 + 5 and 12 + 5N + 5M lines.
TEST(TemplateLoading, VariablesStylesAndQueriesOfEveryShape) {
    LoaderFixture f;
    ASSERT_TRUE(f.Loader.LoadTemplate(Fixture("full.tpl")));
    EXPECT_TRUE(f.Prompt->History().empty());

    ASSERT_EQ(f.Loader.DocVars.Count(), 2);
    EXPECT_EQ(f.Loader.DocVars[0]->Name, "Номер");
    EXPECT_EQ(f.Loader.DocVars[0]->Kind, vkString);
    EXPECT_EQ(f.Loader.DocVars[1]->Name, "Дата");
    EXPECT_EQ(f.Loader.DocVars[1]->Kind, vkDate);

    ASSERT_EQ(f.Loader.Styles.size(), 2u);
    const TStyle& bold = *f.Loader.Styles[0];
    EXPECT_EQ(bold.Name, "Bold");
    EXPECT_EQ(bold.Font.Name, "Times New Roman");
    EXPECT_EQ(bold.Font.Size, 12);
    EXPECT_EQ(bold.Font.Color, QColor(255, 0, 0));
    EXPECT_EQ(bold.Font.Style, fsBold);
    EXPECT_EQ(bold.FrameColor, QColor(255, 0, 0));
    EXPECT_EQ(bold.BackColor, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(bold.Alignment, taCenter);
    // The value is parsed from decimal text and 0.2 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(double(bold.LineSpacing), 0.2, 1e-12);
    const TStyle& grey = *f.Loader.Styles[1];
    EXPECT_EQ(grey.Name, "Grey");
    EXPECT_EQ(grey.Font.Style, fsItalic | fsUnderline | fsStrikeOut);
    EXPECT_EQ(grey.FrameColor, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(grey.Alignment, taRightJustify);
    EXPECT_NEAR(double(grey.LineSpacing), 0.3, 1e-12);

    ASSERT_EQ(f.Loader.Queries.size(), 3u);
    // E has no variables and takes the bare 12 lines, while Q with two inputs and two outputs
    // takes 12 + 10 + 10 = 32. A miscount in either would shift the records that follow it.
    const TQue& e = f.Query("E");
    EXPECT_EQ(e.StorageName, "empty_storage");
    EXPECT_EQ(e.Kind, -3);
    EXPECT_EQ(e.Aux, 7);
    EXPECT_EQ(e.InVars.Count(), 0);
    EXPECT_EQ(e.OutVars.Count(), 0);
    const TQue& q = f.Query("Q");
    EXPECT_EQ(q.Kind, 2);
    ASSERT_EQ(q.InVars.Count(), 2);
    EXPECT_EQ(q.InVars[1]->Name, "n1");
    EXPECT_EQ(q.InVars[1]->FieldName, "fn1");
    EXPECT_EQ(q.InVars[1]->Aux, 4);
    EXPECT_EQ(q.InVars[1]->Kind, vkString);
    EXPECT_EQ(q.InVars[1]->Source, "Номер");
    ASSERT_EQ(q.OutVars.Count(), 2);
    EXPECT_EQ(q.OutVars[0]->FieldName, "fa");
    EXPECT_EQ(q.OutVars[0]->Kind, vkMoney);
    EXPECT_EQ(q.OutVars[1]->Name, "B");
    const TQue& p = f.Query("P");
    EXPECT_EQ(p.StorageName, "");
    ASSERT_EQ(p.OutVars.Count(), 1);
    EXPECT_EQ(p.OutVars[0]->Name, "C");

    // Loading reads nothing of the page or its components yet.
    EXPECT_TRUE(f.Loader.Labels.empty());
    // Still the fixture's initial 0: the page setup reaches the callback during BuildComponents.
    EXPECT_EQ(f.Paper, 0);
}

TEST(TemplateLoading, PageSetupHeaderFooterAndLabels) {
    LoaderFixture f;
    LoadFull(f, 1, 1);
    // The first pair was recorded by the callback, the second is what the loader keeps itself;
    // both have to agree with the file.
    EXPECT_EQ(f.Paper, 9);
    EXPECT_EQ(f.Orientation, 2);
    EXPECT_EQ(f.Loader.PaperSize, 9);
    EXPECT_EQ(f.Loader.Orientation, 2);
    const TSheet& wp = f.Sheet;
    EXPECT_EQ(wp.BorderLeft(), 25);
    EXPECT_EQ(wp.BorderRight(), 15);
    EXPECT_EQ(wp.BorderTop(), 12);
    EXPECT_EQ(wp.BorderBottom(), 8);

    EXPECT_EQ(wp.Font().Name, "Courier New");
    EXPECT_EQ(wp.Font().Size, 9);
    EXPECT_EQ(wp.Font().Color, QColor(128, 0, 0));
    EXPECT_EQ(wp.Font().Style, fsItalic);
    // The editor leaves header and footer texts as they are; the preview substitutes them.
    EXPECT_EQ(wp.HeaderStr(), "Шапка {Номер}");
    EXPECT_EQ(wp.HeaderHeight, 2);
    EXPECT_EQ(wp.HeaderAlignment(), taCenter);
    // The frame values differ between left and bottom and between header and footer, so reading a
    // side from the wrong line gives a wrong number here.
    EXPECT_EQ(wp.HeaderFrameLeft, 1);
    EXPECT_EQ(wp.HeaderFrameBottom, 4);
    EXPECT_EQ(wp.HeaderColor, QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(wp.HeaderFrameColor, QColor(255, 0, 0));
    EXPECT_EQ(wp.FooterStr(), "Подвал\r\nстрока 2");
    EXPECT_EQ(wp.FooterHeight, 3);
    EXPECT_EQ(wp.FooterAlignment(), taRightJustify);
    EXPECT_EQ(wp.FooterFrameLeft, 5);
    EXPECT_EQ(wp.FooterFrameBottom, 8);
    EXPECT_EQ(wp.FooterFrameColor, QColor(0, 128, 0));
    // Neither value is 1, the page used when the template gives none, so both must have been read
    // from the file.
    EXPECT_EQ(wp.HeaderFromPage, 2);
    EXPECT_EQ(wp.FooterFromPage, 3);

    // The line of an unknown record between the first label and the table is stepped over.
    ASSERT_EQ(f.Loader.Labels.size(), 3u);
    ASSERT_EQ(f.Loader.Tables.size(), 1u);
    const TSheetLabel& title = *f.Loader.Labels[0];
    // Label texts are substituted during the build: the 17 is the value LoadFull gave to the
    // variable, while the header above still shows its placeholder.
    EXPECT_EQ(title.Str(), "Платежное поручение № 17");
    EXPECT_EQ(title.AnchorId, 0);
    EXPECT_EQ(title.AnchorOffset, 12);
    EXPECT_EQ(title.GridY, 12);
    EXPECT_EQ(title.GridX, 2);
    EXPECT_EQ(title.GridWidth, 30);
    EXPECT_EQ(title.Font.Size, 14);
    EXPECT_EQ(title.Font.Style, fsBold);
    EXPECT_NEAR(double(title.LineSpacing), 0.25, 1e-12);
    EXPECT_EQ(title.FrameLeft, 2);
    EXPECT_EQ(title.FrameBottom, 5);
    EXPECT_EQ(title.BackColor, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(title.Alignment, taCenter);
    EXPECT_FALSE(title.AutoHeight());
    EXPECT_TRUE(title.Locked());
    EXPECT_TRUE(f.Loader.Labels[1]->AutoHeight());

    EXPECT_GE(wp.NetHeight(), f.Bottom(4) + 1);
}

// 0/12 is row 12; 2/1 is one row below the table, however far it grew; 3/2 two rows below the
// label with id 3.
TEST(TemplateLoading, AnchorsFollowTheGrowthOfTheTableAbove) {
    // Holds the label's row from the one-row pass, so the short table has to come first in the
    // loop.
    int belowShort = 0;
    for (int rows : {1, 5}) {
        SCOPED_TRACE(rows);
        LoaderFixture f;
        LoadFull(f, rows, 1);
        const TSheetTable& table = *f.Loader.Tables[0];
        const TSheetLabel& below = *f.Loader.Labels[1];
        const TSheetLabel& last = *f.Loader.Labels[2];
        EXPECT_EQ(table.AnchorId, 1);
        EXPECT_EQ(table.GridY, f.Bottom(1) + 2);
        // The bottom is the first row after the component. A table at row 20 that is 8 rows high
        // has bottom 28, so an offset of 1 puts the label at row 29 and leaves row 28 free.
        EXPECT_EQ(f.Bottom(2), table.GridY + table.GridHeight);
        EXPECT_EQ(below.GridY, f.Bottom(2) + 1);
        EXPECT_EQ(last.GridY, below.GridY + below.GridHeight + 2);
        // The template table has four rows, one of them the data row, which the first result row
        // fills. Five result rows therefore add four copies and give 8.
        EXPECT_EQ(table.RowCount(), 4 + rows - 1);
        if (rows == 1) {
            belowShort = below.GridY;
        } else {
            EXPECT_GT(below.GridY, belowShort);
        }
    }
}

TEST(TemplateLoading, DataRowRepeatedPerResultRow) {
    LoaderFixture f;
    LoadFull(f, 5, 3);
    const TSheetTable& table = *f.Loader.Tables[0];
    ASSERT_EQ(table.RowCount(), 8);
    // The row number the functions see: 0 in the data row, 1..4 in the copies.
    EXPECT_EQ(f.Column(table, 0),
              QStringList({"№", "0", "1", "2", "3", "4", "Итого", "@Nope@текст"}));
    EXPECT_EQ(f.Column(table, 1),
              QStringList({"A", "a1", "a2", "a3", "a4", "a5", "сумма", "серый"}));
    // The shorter query shows nothing in the rows it has no value for.
    EXPECT_EQ(f.Column(table, 2), QStringList({"C", "c1", "c2", "c3", "", "", "конец", "x"}));

    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        for (int col = 0; col < 3; ++col) {
            const TBrixCell& cell = *table.GetCell(col, row);
            // The data row's bottom frame of 4 moves down to the last copy and the rows above it
            // get 0, so no line is drawn between copies on that side; the top frame stays on all
            // five.
            EXPECT_EQ(cell.FrameBottom, row == 5 ? 4 : 0) << col;
            EXPECT_EQ(cell.FrameTop, 2);
        }
        EXPECT_EQ(table.GetCell(1, row)->Alignment, taRightJustify);
        const TBrixCell& styled = *table.GetCell(2, row);
        EXPECT_EQ(styled.Font.Size, 8);
        EXPECT_EQ(styled.Font.Style, fsItalic);
        EXPECT_EQ(styled.BackColor, QColor(0xCC, 0xCC, 0xCC));
    }
    EXPECT_TRUE(table.Locked());
    EXPECT_FALSE(table.ShowProgress);
    // CurTable keeps the state of the last table after the build. Its column text is still the
    // placeholder, although the cells made from it hold values.
    EXPECT_FALSE(f.Loader.CurTable.Inserting);
    ASSERT_EQ(f.Loader.CurTable.Columns.size(), 3u);
    EXPECT_EQ(f.Loader.CurTable.Columns[1].Str, "{Q.A}");
}

// "@Bold@ALL@Итого" styles its own and every following column of the row, only its own with
// the style's alignment; an unknown style name leaves the text as it is.
TEST(TemplateLoading, StyleMarkupInCellTexts) {
    LoaderFixture f;
    LoadFull(f, 1, 1);
    const TSheetTable& table = *f.Loader.Tables[0];
    ASSERT_EQ(table.RowCount(), 4);
    // With one result row the table is header, data row, total and the row with the unknown style,
    // at indexes 0 to 3.
    const int total = 2;
    for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE(col);
        const TBrixCell& cell = *table.GetCell(col, total);
        EXPECT_EQ(cell.Font.Name, "Times New Roman");
        EXPECT_EQ(cell.Font.Style, fsBold);
        EXPECT_EQ(cell.BackColor, QColor(0xF0, 0xF0, 0xF0));
        EXPECT_EQ(cell.FrameColor, QColor(255, 0, 0));
        EXPECT_NEAR(double(cell.LineSpacing), 0.2, 1e-12);
        EXPECT_EQ(cell.Alignment, col == 0 ? taCenter : taLeftJustify);
    }
    EXPECT_EQ(f.Column(table, 0)[total], "Итого");
    EXPECT_EQ(f.Column(table, 1)[total], "сумма");

    const TBrixCell& unknown = *table.GetCell(0, 3);
    EXPECT_EQ(unknown.Text(), "@Nope@текст");
    EXPECT_EQ(unknown.Font.Name, "Arial");
    // The cell beside the unknown style name still gets its own style, with the alignment, so one
    // bad name does not stop the rest of the row.
    const TBrixCell& grey = *table.GetCell(1, 3);
    EXPECT_EQ(grey.Text(), "серый");
    EXPECT_EQ(grey.Alignment, taRightJustify);
    EXPECT_EQ(grey.Font.Style, fsItalic | fsUnderline | fsStrikeOut);
}

TEST(TemplateLoading, EmptySectionsBlankTextsAndDefaultBandPages) {
    LoaderFixture f;
    ASSERT_TRUE(f.Loader.LoadTemplate(Fixture("minimal.tpl")));
    EXPECT_EQ(f.Loader.DocVars.Count(), 0);
    EXPECT_TRUE(f.Loader.Styles.empty());
    EXPECT_TRUE(f.Loader.Queries.empty());
    f.Loader.BuildComponents();
    // The file gives no starting page for the bands, and both fall back to the first page.
    EXPECT_EQ(f.Sheet.HeaderFromPage, 1);
    EXPECT_EQ(f.Sheet.FooterFromPage, 1);
    EXPECT_EQ(f.Sheet.HeaderStr(), "");
    EXPECT_EQ(f.Sheet.FooterStr(), "Подвал");
    ASSERT_EQ(f.Loader.Labels.size(), 2u);
    EXPECT_EQ(f.Loader.Labels[0]->Str(), "Текст\r\nвторая");
    EXPECT_EQ(f.Loader.Labels[0]->GridY, 3);
    EXPECT_EQ(f.Loader.Labels[1]->Str(), "");
    // An offset of zero puts the label directly on the first row after the component above.
    EXPECT_EQ(f.Loader.Labels[1]->GridY, f.Bottom(1));
    EXPECT_TRUE(f.Prompt->History().empty());
}

TEST(TemplateLoading, TextBlockReaderStopsAfterItsEndTag) {
    LoaderFixture f;
    f.Loader.TemplateLines = QStringList{"@#^str:", "",      "@#^end_str", "@#^str:",    " ",
                                         "\tраз",   "два\t", "",           "@#^end_str", "next"};
    EXPECT_EQ(f.Loader.ReadStr(), "");
    EXPECT_EQ(f.Loader.LineIndex, 3);
    EXPECT_EQ(f.Loader.ReadStr(), "раз\r\nдва");
    EXPECT_EQ(f.Loader.LineIndex, 9);
}

TEST(TemplateLoading, FilesThatAreNoTemplates) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.tpl");
    const QString wrong = dir.filePath("wrong.tpl");
    // Differs from the accepted signature just in letter case, so the comparison has to be exact.
    ASSERT_TRUE(WriteCp1251Lines(wrong, {"*** zol template file ***", "@#^vars:"}));
    struct Case {
        QString File;
        QString Message;
    };
    for (const Case& c : {Case{missing, missing + " not found!"},
                          Case{wrong, wrong + " is not ZOL Template File!"}}) {
        // A new fixture for each file keeps the prompt history at one message.
        LoaderFixture f;
        EXPECT_FALSE(f.Loader.LoadTemplate(c.File));
        ASSERT_EQ(f.Prompt->History().size(), 1u);
        EXPECT_EQ(f.Prompt->History()[0].Text, c.Message);
        EXPECT_TRUE(f.Loader.TemplateLines.isEmpty());
    }

    // The signature is right, but a word stands where the variable's kind is read as a number.
    // This failure is thrown, unlike the two above, which show a message and return false.
    const QString notNumber = dir.filePath("kind.tpl");
    ASSERT_TRUE(WriteCp1251Lines(
        notNumber, {"*** ZOL Template File ***", "@#^vars:", "Имя", "строка", "@#^end_vars"}));
    LoaderFixture f;
    EXPECT_THROW(f.Loader.LoadTemplate(notNumber), EConvertError);
}

// A row count the records that follow cannot fill is refused at its line before any row is
// made, however large.
TEST(TemplateLoading, TableCutShortByTheEndOfTheFile) {
    QTemporaryDir dir;
    const QString cut = dir.filePath("cut.tpl");
    ASSERT_TRUE(WriteCp1251Lines(cut, {"*** ZOL Template File ***", "@#^components:", "@#^table:",
                                       "1", "0/0", "1", "1000000", "0", "5", "2", "false", "false",
                                       "1", "1", "0", "@#^widths:", "5", "@#^end_widths:"}));
    LoaderFixture f;
    ASSERT_TRUE(f.Loader.LoadTemplate(cut));
    try {
        f.Loader.BuildComponents();
        FAIL() << "a table cut short was read";
    } catch (const ETemplateFormatError& refused) {
        // Lines are counted from 1 and the signature is the first, which makes the row count
        // 1000000 the seventh.
        EXPECT_EQ(refused.Line, 7);
        EXPECT_EQ(refused.Reason,
                  "в таблице 1000000 строк по 1 столбцов, а в файле записей ячеек за ней 0");
    }
    // The table object exists before its row count is checked, so it stays in the list, still with
    // a single row.
    EXPECT_EQ(f.Loader.Tables.size(), 1u);
    EXPECT_EQ(f.Loader.Tables[0]->RowCount(), 1);
}

// A table whose rows lack a cell record is a cut or damaged file: it is refused once, at its row
// count, instead of filling the rest of the table from the wrong lines.
TEST(TemplateLoading, MissingCellRecordRefusesTheFileAtItsLine) {
    LoaderFixture f;
    ASSERT_TRUE(f.Loader.LoadTemplate(Fixture("missing_cell.tpl")));
    try {
        f.Loader.BuildComponents();
        FAIL() << "a table without its cell record was read";
    } catch (const ETemplateFormatError& refused) {
        EXPECT_EQ(refused.FileName, Fixture("missing_cell.tpl"));
        EXPECT_EQ(refused.Line, 7);
        // One row of two columns needs two cell records and the file holds one.
        EXPECT_EQ(refused.Reason,
                  "в таблице 1 строк по 2 столбцов, а в файле записей ячеек за ней 1");
    }
    EXPECT_TRUE(f.Prompt->History().empty());
}

TEST(TemplateLoading, GroupModes) {
    LoaderFixture f;
    ASSERT_TRUE(f.Loader.LoadTemplate(Fixture("group.tpl")));
    f.SetValues("G", "K", {"a", "a", "b", "b", "b"});
    f.SetValues("G", "N", {"n1", "n2", "n3", "n4", "n5"});
    f.SetValues("G", "Z", {"z1", "", "z3", "", ""});
    f.Loader.BuildComponents();
    ASSERT_EQ(f.Loader.Tables.size(), 2u);

    // Mode 1 blanks a repeated value; mode 2 shows only beside a value of its column; mode 3
    // brings back the last shown pair when either of them has a value.
    const TSheetTable& modes = *f.Loader.Tables[0];
    // Two header rows and five result rows; mid(2) below skips the headers.
    ASSERT_EQ(modes.RowCount(), 7);
    // For K = a, a, b, b, b the repeats go blank. N then appears beside the two values left, as n1
    // and n3. In the third result row mode 3 shows the earlier z1 again instead of that row's own
    // z3.
    EXPECT_EQ(f.Column(modes, 0).mid(2), QStringList({"a", "", "b", "", ""}));
    EXPECT_EQ(f.Column(modes, 1).mid(2), QStringList({"n1", "", "n3", "", ""}));
    EXPECT_EQ(f.Column(modes, 2).mid(2), QStringList({"z1", "", "z1", "", ""}));
    for (int row = 3; row < 7; ++row) {
        SCOPED_TRACE(row);
        // Row 4 is where b begins, so it keeps its top frame. The other copies lose theirs, and
        // the rows of a group read as one block.
        EXPECT_EQ(modes.GetCell(0, row)->FrameTop, row == 4 ? 2 : 0);
        EXPECT_EQ(modes.GetCell(1, row)->FrameTop, row == 4 ? 2 : 0);
    }

    // The first copy of a data row that directly follows the header rows (none here) fills
    // blank group cells with the value above and blanks nothing; later copies follow their mode.
    const TSheetTable& first = *f.Loader.Tables[1];
    ASSERT_EQ(first.RowCount(), 5);
    // Row 1 is the first copy: its repeated a stays, and the empty second value in that row is
    // filled with z1 from above. From row 2 on the modes apply, so the later b values go blank.
    EXPECT_EQ(f.Column(first, 0), QStringList({"a", "a", "b", "", ""}));
    EXPECT_EQ(f.Column(first, 1), QStringList({"z1", "z1", "z3", "", ""}));
    // Nothing was blanked in the first copy, so its top frame survives; the last row is a blanked
    // repeat and has none.
    EXPECT_EQ(first.GetCell(1, 1)->FrameTop, 2);
    EXPECT_EQ(first.GetCell(1, 4)->FrameTop, 0);
}

// Stands in for the progress window and records what the loader reports. The starting position
// goes into the same list as the later ones, and OnPosition lets a test act in the middle of an
// expansion.
class RecordingProgress : public IQueryProgress {
  public:
    void ShowProgress(const QString& text, int maximum, int position) override {
        Text = text;
        Maximum = maximum;
        Positions << position;
        Shown = true;
    }
    void SetProgressPosition(int position) override {
        Positions << position;
        // Calling an empty std::function throws, so the hook is optional. It runs after the
        // position is stored, which keeps the position that triggered an abort in the list.
        if (OnPosition) {
            OnPosition(position);
        }
    }
    void HideProgress() override { Shown = false; }

    QString Text;
    int Maximum = 0;
    QList<int> Positions;
    bool Shown = false;
    std::function<void(int)> OnPosition;
};

TEST(TemplateLoading, AbortDuringExpansionLeavesTheTableUnfinished) {
    LoaderFixture f;
    RecordingProgress progress;
    QList<bool> enabled;
    // The progress object and the callbacks must be attached before LoadFull, because the
    // expansion runs inside it.
    f.Loader.Progress = &progress;
    f.Loader.OnEnableHost = [&](bool on) { enabled << on; };
    progress.OnPosition = [&](int k) {
        if (k == 2) {
            f.Loader.AbortRequested = true;
        }
    };
    LoadFull(f, 5, 1);

    EXPECT_EQ(progress.Text, "идет вставка выборки в таблицу...");
    // Five result rows need four copies. The 0 in the positions comes from ShowProgress, and
    // nothing is reported after 2, where the abort was requested.
    EXPECT_EQ(progress.Maximum, 4);
    EXPECT_EQ(progress.Positions, QList<int>({0, 1, 2}));
    EXPECT_FALSE(progress.Shown);
    // The host is enabled again even though the expansion was cut short.
    EXPECT_EQ(enabled, QList<bool>({false, true}));

    ASSERT_EQ(f.Loader.Tables.size(), 1u);
    const TSheetTable& table = *f.Loader.Tables[0];
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_FALSE(table.Locked());
    // The unfinished table records no placement, so there is no bottom for a later component to
    // anchor to.
    EXPECT_FALSE(f.Loader.PlacementIds.contains("2"));
    EXPECT_EQ(f.Loader.Labels.size(), 1u);  // nothing after the aborted table is read
}

TEST(TemplateLoading, ClearFreesComponentsAndLists) {
    LoaderFixture f;
    LoadFull(f, 2, 2);
    // Three labels and one table; the result rows are cells of the table and do not count as
    // components.
    EXPECT_EQ(f.Sheet.Components().size(), 4);
    f.Loader.Clear();
    EXPECT_TRUE(f.Sheet.Components().isEmpty());
    EXPECT_TRUE(f.Loader.Queries.empty());
    EXPECT_EQ(f.Loader.DocVars.Count(), 0);
    EXPECT_TRUE(f.Loader.PlacementIds.isEmpty());
    // Clear drops the 9 read from the file and sets -1, not 0.
    EXPECT_EQ(f.Loader.PaperSize, -1);
}

}  // namespace
}  // namespace platdoc
