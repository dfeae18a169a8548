/*
 * Tests that a document saved to a .dcm file and opened again lays out and prints like the sheet
 * it came from. Most cases build a sheet, save it, read the raw Windows-1251 lines to check the
 * format, then load the file into a second sheet and compare positions, texts or printed pages.
 * The rest cover the boxes shown while saving or opening: lost characters, replacing a file,
 * refused files. Printer output, paper and orientation are set through process-wide calls, so what
 * one test sets can reach the next unless it is put back.
 */
#include "DocFile.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "Cp1251File.h"
#include "ExpressionFunctions.h"
#include "PaginationFixture.h"
#include "PrintSetup.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"

namespace platdoc {
namespace {

using test::EditorSheet;
using test::LabelsOn;
using test::TablesOn;

// A generated document: page bands, a title, a table that grew to three pages with its header
// row repeated, and a signature placed under the table.
struct GeneratedDocument : EditorSheet {
    GeneratedDocument() {
        Sheet.HeaderHeight = 2;
        Sheet.FooterHeight = 2;
        Sheet.SetHeaderStr("Реестр платежей");
        // The braces are evaluated for each page, starting at 1 with step 1, so page 1 prints
        // "Лист 1" and page 3 "Лист 3".
        Sheet.SetFooterStr("Лист {Нумерация_страниц(1,1)}");
        Sheet.SetBorderLeft(26);
        TSheetLabel* title = AddLabel("Платежные поручения за май 1998 года", 0, 1);
        title->Font.Style = fsBold;
        title->Alignment = taCenter;
        title->Repaint();
        // The last two arguments are the anchor id and the offset below it: 1, 1 puts the table
        // one grid row under the title. Row 0 yields the headings; row 7 yields "7", "ООО Ромашка
        // 7" and "70=00".
        Table = AddTable(3, 120, 1, 1, [](int c, int r) {
            return r == 0 ? QStringList{"№", "Получатель", "Сумма"}[c]
                          : QStringList{QString::number(r), QStringLiteral("ООО Ромашка %1").arg(r),
                                        QStringLiteral("%1=00").arg(r * 10)}[c];
        });
        Table->RepeatHeader = true;
        // HeaderFirst and HeaderLast count rows from 1, whereas GetCell and the fill callback
        // count from 0, so both describe the same heading row.
        Table->HeaderFirst = Table->HeaderLast = 1;
        Table->GetCell(2, 0)->Alignment = taRightJustify;
        Signature = AddLabel("Главный бухгалтер", 2, 2);
    }
    TSheetTable* Table;
    TSheetLabel* Signature;
};

// The editor's work place after a document file was opened into it.
struct OpenedDocument : EditorSheet {
    // Sheet belongs to the base struct, so it is constructed before Loader takes its address and
    // destroyed after it.
    OpenedDocument() : Loader(&Sheet) { Loader.OnApplyPaper = nullptr; }
    TTemplateLoader Loader;
};

// Leaves the shared printer pointed at this PDF when it returns. The paginator must already be
// paginated. A failed print is recorded with EXPECT because ASSERT cannot be used in a function
// that returns a value.
QString PrintedText(TPaginator& paginator, const QString& pdf) {
    Printer().SetPdfOutput(pdf);
    EXPECT_TRUE(paginator.PrintPages(1));
    return test::RunTool("pdftotext", {pdf, "-"});
}

TEST(DocumentFile, ReopenedDocumentPrintsTheSamePages) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.dcm");
    GeneratedDocument original;
    int saved = 0;
    ASSERT_TRUE(SaveDocument(original.Sheet, file, [&] { ++saved; }));
    EXPECT_EQ(saved, 1);

