/*
 * Turns the lines of a text template into sheet components. LoadTemplate checks the file and reads
 * variables, styles and queries; BuildComponents then reads page setup, header and footer, and
 * after them the labels and tables. The readers share one cursor, LineIndex, and each leaves it
 * behind what it consumed, so they must take fields in the file's order. Setting a cell's text
 * calls back into SubstituteText through the sheet's text host, and there a table's data row
 * leaves the column templates that ExpandDataRow copies for further result rows. The number of
 * those rows comes from the values held in Queries, so results must be there before
 * BuildComponents runs. Damaged records are refused with an ETemplateFormatError that names file
 * and line.
 */
#include "TemplateLoader.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "Cp1251File.h"
#include "Diagnostics.h"
#include "FileValueRange.h"
#include "PrintDevice.h"
#include "QueryMaker.h"
#include "Sheet.h"
#include "SheetLabel.h"
#include "SheetTable.h"

namespace platdoc {

const QString kTemplateFirstLine = QStringLiteral("*** ZOL Template File ***");
const QString kInsertingSampleText = QStringLiteral("идет вставка выборки в таблицу...");

namespace {

// The first three are tails put directly behind the file name, hence their leading blanks.
const QString kCorrupt = QStringLiteral(" is corrupt!");
const QString kNotFound = QStringLiteral(" not found!");
const QString kNotTemplate = QStringLiteral(" is not ZOL Template File!");
const QString kCellNotFound = QStringLiteral("@#^cell: not found!");

// Record tags, compared exactly.
const QString kQueryTag = QStringLiteral("@#^iquery:");
const QString kLabelTag = QStringLiteral("@#^label:");
const QString kTableTag = QStringLiteral("@#^table:");
const QString kCellTag = QStringLiteral("@#^cell:");
const QString kEndTable = QStringLiteral("@#^end_table");
const QString kFontTag = QStringLiteral("@#^font:");
const QString kEndFont = QStringLiteral("@#^end_font");
const QString kStrTag = QStringLiteral("@#^str:");
const QString kEndLabel = QStringLiteral("@#^end_label");
const QString kWidthsTag = QStringLiteral("@#^widths:");
const QString kEndWidths = QStringLiteral("@#^end_widths:");
const QString kEndCell = QStringLiteral("@#^end_cell");
// %1 is the tag the reader was waiting for.
const QString kCutOrDamaged = QStringLiteral("нет строки \"%1\": файл обрезан или повреждён");
const QString kEndStr = QStringLiteral("@#^end_str");
const QString kEndHeaderFooter = QStringLiteral("@#^end_headerfooter");

// Section tags, compared without regard to case.
const QString kVars = QStringLiteral("@#^vars:");
const QString kEndVars = QStringLiteral("@#^end_vars");
const QString kStyles = QStringLiteral("@#^styles:");
const QString kEndStyles = QStringLiteral("@#^end_styles");
const QString kQueries = QStringLiteral("@#^iqueries:");
const QString kEndQueries = QStringLiteral("@#^end_iqueries");
const QString kList = QStringLiteral("@#^list:");
const QString kHeaderFooters = QStringLiteral("@#^headerfooters:");
const QString kComponents = QStringLiteral("@#^components:");
const QString kEndComponents = QStringLiteral("@#^end_components");

// Line returns a reference, so an index outside the file needs an object that outlives the call.
const QString kEmpty;

bool SameTag(const QString& line, const QString& tag) {
    return line.compare(tag, Qt::CaseInsensitive) == 0;
}

// Blanks and control characters around a text block go.
QString TrimControls(const QString& s) {
    int start = 0;
    int end = s.size();
    while (start < end && s[start].unicode() <= 0x20) {
        ++start;
    }
    // For text made only of such characters start has already reached end, so this loop stops at
    // once and the result is empty. Line breaks inside the text stay.
    while (end > start && s[end - 1].unicode() <= 0x20) {
        --end;
    }
    return s.mid(start, end - start);
}

// System colours of the templates' design tool (0x80000000 + index).
QColor SystemColor(qint64 value) {
    // The value arrives negative, but its low byte is still the index: -2147483643 is 0x80000005
    // and gives 5, white; -2147483633 gives 15, the button face.
    switch (static_cast<int>(value & 0xFF)) {
        case 5:   // window background
        case 14:  // highlighted text
            return Qt::white;
        case 15:  // button face
            return QColor(0xF0, 0xF0, 0xF0);
        case 16:  // button shadow
        case 17:  // grey text
            return QColor(0xA0, 0xA0, 0xA0);
        case 13:  // highlight
            return QColor(0x00, 0x78, 0xD7);
        default:  // window text, frames and the rest
            return Qt::black;
    }
}

}  // namespace

// The base class gets the full message with the place in it. The parts are kept as well, so that
// ReportCaughtFailure can pass file, line and reason to the diagnostics separately.
ETemplateFormatError::ETemplateFormatError(const QString& fileName, int line, const QString& text)
    : EConvertError(AtFileLine(fileName, line, text)),
      Reason(text),
      FileName(fileName),
      Line(line) {}

QString UnknownPaperText(int paperSize) {
    return QStringLiteral("неизвестный код формата бумаги %1").arg(paperSize);
}

// Call it only from inside a catch block: it rethrows the exception being handled to sort it by
// type, and a bare throw with nothing in flight ends the program. The handlers run from the most
// specific type to the most general, since the first match wins. An exception of some other type
// passes on to the caller.
void ReportCaughtFailure(TDiagnostics& found) {
    try {
        throw;
    } catch (const ETemplateFormatError& failure) {
        if (failure.FileName.isEmpty()) {
            found.Error(failure.Message());
        } else {
            found.Report({TSeverity::Error, failure.FileName, failure.Line, 0, failure.Reason});
        }
    } catch (const Exception& failure) {
        found.Error(failure.Message());
    } catch (const std::exception& failure) {
        found.Error(QString::fromLocal8Bit(failure.what()));
    }
}

QString UnknownOrientationText(int orientation) {
    return QStringLiteral("неизвестный код ориентации %1").arg(orientation);
}

// Blanks around the number are accepted; an empty line or a value beyond int is refused. The
// exception carries no file or line, so code that knows the place has to add it.
int TemplateInt(const QString& line) {
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    if (!ok) {
        throw ETemplateFormatError(NotIntegerText(line));
    }
    return value;
}

long double TemplateFloat(const QString& line) {
    bool ok = false;
    // The C locale keeps the decimal point valid whatever the user's regional settings are.
    const double value = QLocale::c().toDouble(line.trimmed(), &ok);
    if (!ok) {
        throw ETemplateFormatError(NotFloatText(line));
    }
    return value;
}

bool TemplateBool(const QString& line) {
    // An exact comparison without trimming: "True", " true" and an empty line past the end of the
    // file all read as false, and none is refused.
    return line == QStringLiteral("true");
}

QColor TemplateColor(const QString& line) {
    bool ok = false;
    const qint64 value = line.trimmed().toLongLong(&ok);
    if (!ok) {
        throw ETemplateFormatError(NotIntegerText(line));
    }
    if (value < 0) {
        return SystemColor(value);
    }
    // Red is the lowest byte, then green, then blue: 255 gives pure red and 16711680 (0xFF0000)
    // pure blue. Bits above the third byte are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TTemplateLoader::TTemplateLoader(TSheet* place) : FPlace(place) {
    // Fun keeps working on this very list, which is why Clear empties Queries in place.
    Fun.Init(&Queries);
    Fun.Module()->Diagnostics = &FPlace->Diagnostics();
    OnApplyPaper = [this](int paperSize, int orientation) {
        FPlace->Device().ApplyPaper(paperSize, orientation);
    };
    // A host that is already set keeps its role; this loader then does not substitute texts for
    // the sheet. The destructor gives the role up only if this loader holds it.
    if (!FPlace->TextHost) {
        FPlace->TextHost = this;
    }
}

TTemplateLoader::~TTemplateLoader() {
    Clear();
    if (FPlace->TextHost == this) {
        FPlace->TextHost = nullptr;
    }
}

// Brings the loader back to its state before a load. Call it before loading a second template:
// LoadTemplate replaces the lines, but the section readers append to DocVars, Styles and Queries.
// The labels and tables built so far are deleted, so pointers to them end here. A paper size or
// orientation of -1 means that none has been read.
void TTemplateLoader::Clear() {
    for (TSheetLabel* label : Labels) {
        delete label;
    }
    for (TSheetTable* table : Tables) {
        delete table;
    }
    Labels.clear();
    Tables.clear();
    PlacementIds.clear();
    CurTable = TCurTable();
    Queries.clear();
    Styles.clear();
    DocVars.Clear();
    TemplateLines.clear();
    FileName.clear();
    LineIndex = 0;
    PaperSize = Orientation = -1;
    AbortRequested = false;
}

// The result points into this loader instead of copying, so it is of use only while the loader
// lives and is not cleared.
TPaginationSource TTemplateLoader::PaginationSource(int paperSize, int orientation) const {
    TPaginationSource source;
    source.Sheet = FPlace;
    source.Queries = &Queries;
    source.DocVars = &DocVars;
    source.PaperSize = paperSize;
    source.Orientation = orientation;
    return source;
}

// Reading outside the file gives an empty line instead of failing. Number and colour readers then
// refuse it, Expect misses its tag, but plain string fields accept it, so loops over records also
// have to check for the end of the file.
const QString& TTemplateLoader::Line(int index) const {
    return index >= 0 && index < TemplateLines.size() ? TemplateLines[index] : kEmpty;
}

QString TTemplateLoader::NextLine() {
    // The cursor moves even past the last line, so LineIndex can exceed the number of lines.
    return Line(LineIndex++);
}

void TTemplateLoader::Expect(const QString& tag) {
    if (!SameTag(Line(LineIndex), tag)) {
        Refuse(std::min(LineIndex, static_cast<int>(TemplateLines.size())), kCutOrDamaged.arg(tag));
    }
    ++LineIndex;
}

// Takes a zero-based index and reports it one-based. It does not return, and callers such as
// ReadColor depend on that, having no value to give after it.
void TTemplateLoader::Refuse(int index, const QString& text) const {
    throw ETemplateFormatError(FileName, index + 1, text);
}

int TTemplateLoader::ParseInt(int index, const QString& text, const TValueRange& range) const {
    bool ok = false;
    // Parsed as 64 bits so that a number too large for int, such as 3000000000, is refused as out
    // of range and not as "not an integer". The cast below relies on the range lying within int.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        Refuse(index, NotIntegerText(text));
    }
    if (!range.Contains(value)) {
        Refuse(index, OutOfRangeText(text, range.Min, range.Max));
    }
    return static_cast<int>(value);
}

