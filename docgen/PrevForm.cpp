#include "PrevForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "DocGenUnits.h"
#include "PlaceComponent.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "Prompt.h"
#include "WindowRunHost.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

const QString kCaption = QStringLiteral("Предварительный просмотр");
const QString kCaptionBusy =
    QStringLiteral("Предварительный просмотр (ждите, идет разбивка на страницы...)");
const QString kPleaseWait = QStringLiteral("Пожалуйста, ждите");
const QString kPrintingText = QStringLiteral("идет печать...");
constexpr int kSpinMin = 1, kSpinMax = 999;

// The page number edit: any number 1..999 (or up to the page count) may be typed (the page change
// puts an unknown page right), while the arrows stop at the page count like the navigation buttons.
class TPageSpin : public QSpinBox {
  public:
    // Keeps a pointer to the window's page maximum, not a copy, so the arrows follow the count of
    // the latest pagination.
    explicit TPageSpin(QWidget* parent, const int* pageMax) : QSpinBox(parent), FMax(pageMax) {}
    void stepBy(int steps) override {
        // With 7 pages, a step of 10 from page 5 stops at 7. The inner max keeps the clamp's upper
        // bound from falling below its lower one.
        setValue(std::clamp(value() + steps, kSpinMin, std::max(kSpinMin, *FMax)));
    }

  private:
    const int* FMax;
};

// SP_CustomBase stands for "no icon": the button then shows its text. With a real icon the text is
// ignored.
QToolButton* ToolButton(QWidget* parent, QHBoxLayout* row, const QString& hint, const QString& text,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(parent->style()->standardIcon(icon));
    } else {
        button->setText(text);
    }
    button->setMinimumSize(28, 26);
    row->addWidget(button);
    return button;
}

}  // namespace

TPrevFrm::TPrevFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    resize(720, 518);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Tall enough to read a page at its whole width.
        const QRect available = screen->availableGeometry();
        resize(std::max(width(), std::min(available.width() * 9 / 10, 900)),
               std::max(height(), available.height() * 9 / 10));
        move(available.center() - rect().center());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    c = new QFrame(this);
    c->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    PrintBtn = ToolButton(c, row, QStringLiteral("Печать"), QStringLiteral("Печать"));
    row->addSpacing(8);
    ZoomOutButton = ToolButton(c, row, QStringLiteral("Уменьшить"), QStringLiteral("−"));
    ZoomInButton = ToolButton(c, row, QStringLiteral("Увеличить"), QStringLiteral("+"));
    row->addSpacing(8);
    FirstPageButton = ToolButton(c, row, QStringLiteral("На первую страницу"), QString(),
                                 QStyle::SP_MediaSkipBackward);
    PreviousPageButton = ToolButton(c, row, QStringLiteral("На страницу назад"), QString(),
                                    QStyle::SP_MediaSeekBackward);
    SPE = new TPageSpin(c, &FPageMax);
    SPE->setToolTip(QStringLiteral("Текущая страница"));
    SPE->setRange(kSpinMin, kSpinMax);
    SPE->setValue(1);
    SPE->setKeyboardTracking(false);
    row->addWidget(SPE);
    HowLabel = new QLabel(QStringLiteral("/0"), c);
    HowLabel->setToolTip(QStringLiteral("Количество страниц"));
    HowLabel->setMinimumWidth(36);
    row->addWidget(HowLabel);
    NextPageButton = ToolButton(c, row, QStringLiteral("На страницу вперед"), QString(),
                                QStyle::SP_MediaSeekForward);
    LastPageButton = ToolButton(c, row, QStringLiteral("На последнюю страницу"), QString(),
                                QStyle::SP_MediaSkipForward);
    row->addStretch(1);
    ExitBtn = ToolButton(c, row, QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    layout->addWidget(c);

    WarningsLabel = new QLabel(this);
    WarningsLabel->setObjectName(QStringLiteral("WarningsLabel"));
    WarningsLabel->setWordWrap(true);
    WarningsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WarningsLabel->setStyleSheet(QStringLiteral(
        "#WarningsLabel { background: #fff4c2; color: black; border-bottom: 1px solid #c8b560; "
        "padding: 3px 6px; }"));
    WarningsLabel->hide();
    layout->addWidget(WarningsLabel);

    RealSB = new QScrollArea(this);
    RealSB->setBackgroundRole(QPalette::Dark);
    FRealHost = new QWidget;
    RealSB->setWidget(FRealHost);
    RealSB->setWidgetResizable(false);
    // A page narrower than the area stands in its middle, not against the left edge.
    RealSB->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(RealSB, 1);

    SB = new QWidget(this);
    SB->hide();

    ProgPanel = new QFrame(RealSB);
    ProgPanel->setFrameShape(QFrame::Panel);
    ProgPanel->setFrameShadow(QFrame::Raised);
    ProgPanel->setObjectName(QStringLiteral("ProgPanel"));
    // Its own colours: it stands on the dark page area, not on the window background.
    ProgPanel->setStyleSheet(QStringLiteral(
        "#ProgPanel { background: #f4f4f4; border: 1px solid #808080; } QLabel { color: black; }"));
    auto* progLayout = new QVBoxLayout(ProgPanel);
    auto* title = new QLabel(kPleaseWait, ProgPanel);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    progLayout->addWidget(title);
    ProgLabel = new QLabel(kSplittingTableText, ProgPanel);
    progLayout->addWidget(ProgLabel);
    GG = new QProgressBar(ProgPanel);
    progLayout->addWidget(GG);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), ProgPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    progLayout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (FHost)
            FHost->Cancel();
    });
    ProgPanel->resize(300, 100);
    ProgPanel->hide();

    FPaginator = std::make_unique<TPaginator>();
    // Each page is shown by a control parked in the hidden box until shown.
    FPaginator->NewPage = [this] {
        auto sheet = std::make_unique<TSheet>();
        auto* page = new TWorkPlace(*sheet, SB);
        page->setEnabled(false);
        FPageViews.push_back(page);
        return sheet;
    };
    FPaginator->OnApplyPaper = [](int paperSize, int orientation) {
        SetPaperAndOrientation(paperSize, orientation);
    };
    FPaginator->OnSplitStart = [this](int maximum) { ShowSplitProgress(maximum); };
    FPaginator->OnSplitStep = [this](int position) {
        if (FGauge.Due(position))
            GG->setValue(position);
        // The abort button and the gauge's repaint run between the rows.
        QCoreApplication::processEvents();
    };
    FPaginator->OnSplitEnd = [this] { ProgPanel->hide(); };

    connect(PrintBtn, &QToolButton::clicked, this, &TPrevFrm::PrintBtnClick);
    connect(ZoomInButton, &QToolButton::clicked, this, &TPrevFrm::ZoomInClick);
    connect(ZoomOutButton, &QToolButton::clicked, this, &TPrevFrm::ZoomOutClick);
    connect(FirstPageButton, &QToolButton::clicked, this, &TPrevFrm::FirstPageClick);
    connect(PreviousPageButton, &QToolButton::clicked, this, &TPrevFrm::PreviousPageClick);
    connect(NextPageButton, &QToolButton::clicked, this, &TPrevFrm::NextPageClick);
    connect(LastPageButton, &QToolButton::clicked, this, &TPrevFrm::LastPageClick);
    connect(ExitBtn, &QToolButton::clicked, this, &QWidget::close);
    connect(SPE, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SPEChange(); });
}

