/*
 * Turns a sheet into the text lines of a document file and such a file back into a sheet. Saving
 * goes from the question for a name through the list of lines to a Windows-1251 file; opening
 * reads the lines, checks the first one and hands them all to the template loader, which builds
 * the components. Values are written without names, one to a line between tags, so their order is
 * the format. A failed write leaves as an exception, while a failed reading is reported to the
 * sheet's diagnostics and gives false.
 */
#include "DocFile.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <vector>

#include "Cp1251File.h"
#include "Exceptions.h"
#include "OutputWriter.h"
#include "PrintDevice.h"
#include "Progress.h"
#include "Sheet.h"
#include "SheetLabel.h"
#include "SheetTable.h"
#include "TemplateLoader.h"

namespace platdoc {

// Written as the first line and compared whole when a file is opened, so a changed text would have
// files saved before it refused.
const QString kDocumentFirstLine = QStringLiteral("*** ZOL Document File ***");
const QString kDocumentFilter = QStringLiteral("Документы - отчеты (*.dcm)");
const QString kDocumentSuffix = QStringLiteral("dcm");

namespace {

// These three follow a file name directly, hence the leading space.
const QString kCorrupt = QStringLiteral(" is corrupt!");
const QString kNotFound = QStringLiteral(" not found!");
const QString kNotDocument = QStringLiteral(" is not ZOL Document File!");
const QString kConfirmCaption = QStringLiteral("Подтверждение");
const QString kWritingDocumentText = QStringLiteral("идет запись документа...");
const QString kReadingDocumentText = QStringLiteral("идет чтение документа...");

// The lines of a document file converted so far, as the progress of its phase; a file too short
// to take a noticeable time shows none.
TLinesProgress LinesProgress(IProgress* progress, const QString& text) {
    if (!progress) {
        return {};
    }
    // The flag lives inside the callback, which is why the lambda is mutable. Calls with 200, 400
    // and 500 of 500 show the phase, move it, then fill and hide it; a first call with 500 of 500
    // shows nothing. The progress is held by plain pointer and must outlive the callback.
    return [progress, text, shown = false](qsizetype done, qsizetype total) mutable {
        // The progress takes int, so larger counts are held at INT_MAX instead of wrapping to
        // negative numbers.
        const int maximum = static_cast<int>(std::min<qsizetype>(total, INT_MAX));
        const int position = static_cast<int>(std::min<qsizetype>(done, INT_MAX));
        if (!shown) {
            if (done >= total) {
                return;
            }
            shown = true;
            progress->ShowProgress(text, maximum, position);
        } else if (done < total) {
            progress->SetProgressPosition(position);
        } else {
            progress->SetProgressPosition(maximum);
            progress->HideProgress();
        }
    };
}
const QString kCharactersLost = QStringLiteral(
    "Знаки \"%2\" не входят в кодировку Windows-1251: в файле \"%1\" они записаны как \"?\".");

// Writes the value forms of template files.
class TRecordWriter {
  public:
    QStringList Lines;

    void Line(const QString& s) { Lines << s; }
    void Int(int value) { Lines << QString::number(value); }
    void Bool(bool value) { Lines << (value ? QStringLiteral("true") : QStringLiteral("false")); }
    // Up to 15 significant digits with a dot whatever the locale: 1.5 is written as "1.5".
    void Float(long double value) { Lines << QString::number(static_cast<double>(value), 'g', 15); }
    // 0x00BBGGRR in decimal.
    void Color(const QColor& c) { Int(c.red() | (c.green() << 8) | (c.blue() << 16)); }

    void Font(const TDocFont& font) {
        Line(QStringLiteral("@#^font:"));
        Line(font.Name);
        Int(font.Size);
        Color(font.Color);
        Bool(font.Style & fsBold);
        Bool(font.Style & fsItalic);
        Bool(font.Style & fsUnderline);
        Bool(font.Style & fsStrikeOut);
        Line(QStringLiteral("@#^end_font"));
    }

    // An empty text puts no line between its tags; splitting it would give one empty line, the
    // same as a text of one blank line. "A", CR LF, "B" gives two lines.
    void Str(const QString& text) {
        Line(QStringLiteral("@#^str:"));
        if (!text.isEmpty()) {
            Lines << text.split(QStringLiteral("\r\n"));
        }
        Line(QStringLiteral("@#^end_str"));
    }

    // The id of the component this one hangs under and the grid rows between them: "2/3" is three
    // rows below the bottom of component 2, "0/7" is row 7 of the sheet.
    void Anchor(int id, int offset) { Line(QStringLiteral("%1/%2").arg(id).arg(offset)); }

    void Label(int id, int anchorId, int anchorOffset, const TSheetLabel& label) {
        Line(QStringLiteral("@#^label:"));
        Int(id);
        Anchor(anchorId, anchorOffset);
        Font(label.Font);
        Float(label.LineSpacing);
        Int(label.GridX);
        Int(label.GridWidth);
        Int(label.GridHeight);
        Int(label.FrameLeft);
        Int(label.FrameRight);
        Int(label.FrameTop);
        Int(label.FrameBottom);
        Color(label.BackColor);
        Color(label.FrameColor);
        Int(label.Alignment);
        Bool(label.AutoHeight());
        Str(label.Str());
        Line(QStringLiteral("@#^end_label"));
    }