int TTemplateLoader::ReadInt(const TValueRange& range) {
    // Taken before NextLine moves the cursor, so that an error names the line that was read.
    const int index = LineIndex;
    return ParseInt(index, NextLine(), range);
}

long double TTemplateLoader::ReadFloat(const TFloatRange& range) {
    const int index = LineIndex;
    const QString line = NextLine();
    bool ok = false;
    const double value = QLocale::c().toDouble(line.trimmed(), &ok);
    if (!ok) {
        Refuse(index, NotFloatText(line));
    }
    if (!range.Contains(value)) {
        Refuse(index, OutOfRangeText(line, range.Min, range.Max));
    }
    return value;
}

QColor TTemplateLoader::ReadColor() {
    const int index = LineIndex;
    try {
        return TemplateColor(NextLine());
    } catch (const ETemplateFormatError& failure) {
        // TemplateColor does not know the place; the failure is raised again with file and line.
        Refuse(index, failure.Message());
    }
}

// Searches from the top whatever the cursor is, so sections may stand in any order in the file;
// the first match counts. -1 means the section is absent.
int TTemplateLoader::FindSection(const QString& tag) const {
    for (int i = 0; i < TemplateLines.size(); ++i) {
        if (SameTag(TemplateLines[i], tag)) {
            return i;
        }
    }
    return -1;
}