TPrevFrm::~TPrevFrm() {
    // Pages first: they live in the boxes the widget tree is about to free.
    FCurrentPage = nullptr;
    FreePageViews();
    FPaginator.reset();
}

void TPrevFrm::FreePageViews() {
    for (TWorkPlace* page : FPageViews) {
        delete page;
    }
    FPageViews.clear();
}

void TPrevFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FStarted) {
        FStarted = true;
        QMetaObject::invokeMethod(this, &TPrevFrm::StartPaginating, Qt::QueuedConnection);
    } else if (FFitWidth && !FPaginating) {
        FitWholeWidth();
    }
}

void TPrevFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window may reach its final size only after the first fit (window manager, maximising).
    if (FFitWidth && !FPaginating && FCurrentPage) {
        layout()->activate();
        FitWholeWidth();
    }
}

// Disables the toolbar and page area but not the window itself, so a close request can still reach
// closeEvent.
void TPrevFrm::SetInputEnabled(bool enabled) {
    c->setEnabled(enabled);
    FRealHost->setEnabled(enabled);
}

void TPrevFrm::StartPaginating() {
    SetInputEnabled(false);
    FPaginating = true;
    bool made = true;
    if (Job) {
        made = RunJob();
    } else {
        Paginate();
    }
    FPaginating = false;
    if (OnCloseEditor) {
        OnCloseEditor();
    }
    HowLabel->setText(QStringLiteral("/%1").arg(PageCount()));
    SetInputEnabled(true);
    if (FCloseWhenDone || !made) {
        close();
        return;
    }
    if (PrintAfter) {
        const bool printed = WhilePrinting([this] {
            return OnPrintAll ? OnPrintAll(*FPaginator, Copies) : FPaginator->PrintPages(Copies);
        });
        // A job that did not print leaves the pages on the screen to try again.
        if (printed || FCloseWhenDone)
            close();
    }
}

