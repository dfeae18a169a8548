#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "BrixTable.h"
#include "FunDM.h"
#include "VarsObj.h"

class QWidget;

namespace platdoc {

class TWorkPlace;
class TBrixLabel;

// What a document is paginated from: the editor's tall sheet with its labels and tables (in
// creation order) and the queries and variables its page header and footer refer to.
struct TPaginationSource {
    TWorkPlace* Sheet = nullptr;
    const TQueList* Queries = nullptr;     // null: none
    const TVarList* DocVars = nullptr;     // null: none
    int PaperSize = -1, Orientation = -1;  // printer codes, -1: leave the printer as it is
};

// Where a component ended up: the page and the grid row just below it there.
struct TSobj {
    int PageIndex = 0;
    int Bottom = 0;
};

// Breaks a sheet into printer pages: every page is a work place of its own sized to the physical
// page, labels go by their anchors, tables are split where a page is full with their header rows
// repeated, and each page's header and footer are substituted for its page number. Pages are
// created as children of the parking widget and owned here. Not a window; the preview drives it.
class TPaginator : public QObject {
    Q_OBJECT

  public:
    // Screen scale of pages that are not shown: their images stay a few pixels in size.
    static constexpr int kParkedScale = 1;

    explicit TPaginator(QWidget* parking);
    ~TPaginator() override;

    // Frees the pages and placement records, then builds the pages of the source.
    void Paginate(const TPaginationSource& source);
    // Frees every page and placement record.
    void Clear();

    const std::vector<std::unique_ptr<TWorkPlace>>& Pages() const { return FPages; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TWorkPlace* Page(int index) const { return FPages.at(static_cast<size_t>(index)).get(); }
    // The placement of the component with this 1-based id, or null.
    const TSobj* Placement(int id) const;

    // Prints pages first..last (0-based, inclusive) the given number of times, collated, in one
    // print job; a row taller than a page is cut at the footer band. False when the
    // printer cannot be opened.
    bool PrintPages(int copies, int first = 0, int last = -1);

    // Stops the splitting of tables at the next row (the abort message).
    bool AbortRequested = false;
    // 1-based pages holding a table row or a label taller than the page body: their text is cut
    // at the footer band. Paginate warns about them once.
    std::vector<int> CutPages;

    // Applies paper size and orientation to the printer before the pages take its metrics.
    std::function<void(int paperSize, int orientation)> OnApplyPaper;
    // Progress of splitting one table: start (maximum), step (position), end.
    std::function<void(int maximum)> OnSplitStart;
    std::function<void(int position)> OnSplitStep;
    std::function<void()> OnSplitEnd;

    TFun& Fun() { return FFun; }

  protected:
    // Substitutes the header and footer texts of a page being started.
    bool event(QEvent* event) override;

  private:
    struct TGroupMemory {
        std::array<QString, TBrixTable::kMaxCols> LastText;
        std::array<int, TBrixTable::kMaxCols> LastFrameTop{};
        std::array<bool, TBrixTable::kMaxCols> Known{};
    };

    TWorkPlace* StartPage(TWorkPlace* after);
    TWorkPlace* NextPage(TWorkPlace* page);
    int IndexOf(const TWorkPlace* page) const;
    void AnchorOf(const TPlaceComponent& component, TWorkPlace*& page, int& gridY);
    void PlaceLabel(int id, const TBrixLabel& source);
    TBrixLabel* CopyLabel(const TBrixLabel& source, TWorkPlace* page, int gridY);
    void SplitTable(int id, const TBrixTable& source);
    TBrixTable* EmitPiece(const TBrixTable& source, int s, int v, TWorkPlace* page, int gridY,
                          bool first, TGroupMemory& memory);
    void CopyCell(const TBrixCell& from, TBrixCell& to, int col, bool groupRow,
                  TGroupMemory& memory);

    QWidget* FParking;
    const TPaginationSource* FSource = nullptr;
    std::vector<std::unique_ptr<TWorkPlace>> FPages;
    QHash<const TWorkPlace*, int> FPageIndex;  // page -> its index in FPages
    QHash<QString, TSobj> FPlacementIds;       // decimal id text -> placement
    TFun FFun;
};

}  // namespace platdoc