// Returns false, with a diagnostic, for a file that cannot be read or lacks the exact first line;
// lines and name loaded earlier are untouched then. A damaged variable, style or query throws
// instead, when the new lines are already in place. Page setup and components are not read here.
bool TTemplateLoader::LoadTemplate(const QString& fileName) {
    QStringList lines;
    if (!ReadCp1251Lines(fileName, &lines)) {
        FPlace->Diagnostics().Error(fileName + (QFileInfo::exists(fileName) ? kCorrupt : kNotFound),
                                    fileName);
        return false;
    }
    if (lines.isEmpty() || lines.first() != kTemplateFirstLine) {
        FPlace->Diagnostics().Error(fileName + kNotTemplate, fileName, 1);
        return false;
    }
    TemplateLines = lines;
    FileName = fileName;
    ReadVars();
    ReadStyles();
    ReadQueries();
    return true;
}

void TTemplateLoader::ReadVars() {
    const int start = FindSection(kVars);
    if (start < 0) {
        return;
    }
    LineIndex = start + 1;
    while (LineIndex < TemplateLines.size() && !SameTag(Line(LineIndex), kEndVars)) {
        auto* var = new TVar;
        // The variable joins the list before its fields are read, so a refused kind does not leave
        // it without a holder.
        DocVars.Add(var);
        var->Name = NextLine();
        var->Kind = ReadInt(file_ranges::kVarKind);
    }
}

void TTemplateLoader::ReadStyles() {
    const int start = FindSection(kStyles);
    if (start < 0) {
        return;
    }
    LineIndex = start + 1;
    // A missing end tag is not refused here: the loop also ends with the file. A style joins the
    // list only when its whole record has been read.
    while (LineIndex < TemplateLines.size() && !SameTag(Line(LineIndex), kEndStyles)) {
        auto style = std::make_unique<TStyle>();
        ReadFont(style->Font);
        style->Name = NextLine();
        // The frame colour comes before the background here, the reverse of label and cell
        // records.
        style->FrameColor = ReadColor();
        style->BackColor = ReadColor();
        style->Alignment = ReadInt(file_ranges::kAlignment);
        style->LineSpacing = ReadFloat(file_ranges::kLineSpacing);
        Styles.push_back(std::move(style));
    }
}

// Five lines for each query variable, against two for a variable of the document's own section.
// The order of the assignments is the order in the file.
void TTemplateLoader::ReadVar(TVar& var) {
    var.Name = NextLine();
    var.FieldName = NextLine();
    var.Aux = ReadInt();
    var.Kind = ReadInt(file_ranges::kVarKind);
    var.Source = NextLine();
}

void TTemplateLoader::ReadQueries() {
    const int start = FindSection(kQueries);
    if (start < 0 || SameTag(Line(start + 1), kEndQueries)) {
        return;
    }
    LineIndex = start + 1;
    // The list ends at the first line that is not exactly the query tag. The lines that open and
    // close the parts of a record are stepped over unchecked, so the counts must agree with what
    // follows: a query with one input and no output takes 17 lines, five of them the variable.
    while (Line(LineIndex) == kQueryTag) {
        auto query = std::make_unique<TQue>();
        ++LineIndex;
        query->Name = NextLine();
        query->StorageName = NextLine();
        query->Kind = ReadInt();
        query->Aux = ReadInt();
        ++LineIndex;  // opens the input list
        // A damaged count cannot make the reader create variables past the end of the file.
        for (int n = ReadInt(file_ranges::kVarCount); n > 0 && LineIndex < TemplateLines.size();
             --n) {
            auto* var = new TVar;
            query->InVars.Add(var);
            ReadVar(*var);
        }
        LineIndex += 2;  // closes the input list, opens the output list
        for (int m = ReadInt(file_ranges::kVarCount); m > 0 && LineIndex < TemplateLines.size();
             --m) {
            auto* var = new TVar;
            query->OutVars.Add(var);
            ReadVar(*var);
        }
        LineIndex += 2;  // closes the output list and the record
        Queries.push_back(std::move(query));
    }
}

