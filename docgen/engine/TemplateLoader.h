#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "Exceptions.h"
#include "ExpressionFunctions.h"
#include "FileValueRange.h"
#include "Paginator.h"
#include "Style.h"
#include "VarsObj.h"

namespace platdoc {

class TSheet;
class TSheetComponent;
class TSheetLabel;
class TSheetTable;
class TBrixCell;
class IProgress;
struct TDocFont;

// Column template of a table's data row: the format every inserted row copies, and the value
// last shown in the column (the group modes compare against it).
struct TQueObj {
    QString Text;
    int GroupMode = 0;
    int GroupColumn = 0;
    int FrameTop = 0, FrameBottom = 0;  // 1/260 inch
    TStyle Style;                       // the cell's font, alignment, background, spacing
};

// One column of the data row: its raw text (before substitution) and its template.
struct TColumnTemplate {
    QString Str;
    TQueObj Object;
};

// The expansion state of the table being read.
struct TCurTable {
    bool InsertData = false;
    bool RepeatHeader = false;
    int HeaderFirst = 0, HeaderLast = 0;  // 1-based rows
    int DataRow = 0;                      // 1-based row repeated per result row
    int ResultRow = 0;                    // the result row substitution uses
    bool Inserting = false;               // the data row or its copies are being set
    std::vector<TColumnTemplate> Columns;
};

// A template value that is not a number, or a value of a file outside its range.
class ETemplateFormatError : public EConvertError {
  public:
    using EConvertError::EConvertError;
    // A value of a file: the message names the file and the line, and so do the fields.
    ETemplateFormatError(const QString& fileName, int line, const QString& text);

    QString Reason;    // the message without the file and the line
    QString FileName;  // empty when the value came from no file
    int Line = 0;      // 1-based; 0 when the value came from no file
};

class TDiagnostics;

// Inside a catch block: the failure being handled as an error of `found`, a template defect at
// its file and line. What is neither this program's exception nor a standard one goes on up.
void ReportCaughtFailure(TDiagnostics& found);

// Template line readers for the value encodings; numbers that do not parse raise
// ETemplateFormatError.
int TemplateInt(const QString& line);
long double TemplateFloat(const QString& line);
// Exactly "true" is true.
bool TemplateBool(const QString& line);
// 0x00BBGGRR in decimal; negative values are system colours.
QColor TemplateColor(const QString& line);

// The loading state of a document: reads a template file into page setup, header and footer,
// styles, variables, queries, labels and tables on a work place, and repeats table data rows
// per result row. It substitutes the texts set on the work place as their text host (the
// constructor makes it so when the work place has none); the editor window owns one and passes
// the texts it does not substitute itself on to it.
class TTemplateLoader : public ITextHost {
  public:
    explicit TTemplateLoader(TSheet* place);
    TTemplateLoader(const TTemplateLoader&) = delete;
    TTemplateLoader& operator=(const TTemplateLoader&) = delete;
    ~TTemplateLoader() override;

    TSheet* WP() const { return FPlace; }

    // Frees everything read; the work place keeps its settings.
    void Clear();

    // Loads the file and reads document variables, styles and queries. A file that cannot be
    // read or lacks the first line is reported and gives false.
    bool LoadTemplate(const QString& fileName);
    // Reads page setup, header and footer and the components from the loaded lines (also those
    // of a document file).
    void BuildComponents();
    // The two halves of it: page setup, header and footer; then the components.
    void ReadPageParts();
    void ReadComponents();
    // The anchor id of every component record of the loaded lines, in order (0 for one that
    // cannot be read), before they are read.
    std::vector<int> ComponentAnchors() const;

    // A label's or a cell's text with its values; a cell of the data row being read is kept as
    // its column's template. Header and footer texts stay as set.
    QString SubstituteText(TTextPlace place, const QString& text, TSheetLabel* label,
                           TBrixCell* cell) override;

