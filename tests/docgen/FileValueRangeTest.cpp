/*
 * Feeds numeric values to the template and document readers through a small generated file and
 * checks what they accept and refuse. SmallFile writes the lines and remembers where the changed
 * field landed, Refusal reads the file on a fresh LoaderOnSheet and turns a format error into
 * text, and the parameterized test compares that text with the path, line and message of its case.
 * The last test takes two values at the upper end of their ranges and checks the layout and the
 * image sizes instead. Lines are counted while they are written, so a field added to SmallFile
 * moves the expected line numbers by itself.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Cp1251File.h"
#include "DocFile.h"
#include "Printer.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

// The smallest file with every kind of numeric field: page setup, header and footer, a label
// and a one-cell table. Each field has a name; the fields named in `fields` ("a|b") get the
// values of `values` ("x|y") instead of their usual ones, and Line is the 1-based line of the
// last of them.
struct TSmallFile {
    QStringList Lines;
    // Stays 0 when no field of the file has a requested name, which the refusal test uses to catch
    // a misspelt one.
    int Line = 0;
};

// The readers take the lines by position, so the order of the calls below is the file format; a
// line moved or left out shifts the meaning of those after it.
TSmallFile SmallFile(const QString& firstLine, const QString& fields, const QString& values) {
    TSmallFile file;
    const QStringList names = fields.split('|');
    const QStringList given = values.split('|');
    // Fixed lines pass an empty name. The isEmpty check keeps them fixed even for an empty
    // `fields`, since splitting an empty string gives a list with one empty name that would match
    // them all.
    auto add = [&](const QString& name, const QString& usual) {
        if (!name.isEmpty() && names.contains(name)) {
            // Taken before the line is appended, hence the 1: PaperSize follows two lines, so its
            // number is 2 + 1 = 3.
            file.Line = file.Lines.size() + 1;
            // Names and values pair up by index; a name without a value gets an empty line,
            // because value() returns an empty string past the end of the list.
            file.Lines << given.value(names.indexOf(name));
        } else {
            file.Lines << usual;
        }
    };
    // The prefix tells apart the three fonts of the file, so "cell.Size" changes the cell's font
    // and leaves "label.Size" and "Band.Size" alone.
    auto font = [&](const QString& prefix) {
        add({}, "@#^font:");
        add({}, "Arial");
        add(prefix + ".Size", "10");
        add(prefix + ".Color", "0");
        for (int i = 0; i < 4; ++i) {
            add({}, "false");
        }
        add({}, "@#^end_font");
    };
    auto text = [&](const QString& s) {
        add({}, "@#^str:");
        add({}, s);
        add({}, "@#^end_str");
    };
    auto band = [&](const QString& prefix) {
        add(prefix + ".Height", "1");
        add(prefix + ".Alignment", "0");
        for (const char* side : {".FrameLeft", ".FrameRight", ".FrameTop", ".FrameBottom"}) {
            add(prefix + side, "1");
        }
        add({}, "16777215");
        add({}, "0");
    };
    auto frames = [&](const QString& prefix) {
        for (const char* side : {".FrameLeft", ".FrameRight", ".FrameTop", ".FrameBottom"}) {
            add(prefix + side, "2");
        }
    };
    add({}, firstLine);
    add({}, "@#^list:");
    add("PaperSize", "9");
    add("Orientation", "1");
    for (const char* side : {"BorderLeft", "BorderRight", "BorderTop", "BorderBottom"}) {
        add(side, "10");
    }
    add({}, "@#^end_list");
    add({}, "@#^headerfooters:");
    // One font serves both bands and is written once, ahead of the header text, so Band.Size names
    // a single line.
    font("Band");
    text("шапка");
    band("Header");
    text("{Нумерация_страниц(1,1)}");
    band("Footer");
    add({}, "@#^end_headerfooter");
    add({}, "@#^components:");
    add({}, "@#^label:");
    add("label.Id", "1");
    // Two numbers share this line, and a refusal quotes just the bad one: "0/x" is reported as
    // 'x'.
    add("label.Anchor", "0/1");
    font("label");
    add("label.LineSpacing", "0.1");
    add("label.GridX", "0");
    add("label.GridWidth", "20");
    add("label.GridHeight", "2");
    frames("label");
    add("label.BackColor", "16777215");
    add("label.FrameColor", "0");
    add("label.Alignment", "0");
    add({}, "true");  // AutoHeight: the frames size the label's image
    text("надпись");
    add({}, "@#^end_label");
    add({}, "@#^table:");
    add("table.Id", "2");
    add("table.Anchor", "1/1");
    add("table.ColCount", "1");
    add("table.Rows", "1");
    add("table.GridX", "0");
    add("table.GridWidth", "10");
    add("table.GridHeight", "2");
    add({}, "false");
    add({}, "true");
    add("table.HeaderFirst", "1");
    add("table.HeaderLast", "1");
    add("table.DataRow", "0");
    add({}, "@#^widths:");
    add("table.ColGridWidth", "10");
    add({}, "@#^end_widths:");
    add({}, "@#^cell:");
    font("cell");
    add("cell.LineSpacing", "0.1");
    add("cell.GridWidth", "10");
    add("cell.GridHeight", "2");
    frames("cell");
    add("cell.BackColor", "16777215");
    add("cell.FrameColor", "0");
    add("cell.MergeRows", "0");
    add("cell.MergeCols", "0");
    add("cell.Alignment", "0");
    add("cell.GroupMode", "0");
    add("cell.GroupColumn", "0");
    text("ячейка");
    add({}, "@#^end_cell");
    add({}, "@#^end_table");
    add({}, "@#^end_components");
    return file;
}

// The order of the members matters. The printer metrics are in place before the view is made,
// Sheet is bound to the view before the loader takes its address, and on the way out the loader
// goes before the view that owns the sheet.
struct LoaderOnSheet {
    LoaderOnSheet() : Metrics(TPrinterMetrics{}), Loader(&Sheet) {
        Sheet.FullPage = false;
        Sheet.SetOutScaleNet(false);
        Sheet.UpdateMetrics();
        Loader.OnApplyPaper = nullptr;
    }
    ScopedScriptedPrompt Prompt;
    ScopedPrinterMetrics Metrics;
    TWorkPlace View;  // shows the sheet and owns it
    TSheet& Sheet = View.Sheet();
    TTemplateLoader Loader;
};

// Loads the file as a template, or opens it as a document; the message of the refusal, empty
// when it was read.
QString Refusal(const QString& path, bool document) {
    // Only a format error becomes a message. A reader that returns false without throwing fails
    // the EXPECT_TRUE, so it can't pass for a file that was read, and any other exception escapes
    // to the test framework as a failure.
    LoaderOnSheet f;
    try {
        if (document) {
            EXPECT_TRUE(OpenDocument(f.Loader, path));
        } else {
            EXPECT_TRUE(f.Loader.LoadTemplate(path));
            // Kept inside the try, so that a value refused while the components are built counts
            // just like one refused while the lines are read.
            f.Loader.BuildComponents();
        }
    } catch (const ETemplateFormatError& failure) {
        return failure.Message();
    }
    return QString();
}

// One field set to one bad value. Name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct RefusedCase {
    const char* Name;
    const char* Field;
    const char* Value;
    const char* Message;  // after "file:line: "
};

class RefusedValue : public ::testing::TestWithParam<RefusedCase> {};

// A value outside its range is refused by both readers with the file, the line and the value;
// before the ranges each of these sized an image from it, overflowed or looped past the end.
TEST_P(RefusedValue, NamesTheFileTheLineAndTheValue) {
    const RefusedCase& c = GetParam();
    QTemporaryDir dir;
    for (const bool document : {false, true}) {
        const TSmallFile file = SmallFile(document ? kDocumentFirstLine : kTemplateFirstLine,
                                          c.Field, QString::fromUtf8(c.Value));
        // Without this a field name that matches nothing would leave the file valid, and the
        // failure would look like a reader accepting a bad value.
        ASSERT_GT(file.Line, 0) << c.Field;
        const QString path = dir.filePath(document ? "badnum.dcm" : "badnum.tpl");
        ASSERT_TRUE(WriteCp1251Lines(path, file.Lines));
        // For PaperSize set to "A4" the expected text is the path, then ":3: ", then the message
        // of the case.
        EXPECT_EQ(
            Refusal(path, document),
            QStringLiteral("%1:%2: %3").arg(path).arg(file.Line).arg(QString::fromUtf8(c.Message)))
            << (document ? "document" : "template");
    }
}

// Several cases sit one step outside a limit, such as 261 for 0..260, 1001 for 0..1000 and 4 for
// 0..3; they fix the limit itself. Those with the extreme values of int show that the check comes
// before any arithmetic on the value. A changed range has to be changed in the message here too.
const RefusedCase kRefusedCases[] = {
    {"NotANumber", "cell.GridHeight", "9x", "'9x' - неверное целое число"},
    {"NotAFloat", "label.LineSpacing", "0,1", "'0,1' - неверное число с плавающей точкой"},
    {"NotAColour", "label.BackColor", "белый", "'белый' - неверное целое число"},
    {"NotAnId", "label.Id", "один", "'один' - неверное целое число"},
    {"LabelFrameTopWithAutoHeight", "label.FrameTop", "2147483647",
     "'2147483647' - значение вне диапазона 0..260"},
    {"CellFrameTop", "cell.FrameTop", "2147483647", "'2147483647' - значение вне диапазона 0..260"},
    {"CellFrameBottom", "cell.FrameBottom", "2147483647",
     "'2147483647' - значение вне диапазона 0..260"},
    {"NegativeFrame", "label.FrameLeft", "-1", "'-1' - значение вне диапазона 0..260"},
    {"HeaderFrame", "Header.FrameTop", "261", "'261' - значение вне диапазона 0..260"},
    {"AnchorOffsetPastTheSheet", "table.Anchor", "1/2147483647",
     "'2147483647' - значение вне диапазона -1000000..1000000"},
    {"AnchorOffsetMostNegative", "label.Anchor", "0/-2147483648",
     "'-2147483648' - значение вне диапазона -1000000..1000000"},
    {"AnchorNotANumber", "label.Anchor", "0/x", "'x' - неверное целое число"},
    {"HeaderFirstMostNegative", "table.HeaderFirst", "-2147483648",
     "'-2147483648' - значение вне диапазона 0..1000000"},
    {"HeaderLastLargest", "table.HeaderLast", "2147483647",
     "'2147483647' - значение вне диапазона 0..1000000"},
    {"HeaderHeight", "Header.Height", "2147483647", "'2147483647' - значение вне диапазона 0..100"},
    {"FooterHeight", "Footer.Height", "-1", "'-1' - значение вне диапазона 0..100"},
    {"MergeCols", "cell.MergeCols", "2147483647", "'2147483647' - значение вне диапазона 0..99"},
    {"MergeRows", "cell.MergeRows", "-1", "'-1' - значение вне диапазона 0..1000000"},
    {"GroupColumn", "cell.GroupColumn", "100", "'100' - значение вне диапазона 0..99"},
    {"GroupMode", "cell.GroupMode", "4", "'4' - значение вне диапазона 0..3"},
    {"Alignment", "label.Alignment", "7", "'7' - значение вне диапазона 0..3"},
    {"FontSize", "cell.Size", "100000", "'100000' - значение вне диапазона 1..200"},
    {"BandFontSize", "Band.Size", "0", "'0' - значение вне диапазона 1..200"},
    {"LineSpacing", "cell.LineSpacing", "1e300", "'1e300' - значение вне диапазона 0..10"},
    {"NegativeLineSpacing", "label.LineSpacing", "-2", "'-2' - значение вне диапазона 0..10"},
    {"LabelHeight", "label.GridHeight", "2147483647",
     "'2147483647' - значение вне диапазона 0..1000000"},
    {"LabelWidth", "label.GridWidth", "1001", "'1001' - значение вне диапазона 0..1000"},
    {"ColumnWidth", "table.ColGridWidth", "-5", "'-5' - значение вне диапазона 0..1000"},
    {"GridX", "label.GridX", "2147483647", "'2147483647' - значение вне диапазона -1000..1000"},
    {"Border", "BorderTop", "131", "'131' - значение вне диапазона 0..130"},
    {"PaperNotANumber", "PaperSize", "A4", "'A4' - неверное целое число"},
};

INSTANTIATE_TEST_SUITE_P(Readers, RefusedValue, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The largest values in range are read and laid out without a runaway image: a label as tall
// as a million rows shows only a bounded top part on the screen.
TEST(FileValueRanges, LargestValuesInRangeAreLaidOutWithBoundedImages) {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.tpl");
    TSmallFile file = SmallFile(kTemplateFirstLine, "label.FrameTop", "260");
    ASSERT_TRUE(WriteCp1251Lines(path, file.Lines));
    LoaderOnSheet f;
    ASSERT_TRUE(f.Loader.LoadTemplate(path));
    f.Loader.BuildComponents();
    // Checked before Labels[0] is used below.
    ASSERT_EQ(f.Loader.Labels.size(), 1u);
    EXPECT_GE(f.Loader.Labels[0]->PrnHeight, 600);  // one inch of frame at 600 dpi

    file = SmallFile(kTemplateFirstLine, "label.GridHeight", "1000000");
    // Replaces the first "true" of the file, which is the label's, because indexOf searches from
    // the start and the lines before it hold none. A "true" added earlier in SmallFile would be
    // changed instead.
    file.Lines.replace(file.Lines.indexOf("true"), "false");  // the fixed height counts
    ASSERT_TRUE(WriteCp1251Lines(path, file.Lines));
    // A second sheet and loader, so the components of the first file are not counted with these.
    LoaderOnSheet g;
    ASSERT_TRUE(g.Loader.LoadTemplate(path));
    g.Loader.BuildComponents();
    // One control for each component, so the loop below leaves none of them unmeasured.
    ASSERT_EQ(g.View.Controls().size(), static_cast<size_t>(g.Sheet.Components().size()));
    for (const TPlaceComponent* control : g.View.Controls()) {
        const QImage image = control->Bitmap();
        // The limit is 16777216 pixels, as many as a 4096 by 4096 image has. The product is taken
        // in 64 bits, since in int it could overflow and slip under the limit.
        EXPECT_LE(qint64(image.width()) * image.height(), qint64(1) << 24);
    }
}

}  // namespace
}  // namespace platdoc