void TTemplateLoader::ReadFont(TDocFont& font) {
    Expect(kFontTag);
    font.Name = NextLine();
    font.Size = ReadInt(file_ranges::kFontSize);
    font.Color = ReadColor();
    // Cleared first because the flags below are only added. The four lines stand for bold, italic,
    // underline and strikeout in this order: true, false, true, false gives bold with underline.
    font.Style = 0;
    const int flags[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (int flag : flags) {
        if (TemplateBool(NextLine())) {
            font.Style |= flag;
        }
    }
    Expect(kEndFont);
}

QString TTemplateLoader::ReadStr() {
    Expect(kStrTag);
    QStringList text;
    // The end tag is matched exactly here, so a line that differs from it in letter case belongs
    // to the text. If the file ends first, the Expect below refuses it.
    while (LineIndex < TemplateLines.size() && Line(LineIndex) != kEndStr) {
        text << NextLine();
    }
    Expect(kEndStr);
    return TrimControls(text.join(QStringLiteral("\r\n")));
}

// The page parts go first so that paper and borders are applied and the sheet's metrics updated
// before tables work out their column widths in printer pixels.
void TTemplateLoader::BuildComponents() {
    ReadPageParts();
    ReadComponents();
}

void TTemplateLoader::ReadPageParts() {
    ReadPageSetup();
    ReadHeaderFooter();
    FPlace->UpdateMetrics();
}

// Looks ahead without moving the cursor or creating anything: one anchor id for each label or
// table record, in file order. It is empty when the section is absent.
std::vector<int> TTemplateLoader::ComponentAnchors() const {
    std::vector<int> anchors;
    const int start = FindSection(kComponents);
    if (start < 0) {
        return anchors;
    }
    for (int i = start + 1; i < TemplateLines.size() && !SameTag(Line(i), kEndComponents); ++i) {
        const QString& line = Line(i);
        if (line == kStrTag) {
            // A text's lines are no records, whatever they read.
            while (i + 1 < TemplateLines.size() && Line(i + 1) != kEndStr) {
                ++i;
            }
        } else if (line == kLabelTag || line == kTableTag) {
            // A record opens with its tag, its id and then the anchor, "id/offset". For "7/3" the
            // part before the slash gives 7; without a slash indexOf gives -1 and left(-1) returns
            // the whole string, so "7" gives 7 too.
            const QString anchor = Line(i + 2);
            int id = 0;
            try {
                id = TemplateInt(anchor.left(anchor.indexOf(QLatin1Char('/'))));
            } catch (const ETemplateFormatError&) {
                id = 0;  // refused when the record is read
            }
            anchors.push_back(id);
            i += 2;
        }
    }
    return anchors;
}

void TTemplateLoader::ReadPageSetup() {
    const int start = FindSection(kList);
    // Without this section PaperSize and Orientation keep their values and the sheet its borders,
    // but the page and row counters below are reset all the same.
    if (start >= 0) {
        LineIndex = start + 1;
        PaperSize = ReadInt();
        if (!KnownPaperCode(PaperSize)) {
            // ReadInt has already moved on, so the offending line is the one before the cursor.
            Refuse(LineIndex - 1, UnknownPaperText(PaperSize));
        }
        Orientation = ReadInt();
        if (!KnownOrientationCode(Orientation)) {
            Refuse(LineIndex - 1, UnknownOrientationText(Orientation));
        }
        FPlace->SetBorderLeft(ReadInt(file_ranges::kBorder));
        FPlace->SetBorderRight(ReadInt(file_ranges::kBorder));
        FPlace->SetBorderTop(ReadInt(file_ranges::kBorder));
        FPlace->SetBorderBottom(ReadInt(file_ranges::kBorder));
        if (OnApplyPaper) {
            OnApplyPaper(PaperSize, Orientation);
        }
    }
    Fun.Module()->PageNumber = 0;
    Fun.Module()->RowNumber = 0;
}

void TTemplateLoader::ReadHeaderFooter() {
    const int start = FindSection(kHeaderFooters);
    // A section that does not open with a font record is skipped whole, and the sheet keeps its
    // present header and footer settings.
    if (start < 0 || Line(start + 1) != kFontTag) {
        return;
    }
    TSheet& wp = *FPlace;
    LineIndex = start + 1;
    ReadFont(wp.Font());
    wp.SetHeaderStr(ReadStr());
    wp.HeaderHeight = ReadInt(file_ranges::kBandHeight);
    wp.SetHeaderAlignment(static_cast<TAlignment>(ReadInt(file_ranges::kAlignment)));
    wp.HeaderFrameLeft = ReadInt(file_ranges::kFrame);
    wp.HeaderFrameRight = ReadInt(file_ranges::kFrame);
    wp.HeaderFrameTop = ReadInt(file_ranges::kFrame);
    wp.HeaderFrameBottom = ReadInt(file_ranges::kFrame);
    wp.HeaderColor = ReadColor();
    wp.HeaderFrameColor = ReadColor();
    wp.SetFooterStr(ReadStr());
    wp.FooterHeight = ReadInt(file_ranges::kBandHeight);
    wp.SetFooterAlignment(static_cast<TAlignment>(ReadInt(file_ranges::kAlignment)));
    wp.FooterFrameLeft = ReadInt(file_ranges::kFrame);
    wp.FooterFrameRight = ReadInt(file_ranges::kFrame);
    wp.FooterFrameTop = ReadInt(file_ranges::kFrame);
    wp.FooterFrameBottom = ReadInt(file_ranges::kFrame);
    wp.FooterColor = ReadColor();
    wp.FooterFrameColor = ReadColor();
    // The two starting pages are optional. When the end tag follows directly, both bands begin on
    // page 1; reading it as a number would refuse the file.
    if (Line(LineIndex) == kEndHeaderFooter) {
        wp.HeaderFromPage = 1;
        wp.FooterFromPage = 1;
    } else {
        wp.HeaderFromPage = ReadInt();
        wp.FooterFromPage = ReadInt();
    }
    ++LineIndex;  // "@#^end_headerfooter"
}

void TTemplateLoader::ReadComponents() {
    const int start = FindSection(kComponents);
    if (start < 0) {
        // Every saved template and document has the section, empty or not: without it the file
        // was cut.
        Refuse(static_cast<int>(TemplateLines.size()), kCutOrDamaged.arg(kComponents));
    }
    LineIndex = start + 1;
    // Each branch moves the cursor, so the loop comes to an end even over lines it does not know.
    // A request to abort is noticed between components.
    while (!AbortRequested && !SameTag(Line(LineIndex), kEndComponents)) {
        // A file cut before the end of its components would print only part of them.
        if (LineIndex >= TemplateLines.size()) {
            Refuse(static_cast<int>(TemplateLines.size()), kCutOrDamaged.arg(kEndComponents));
        }
        const QString& line = Line(LineIndex);
        if (line == kLabelTag || line == kTableTag) {
            // The id is read ahead without moving the cursor; ReadLabel and ReadTable step over
            // tag and id themselves.
            const int id = ParseInt(LineIndex + 1, Line(LineIndex + 1), file_ranges::kAnyInt);
            if (line == kLabelTag) {
                ReadLabel(id);
                if (OnComponentRead) {
                    // True marks a finished component; ExpandDataRow passes false for a table that
                    // is still growing.
                    OnComponentRead(*Labels.back(), true);
                }
            } else {
                ReadTable(id);
                // An aborted table was left half built and locked for updates, so it is not handed
                // on as finished.
                if (OnComponentRead && !AbortRequested) {
                    OnComponentRead(*Tables.back(), true);
                }
            }
        } else {
            ++LineIndex;  // not a record: written by a newer design tool, or damaged
        }
    }
}

// Turns the anchor "id/offset" into a sheet row. With "3/2" and component 3 ending at row 10,
// GridY becomes 12. An id of 0, or one not recorded yet, leaves the offset counted from the top of
// the sheet, so a component has to follow the one it hangs on. Without a slash the offset is an
// empty string, which ParseInt refuses.
void TTemplateLoader::Place(TSheetComponent& component) {
    const int index = LineIndex;
    const QString anchor = NextLine();
    const int slash = anchor.indexOf(QLatin1Char('/'));
    component.AnchorId = ParseInt(index, anchor.left(slash), file_ranges::kAnchorId);
    component.AnchorOffset =
        ParseInt(index, slash < 0 ? QString() : anchor.mid(slash + 1), file_ranges::kAnchorOffset);
    // Summed as 64 bits so that the range check below sees the true row and not an overflowed one.
    qint64 gridY = component.AnchorOffset;
    if (component.AnchorId != 0) {
        const auto it = PlacementIds.constFind(QString::number(component.AnchorId));
        if (it != PlacementIds.constEnd()) {
            gridY += it->Bottom;
        }
    }
    // A chain of anchors adds up: the place itself must stay on the sheet.
    if (!file_ranges::kSheetRow.Contains(gridY)) {
        Refuse(index,
               OutOfRangeText(anchor, file_ranges::kSheetRow.Min, file_ranges::kSheetRow.Max));
    }
    component.GridY = static_cast<int>(gridY);
}

// Keeps a copy of the bottom row for components anchored to this one, so call it only when the
// height is settled; later growth is not seen. A repeated id replaces the earlier entry.
void TTemplateLoader::Record(int id, const TSheetComponent& component) {
    TSobj placement;
    placement.Bottom = component.GridY + component.GridHeight;
    PlacementIds.insert(QString::number(id), placement);
}

void TTemplateLoader::GrowSheet() {
    int bottom = 0;
    for (const TSheetComponent* component : FPlace->Components()) {
        bottom = std::max(bottom, component->GridY + component->GridHeight);
    }
    // At least one row has to stay free under the lowest component. Growing by more than that
    // saves a repaint for each new component: with the bottom at 50 a height of 50 is too small
    // and the total becomes 61, while a height of 51 is left alone.
    if (FPlace->NetHeight() < bottom + 1) {
        FPlace->NetTotal = bottom + 11;
        FPlace->Repaint();
    }
}

void TTemplateLoader::ReadLabel(int id) {
    auto* label = FPlace->NewLabel();
    Labels.push_back(label);
    LineIndex += 2;  // tag and id
    Place(*label);
    ReadFont(label->Font);
    label->LineSpacing = ReadFloat(file_ranges::kLineSpacing);
    label->GridX = ReadInt(file_ranges::kGridX);
    label->GridWidth = ReadInt(file_ranges::kGridWidth);
    label->GridHeight = ReadInt(file_ranges::kGridRows);
    label->FrameLeft = ReadInt(file_ranges::kFrame);
    label->FrameRight = ReadInt(file_ranges::kFrame);
    label->FrameTop = ReadInt(file_ranges::kFrame);
    label->FrameBottom = ReadInt(file_ranges::kFrame);
    label->BackColor = ReadColor();
    label->FrameColor = ReadColor();
    label->Alignment = ReadInt(file_ranges::kAlignment);
    label->SetAutoHeight(TemplateBool(NextLine()));
    label->SetStr(ReadStr());
    Expect(kEndLabel);
    // Repainted before GrowSheet and Record, which both read the label's GridHeight.
    label->Repaint();
    GrowSheet();
    label->SetLocked(true);
    Record(id, *label);
}

void TTemplateLoader::ReadWidths(TSheetTable& table) {
    Expect(kWidthsTag);
    // The column count must be set by now. A list of another length is refused: with too few
    // widths the end tag is read as a number, with too many Expect meets a number.
    for (int c = 0; c < table.ColCount(); ++c) {
        table.ColGridWidth[c] = ReadInt(file_ranges::kGridWidth);
    }
    Expect(kEndWidths);
}

void TTemplateLoader::ReadCell(TBrixCell& cell) {
    // A table's cells are its rows' records: a missing one means a damaged or cut file, and
    // reading on would fill every following row from the wrong lines.
    if (Line(LineIndex) != kCellTag) {
        Refuse(LineIndex, kCellNotFound);
    }
    ++LineIndex;
    ReadFont(cell.Font);
    cell.LineSpacing = ReadFloat(file_ranges::kLineSpacing);
    cell.GridWidth = ReadInt(file_ranges::kGridWidth);
    cell.GridHeight = ReadInt(file_ranges::kGridRows);
    cell.FrameLeft = ReadInt(file_ranges::kFrame);
    cell.FrameRight = ReadInt(file_ranges::kFrame);
    cell.FrameTop = ReadInt(file_ranges::kFrame);
    cell.FrameBottom = ReadInt(file_ranges::kFrame);
    cell.BackColor = ReadColor();
    cell.FrameColor = ReadColor();
    // Rows come before columns in the record.
    cell.MergeRows = ReadInt(file_ranges::kGridRows);
    cell.MergeCols = ReadInt(file_ranges::kColumnIndex);
    cell.Alignment = ReadInt(file_ranges::kAlignment);
    cell.GroupMode = ReadInt(file_ranges::kGroupMode);
    cell.GroupColumn = ReadInt(file_ranges::kColumnIndex);
    const QString text = ReadStr();
    Expect(kEndCell);
    // The text goes in last, because SetText leads to SubstituteText, which copies the cell's
    // font, colours, frames and grouping into the column template. Set earlier, it would record
    // the format the cell had before this record.
    cell.SetText(text);
}

void TTemplateLoader::ReadTable(int id) {
    auto* table = FPlace->NewTable();
    Tables.push_back(table);
    table->ShowProgress = true;
    LineIndex += 2;  // tag and id
    Place(*table);
    const int columns = ReadInt(file_ranges::kTableColumns);
    table->SetColCount(columns);
    const int rows = ReadInt(file_ranges::kTableRows);
    // Remembered because the count can only be checked after the widths, when the cursor is far
    // past it.
    const int rowsLine = LineIndex - 1;
    // The table starts with one row and grows as records are read. Result rows are inserted in
    // between, so the final number is not known here.
    table->SetRowCount(1);
    table->GridX = ReadInt(file_ranges::kGridX);
    table->GridWidth = ReadInt(file_ranges::kGridWidth);
    table->GridHeight = ReadInt(file_ranges::kGridRows);

    CurTable = TCurTable();
    CurTable.InsertData = TemplateBool(NextLine());
    CurTable.RepeatHeader = table->RepeatHeader = TemplateBool(NextLine());
    CurTable.HeaderFirst = table->HeaderFirst = ReadInt(file_ranges::kGridRows);
    CurTable.HeaderLast = table->HeaderLast = ReadInt(file_ranges::kGridRows);
    CurTable.DataRow = ReadInt(file_ranges::kGridRows);
    ReadWidths(*table);
    table->UpdateColumnWidths();
    // Every row is a cell record per column: a count the records that follow cannot fill is a
    // damaged file, refused before a row is made.
    const qint64 cells = CellRecordsAhead();
    // Three rows of four columns need 12 cell records; with 11 ahead the table is refused. The
    // product is taken as 64 bits so that large counts cannot overflow.
    if (qint64(rows) * columns > cells) {
        Refuse(rowsLine, QStringLiteral("в таблице %1 строк по %2 столбцов, а в файле записей "
                                        "ячеек за ней %3")
                             .arg(rows)
                             .arg(columns)
                             .arg(cells));
    }

    CurTable.ResultRow = 0;
    CurTable.Inserting = false;
    FColumnLimit = table->ColCount();
    table->BeginUpdate();
    // A damaged count cannot make the reader append rows past the end of the file.
    for (int r = 1; r <= rows && LineIndex < TemplateLines.size(); ++r) {
        // DataRow counts the rows of the file from 1, like r, and not the rows of the growing
        // table.
        const bool dataRow = CurTable.InsertData && r == CurTable.DataRow;
        if (dataRow) {
            // Inserting together with ResultRow 0 is what makes SubstituteText record the column
            // templates while this row's cells are read.
            CurTable.Inserting = true;
            Fun.Module()->RowNumber = CurTable.ResultRow;
        }
        for (int c = 0; c < table->ColCount(); ++c) {
            // The row being filled is the table's last, whatever r is: after one header row and
            // five result rows, the file's third row lands at index 6.
            ReadCell(*table->GetCell(c, table->RowCount() - 1));
        }
        ApplyStyleMarkup(*table);
        if (dataRow) {
            // The row just read already shows result 0, so the copies start with result 1.
            CurTable.ResultRow = 1;
            Fun.Module()->RowNumber = 1;
            ExpandDataRow(*table);
            if (AbortRequested) {
                return;  // the host closes; the table stays unfinished
            }
        }
        // ExpandDataRow returns early when there is nothing to add, leaving this set; the next
        // row's texts must not be taken for result texts.
        CurTable.Inserting = false;
        // A row is added only when another record follows, or the table would end with an empty
        // one.
        if (r < rows) {
            table->SetRowCount(table->RowCount() + 1);
        }
    }
    Expect(kEndTable);
    // Layout is suspended while the update lock is set, so it is lifted before GrowSheet and
    // Record use the table's height.
    table->EndUpdate();
    GrowSheet();
    table->SetLocked(true);
    Record(id, *table);
    table->ShowProgress = false;
}

// Counts up to the table's end tag or the end of the file and leaves the cursor where it is.
qint64 TTemplateLoader::CellRecordsAhead() const {
    qint64 count = 0;
    for (int i = LineIndex; i < TemplateLines.size(); ++i) {
        const QString& line = TemplateLines[i];
        if (line == kCellTag) {
            ++count;
        } else if (line == kEndTable) {
            break;
        }
    }
    return count;
}

// The number of result rows is the largest number of values among the output variables that the
// data row refers to as query.variable. If one column's variable has 3 values and another's has 5,
// the answer is 5. References without a dot, or to an unknown query or variable, add nothing.
int TTemplateLoader::ExpansionCount() const {
    int count = 0;
    for (const TColumnTemplate& column : CurTable.Columns) {
        for (const QString& reference : FindReferences(column.Str)) {
            const QString name = reference.trimmed();
            const int dot = name.indexOf(QLatin1Char('.'));
            if (dot < 0) {
                continue;
            }
            if (const TQue* query = FindQuery(Queries, name.left(dot))) {
                if (const TVar* var = query->OutVars.Find(name.mid(dot + 1).trimmed())) {
                    count = std::max(count, static_cast<int>(var->Values.size()));
                }
            }
        }
    }
    return count;
}

void TTemplateLoader::ExpandDataRow(TSheetTable& table) {
    const int count = ExpansionCount();
    // Result 0 stands in the row already read, so five results add four rows, and one or none adds
    // nothing.
    if (count <= 1) {
        return;
    }
    if (Progress) {
        Progress->ShowProgress(kInsertingSampleText, count - 1, 0);
    }
    if (OnEnableHost) {
        OnEnableHost(false);
    }
    // Decided once, before rows are added, on the rows read so far.
    const bool taken = OnComponentRead && RowsTakenAsMade(table);
    for (int k = 1; k <= count - 1; ++k) {
        Fun.Module()->RowNumber = CurTable.ResultRow;
        table.SetRowCount(table.RowCount() + 1);
        // Taken afresh on each pass, because a receiver of the rows may drop those it has finished
        // with.
        const int row = table.RowCount() - 1;
        const int columns = std::min(table.ColCount(), static_cast<int>(CurTable.Columns.size()));
        for (int c = 0; c < columns; ++c) {
            const TColumnTemplate& column = CurTable.Columns[static_cast<size_t>(c)];
            TBrixCell& cell = *table.GetCell(c, row);
            // A new row copies the format of the row above, where grouping, style markup and the
            // removal of the bottom frame have left their marks. The template's format is
            // therefore put back before the raw text is substituted for this result.
            cell.GroupMode = column.Object.GroupMode;
            cell.GroupColumn = column.Object.GroupColumn;
            cell.FrameTop = column.Object.FrameTop;
            cell.FrameBottom = column.Object.FrameBottom;
            CopyFont(cell.Font, column.Object.Style.Font);
            cell.Alignment = column.Object.Style.Alignment;
            cell.BackColor = column.Object.Style.BackColor;
            cell.LineSpacing = column.Object.Style.LineSpacing;
            cell.SetText(column.Str);
        }
        // Grouping goes before markup. The remembered text was stored with its "@style@" prefix,
        // so the new text must still have its own when the two are compared; ApplyStyleMarkup
        // strips it.
        ApplyGroupModes(table);
        ApplyStyleMarkup(table);
        ++CurTable.ResultRow;
        for (int c = 0; c < table.ColCount(); ++c) {
            // The row above is no longer the last of the data, so it loses its bottom frame. This
            // precedes the notification, so that the receiver gets that row in its final form; the
            // newest row may still change on the next pass.
            table.GetCell(c, row - 1)->FrameBottom = 0;
        }
        if (taken) {
            OnComponentRead(table, false);
        }
        if (Progress) {
            Progress->SetProgressPosition(k);
        }
        if (ProcessMessages) {
            ProcessMessages();
        }
        if (AbortRequested) {
            // Leaves only the loop: the progress display and the host are still restored below.
            break;
        }
    }
    CurTable.Inserting = false;
    if (Progress) {
        Progress->HideProgress();
    }
    if (OnEnableHost) {
        OnEnableHost(true);
    }
}

// Rows can be handed on while the table grows only if later rows cannot affect them. A cell
// spanning rows rules this out, and so does a repeated header that reaches the data row: with data
// in row 3, a header ending at row 2 passes and one ending at row 3 does not.
bool TTemplateLoader::RowsTakenAsMade(const TSheetTable& table) const {
    if (table.RepeatHeader && table.HeaderLast >= CurTable.DataRow) {
        return false;
    }
    for (int r = 0; r < table.RowCount(); ++r) {
        for (int c = 0; c < table.ColCount(); ++c) {
            if (table.GetCell(c, r)->MergeRows > 0) {
                return false;
            }
        }
    }
    return true;
}

// Works on the last row only, from left to right. Each column template's Text serves as memory
// between rows: it starts as the text of result 0 and modes 1 and 2 update it when a value is
// shown.
void TTemplateLoader::ApplyGroupModes(TSheetTable& table) {
    const int row = table.RowCount() - 1;
    const int columns = std::min(table.ColCount(), static_cast<int>(CurTable.Columns.size()));
    auto templ = [this](int c) -> TQueObj& {
        return CurTable.Columns[static_cast<size_t>(c)].Object;
    };
    auto valid = [columns](int c) { return c >= 0 && c < columns; };
    // Dropped rows are added back, so the outcome does not depend on whether a print has already
    // taken some.
    if (table.RowCount() + table.DroppedRows == CurTable.HeaderLast - CurTable.HeaderFirst + 2) {
        for (int i = 0; i < columns; ++i) {
            TBrixCell& cell = *table.GetCell(i, row);
            if (cell.GroupMode != 0 && cell.Text().isEmpty()) {
                cell.SetText(templ(i).Text);
                cell.FrameTop = templ(i).FrameTop;
            }
        }
        return;
    }
    for (int i = 0; i < columns; ++i) {
        TBrixCell& cell = *table.GetCell(i, row);
        TQueObj& t = templ(i);
        switch (cell.GroupMode) {
            // A value equal to the last one shown is blanked and loses its top frame, so the cells
            // look like one: "A", "A", "B" shows as "A", blank, "B".
            case 1:
                if (cell.Text() != t.Text) {
                    t.Text = cell.Text();
                } else {
                    cell.SetText(QString());
                    cell.FrameTop = 0;
                }
                break;
            // The value is shown only where the group column has text in this row. A group column
            // to the left has already been through its own grouping, so a repeat blanked there
            // blanks this cell too. A group column outside the captured ones also blanks it.
            case 2:
                if (valid(t.GroupColumn) && !table.GetCell(t.GroupColumn, row)->Text().isEmpty()) {
                    t.Text = cell.Text();
                } else {
                    cell.SetText(QString());
                    cell.FrameTop = 0;
                }
                break;
            case 3: {
                const int g = t.GroupColumn;
                // With no such column to pair with, the cell keeps its substituted text.
                if (!valid(g)) {
                    break;
                }
                TBrixCell& other = *table.GetCell(g, row);
                if (!other.Text().isEmpty() || !cell.Text().isEmpty()) {
                    other.SetText(templ(g).Text);
                    other.FrameTop = templ(g).FrameTop;
                    cell.SetText(t.Text);
                    cell.FrameTop = t.FrameTop;
                }
                break;
            }
            default:
                break;
        }
    }
}

void TTemplateLoader::ApplyStyleMarkup(TSheetTable& table) {
    const int row = table.RowCount() - 1;
    const QChar at = QLatin1Char('@');
    for (int i = 0; i < table.ColCount(); ++i) {
        TBrixCell& cell = *table.GetCell(i, row);
        // "@Total@Sum" splits into an empty part, "Total" and "Sum": the style is the second part
        // and the text the last. If the second part names no style, the cell is left as it is, so
        // ordinary text may contain the sign.
        const QStringList fields = cell.Text().split(at);
        if (fields.size() < 2) {
            continue;
        }
        const TStyle* style = FindStyle(Styles, fields[1]);
        if (!style) {
            continue;
        }
        // "@Total@ALL@Sum" styles this cell and those to its right. Only the marked cell takes the
        // style's alignment. The others lose any markup of their own, and since the rest of the
        // row is then done, the method returns.
        if (fields.size() > 2 && fields[2] == QStringLiteral("ALL")) {
            for (int j = i; j < table.ColCount(); ++j) {
                TBrixCell& other = *table.GetCell(j, row);
                ApplyStyle(*style, other, j == i);
                other.SetText(other.Text().split(at).last());
            }
            return;
        }
        ApplyStyle(*style, cell, true);
        cell.SetText(fields.last());
    }
}

QString TTemplateLoader::SubstituteText(TTextPlace place, const QString& raw, TSheetLabel*,
                                        TBrixCell* cell) {
    if (place == TTextPlace::Header || place == TTextPlace::Footer) {
        return raw;
    }
    // If rewriting fails, the raw text is what gets stored. The cursor already stands behind the
    // line read last, so its zero-based value equals that line's one-based number in the message.
    QString substituted = raw;
    try {
        substituted =
            RewriteEditorText(raw, Queries, DocVars, Fun, CurTable.Inserting, CurTable.ResultRow);
    } catch (const Exception& failure) {
        // The text stays as it was.
        FPlace->Diagnostics().Error(failure.Message(), FileName, LineIndex);
    }
    // Only the data row as read is captured, one template per cell from left to right, so the
    // index in Columns is the column number. The limit matters because ApplyStyleMarkup sets texts
    // again while ResultRow is still 0; those calls must not add more templates.
    if (cell && CurTable.Inserting && CurTable.ResultRow == 0 &&
        static_cast<int>(CurTable.Columns.size()) < FColumnLimit) {
        TColumnTemplate column;
        // The raw text is kept so that each further row can substitute its own result and apply
        // its own markup; the substituted one is the value grouping compares with.
        column.Str = raw;
        column.Object.Text = substituted;
        column.Object.GroupMode = cell->GroupMode;
        column.Object.GroupColumn = cell->GroupColumn;
        column.Object.FrameTop = cell->FrameTop;
        column.Object.FrameBottom = cell->FrameBottom;
        column.Object.Style.Font = cell->Font;
        column.Object.Style.Alignment = cell->Alignment;
        column.Object.Style.BackColor = cell->BackColor;
        column.Object.Style.LineSpacing = cell->LineSpacing;
        CurTable.Columns.push_back(std::move(column));
    }
    return substituted;
}

}  // namespace platdoc