void TPrevFrm::Paginate() {
    setWindowTitle(kCaptionBusy);
    FZoom = 100;
    FCurrentPage = nullptr;
    FreePageViews();
    FPaginator->Paginate(Source);
    ShowPages();
    setWindowTitle(kCaption);
}

bool TPrevFrm::RunJob() {
    setWindowTitle(kCaptionBusy);
    FZoom = 100;
    FCurrentPage = nullptr;
    FreePageViews();
    TWindowRunHost host(ProgLabel, GG);
    FHost = &host;
    ProgLabel->clear();
    GG->setRange(0, 1);
    GG->setValue(0);
    CancelButton->show();
    ProgPanel->adjustSize();
    ProgPanel->resize(std::max(300, ProgPanel->width()), ProgPanel->height());
    ProgPanel->move((RealSB->width() - ProgPanel->width()) / 2,
                    (RealSB->height() - ProgPanel->height()) / 2);
    ProgPanel->show();
    ProgPanel->raise();

    TRenderJob job = *Job;
    job.Host = &host;
    // The pages are this window's controls, parked until shown.
    job.NewPage = FPaginator->NewPage;
    std::unique_ptr<TPaginator> made;
    job.KeepPages = [&made](std::unique_ptr<TPaginator> pages) { made = std::move(pages); };
    const TRenderResult result = RunRenderJob(job);
    FHost = nullptr;
    CancelButton->hide();
    ProgPanel->hide();
    if (!ShowRunFailure(Caption, result, host) || !made) {
        return false;
    }
    FJobMade = true;
    FPaginator = std::move(made);
    if (OnJobMade) {
        OnJobMade();
    }
    FWarnings = FindingsOf(result, TSeverity::Warning);
    if (!FWarnings.isEmpty()) {
        WarningsLabel->setText(FWarnings.join(QLatin1Char('\n')));
        WarningsLabel->show();
    }
    ShowPages();
    setWindowTitle(kCaption);
    return true;
}

void TPrevFrm::ShowPages() {
    FPageMax = std::max(1, PageCount());
    {
        const QSignalBlocker block(SPE);
        // A longer document must not end at page 999 of the number edit.
        SPE->setRange(kSpinMin, std::max(kSpinMax, FPageMax));
        SPE->setValue(1);
    }
    SPEChange();
    layout()->activate();  // the page area has its size before the window is first shown
    FFitWidth = true;
    FitWholeWidth();
}

void TPrevFrm::ShowSplitProgress(int maximum) {
    ProgLabel->setText(kSplittingTableText);
    GG->setRange(0, std::max(1, maximum));
    GG->setValue(0);
    FGauge.Reset(GG->maximum(), GG->width());
    ProgPanel->move((RealSB->width() - ProgPanel->width()) / 2,
                    (RealSB->height() - ProgPanel->height()) / 2);
    ProgPanel->show();
    ProgPanel->raise();
}

void TPrevFrm::Park(TWorkPlace* page) {
    page->hide();
    page->setParent(SB);
    page->Sheet().SetScale(TPaginator::kParkedScale);
    page->RescaleControls();
}

void TPrevFrm::SPEChange() {
    const int value = SPE->value();
    if (value < 1 || value > PageCount()) {
        if (value != 1) {
            SPE->setValue(1);  // runs the page change again
        }
        return;
    }
    TWorkPlace* page = FPageViews.at(static_cast<size_t>(value - 1));
    if (page == FCurrentPage) {
        return;
    }
    if (FCurrentPage) {
        Park(FCurrentPage);
    }
    page->setParent(FRealHost);
    page->move(0, 0);
    FCurrentPage = page;
    ApplyZoom();
}

void TPrevFrm::ApplyZoom() {
    if (!FCurrentPage) {
        return;
    }
    // Hidden while it rescales: a component repaints itself directly then, which also gives a
    // label sized at the parked scale (empty) its new size.
    FCurrentPage->hide();
    FCurrentPage->Sheet().SetScale(FZoom);
    // Locked pieces redraw at the page's new scale.
    FCurrentPage->RescaleControls();
    FRealHost->resize(FCurrentPage->size());
    FCurrentPage->show();
    RealSB->viewport()->update();
}

int TPrevFrm::PageAreaWidth() const {
    // Takes off the frame on both sides, the vertical scroll bar and 2 spare pixels: a 900 pixel
    // area with a 1 pixel frame and a 17 pixel bar leaves 879.
    return RealSB->width() - 2 * RealSB->frameWidth() -
           RealSB->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
}