    // A cell does not record its column or row: its place among the table's cells tells them.
    void Cell(const TBrixCell& cell) {
        Line(QStringLiteral("@#^cell:"));
        Font(cell.Font);
        Float(cell.LineSpacing);
        Int(cell.GridWidth);
        Int(cell.GridHeight);
        Int(cell.FrameLeft);
        Int(cell.FrameRight);
        Int(cell.FrameTop);
        Int(cell.FrameBottom);
        Color(cell.BackColor);
        Color(cell.FrameColor);
        Int(cell.MergeRows);
        Int(cell.MergeCols);
        Int(cell.Alignment);
        Int(cell.GroupMode);
        Int(cell.GroupColumn);
        Str(cell.Text());
        Line(QStringLiteral("@#^end_cell"));
    }

    void Table(int id, int anchorId, int anchorOffset, const TSheetTable& table) {
        Line(QStringLiteral("@#^table:"));
        Int(id);
        Anchor(anchorId, anchorOffset);
        // The counts go ahead of the widths and cells, whose number follows from them.
        Int(table.ColCount());
        Int(table.RowCount());
        Int(table.GridX);
        Int(table.GridWidth);
        Int(table.GridHeight);
        Bool(table.InsertData);
        Bool(table.RepeatHeader);
        Int(table.HeaderFirst);
        Int(table.HeaderLast);
        Int(table.DataRow);
        Line(QStringLiteral("@#^widths:"));
        for (int c = 0; c < table.ColCount(); ++c) {
            Int(table.ColGridWidth[c]);
        }
        // This closing tag ends in a colon, unlike the other closing tags; saved files hold it in
        // this spelling.
        Line(QStringLiteral("@#^end_widths:"));
        // Row by row: in a table of three columns the cell at column 1, row 1 (both from 0) is the
        // fifth written. GetCell takes the column first.
        for (int r = 0; r < table.RowCount(); ++r) {
            for (int c = 0; c < table.ColCount(); ++c) {
                Cell(*table.GetCell(c, r));
            }
        }
        Line(QStringLiteral("@#^end_table"));
    }
};

}  // namespace

// The paper comes from the caller, while borders, bands and components come from the sheet.
QStringList DocumentLines(const TSheet& place, const TPaperAndOrientation& paper) {
    TRecordWriter w;
    w.Line(kDocumentFirstLine);

    w.Line(QStringLiteral("@#^list:"));
    w.Int(paper.PaperSize);
    w.Int(paper.Orientation);
    w.Int(place.BorderLeft());
    w.Int(place.BorderRight());
    w.Int(place.BorderTop());
    w.Int(place.BorderBottom());
    w.Line(QStringLiteral("@#^end_list"));

    w.Line(QStringLiteral("@#^headerfooters:"));
    w.Font(place.Font());
    w.Str(place.HeaderStr());
    w.Int(place.HeaderHeight);
    w.Int(place.HeaderAlignment());
    w.Int(place.HeaderFrameLeft);
    w.Int(place.HeaderFrameRight);
    w.Int(place.HeaderFrameTop);
    w.Int(place.HeaderFrameBottom);
    w.Color(place.HeaderColor);
    w.Color(place.HeaderFrameColor);
    w.Str(place.FooterStr());
    w.Int(place.FooterHeight);
    w.Int(place.FooterAlignment());
    w.Int(place.FooterFrameLeft);
    w.Int(place.FooterFrameRight);
    w.Int(place.FooterFrameTop);
    w.Int(place.FooterFrameBottom);
    w.Color(place.FooterColor);
    w.Color(place.FooterFrameColor);
    w.Line(QStringLiteral("@#^end_headerfooter"));

    // Labels (in creation order) before tables, then by position: labels precede tables on
    // the same row.
    std::vector<TSheetComponent*> components;
    const QList<TSheetComponent*> all = place.Components();
    // Only labels and tables are collected, so a component of another kind is not written, and
    // whatever is no label further down must be a table.
    for (TSheetComponent* c : all) {
        if (dynamic_cast<TSheetLabel*>(c)) {
            components.push_back(c);
        }
    }
    for (TSheetComponent* c : all) {
        if (dynamic_cast<TSheetTable*>(c)) {
            components.push_back(c);
        }
    }
    // The sort has to be stable: components with the same GridY keep the order built above, which
    // an ordinary sort may break.
    std::stable_sort(
        components.begin(), components.end(),
        [](const TSheetComponent* a, const TSheetComponent* b) { return a->GridY < b->GridY; });

    w.Line(QStringLiteral("@#^components:"));
    const int n = static_cast<int>(components.size());
    for (int i = 0; i < n; ++i) {
        const TSheetComponent& c = *components[i];
        // Id 0 stands for the top of the sheet, so with no component above, the offset is the row
        // itself.
        int anchorId = 0;
        int anchorOffset = c.GridY;
        // The last component before this one that ends at or above its top: a component placed
        // under a table that grew (also right on its bottom row) stays under it when the
        // document is opened again. Only earlier ones are read before it.
        for (int j = i - 1; j >= 0; --j) {
            const int bottom = components[j]->GridY + components[j]->GridHeight;
            if (bottom <= c.GridY) {
                // Ids count from 1 in the sorted order, the same i + 1 that is passed to Label and
                // Table.
                anchorId = j + 1;
                anchorOffset = c.GridY - bottom;
                break;
            }
        }
        if (const auto* label = dynamic_cast<const TSheetLabel*>(&c)) {
            w.Label(i + 1, anchorId, anchorOffset, *label);
        } else {
            // The cast cannot give null here, as the list holds labels and tables only.
            w.Table(i + 1, anchorId, anchorOffset, *dynamic_cast<const TSheetTable*>(&c));
        }
    }
    w.Line(QStringLiteral("@#^end_components"));
    return w.Lines;
}

bool SaveDocument(const TSheet& place, const QString& fileName,
                  const std::function<void()>& onSaved) {
    const QStringList lines = DocumentLines(place, place.Device().PaperAndOrientation());
    const QString problem =
        WriteCp1251File(fileName, lines, LinesProgress(place.Progress, kWritingDocumentText));
    // The problem is a text, empty for success. Throwing here keeps onSaved from running for a
    // file that was not written.
    if (!problem.isEmpty()) {
        throw Exception(CannotWriteText(fileName, problem));
    }
    // The file keeps its code page; what it cannot hold is written as "?", and the user is told
    // which characters those are.
    const QString lost = CharactersOutsideCp1251(lines.join(QString()));
    if (!lost.isEmpty()) {
        // Both arguments go in with one call, so a "%2" inside the file name is not taken for a
        // placeholder.
        place.Diagnostics().Warning(kCharactersLost.arg(fileName, lost), fileName);
    }
    // Lost characters are only a warning: the document still counts as saved.
    if (onSaved) {
        onSaved();
    }
    return true;
}

bool OpenDocument(TTemplateLoader& loader, const QString& fileName,
                  const std::function<void(bool shown)>& showSheet) {
    // The sheet is hidden before reading and shown again only after the components are built; on
    // failure the second call is not made.
    if (showSheet) {
        showSheet(false);
    }
    QStringList lines;
    TDiagnostics& found = loader.WP()->Diagnostics();
    if (!ReadCp1251Lines(fileName, &lines,
                         LinesProgress(loader.WP()->Progress, kReadingDocumentText))) {
        // A file that exists but cannot be read, for whatever reason, is reported as corrupt.
        found.Error(fileName + (QFileInfo::exists(fileName) ? kCorrupt : kNotFound), fileName);
        return false;
    }
    // The check for an empty list must come first, since first() needs an element. Up to here the
    // loader's lines and file name are untouched, so a refused file does not replace them.
    if (lines.isEmpty() || lines.first() != kDocumentFirstLine) {
        found.Error(fileName + kNotDocument, fileName, 1);
        return false;
    }
    // BuildComponents takes no arguments, so the lines and the name have to be set before it.
    loader.TemplateLines = lines;
    loader.FileName = fileName;
    loader.BuildComponents();
    if (showSheet) {
        showSheet(true);
    }
    return true;
}

bool SaveDocumentAs(const TSheet& place, const std::function<QString()>& askFileName,
                    const std::function<void()>& onSaved) {
    // No callback and an empty answer both mean that the user chose no file: false, with nothing
    // written.
    const QString fileName = askFileName ? askFileName() : QString();
    if (fileName.isEmpty()) {
        return false;
    }
    // The question is asked only for an existing file; declining it gives false and leaves that
    // file as it was.
    if (QFileInfo::exists(fileName) &&
        !place.Diagnostics().Confirm(kConfirmCaption,
                                     QStringLiteral("Файл \"") + fileName +
                                         QStringLiteral("\" уже существует, заменить его?"))) {
        return false;
    }
    return SaveDocument(place, fileName, onSaved);
}

bool LoadDocumentFrom(TTemplateLoader& loader, const std::function<QString()>& askFileName,
                      const std::function<void()>& clearEditor,
                      const std::function<void(bool shown)>& showSheet) {
    const QString fileName = askFileName ? askFileName() : QString();
    if (fileName.isEmpty()) {
        return false;
    }
    // Clearing waits until a name is chosen, so a cancelled dialog keeps the current document. It
    // comes before reading, so a file that fails to open still costs the editor its old contents.
    if (clearEditor) {
        clearEditor();
    }
    if (!OpenDocument(loader, fileName, showSheet)) {
        // False also stands for a cancelled dialog; only a failed opening has an error in the
        // diagnostics and clears the editor a second time.
        if (clearEditor) {
            clearEditor();
        }
        return false;
    }
    return true;
}

}  // namespace platdoc
