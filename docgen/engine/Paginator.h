#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ExpressionFunctions.h"
#include "PrintDevice.h"
#include "SheetTable.h"
#include "VarsObj.h"

namespace platdoc {

class TSheet;
class TSheetLabel;

// What a document is paginated from: the editor's tall sheet with its labels and tables (in
// creation order) and the queries and variables its page header and footer refer to.
struct TPaginationSource {
    TSheet* Sheet = nullptr;
    const TQueList* Queries = nullptr;     // null: none
    const TVarList* DocVars = nullptr;     // null: none
    int PaperSize = -1, Orientation = -1;  // printer codes, -1: leave the printer as it is
    QString Title;  // the print job's and the PDF's title; the generator's name when empty
    // The anchor ids of the components in order, for components given one by one as they are
    // read; empty: those of the sheet's components.
    std::vector<int> Anchors;
};

// Where a component ended up: the page and the grid row just below it there.
struct TSobj {
    int PageIndex = 0;
    int Bottom = 0;
};

// Breaks a sheet into printer pages: every page is a sheet of its own sized to the physical page,
// labels go by their anchors, tables are split where a page is full with their header rows
// repeated, and each page's header and footer are substituted for its page number. Pages are
// owned here; the preview has them made as controls it can show.
extern const QString kSplittingTableText;  // "идет разбиение таблицы..."

class TPaginator : public ITextHost {
  public:
    // Screen scale of pages that are not shown: their images stay a few pixels in size.
    static constexpr int kParkedScale = 1;

    TPaginator();
    ~TPaginator() override;

    // Makes an empty page; a sheet of the engine's own by default.
    std::function<std::unique_ptr<TSheet>()> NewPage;

    // Frees the pages and placement records, then builds the pages of the source.
    void Paginate(const TPaginationSource& source);
    // Paginates and prints one copy as it goes: a page goes to the device and is freed as soon
    // as no component still to place can land on it, so that a long document is never held
    // whole. False as for PrintPages, or when the splitting was stopped (the job is then broken
    // off and its output goes nowhere).
    bool PaginateAndPrint(const TPaginationSource& source);
    // The same for a document whose components are given one by one as they are read: a
    // component whole, or a table's rows as they are made (whole false; the finished rows are
    // split onto pages and the printed ones taken away from it, all but its last), then that
    // table whole. The source must stay until EndPrinting, whose result is PaginateAndPrint's.
    void BeginPrinting(const TPaginationSource& source);
    void TakeComponent(TSheetComponent& component, bool whole);
    bool EndPrinting();
    // Frees every page and placement record.
    void Clear();

