#include "Paginator.h"

#include <QPainter>
#include <algorithm>
#include <utility>

#include "PrintDevice.h"
#include "Sheet.h"
#include "SheetLabel.h"

namespace platdoc {

const QString kSplittingTableText = QStringLiteral("идет разбиение таблицы...");

namespace {

const QString kPrintTitle = QStringLiteral("Генератор ZOL документов");
const QString kColumnsBeyond = QStringLiteral(
    "Таблица шире страницы: %1 из %2 столбцов, начиная с %3-го, не помещаются на лист и не "
    "печатаются.");
const QString kTextCut = QStringLiteral(
    "Строка таблицы или надпись выше страницы: её текст обрезан у нижнего колонтитула "
    "(страницы %1).");

// Shared empty list that lets event() pass a reference where the source has a null pointer.
const TQueList& NoQueries() {
    static const TQueList none;
    return none;
}

const TVarList& NoVars() {
    static const TVarList none;
    return none;
}

// Header rows of a table as 0-based rows first..last, or none when the range is not usable.
struct THeaderRows {
    bool Repeat = false;
    // Last below First makes a loop over First..Last run zero times when there is no header.
    int First = 0, Last = -1;
    int Count() const { return Repeat ? Last - First + 1 : 0; }
};

THeaderRows HeaderRowsOf(const TSheetTable& table) {
    THeaderRows h;
    // The table's range is 1-based and inclusive: 1..2 in a table of ten rows becomes 0..1 with a
    // Count of 2. A range that is reversed or reaches outside the table counts as no header.
    if (table.RepeatHeader && table.HeaderFirst >= 1 && table.HeaderFirst <= table.HeaderLast &&
        table.HeaderLast <= table.RowCount()) {
        h.Repeat = true;
        h.First = table.HeaderFirst - 1;
        h.Last = table.HeaderLast - 1;
    }
    return h;
}

// The height of a row as the editor laid it out: its first cell's, printer pixels.
int SourceRowHeight(const TSheetTable& table, int row) {
    return table.GetCell(0, row)->PrnHeight;
}

}  // namespace

// A table being split onto pages: where the piece being collected stands and which rows it
// holds (rows s..v-1), for a table given whole or row by row as its rows are made.
struct TPaginator::TSplit {
    int Id = 0;
    TSheetTable* Source = nullptr;
    bool Streamed = false;  // its rows come as they are made and are taken away once printed
    bool Progress = false;  // the walk tells its progress
    bool Ended = false;     // stopped, or its last row placed on a page of its own
    THeaderRows Header;
    int HeaderPx = 0;
    TGroupMemory Memory;
    TSheet* Page = nullptr;
    bool First = true;  // the piece being collected is the table's first
    int Start = 0;      // grid row the piece being collected starts at
    int S = 0, V = 0;
    int PiecePx = 0;  // running height of rows s..v-1: each row is added once
    int LaidOut = 0;  // rows laid out so far, of a streamed table
};

TPaginator::TPaginator() : NewPage([] { return std::make_unique<TSheet>(); }) {}

TPaginator::~TPaginator() {
    // Frees the pages while this object is still whole, since they hold it as their NotifyHandle.
    Clear();
}

void TPaginator::Clear() {
    CutPages.clear();
    FPageIndex.clear();
    FPages.clear();
    FPlacementIds.clear();
    FSpills.clear();
}

// The pointer leads into the hash, so use it before the next placement is inserted or Clear is
// called.
const TSobj* TPaginator::Placement(int id) const {
    auto it = FPlacementIds.constFind(QString::number(id));
    return it == FPlacementIds.constEnd() ? nullptr : &it.value();
}

QString TPaginator::SubstituteText(TTextPlace place, const QString& text, TSheetLabel*,
                                   TBrixCell*) {
    if (!FSource || (place != TTextPlace::Header && place != TTextPlace::Footer)) {
        return text;
    }
    return RewriteHeaderFooterText(text, FSource->Queries ? *FSource->Queries : NoQueries(),
                                   FSource->DocVars ? *FSource->DocVars : NoVars(), FFun);
}

void TPaginator::Paginate(const TPaginationSource& source) {
    FPrinting = false;
    const TLetGo letGo{this};
    Begin(source);
    if (!FSource) {
        return;
    }
    for (TSheetComponent* component : source.Sheet->Components()) {
        Place(*component, true);
    }
    Finish();
}

bool TPaginator::PaginateAndPrint(const TPaginationSource& source) {
    const TLetGo letGo{this};
    BeginPrinting(source);
    if (FSource) {
        for (TSheetComponent* component : source.Sheet->Components()) {
            TakeComponent(*component, true);
        }
    }
    return EndPrinting();
}

void TPaginator::BeginPrinting(const TPaginationSource& source) {
    FPrinting = true;
    FPrinted = 0;
    FJobStarted = FJobFailed = false;
    FJobDevice = nullptr;
    Begin(source);
}

void TPaginator::TakeComponent(TSheetComponent& component, bool whole) {
    if (FSource && FPrinting) {
        Place(component, whole);
    }
}

bool TPaginator::EndPrinting() {
    struct Reset {
        TPaginator* self;
        ~Reset() { self->FPrinting = false; }
    } reset{this};
    if (FSource) {
        Finish();
    }
    if (!FJobFailed && !AbortRequested) {
        // Every component is placed (the source is let go): every page is finished.
        PrintFinishedPages(PageCount());
    }
    if (FJobFailed || AbortRequested) {
        if (FJobStarted) {
            FJobDevice->AbandonDoc();
        }
        return false;
    }
    if (!FJobStarted) {
        return true;  // no page
    }
    const bool ended = FJobDevice->EndDoc();
    return ended && FJobDevice->OutputFailure().isEmpty();
}

void TPaginator::Begin(const TPaginationSource& source) {
    Clear();
    FSource = nullptr;
    FComponent = 0;
    FSplit.reset();
    if (!source.Sheet) {
        return;
    }
    FSource = &source;
    Title = source.Title;
    FFun.Init(source.Queries);
    FFun.Module()->Diagnostics = &source.Sheet->Diagnostics();
    if (OnApplyPaper) {
        OnApplyPaper(source.PaperSize, source.Orientation);
    }
    FPaper = source.Sheet->Device().PaperAndOrientation();
    StartPage(nullptr);
}

void TPaginator::Place(TSheetComponent& component, bool whole) {
    const int id = FComponent + 1;
    if (auto* table = dynamic_cast<TSheetTable*>(&component)) {
        if (!FSplit || FSplit->Source != table) {
            BeginSplit(id, *table, whole);
        }
        if (!whole) {
            // Rows as they are made: split those that are finished, give back those printed.
            LayOutFinishedRows();
            AdvanceSplit(false);
            DropPrintedRows();
            return;
        }
        if (FSplit->Streamed && !FSplit->Ended) {
            // The rest of the table is laid out whole; the walk shows its progress from here.
            if (OnSplitStart) {
                OnSplitStart(std::max(1, table->RowCount() + table->DroppedRows - 1));
            }
            FSplit->Progress = true;
        }
        struct EndGuard {
            TPaginator* self;
            ~EndGuard() {
                const bool shown = self->FSplit && self->FSplit->Progress;
                self->FSplit.reset();
                if (shown && self->OnSplitEnd) {
                    self->OnSplitEnd();
                }
            }
        } guard{this};
        AdvanceSplit(true);
        FinishSplit();
        WarnColumnsBeyondThePage(*table);
    } else if (auto* label = dynamic_cast<TSheetLabel*>(&component)) {
        PlaceLabel(id, *label);
    }
    PrintFinishedPages(PageCount() - 1);
    ++FComponent;
}

void TPaginator::Finish() {
    FSplit.reset();
    if (FPages.size() > 1 && FPages.back()->Components().isEmpty()) {
        FPageIndex.remove(FPages.back().get());
        FPages.pop_back();
    }
    if (!CutPages.empty()) {
        QStringList pages;
        for (const int page : CutPages) {
            pages << QString::number(page);
        }
        FSource->Sheet->Diagnostics().Warning(kTextCut.arg(pages.join(QStringLiteral(", "))));
    }
    FSource = nullptr;
}

int TPaginator::LowestPageAhead(int current) const {
    if (!FSource) {
        return current;
    }
    std::vector<int> anchors = FSource->Anchors;
    if (anchors.empty()) {
        for (const TSheetComponent* component : FSource->Sheet->Components()) {
            anchors.push_back(component->AnchorId);
        }
    }
    const int count = static_cast<int>(anchors.size());
    // The page each component still to place goes from: its anchor's, which for a component
    // placed later is where that one goes from; an anchor not placed by then means page 1.
    std::vector<int> from(static_cast<size_t>(count), 0);
    int lowest = current;
    for (int k = FComponent + 1; k < count; ++k) {
        const int anchor = anchors[static_cast<size_t>(k)];
        int page = 0;
        if (anchor != 0) {
            if (const TSobj* placed = Placement(anchor)) {
                page = placed->PageIndex;
            } else if (anchor - 1 == FComponent) {
                page = current;
            } else if (anchor - 1 > FComponent && anchor - 1 < k) {
                page = from[static_cast<size_t>(anchor - 1)];
            }
        }
        from[static_cast<size_t>(k)] = page;
        lowest = std::min(lowest, page);
    }
    return lowest;
}

void TPaginator::PrintFinishedPages(int current) {
    if (!FPrinting || FJobFailed) {
        return;
    }
    const int upTo = std::min(current, LowestPageAhead(current));
    while (FPrinted < upTo) {
        TSheet& page = *FPages[static_cast<size_t>(FPrinted)];
        TPrintDevice& printer = page.Device();
        if (!FJobStarted) {
            printer.SetTitle(Title.isEmpty() ? kPrintTitle : Title);
            if (!printer.BeginDoc()) {
                FJobFailed = true;
                AbortRequested = true;
                return;
            }
            FJobStarted = true;
            FJobDevice = &printer;
            FJob = printer.JobMetrics();
        } else {
            printer.NewPage();
        }
        PrintPage(page, FJob);
        FPageIndex.remove(&page);
        FPages[static_cast<size_t>(FPrinted)].reset();
        ++FPrinted;
    }
}

void TPaginator::WarnColumnsBeyondThePage(const TSheetTable& table) {
    // Every page has the same metrics; the last one is never printed while components are placed.
    TSheet& page = *FPages.back();
    int gridX = table.GridX;
    int right = page.GridColToX(gridX);
    int beyond = 0, first = 0;
    for (int c = 0; c < table.ColCount(); ++c) {
        int width = table.ColGridWidth[c];
        right += page.GridWidthToPx(width);
        // What reaches into the margin still prints; what ends past the paper's edge is lost.
        // A pixel of rounding is no column lost.
        if (right > page.PhysWidth + 1) {
            if (beyond++ == 0) {
                first = c + 1;
            }
        }
    }
    if (beyond > 0) {
        FSource->Sheet->Diagnostics().Warning(
            kColumnsBeyond.arg(beyond).arg(table.ColCount()).arg(first));
    }
}

int TPaginator::IndexOf(const TSheet* page) const {
    return FPageIndex.value(page, -1);
}

TSheet* TPaginator::NextPage(TSheet* page) {
    return StartPage(page);
}

TSheet* TPaginator::StartPage(TSheet* after) {
    const int index = after ? IndexOf(after) + 1 : 0;
    if (index < PageCount()) {
        return Page(index);
    }
    const TSheet& sheet = *FSource->Sheet;
    const TSheet& from = after ? *after : sheet;

    std::unique_ptr<TSheet> owned = NewPage();
    TSheet* page = owned.get();
    // What a page finds is the document's finding.
    page->SetDiagnostics(&from.Diagnostics());
    page->SetDevice(&from.Device());
    page->SetOutScaleNet(false);
    page->FullPage = true;
    page->TextHost = this;
    page->SetScale(kParkedScale);
    page->SetNetConst(from.NetConst());
    page->SetBorderLeft(from.BorderLeft());
    page->SetBorderRight(from.BorderRight());
    page->SetBorderTop(from.BorderTop());
    page->SetBorderBottom(from.BorderBottom());
    FPageIndex.insert(page, PageCount());
    FPages.push_back(std::move(owned));
    if (FFun.Module()) {
        FFun.Module()->PageNumber = index;
    }

    const int pages = PageCount();
    page->SetFont(sheet.Font());
    if (pages >= sheet.HeaderFromPage) {
        page->HeaderHeight = sheet.HeaderHeight;
        page->SetHeaderAlignment(sheet.HeaderAlignment());
        page->HeaderFrameLeft = sheet.HeaderFrameLeft;
        page->HeaderFrameRight = sheet.HeaderFrameRight;
        page->HeaderFrameTop = sheet.HeaderFrameTop;
        page->HeaderFrameBottom = sheet.HeaderFrameBottom;
        page->HeaderColor = sheet.HeaderColor;
        page->HeaderFrameColor = sheet.HeaderFrameColor;
        page->SetHeaderStr(sheet.HeaderStr());
    }
    if (pages >= sheet.FooterFromPage) {
        page->FooterHeight = sheet.FooterHeight;
        page->SetFooterAlignment(sheet.FooterAlignment());
        page->FooterFrameLeft = sheet.FooterFrameLeft;
        page->FooterFrameRight = sheet.FooterFrameRight;
        page->FooterFrameTop = sheet.FooterFrameTop;
        page->FooterFrameBottom = sheet.FooterFrameBottom;
        page->FooterColor = sheet.FooterColor;
        page->FooterFrameColor = sheet.FooterFrameColor;
        page->SetFooterStr(sheet.FooterStr());
    }
    page->UpdateMetrics();
    return page;
}

void TPaginator::AnchorOf(const TSheetComponent& component, TSheet*& page, int& gridY) {
    page = Page(0);
    gridY = component.AnchorOffset;
    // An anchor never placed (its table was aborted) leaves the component on the first page.
    if (component.AnchorId != 0) {
        if (const TSobj* anchor = Placement(component.AnchorId)) {
            page = Page(anchor->PageIndex);
            gridY = anchor->Bottom + component.AnchorOffset;
        }
    }
    if (!page) {
        // Printed already: cannot happen, as a page is printed only when no anchor is left on
        // it; the first page still held is the nearest.
        page = Page(FPrinted);
    }
}

TSheetLabel* TPaginator::CopyLabel(const TSheetLabel& source, TSheet* page, int gridY) {
    TSheetLabel* label = page->NewLabel();
    label->Font = source.Font;
    label->LineSpacing = source.LineSpacing;
    label->GridX = source.GridX;
    label->GridY = gridY;
    label->GridWidth = source.GridWidth;
    label->GridHeight = source.GridHeight;
    label->FrameLeft = source.FrameLeft;
    label->FrameRight = source.FrameRight;
    label->FrameTop = source.FrameTop;
    label->FrameBottom = source.FrameBottom;
    label->BackColor = source.BackColor;
    label->FrameColor = source.FrameColor;
    label->Alignment = source.Alignment;
    label->SetAutoHeight(source.AutoHeight());
    label->SetStr(source.Str());
    return label;
}

void TPaginator::PlaceLabel(int id, const TSheetLabel& source) {
    TSheet* page = nullptr;
    int gridY = 0;
    AnchorOf(source, page, gridY);
    // Below an earlier label of the same anchor that went on to the next page, a label goes
    // with it and keeps its distance from it.
    const auto spill = FSpills.constFind(source.AnchorId);
    if (spill != FSpills.constEnd() && spill->From == page && gridY >= spill->Top) {
        page = spill->To;
        gridY -= spill->Top;
    }
    if (gridY + source.GridHeight >= page->NetHeight()) {
        TSheet* next = NextPage(page);
        if (!FSpills.contains(source.AnchorId)) {
            FSpills.insert(source.AnchorId, TSpill{page, next, gridY});
        }
        page = next;
        gridY = 0;
    }
    TSheetLabel* label = CopyLabel(source, page, gridY);
    label->Repaint();
    label->SetLocked(true);
    if (label->GridY + label->GridHeight > page->NetHeight()) {
        CutPages.push_back(IndexOf(page) + 1);
    }
    FPlacementIds.insert(QString::number(id),
                         TSobj{IndexOf(page), label->GridY + label->GridHeight});
}

void TPaginator::BeginSplit(int id, TSheetTable& source, bool whole) {
    FSplit = std::make_unique<TSplit>();
    TSplit& split = *FSplit;
    split.Id = id;
    split.Source = &source;
    split.Streamed = !whole;
    int gridY = 0;
    AnchorOf(source, split.Page, gridY);
    split.Start = gridY;
    if (AbortRequested) {
        split.Ended = true;
        return;
    }
    if (whole) {
        split.Progress = true;
        if (OnSplitStart) {
            OnSplitStart(std::max(1, source.RowCount() - 1));
        }
    } else {
        // The header rows lie above the data row: laid out with the first rows made.
        LayOutFinishedRows();
    }
    split.Header = HeaderRowsOf(source);
    for (int r = split.Header.First; r <= split.Header.Last; ++r) {
        split.HeaderPx += SourceRowHeight(source, r);
    }
}

void TPaginator::AdvanceSplit(bool whole) {
    TSplit& t = *FSplit;
    const TSheetTable& source = *t.Source;
    const int rows = source.RowCount();
    // Of a table still being made the last row may change yet (its frame, when the next comes).
    const int limit = whole ? rows : rows - 1;
    auto stepDone = [&](int v) {
        // The host may run its own event loop here (the preview's abort button).
        if (t.Progress && OnSplitStep) {
            OnSplitStep(v + source.DroppedRows);
        }
        return !AbortRequested;
    };
    auto nextPage = [&] {
        t.Page = NextPage(t.Page);
        PrintFinishedPages(IndexOf(t.Page));
    };
    while (!t.Ended && t.V < limit) {
        const int v = t.V;
        const int rowPx = SourceRowHeight(source, v);
        const int needPx = t.PiecePx + rowPx + (t.First ? 0 : t.HeaderPx);
        if (t.Start + t.Page->PxToGridHeight(needPx) < t.Page->NetHeight()) {
            t.PiecePx += rowPx;
            if (!stepDone(v)) {
                t.Ended = true;
                return;
            }
            ++t.V;
            continue;
        }
        if (v > t.S) {
            EmitPiece(source, t.S, v - 1, t.Page, t.First ? t.Start : 0, t.First, t.Memory);
            nextPage();
            t.First = false;
            t.Start = 0;
            t.S = v;
            t.PiecePx = 0;
            continue;  // row v again, at the top of the new page
        }
        if (t.First && t.Start > 0) {
            // Not even the first row fits below the table's position: the table starts on the
            // next page rather than leaving an empty piece behind.
            nextPage();
            t.Start = 0;
            continue;
        }
        // A row taller than a whole page: a page of its own, cut at the footer band.
        TSheetTable* piece = EmitPiece(source, v, v, t.Page, 0, t.First, t.Memory);
        CutPages.push_back(IndexOf(t.Page) + 1);
        if (v == rows - 1) {
            FPlacementIds.insert(QString::number(t.Id),
                                 TSobj{IndexOf(t.Page), piece->GridY + piece->GridHeight});
            t.Ended = true;
            return;
        }
        nextPage();
        t.First = false;
        t.Start = 0;
        t.S = v + 1;
        t.PiecePx = 0;
        if (!stepDone(v)) {
            t.Ended = true;
            return;
        }
        ++t.V;
    }
}

void TPaginator::FinishSplit() {
    TSplit& t = *FSplit;
    if (t.Ended) {
        return;
    }
    const int rows = t.Source->RowCount();
    TSheetTable* piece =
        EmitPiece(*t.Source, t.S, rows - 1, t.Page, t.First ? t.Start : 0, t.First, t.Memory);
    FPlacementIds.insert(QString::number(t.Id),
                         TSobj{IndexOf(t.Page), piece->GridY + piece->GridHeight});
}

void TPaginator::LayOutFinishedRows() {
    TSplit& t = *FSplit;
    // The last row may still change: its frame, when the next row comes.
    t.Source->LayoutRows(t.LaidOut, t.Source->RowCount() - 2);
    t.LaidOut = std::max(t.LaidOut, t.Source->RowCount() - 1);
}

void TPaginator::DropPrintedRows() {
    TSplit& t = *FSplit;
    // The header rows stay for the pages to come; rows above the piece being collected are on
    // their pages already.
    const int from = t.Header.Repeat ? t.Header.Last + 1 : 0;
    const int count = t.S - from;
    if (count <= 0) {
        return;
    }
    t.Source->DropRows(from, count);
    t.S -= count;
    t.V -= count;
    t.LaidOut -= count;
}

// Copies one cell and keeps the group memory of its column up to date. Rows have to be copied from
// top to bottom, since the memory stands for the nearest non-empty value so far.
void TPaginator::CopyCell(const TBrixCell& from, TBrixCell& to, int col, bool groupRow,
                          TGroupMemory& memory) {
    to.Font = from.Font;
    to.LineSpacing = from.LineSpacing;
    to.GridWidth = from.GridWidth;
    to.GridHeight = from.GridHeight;
    to.FrameLeft = from.FrameLeft;
    to.FrameRight = from.FrameRight;
    to.FrameTop = from.FrameTop;
    to.FrameBottom = from.FrameBottom;
    to.BackColor = from.BackColor;
    to.FrameColor = from.FrameColor;
    to.Alignment = from.Alignment;
    to.MergeCols = from.MergeCols;
    to.MergeRows = from.MergeRows;
    to.GroupMode = from.GroupMode;
    to.GroupColumn = from.GroupColumn;
    // Recorded before the memory is used below, so a cell with a text of its own shows that text.
    // With "A", blank, blank in a column and a page break before the third row, the third row
    // shows "A".
    if (from.GroupMode != 0 && !from.Text().isEmpty()) {
        memory.LastText[col] = from.Text();
        memory.LastFrameTop[col] = from.FrameTop;
        memory.Known[col] = true;
    }
    // The value a group blanked as a repeat shows again at the top of a page. Applied while
    // copying, so that the remembered value is the one above this row, not one further down.
    if (groupRow && to.GroupMode >= 1 && to.GroupMode <= 3 && memory.Known[col]) {
        to.FrameTop = memory.LastFrameTop[col];
        to.SetText(memory.LastText[col]);
    } else {
        to.SetTextOf(from);
    }
}

TSheetTable* TPaginator::EmitPiece(const TSheetTable& source, int s, int v, TSheet* page, int gridY,
                                   bool first, TGroupMemory& memory) {
    const THeaderRows header = HeaderRowsOf(source);
    const bool withHeader = !first && header.Repeat;
    const int cols = source.ColCount();

    TSheetTable* piece = page->NewTable();
    piece->BeginUpdate();
    piece->SetColCount(cols);
    piece->ColGridWidth = source.ColGridWidth;
    piece->GridX = source.GridX;
    piece->GridY = gridY;
    piece->ShowProgress = true;
    // Two repeated header rows and source rows 7..9 make five rows.
    piece->SetRowCount((withHeader ? header.Count() : 0) + (v - s + 1));

    // Position within the piece of the first row after the header, where blanked group values are
    // shown again; 0 when the table has no repeated header.
    const int groupRow = header.Count();
    int row = 0;
    auto copyRow = [&](int from) {
        for (int c = 0; c < cols; ++c) {
            CopyCell(*source.GetCell(c, from), *piece->GetCell(c, row), c, row == groupRow, memory);
        }
        ++row;
    };
    if (withHeader) {
        for (int r = header.First; r <= header.Last; ++r) {
            copyRow(r);
        }
    }
    for (int r = s; r <= v; ++r) {
        copyRow(r);
    }
    if (v < source.RowCount() - 1) {
        // The page cuts the table: the piece's last row takes the frame the next row would have
        // drawn on top of it.
        const int last = piece->RowCount() - 1;
        for (int c = 0; c < cols; ++c) {
            // This is the source cell of row v, the last one in the piece; the row cut off is v +
            // 1.
            const TBrixCell& below = *source.GetCell(c, v);
            TBrixCell& cell = *piece->GetCell(c, last);
            if (below.GroupMode == 0) {
                cell.FrameBottom = source.GetCell(c, v + 1)->FrameTop;
            } else if (below.GroupMode <= 3) {
                // A grouped cell takes the top frame remembered with its group's value, because
                // the frame of a blanked repeat in the next row need not be the group's own. Modes
                // above 3 keep the frame they were copied with.
                cell.FrameBottom = memory.LastFrameTop[c];
            }
        }
    }
    piece->UpdateColumnWidths();
    piece->EndUpdate();
    piece->ShowProgress = false;
    // Drawing sets the grid height too, but a piece whose image is empty is never drawn.
    piece->GridHeight = page->PxToGridHeight(piece->PrnHeight) + 1;
    piece->SetLocked(true);
    return piece;
}

void TPaginator::PaperToDevice() {
    if (!FPages.empty() && FPages.front()) {
        FPages.front()->Device().ApplyPaper(FPaper.PaperSize, FPaper.Orientation);
    }
}

bool TPaginator::PrintPages(int copies, int first, int last) {
    if (FPages.empty()) {
        return true;
    }
    if (last < 0 || last >= PageCount()) {
        last = PageCount() - 1;
    }
    first = std::clamp(first, 0, last);
    copies = std::max(1, copies);
    TPrintDevice& printer = FPages.front()->Device();
    PaperToDevice();
    printer.SetTitle(Title.isEmpty() ? kPrintTitle : Title);
    if (!printer.BeginDoc()) {
        return false;
    }
    const TPrinterMetrics job = printer.JobMetrics();
    const int total = copies * (last - first + 1);
    int printed = 0;
    for (int copy = 1; copy <= copies; ++copy) {
        for (int i = first; i <= last; ++i) {
            PrintPage(*Page(i), job);
            if (OnPagePrinted) {
                OnPagePrinted(++printed, total);
            }
            if (!(copy == copies && i == last)) {
                printer.NewPage();
            }
        }
    }
    const bool ended = printer.EndDoc();
    return ended && printer.OutputFailure().isEmpty();
}

void TPaginator::PrintPage(TSheet& page, const TPrinterMetrics& job) {
    // A page prints its texts as they were set: nothing is substituted again while it prints.
    const TPaginationSource* source = std::exchange(FSource, nullptr);
    QPainter& canvas = *page.Device().Canvas();
    canvas.save();
    // Pages are placed from the paper's edge: the canvas origin is the job's printable
    // area, which may lie elsewhere and at another resolution than the page's layout.
    const int jobDpiX = job.DpiX.value_or(page.PrinterDpiX);
    const int jobDpiY = job.DpiY.value_or(page.PrinterDpiY);
    canvas.translate(-job.PhysOffsetX.value_or(page.PhysOffsetX),
                     -job.PhysOffsetY.value_or(page.PhysOffsetY));
    canvas.scale(static_cast<qreal>(jobDpiX) / std::max(1, page.PrinterDpiX),
                 static_cast<qreal>(jobDpiY) / std::max(1, page.PrinterDpiY));
    canvas.translate(page.PhysOffsetX, page.PhysOffsetY);
    // The clip is the paper above the bottom margin, which only a row taller than a page
    // reaches.
    const int bottom =
        units::Round(page.PhysHeight - units::GridUnitsToPx(page.BorderBottom(), page.PrinterDpiY));
    canvas.setClipRect(QRect(-page.PhysOffsetX, -page.PhysOffsetY, page.PhysWidth, bottom));
    page.PrintPage();
    canvas.restore();
    FSource = source;
}

}  // namespace platdoc