    // What the document read here is paginated from: the sheet, its queries and variables, and
    // the given paper codes (-1: leave the printer's).
    TPaginationSource PaginationSource(int paperSize = -1, int orientation = -1) const;

    // Record readers; each starts at LineIndex and leaves it after its record.
    void ReadFont(TDocFont& font);
    QString ReadStr();
    void ReadLabel(int id);
    void ReadTable(int id);
    void ReadWidths(TSheetTable& table);
    void ReadCell(TBrixCell& cell);

    QStringList TemplateLines;
    // The file the lines came from, named in the messages of a value that cannot be read.
    QString FileName;
    int LineIndex = 0;
    TVarList DocVars{true};
    TStyleList Styles;
    TQueList Queries;
    std::vector<TSheetLabel*> Labels;  // children of the work place, freed by Clear
    std::vector<TSheetTable*> Tables;
    QHash<QString, TSobj> PlacementIds;  // component id (decimal text) -> placement
    TCurTable CurTable;
    TExpressionFunctions Fun;
    // Page setup as read; -1 until a page-setup block is read.
    int PaperSize = -1, Orientation = -1;
    // Set when the host aborts; the expansion stops at its next row.
    bool AbortRequested = false;

    // Applies the page setup to the printer; SetPaperAndOrientation by default.
    std::function<void(int paperSize, int orientation)> OnApplyPaper;
    // The progress panel of the expansion; none when null.
    IProgress* Progress = nullptr;
    // Disables the host window while rows are inserted, enables it after.
    std::function<void(bool enabled)> OnEnableHost;
    // Called between inserted rows: a window runs its own event loop there; none by default.
    std::function<void()> ProcessMessages;
    // Takes each component as soon as it is read (whole true), and a table's rows as they are
    // made (whole false) when no cell of its rows above the data row spans rows and its
    // repeated header lies above the data row: the taker may take the finished rows away, all
    // but the last. None: the components stay on the sheet.
    std::function<void(TSheetComponent& component, bool whole)> OnComponentRead;

  private:
    int FindSection(const QString& tag) const;
    const QString& Line(int index) const;
    QString NextLine();
    // Readers of one value at LineIndex; a value that does not parse or lies outside its range
    // refuses the file with its name and the line.
    [[noreturn]] void Refuse(int index, const QString& text) const;
    // One integer read from the text of line index (a whole line or a part of it).
    int ParseInt(int index, const QString& text, const TValueRange& range) const;
    int ReadInt(const TValueRange& range = file_ranges::kAnyInt);
    long double ReadFloat(const TFloatRange& range);
    QColor ReadColor();
    void ReadVars();
    void ReadStyles();
    void ReadQueries();
    void ReadVar(TVar& var);
    void ReadPageSetup();
    void ReadHeaderFooter();
    // Whether the rows of the table being read may be given to OnComponentRead as they are made.
    bool RowsTakenAsMade(const TSheetTable& table) const;
    void Place(TSheetComponent& component);
    void Record(int id, const TSheetComponent& component);
    void GrowSheet();
    void ExpandDataRow(TSheetTable& table);
    int ExpansionCount() const;
    void ApplyGroupModes(TSheetTable& table);
    void ApplyStyleMarkup(TSheetTable& table);

    TSheet* FPlace;
    // Steps over the tag the current line must be; a file without it is refused at that line.
    void Expect(const QString& tag);
    // The cell records from the current line to the end of the table being read.
    qint64 CellRecordsAhead() const;
    int FColumnLimit = 0;  // columns of the table being read: one template each
};

// "неизвестный код формата бумаги 500", "неизвестный код ориентации 3"
QString UnknownPaperText(int paperSize);
QString UnknownOrientationText(int orientation);

extern const QString kTemplateFirstLine;  // "*** ZOL Template File ***"
extern const QString kInsertingSampleText;  // "идет вставка выборки в таблицу..."

}  // namespace platdoc