    const std::vector<std::unique_ptr<TSheet>>& Pages() const { return FPages; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // The page, or null for a page PaginateAndPrint already printed and freed.
    TSheet* Page(int index) const { return FPages.at(static_cast<size_t>(index)).get(); }
    // The placement of the component with this 1-based id, or null.
    const TSobj* Placement(int id) const;

    // Prints pages first..last (0-based, inclusive) the given number of times, collated, in one
    // print job titled Title; a row taller than a page is cut at the footer band. False when the
    // printer cannot be opened, the job did not reach it (the device's JobProblem says why) or
    // its output was not written (OutputFailure says why).
    bool PrintPages(int copies, int first = 0, int last = -1);
    // The paper the pages were laid out on (printer codes, -1 where the device reported none).
    // The device may have been given another paper since (another document laid out on it):
    // PaperToDevice puts this one back, and PrintPages does so before each job.
    TPaperAndOrientation Paper() const { return FPaper; }
    void PaperToDevice();

    // Stops the splitting of tables at the next row (the host aborted).
    bool AbortRequested = false;
    // The print job's and the PDF's title (the source's, taken by Paginate); the generator's
    // name when empty.
    QString Title;
    // 1-based pages holding a table row or a label taller than the page body: their text is cut
    // at the footer band. Paginate warns about them once.
    std::vector<int> CutPages;

    // Applies paper size and orientation to the printer before the pages take its metrics.
    std::function<void(int paperSize, int orientation)> OnApplyPaper;
    // Progress of splitting one table: start (maximum), step (position), end.
    std::function<void(int maximum)> OnSplitStart;
    std::function<void(int position)> OnSplitStep;
    std::function<void()> OnSplitEnd;
    // Told after each page PrintPages printed: how many of how many (copies counted).
    std::function<void(int printed, int total)> OnPagePrinted;

    TExpressionFunctions& Fun() { return FFun; }

  protected:
    // Page headers and footers get their values; cell and label texts stay as the document
    // has them.
    QString SubstituteText(TTextPlace place, const QString& text, TSheetLabel* label,
                           TBrixCell* cell) override;

  private:
    // Warns once of the columns of a table that end beyond the paper's right edge.
    void WarnColumnsBeyondThePage(const TSheetTable& table);
    struct TGroupMemory {
        std::array<QString, TSheetTable::kMaxCols> LastText;
        std::array<int, TSheetTable::kMaxCols> LastFrameTop{};
        std::array<bool, TSheetTable::kMaxCols> Known{};
    };

    // Starts the pages of the source; Place puts each component on them, Finish ends them.
    void Begin(const TPaginationSource& source);
    void Place(TSheetComponent& component, bool whole);
    void Finish();
    // While printing as it goes: the lowest page a component still to place may land on, when
    // the component being placed stands on page `current`.
    int LowestPageAhead(int current) const;
    // Prints and frees the pages before `current` that nothing can land on any more.
    void PrintFinishedPages(int current);
    void PrintPage(TSheet& page, const TPrinterMetrics& job);
    TSheet* StartPage(TSheet* after);
    TSheet* NextPage(TSheet* page);
    int IndexOf(const TSheet* page) const;
    void AnchorOf(const TSheetComponent& component, TSheet*& page, int& gridY);
    void PlaceLabel(int id, const TSheetLabel& source);
    TSheetLabel* CopyLabel(const TSheetLabel& source, TSheet* page, int gridY);
    struct TSplit;
    void BeginSplit(int id, TSheetTable& source, bool whole);
    // Walks the rows of the table being split: all when it is whole, else all but its last.
    void AdvanceSplit(bool whole);
    // Emits the last piece of a table walked whole and records where it ended.
    void FinishSplit();
    void DropPrintedRows();
    void LayOutFinishedRows();
    // Lets the source go when a pagination ends, also by an exception.
    struct TLetGo {
        TPaginator* Self;
        ~TLetGo() { Self->FSource = nullptr; }
    };
    TSheetTable* EmitPiece(const TSheetTable& source, int s, int v, TSheet* page, int gridY,
                           bool first, TGroupMemory& memory);
    void CopyCell(const TBrixCell& from, TBrixCell& to, int col, bool groupRow,
                  TGroupMemory& memory);

    const TPaginationSource* FSource = nullptr;
    // Printing as it goes: the component being placed (0-based), the pages printed so far, and
    // whether the job could be started and its pages printed.
    bool FPrinting = false;
    int FComponent = 0;
    int FPrinted = 0;
    bool FJobStarted = false, FJobFailed = false;
    TPrinterMetrics FJob;
    TPrintDevice* FJobDevice = nullptr;
    TPaperAndOrientation FPaper;
    std::unique_ptr<TSplit> FSplit;
    std::vector<std::unique_ptr<TSheet>> FPages;
    QHash<const TSheet*, int> FPageIndex;  // page -> its index in FPages
    QHash<QString, TSobj> FPlacementIds;   // decimal id text -> placement
    // The first label of an anchor that did not fit below it: from the anchor's page to the
    // next, from its row there.
    struct TSpill {
        TSheet* From;
        TSheet* To;
        int Top;
    };
    QHash<int, TSpill> FSpills;  // anchor id -> the spill
    TExpressionFunctions FFun;
};

}  // namespace platdoc
