#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Paginator.h"
#include "Progress.h"
#include "RenderJob.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace platdoc {

class TWindowRunHost;
class TWorkPlace;

// The preview window: breaks the editor's sheet into printer pages once it is shown, shows one
// page at a time with navigation and zoom, prints the pages, or prints them all and closes when
// asked to. Pages that are not shown stay parked in the hidden box SB at a tiny scale. Closing
// frees the window.
class TPrevFrm : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMinZoom = 20, kMaxZoom = 200, kZoomStep = 20;

    explicit TPrevFrm(QWidget* parent = nullptr);
    ~TPrevFrm() override;

    // What the run gives the window before it is shown: a job the window runs itself once shown,
    // with its progress and a cancel button in the progress panel, its pages shown, its errors
    // in a box (the window then closes without OnClosedPrev), its warnings in a line above the
    // page; or, without a job, a sheet built already, paginated as it is.
    std::optional<TRenderJob> Job;
    QString Caption;  // of the boxes the job's findings are shown in
    // Files the job reads, removed with the window.
    std::unique_ptr<QTemporaryDir> JobFiles;
    // Told once the job made the document (and wrote what it was asked to).
    std::function<void()> OnJobMade;
    TPaginationSource Source;                 // the editor's sheet, queries and variables
    std::function<void()> OnCloseEditor;      // closes the editor window after paginating
    std::function<void(void*)> OnClosedPrev;  // the run's close event, with UserData
    void* UserData = nullptr;
    bool PrintAfter = false;
    int Copies = 1;
    // The print button: the print dialog of the run; without one every page prints once.
    std::function<void(TPrevFrm&)> OnPrintClick;
    // Prints all pages for PrintAfter; the paginator's own PrintPages when unset. The window
    // closes once they printed and stays open when they did not.
    std::function<bool(TPaginator&, int copies)> OnPrintAll;

    TPaginator& Paginator() { return *FPaginator; }
    int Zoom() const { return FZoom; }
    // The control showing the page on the screen; null before the pages are made.
    TWorkPlace* CurrentPage() const { return FCurrentPage; }
    // The control showing the 0-based page; null for none.
    TWorkPlace* PageView(int index) const {
        return index >= 0 && index < PageCount() ? FPageViews[static_cast<size_t>(index)] : nullptr;
    }
    int PageCount() const { return FPaginator->PageCount(); }
    bool Paginating() const { return FPaginating; }
    // The warnings of the job that made the pages, one a line; shown in WarningsLabel.
    const QStringList& Warnings() const { return FWarnings; }

    // Toolbar and the two page boxes.
    QFrame* c;
    QToolButton* PrintBtn;
    QToolButton* ZoomOutButton;
    QToolButton* ZoomInButton;
    QToolButton* FirstPageButton;
    QToolButton* PreviousPageButton;
    QSpinBox* SPE;
    QLabel* HowLabel;
    QToolButton* NextPageButton;
    QToolButton* LastPageButton;
    QToolButton* ExitBtn;
    QScrollArea* RealSB;
    QWidget* SB;
    QFrame* ProgPanel;
    QLabel* ProgLabel;
    QProgressBar* GG;
    QPushButton* CancelButton;  // in the progress panel while a job runs
    QLabel* WarningsLabel;      // above the page, shown when the job warned

    // The deferred start: paginate, close the editor, print and close when asked to.
    void StartPaginating();
    void Paginate();
    void ZoomInClick();
    void ZoomOutClick();
    void FirstPageClick();
    void PreviousPageClick();
    void NextPageClick();
    void LastPageClick();
    void PrintBtnClick();
    // Shows the page SPE names, or page 1 when SPE is out of range.
    void SPEChange();
    // Stops the splitting of tables at its next row and closes the window once it stopped.
    void Abort();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the preview.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The window takes no input while it paginates; the progress panel stays readable.
    void SetInputEnabled(bool enabled);
    // Runs Job, its progress in the panel; false when it made no pages.
    bool RunJob();
    // Runs print with its pages' progress in the panel once the first page is out; the window
    // takes no input meanwhile and a close waits until it is done (FCloseWhenDone). Gives what
    // print gave.
    bool WhilePrinting(const std::function<bool()>& print);
    // Shows page 1 of the pages made, the page's whole width in the window.
    void ShowPages();
    void SetPageNumber(int value);
    void ApplyZoom();
    // The zoom at which the current page's width fills the page area.
    int WholeWidthZoom() const;
    // Sets the zoom at which the current page's whole width fills the page area.
    void FitWholeWidth();
    // Width for the page beside the vertical scroll bar (pixels).
    int PageAreaWidth() const;
    void Park(TWorkPlace* page);
    // Frees the controls showing the pages, before the pages go.
    void FreePageViews();
    void ShowSplitProgress(int maximum);

    std::unique_ptr<TPaginator> FPaginator;
    // The controls showing the pages, in page order: children of the window (parked in SB, or
    // the shown one in the page area), freed before the paginator frees the pages they show.
    std::vector<TWorkPlace*> FPageViews;
    QWidget* FRealHost;  // the shown page's parent inside RealSB
    TWorkPlace* FCurrentPage = nullptr;
    int FZoom = kMaxZoom;
    // The zoom follows the page area's width until the user zooms by hand.
    bool FFitWidth = false;
    int FPageMax = 1;  // SPE's maximum: the page count
    bool FStarted = false;
    bool FPaginating = false;
    bool FCloseWhenDone = false;
    bool FPrinting = false;
    bool FJobMade = false;            // the job made the pages shown
    TWindowRunHost* FHost = nullptr;  // while the job runs
    QStringList FWarnings;
    TProgressThrottle FGauge;  // the splitting gauge repaints only when it visibly moves
};

}  // namespace platdoc