    QStringList lines;
    ASSERT_TRUE(ReadCp1251Lines(file, &lines));
    EXPECT_EQ(lines.first(), "*** ZOL Document File ***");
    EXPECT_EQ(lines.at(1), "@#^list:");
    EXPECT_EQ(lines.at(4), "26");
    EXPECT_FALSE(lines.contains("@#^vars:"));
    EXPECT_FALSE(lines.contains("@#^iqueries:"));
    // Ids follow the positions; the signature is anchored under the grown table.
    const int signature = lines.lastIndexOf("@#^label:");
    // Title, table and signature get ids 1, 2 and 3 from top to bottom, so "2/2" means two grid
    // rows below the table. The title is a label too, hence lastIndexOf above.
    EXPECT_EQ(lines.at(signature + 1), "3");
    EXPECT_EQ(lines.at(signature + 2), "2/2");
    const int table = lines.indexOf("@#^table:");
    // In order: id 2, anchored to the title (id 1) at offset 1, 3 columns, 120 rows. The row count
    // is the grown one, not the template's.
    EXPECT_EQ(lines.mid(table + 1, 5), QStringList({"2", "1/1", "3", "120", "1"}));
    EXPECT_EQ(lines.at(table + 8), "false");  // InsertData: never expanded again

    OpenedDocument reopened;
    ASSERT_TRUE(OpenDocument(reopened.Loader, file));
    ASSERT_EQ(reopened.Loader.Tables.size(), 1u);
    EXPECT_EQ(reopened.Loader.Tables[0]->RowCount(), 120);
    ASSERT_EQ(reopened.Loader.Labels.size(), 2u);
    const TSheetTable& t = *reopened.Loader.Tables[0];
    // The offset is measured from the table's bottom edge, so this holds only if the loader knows
    // the height of all 120 rows before placing the signature.
    EXPECT_EQ(reopened.Loader.Labels[1]->GridY, t.GridY + t.GridHeight + 2);