int TPrevFrm::WholeWidthZoom() const {
    if (!FCurrentPage || FCurrentPage->Sheet().Scale() <= 0 || FCurrentPage->width() <= 0) {
        return FZoom;
    }
    // The page is taller than the area: the vertical scroll bar takes its part of the width.
    const int area = PageAreaWidth();
    const int zoom = static_cast<int>(static_cast<long long>(area) * FCurrentPage->Sheet().Scale() /
                                      FCurrentPage->width());
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void TPrevFrm::FitWholeWidth() {
    if (!FCurrentPage) {
        return;
    }
    // The page is its printer width reduced by a whole factor, so only some widths exist: take
    // the largest zoom whose factor gives a page no wider than the area.
    const TSheet& page = FCurrentPage->Sheet();
    const int area = PageAreaWidth();
    int fit = WholeWidthZoom();
    if (page.ScreenDpiY > 0 && page.PrinterDpiY > 0) {
        fit = kMinZoom;
        for (int zoom = kMaxZoom; zoom > kMinZoom; --zoom) {
            const int factor =
                std::max(1, units::Round(page.PrinterDpiY / (zoom / 100.0L * page.ScreenDpiY)));
            if (units::Round(page.PhysWidth * page.AspectRatio / factor) <= area) {
                fit = zoom;
                break;
            }
        }
    }
    if (fit != FZoom) {
        FZoom = fit;
        ApplyZoom();
    }
    // Page widths round at each scale: step down until the page is no wider than the area.
    for (int tries = 0;
         tries < 5 && FCurrentPage && FZoom > kMinZoom && FCurrentPage->width() > PageAreaWidth();
         ++tries) {
        --FZoom;
        ApplyZoom();
    }
}

void TPrevFrm::SetPageNumber(int value) {
    SPE->setValue(std::clamp(value, kSpinMin, FPageMax));
    // The edit signals only a real change of value, so this call covers the case where the number
    // stays the same but its page is not yet shown.
    SPEChange();
}

void TPrevFrm::ZoomOutClick() {
    FFitWidth = false;
    FZoom = std::max(kMinZoom, FZoom - kZoomStep);
    ApplyZoom();
}

void TPrevFrm::ZoomInClick() {
    FFitWidth = false;
    FZoom = std::min(kMaxZoom, FZoom + kZoomStep);
    ApplyZoom();
}

void TPrevFrm::FirstPageClick() {
    SetPageNumber(kSpinMin);
}

void TPrevFrm::PreviousPageClick() {
    SetPageNumber(SPE->value() - 1);
}

void TPrevFrm::NextPageClick() {
    SetPageNumber(SPE->value() + 1);
}

void TPrevFrm::LastPageClick() {
    SetPageNumber(FPageMax);
}

void TPrevFrm::PrintBtnClick() {
    WhilePrinting([this] {
        if (OnPrintClick) {
            OnPrintClick(*this);
            return true;
        }
        return FPaginator->PrintPages(1);
    });
    if (FCloseWhenDone) {
        close();
    }
}

bool TPrevFrm::WhilePrinting(const std::function<bool()>& print) {
    if (Printer().Printing()) {
        // Another window's document is on the printer (its printing lets this window be used).
        ShowError(QString(), kAnotherDocumentPrinting);
        return false;
    }
    TWindowRunHost host(ProgLabel, GG);
    FPrinting = true;
    FPaginator->OnPagePrinted = [this, &host](int printed, int total) {
        if (!ProgPanel->isVisible()) {
            // The panel comes with the first page, after any dialog of the printing.
            SetInputEnabled(false);
            CancelButton->hide();
            ProgPanel->move((RealSB->width() - ProgPanel->width()) / 2,
                            (RealSB->height() - ProgPanel->height()) / 2);
            ProgPanel->show();
            ProgPanel->raise();
        }
        host.Progress(kPrintingText, printed, total);
    };
    const bool printed = print();
    FPaginator->OnPagePrinted = nullptr;
    ProgPanel->hide();
    SetInputEnabled(true);
    FPrinting = false;
    return printed;
}

void TPrevFrm::Abort() {
    FPaginator->AbortRequested = true;
    if (FHost)
        FHost->Cancel();
    // Splitting stops at its next row; the window is freed only after it has returned.
    if (FPaginating) {
        FCloseWhenDone = true;
    } else {
        close();
    }
}

void TPrevFrm::closeEvent(QCloseEvent* event) {
    if (FPrinting) {
        // Pages half sent cannot be taken back: the window closes once they are all out.
        FCloseWhenDone = true;
        event->ignore();
        return;
    }
    if (FPaginating) {
        // Closing the window while its job runs stops the job; it closes once that returned.
        FCloseWhenDone = true;
        if (FHost)
            FHost->Cancel();
        event->ignore();
        return;
    }
    event->accept();
    // A job's window that shows no document closes without the run's close event.
    if (OnClosedPrev && (!Job || FJobMade)) {
        OnClosedPrev(UserData);
    }
}

void TPrevFrm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through closeEvent like the close button, so Escape during pagination is put off
        // too.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace platdoc