    original.Paginate();
    reopened.Paginate();
    ASSERT_EQ(original.Paginator.PageCount(), 3);
    EXPECT_EQ(reopened.Paginator.PageCount(), 3);
    const QString before = PrintedText(original.Paginator, dir.filePath("before.pdf"));
    const QString after = PrintedText(reopened.Paginator, dir.filePath("after.pdf"));
    // Without these two checks, a text extraction that returned nothing for both PDFs would pass
    // the comparison below.
    EXPECT_TRUE(before.contains("Лист 3"));
    EXPECT_TRUE(before.contains("Главный бухгалтер"));
    // A plain comparison keeps the failure message to 300 characters a side instead of dumping
    // three pages twice.
    EXPECT_TRUE(after == before) << "before:\n"
                                 << before.left(300).toStdString() << "\nafter:\n"
                                 << after.left(300).toStdString();
}

TEST(DocumentFile, AnchorsComeFromPositionsAndBandsStartOnPageOne) {
    QTemporaryDir dir;
    const QString file = dir.filePath("bands.dcm");
    GeneratedDocument original;
    original.Sheet.HeaderFromPage = 2;
    original.Sheet.FooterFromPage = 3;
    // The anchor the template gave, from before the table grew: the position decides.
    original.Signature->AnchorId = 0;
    // If this stale pair were written, the file would hold 0/7; the expected gap after reopening
    // is still 2, taken from where the label stands.
    original.Signature->AnchorOffset = 7;
    SaveDocument(original.Sheet, file);

    OpenedDocument reopened;
    ASSERT_TRUE(OpenDocument(reopened.Loader, file));
    const TSheetTable& table = *reopened.Loader.Tables.at(0);
    EXPECT_EQ(reopened.Loader.Labels.at(1)->GridY, table.GridY + table.GridHeight + 2);
    // The start pages 2 and 3 set above do not survive the save, so the first page, Page(0),
    // already carries both bands.
    EXPECT_EQ(reopened.Sheet.HeaderFromPage, 1);
    EXPECT_EQ(reopened.Sheet.FooterFromPage, 1);
    reopened.Paginate();
    EXPECT_EQ(reopened.Paginator.Page(0)->HeaderStr(), "Реестр платежей");
    EXPECT_EQ(reopened.Paginator.Page(0)->FooterStr(), "Лист 1");
}

// Opening runs substitution over the saved texts again. {Клиент} has no value in the new loader,
// so the braces give way to an error text while the words before them stay. The @...@ markup names
// an unknown style and must pass through both saving and loading unchanged.
TEST(DocumentFile, BracesAreSubstitutedAgainAndUnknownStyleMarkupStays) {
    QTemporaryDir dir;
    const QString file = dir.filePath("texts.dcm");
    EditorSheet original;
    original.AddLabel("Плательщик: {Клиент}", 0, 0);
    original.AddLabel("Без ссылок", 0, 3);
    TSheetTable* table = original.AddTable(2, 1, 0, 6);
    table->GetCell(0, 0)->SetText("@НетТакогоСтиля@Итого");
    SaveDocument(original.Sheet, file);
    QStringList lines;
    ReadCp1251Lines(file, &lines);
    EXPECT_TRUE(lines.contains("@НетТакогоСтиля@Итого"));

    ScopedScriptedPrompt prompt;
    OpenedDocument reopened;
    ASSERT_TRUE(OpenDocument(reopened.Loader, file));
    ASSERT_EQ(reopened.Loader.Labels.size(), 2u);
    const QString substituted = reopened.Loader.Labels[0]->Str();
    EXPECT_TRUE(substituted.startsWith("Плательщик: ")) << substituted.toStdString();
    EXPECT_FALSE(substituted.contains("{Клиент}"));
    EXPECT_TRUE(substituted.contains("!!! ошибка выражения")) << substituted.toStdString();
    EXPECT_EQ(reopened.Loader.Labels[1]->Str(), "Без ссылок");
    EXPECT_EQ(reopened.Loader.Tables[0]->GetCell(0, 0)->Text(), "@НетТакогоСтиля@Итого");
}

// The file keeps its code page; saving names the characters it cannot hold, once each.
TEST(DocumentFile, CharactersOutsideTheCodePageAreNamedOnSaving) {
    QTemporaryDir dir;
    const QString file = dir.filePath("signs.dcm");
    EditorSheet original;
    original.AddLabel("Смайл ☺, ещё ☺ и 😀? Рубль ₽", 0, 0);
    original.AddLabel("Всё в кодировке: № € ?", 0, 3);
    ScopedScriptedPrompt prompt;
    SaveDocument(original.Sheet, file);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Warning);
    const QString expected =
        QStringLiteral(
            "Знаки \"☺😀₽\" не входят в кодировку Windows-1251: ") +
        QStringLiteral("в файле \"%1\" они записаны как \"?\".");
    EXPECT_EQ(prompt->History()[0].Text, expected.arg(file));
    QStringList lines;
    ASSERT_TRUE(ReadCp1251Lines(file, &lines));
    // One "?" for each lost character, a character beyond 16 bits too, as the warning says.
    EXPECT_TRUE(lines.contains("Смайл ?, ещё ? и ?? Рубль ?")) << lines.join('\n').toStdString();

    // Drops the first warning so that the empty history below speaks for the second save alone.
    // That text contains a genuine "?", which must not count as a lost character.
    prompt->Clear();
    EditorSheet plain;
    plain.AddLabel("Всё в кодировке: № € ?", 0, 0);
    SaveDocument(plain.Sheet, dir.filePath("plain.dcm"));
    EXPECT_TRUE(prompt->History().empty());
}

TEST(DocumentFile, PaperAndOrientationComeFromThePrinterAtSaveTime) {
    QTemporaryDir dir;
    Printer().SetPdfOutput(dir.filePath("any.pdf"));
    // Puts A4 portrait back however the test ends, because the printer setup is shared. The object
    // is declared before the one that removes the device mode, so it is destroyed after it and
    // restores the paper once the device mode is back.
    struct RestoreA4 {
        ~RestoreA4() { SetPaperAndOrientation(9, 1); }
    } restore;
    EditorSheet doc;
    doc.AddLabel("x", 0, 0);
    QStringList lines;

    SetPaperAndOrientation(11, 2);  // A5 landscape
    SaveDocument(doc.Sheet, dir.filePath("a5.dcm"));
    ReadCp1251Lines(dir.filePath("a5.dcm"), &lines);
    // Paper and orientation are the two lines after the signature and the "@#^list:" mark.
    EXPECT_EQ(lines.mid(2, 2), QStringList({"11", "2"}));

    ScopedPrinterWithoutDeviceMode none;
    SaveDocument(doc.Sheet, dir.filePath("none.dcm"));
    ReadCp1251Lines(dir.filePath("none.dcm"), &lines);
    // With no device mode to ask, both values are written as -1 rather than left out, so the later
    // lines keep their places.
    EXPECT_EQ(lines.mid(2, 2), QStringList({"-1", "-1"}));
}

TEST(DocumentFile, SaveButtonAsksOnlyBeforeReplacingAFile) {
    struct Case {
        const char* Name;
        bool Exists;
        PromptAnswer Answer;
        bool Saved;
    };
    // The new-file case scripts a No on purpose: if the question were asked there, the save would
    // be refused and the case would fail.
    const Case cases[] = {{"new file", false, PromptAnswer::No, true},
                          {"existing, replaced", true, PromptAnswer::Yes, true},
                          {"existing, kept", true, PromptAnswer::No, false}};
    EditorSheet doc;
    doc.AddLabel("x", 0, 0);
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("report.dcm");
        if (c.Exists) {
            // The inner block closes the file, which flushes "old" to disk before the save looks
            // at it.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ScopedScriptedPrompt prompt;
        prompt->Answer(c.Answer);
        int saved = 0;
        EXPECT_EQ(SaveDocumentAs(
                      doc.Sheet, [&] { return file; }, [&] { ++saved; }),
                  c.Saved)
            << c.Name;
        EXPECT_EQ(saved, c.Saved ? 1 : 0) << c.Name;
        ASSERT_EQ(prompt->History().size(), c.Exists ? 1u : 0u) << c.Name;
        if (c.Exists) {
            EXPECT_EQ(prompt->History()[0].Caption, "Подтверждение");
            EXPECT_EQ(prompt->History()[0].Text,
                      "Файл \"" + file + "\" уже существует, заменить его?");
        }
        QStringList lines;
        ReadCp1251Lines(file, &lines);
        // value(0) gives an empty string if the file is missing, so a failed save is reported
        // instead of indexing out of range.
        EXPECT_EQ(lines.value(0), c.Saved ? "*** ZOL Document File ***" : "old") << c.Name;
    }
    // A cancelled file dialog saves nothing.
    EXPECT_FALSE(SaveDocumentAs(doc.Sheet, [] { return QString(); }));
}

TEST(DocumentFile, UnreadableOrForeignFilesAreRefused) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.dcm");
    const QString foreign = dir.filePath("template.dcm");
    ASSERT_TRUE(WriteCp1251Lines(
        foreign, {"*** ZOL Template File ***", "@#^components:", "@#^end_components"}));
    struct Case {
        QString File;
        QString Message;
    };
    for (const Case& c : {Case{missing, missing + " not found!"},
                          Case{foreign, foreign + " is not ZOL Document File!"}}) {
        ScopedScriptedPrompt prompt;
        OpenedDocument editor;
        QWidget pageBox;
        // A new widget starts hidden, so it is shown first; otherwise the check that the refused
        // load hid it would prove nothing.
        pageBox.show();
        int cleared = 0;
        EXPECT_FALSE(LoadDocumentFrom(
            editor.Loader, [&] { return c.File; }, [&] { ++cleared; },
            [&](bool shown) { pageBox.setVisible(shown); }));
        // A refused load calls the clear callback twice, for a missing file as well as for a
        // foreign one.
        EXPECT_EQ(cleared, 2);
        EXPECT_FALSE(pageBox.isVisible());
        ASSERT_EQ(prompt->History().size(), 1u);
        EXPECT_EQ(prompt->History()[0].Text, c.Message);
        EXPECT_TRUE(editor.Loader.Labels.empty());
    }
}

}  // namespace
}  // namespace platdoc
