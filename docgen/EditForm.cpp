/*
 * Shows a document in a window to edit, zoom, save, preview and print it, and runs the save mode's
 * job behind a progress panel. Start stores the run's settings and shows the window; its first
 * show event queues a click on a hidden panel, and that click runs the mode. Texts set in the
 * sheet come back through TextHost: the window rewrites an edited one and leaves the rest to the
 * loader. A preview reads a temporary copy of the document, not the sheet. While a job runs, FHost
 * is set and a close waits for it.
 */
#include "EditForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "DeferredClick.h"
#include "Doc.h"
#include "DocFile.h"
#include "DocFileDialogs.h"
#include "DocumentRun.h"
#include "Exceptions.h"
#include "MemoF.h"
#include "PlaceComponent.h"
#include "PrevForm.h"
#include "PrintFrmBrix.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "ProcessSettings.h"
#include "Prompt.h"
#include "TemplateLoader.h"
#include "WindowRunHost.h"
#include "WorkPlace.h"

namespace platdoc {

const QString EditorCaption = QStringLiteral("Редактор документа");

namespace {

const QString kPleaseWait = QStringLiteral("Пожалуйста ждите");

// Five zoom levels result: 100, 80, 60, 40 and 20; a click past either end leaves the zoom where
// it is.
constexpr int kMinZoom = 20, kMaxZoom = 100, kZoomStep = 20;

}  // namespace

namespace {

// Closes the frame of an MDI child once the child inside it was closed.
class TMdiCloseRelay : public QObject {
  public:
    TMdiCloseRelay(QMdiSubWindow* frame, QWidget* child) : QObject(frame), FFrame(frame) {
        child->installEventFilter(this);
        FChild = child;
    }

  protected:
    // The close event is only watched: false lets the child handle it, and the timer looks at the
    // outcome. A child that is gone or hidden has closed, so the frame follows; one still visible
    // refused, as the editor does while its job runs, and keeps its frame. With the frame as
    // context, the timer's call is dropped if the frame is destroyed first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FChild && event->type() == QEvent::Close) {
            // Whether the child accepted the close is known only after its handler ran.
            QTimer::singleShot(0, FFrame, [frame = FFrame, child = FChild] {
                if (!child || !child->isVisible())
                    frame->close();
            });
        }
        return false;
    }

  private:
    QMdiSubWindow* FFrame;
    QPointer<QWidget> FChild;
};

}  // namespace

// Child and frame both delete themselves on close, so a caller that keeps either needs a guarded
// pointer. The frame comes back not yet shown.
QMdiSubWindow* AddGeneratorMdiChild(QMdiArea* area, QWidget* child) {
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = area->addSubWindow(child);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    new TMdiCloseRelay(frame, child);
    return frame;
}

TEditFrm::TEditFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(EditorCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Every float of template and document files and every money text is read with ".".
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char('.'));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FToolbar = new QWidget(this);
    FToolbar->setObjectName(QStringLiteral("panel"));
    FToolbar->setFixedHeight(25);
    auto* tools = new QHBoxLayout(FToolbar);
    tools->setContentsMargins(2, 0, 2, 0);
    tools->setSpacing(1);
    connect(AddButton(QStringLiteral("LoadButton"), QStringLiteral("Загрузить"),
                      QStringLiteral("document-open")),
            &QToolButton::clicked, this, [this] { LoadClick(); });
    connect(AddButton(QStringLiteral("SaveButton"), QStringLiteral("Сохранить"),
                      QStringLiteral("document-save")),
            &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(AddButton(QStringLiteral("ZoomOutButton"), QStringLiteral("Уменьшить"),
                      QStringLiteral("−")),
            &QToolButton::clicked, this, [this] { ZoomOutClick(); });
    connect(
        AddButton(QStringLiteral("ZoomInButton"), QStringLiteral("Увеличить"), QStringLiteral("+")),
        &QToolButton::clicked, this, [this] { ZoomInClick(); });
    connect(AddButton(QStringLiteral("PreviewButton"), QStringLiteral("Разбить на страницы"),
                      QStringLiteral("preview")),
            &QToolButton::clicked, this, [this] { PreviewClick(); });
    connect(
        AddButton(QStringLiteral("ExitBtn"), QStringLiteral("Закрыть"), QStringLiteral("close")),
        &QToolButton::clicked, this, [this] { ExitBtnClick(); });
    QToolButton* printButton =
        AddButton(QStringLiteral("PrintButton"), QStringLiteral("Разбить на страницы"),
                  QStringLiteral("print"));
    printButton->hide();
    connect(printButton, &QToolButton::clicked, this, [this] { PrintClick(); });
    tools->addStretch();
    layout->addWidget(FToolbar);

    FWarningsLabel = new QLabel(this);
    FWarningsLabel->setObjectName(QStringLiteral("WarningsLabel"));
    FWarningsLabel->setWordWrap(true);
    FWarningsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FWarningsLabel->setStyleSheet(QStringLiteral(
        "#WarningsLabel { background: #fff4c2; color: black; border-bottom: 1px solid #c8b560; "
        "padding: 3px 6px; }"));
    FWarningsLabel->hide();
    layout->addWidget(FWarningsLabel);

    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(1, 1, 1, 1);
    FSB = new QScrollArea(panel2);
    FSB->setObjectName(QStringLiteral("SB"));
    FSB->setWidgetResizable(false);
    FSB->setBackgroundRole(QPalette::Dark);
    panel2Layout->addWidget(FSB);
    layout->addWidget(panel2, 1);

    FWP = new TWorkPlace;
    FWP->setObjectName(QStringLiteral("WP"));
    PrepareDocumentSheet(FWP->Sheet());
    FSB->setWidget(FWP);

    FRunModeLater = new TDeferredClick(FWP);
    FRunModeLater->OnClick = [this] { RunModeOnceShown(); };

    FProgPanel = new QFrame(this);
    FProgPanel->setObjectName(QStringLiteral("ProgPanel"));
    static_cast<QFrame*>(FProgPanel)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FProgPanel->setAutoFillBackground(true);
    FProgPanel->resize(289, 89);
    auto* progLayout = new QVBoxLayout(FProgPanel);
    progLayout->setContentsMargins(2, 2, 2, 6);
    auto* title = new QLabel(kPleaseWait, FProgPanel);
    title->setObjectName(QStringLiteral("Panel1"));
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette titlePalette = title->palette();
    // The active highlight colour is set for every colour group, so the title keeps it while the
    // window is disabled during a run.
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    progLayout->addWidget(title);
    FProgLabel = new QLabel(FProgPanel);
    FProgLabel->setObjectName(QStringLiteral("ProgLabel"));
    progLayout->addWidget(FProgLabel);
    FGG = new QProgressBar(FProgPanel);
    FGG->setObjectName(QStringLiteral("GG"));
    FGG->setTextVisible(false);
    QPalette gaugePalette = FGG->palette();
    gaugePalette.setColor(QPalette::Highlight, QColor(128, 0, 128));
    FGG->setPalette(gaugePalette);
    progLayout->addWidget(FGG);
    FProgPanel->hide();

    Text1.SetItems(kNoPrinterLines);

    FLoader = std::make_unique<TTemplateLoader>(&FWP->Sheet());
    FLoader->Progress = this;
    FLoader->OnEnableHost = [this](bool enabled) { setEnabled(enabled); };
    FLoader->ProcessMessages = [] { QCoreApplication::processEvents(); };
    // The window hears the texts set first: an edit of one text substitutes it itself.
    FWP->Sheet().TextHost = this;
    FWP->Sheet().Progress = this;
    FWP->OnEditText = [this] { EditText(); };
    Fun().Init(&Queries());
    // Needs the loader, the sheet and the warnings label, so it comes after all three are made.
    Clear();

    resize(720, 518);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// The work place is a child widget and is deleted by the QWidget destructor, after this class's
// members, the loader among them, are gone. A call from the sheet at that point would reach a dead
// object.
TEditFrm::~TEditFrm() {
    // The sheet's components would call the window while they go: direct them nowhere first.
    FWP->Sheet().TextHost = nullptr;
    FWP->Sheet().Progress = nullptr;
    FWP->OnEditText = nullptr;
    FLoader->Clear();
    Fun().Done();
}

// The glyph is either one of five known words, which selects a standard icon, or the text to show
// on the button: "print" gives an icon, "+" is drawn as bold text three points larger.
// SP_CustomBase stands for no word matched.
QToolButton* TEditFrm::AddButton(const QString& name, const QString& hint, const QString& glyph) {
    auto* button = new QToolButton(FToolbar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setFixedSize(25, 23);
    QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
    if (glyph == QLatin1String("document-open"))
        pixmap = QStyle::SP_DialogOpenButton;
    if (glyph == QLatin1String("document-save"))
        pixmap = QStyle::SP_DialogSaveButton;
    if (glyph == QLatin1String("preview"))
        pixmap = QStyle::SP_FileDialogContentsView;
    if (glyph == QLatin1String("print"))
        pixmap = QStyle::SP_FileDialogDetailedView;
    if (glyph == QLatin1String("close"))
        pixmap = QStyle::SP_DialogCloseButton;
    if (pixmap != QStyle::SP_CustomBase) {
        button->setIcon(style()->standardIcon(pixmap));
    } else {
        QFont bold = button->font();
        bold.setBold(true);
        bold.setPointSize(bold.pointSize() + 3);
        button->setFont(bold);
        button->setText(glyph);
    }
    static_cast<QHBoxLayout*>(FToolbar->layout())->addWidget(button);
    return button;
}

QToolButton* TEditFrm::Button(const QString& objectName) const {
    return FToolbar->findChild<QToolButton*>(objectName);
}

const TVarList& TEditFrm::DocVars() const {
    return FLoader->DocVars;
}
const TQueList& TEditFrm::Queries() const {
    return FLoader->Queries;
}
TExpressionFunctions& TEditFrm::Fun() const {
    return FLoader->Fun;
}

// The fields are filled before exec or show, because the mode set off by the show event reads
// them; Doc, Copies, Output and Unattended are the caller's to set before this. A modal start
// returns when the window has closed, an MDI start at once, before its mode has run.
void TEditFrm::Start(bool mdi, const QString& mode, void* userData, const QString& documentFile,
                     const QString& connectionString, const QStringList& params,
                     const QString& templateName) {
    UserData = userData;
    TemplateName = templateName;
    DocumentFile = documentFile;
    Mode = mode;
    Mdi = mdi;
    // Opening or editing a document file needs no database; the save run's job has its own.
    (void)connectionString;
    // The sheet area stays hidden until a mode shows it: ExecuteEdit does so directly, Open
    // through the ShowSheet callback.
    FSB->hide();
    Fun().Init(&Queries());
    Params = params;
    setWindowTitle(EditorCaption);
    if (!mdi) {
        exec();
    } else {
        show();
    }
}

void TEditFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again, for instance when a minimized window is restored; the mode must run
    // once only.
    if (!FShownOnce) {
        FShownOnce = true;
        FRunModeLater->Trigger();
    }
}

// An exception must not pass through Qt's event loop, so a failure of the mode ends here as a
// message. The window is disabled to keep the user from starting another action in it meanwhile.
// The mode can close the window and let events run, which may delete it; self tells whether it is
// still there.
void TEditFrm::RunModeOnceShown() {
    setEnabled(false);
    QPointer<TEditFrm> self(this);
    try {
        RunMode();
    } catch (const std::exception& failure) {
        if (self)
            setEnabled(true);
        ShowError(QString(), failure);
    }
    if (self)
        setEnabled(true);
}

void TEditFrm::RunMode() {
    // The modes that show or print a document are runs of the component's preview; the editor
    // saves one, or holds one to edit.
    if (Mode == EditModes::ExecuteSave) {
        TRenderJob job;
        if (Doc)
            job = Doc->Job();
        // Start's values win over the component's, and are the only ones when there is no
        // component.
        job.TemplateName = TemplateName;
        job.Params = Params;
        job.Device = nullptr;
        job.DcmFile = DocumentFile;
        if (MakeDocument(job)) {
            SavedEvent()();
            close();
        } else if (FStoppedByUser || Unattended) {
            close();
        }
    } else if (Mode == EditModes::ExecuteOpen) {
        Open(DocumentFile);
    } else if (Mode == EditModes::ExecuteEdit) {
        Clear();
        FSB->show();
    }
}

// Returns true only for a job that ended without failure and without a request to close the
// window. The job reports to a host that lives on this stack; FHost points to it so that
// closeEvent and Abort can cancel the job from events handled during it.
bool TEditFrm::MakeDocument(TRenderJob job) {
    TWindowRunHost host(FProgLabel, FGG);
    job.Host = &host;
    FHost = &host;
    // An empty gauge: a range of 0 to 0 would show Qt's busy indicator instead.
    FGG->setRange(0, 1);
    FGG->setValue(0);
    PlaceProgressPanel();
    const TRenderResult result = RunRenderJob(job);
    FHost = nullptr;
    HideProgress();
    FStoppedByUser = host.StoppedByUser();
    // closeEvent refused a close during the job and left this flag. FHost is null by now, so this
    // close goes through; the job's result is not shown any more.
    if (FCloseWhenDone) {
        FCloseWhenDone = false;
        close();
        return false;
    }
    if (!ShowRunFailure(QString(), result, host)) {
        return false;
    }
    // The window closes after the job: its warnings are told in a box.
    const QStringList warnings = FindingsOf(result, TSeverity::Warning);
    if (!warnings.isEmpty()) {
        Prompt().Show(PromptKind::Warning, PromptButtons::Ok, QString(),
                      warnings.join(QLatin1Char('\n')));
    }
    return true;
}

void TEditFrm::Clear() {
    FZoom = kMaxZoom;
    ClearDocumentSheet(FWP->Sheet());
    if (!FWarnings.isEmpty()) {
        FWarnings.clear();
        FWarningsLabel->clear();
        FWarningsLabel->hide();
    }

    FLoader->Clear();
    PaperSize = Orientation = -1;
}

bool TEditFrm::Open(const QString& fileName) {
    Clear();
    // The findings are collected while the file is read and told once at its end.
    TDiagnostics found;
    TSheet& sheet = FWP->Sheet();
    // The expression functions and the sheet both report into a list that lives on this stack. The
    // catch below turns an exception into a finding instead of leaving, so the lines that take the
    // list away again are reached before it is destroyed.
    TDiagnostics* const functions = std::exchange(Fun().Module()->Diagnostics, &found);
    sheet.SetDiagnostics(&found);
    bool opened = false;
    try {
        opened = OpenDocument(*FLoader, fileName, ShowSheet());
    } catch (...) {
        ReportCaughtFailure(found);
    }
    sheet.SetDiagnostics(nullptr);
    Fun().Module()->Diagnostics = functions;
    TRenderResult result;
    // A file read to its end still fails when it left an error finding; warnings alone let it
    // open.
    result.Ok = opened && !found.HasErrors();
    result.Diagnostics = found.List();
    const TWindowRunHost host(nullptr, nullptr);
    if (!ShowRunFailure(QString(), result, host)) {
        // Nothing of a document that could not be read whole is left to edit.
        Clear();
        return false;
    }
    // The window stays open after this, so the warnings go to the strip above the sheet, where
    // they stay until the next Clear.
    FWarnings = FindingsOf(result, TSeverity::Warning);
    if (!FWarnings.isEmpty()) {
        FWarningsLabel->setText(FWarnings.join(QLatin1Char('\n')));
        FWarningsLabel->show();
    }
    return true;
}

std::function<void(bool)> TEditFrm::ShowSheet() {
    return [sheet = QPointer<QScrollArea>(FSB)](bool shown) {
        if (sheet)
            sheet->setVisible(shown);
    };
}

// Copies the component and the user pointer and nothing of the window, so the event can be raised
// without it.
std::function<void()> TEditFrm::SavedEvent() {
    return [doc = Doc, userData = UserData] {
        if (doc && doc->OnSaveDocum)
            doc->OnSaveDocum(userData);
    };
}

bool TEditFrm::SaveDocument(const QString& fileName) {
    // Qualified, because the member of the same name hides the free function.
    return platdoc::SaveDocument(FWP->Sheet(), fileName, SavedEvent());
}

void TEditFrm::LoadClick() {
    const QString fileName = AskOpenDocumentName(this);
    if (!fileName.isEmpty()) {
        Open(fileName);
    }
}

void TEditFrm::SaveClick() {
    SaveDocumentAs(
        FWP->Sheet(), [this] { return AskSaveDocumentName(this); }, SavedEvent());
}

void TEditFrm::ApplyZoom(int zoom) {
    FZoom = zoom;
    FWP->Sheet().SetScale(zoom);
}

void TEditFrm::ZoomOutClick() {
    ApplyZoom(std::max(kMinZoom, FZoom - kZoomStep));
}

void TEditFrm::ZoomInClick() {
    ApplyZoom(std::min(kMaxZoom, FZoom + kZoomStep));
}

void TEditFrm::PreviewClick() {
    ShowPreview(false);
}

void TEditFrm::PrintClick() {
    // A printing run of its own: its output is chosen now.
    if (Doc) {
        if (!Doc->EnsurePrinter())
            return;
        // Copied, since the component's next printing run chooses a new output in its place.
        Output = Doc->Output();
    }
    ShowPreview(true);
}

void TEditFrm::ExitBtnClick() {
    close();
}

TPaginationSource TEditFrm::PaginationSource() const {
    return FLoader->PaginationSource(PaperSize, Orientation);
}

void TEditFrm::ShowPreview(bool print) {
    // The window's document is shown and printed as its document file prints: saved to a file
    // of the preview's own, which the preview's job reads.
    auto files = std::make_unique<QTemporaryDir>();
    const QString file = files->filePath(QStringLiteral("document.dcm"));
    if (!files->isValid() ||
        !RunShowingErrors(QString(), [&] { platdoc::SaveDocument(FWP->Sheet(), file, {}); })) {
        return;
    }
    setEnabled(false);
    // Owned by this window's parent; a top-level window without one.
    auto* preview = new TPrevFrm(parentWidget());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    TRenderJob job;
    job.DocumentFile = file;
    job.Device = &Printer();
    job.PaperSize = PaperSize;
    job.Orientation = Orientation;
    if (Doc) {
        job.Title = Doc->PrintTitle();
    }
    preview->Job = job;
    // The preview takes the folder over: it is removed from disk when this object is destroyed, so
    // it must last as long as the job may read the file.
    preview->JobFiles = std::move(files);
    QPointer<TEditFrm> editor(this);
    preview->OnCloseEditor = [editor] {
        if (editor)
            editor->close();
    };
    ConnectPreviewToRun(*preview, Doc, UserData, print, Copies, Output);
    QMdiArea* area = nullptr;
    if (Mdi) {
        // An MDI editor sits in a frame, so the area is found by going up the parents. Without one
        // the preview is shown on its own and this returns; ShowGeneratorWindow would run it
        // modally.
        for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                area = sub->mdiArea();
        }
        if (!area) {
            preview->show();
            return;
        }
    }
    ShowGeneratorWindow(preview, area);
    // With no area this is reached once the modal preview has closed. The preview may have closed
    // the editor through OnCloseEditor, hence the guarded pointer.
    if (editor && !area)
        editor->setEnabled(true);
}

// Centred over the scroll area, in window coordinates. For an area of 700 by 400 and the panel's
// 289 by 89, the offset is 350 - 144 = 206 across and 200 - 44 = 156 down. The repaint draws at
// once, without waiting for the event loop.
void TEditFrm::PlaceProgressPanel() {
    const QPoint topLeft = FSB->mapTo(this, QPoint(FSB->width() / 2 - FProgPanel->width() / 2,
                                                   FSB->height() / 2 - FProgPanel->height() / 2));
    FProgPanel->move(topLeft);
    FProgPanel->raise();
    FProgPanel->show();
    FProgPanel->repaint();
}

namespace {

// While a component control paints, the progress panel's own repaints (the gauge repaints
// itself as its value moves) wait until that paint is done: Qt refuses a repaint inside
// another one, and the running paint is lost.
class TPanelUpdatesAfterPaint {
  public:
    // FPanel stays null when no control is painting or updates are off already, so a nested guard
    // does nothing and the outer one switches them on.
    explicit TPanelUpdatesAfterPaint(QWidget* panel)
        : FPanel(TPlaceComponent::Painting() && panel->updatesEnabled() ? panel : nullptr) {
        if (FPanel)
            FPanel->setUpdatesEnabled(false);
    }
    ~TPanelUpdatesAfterPaint() {
        // Enabling updates makes Qt schedule a paint of the panel, which then shows what changed
        // meanwhile.
        if (FPanel)
            FPanel->setUpdatesEnabled(true);
    }
    TPanelUpdatesAfterPaint(const TPanelUpdatesAfterPaint&) = delete;
    TPanelUpdatesAfterPaint& operator=(const TPanelUpdatesAfterPaint&) = delete;

  private:
    QWidget* FPanel;
};

}  // namespace

void TEditFrm::ShowProgress(const QString& text, int maximum, int position) {
    const TPanelUpdatesAfterPaint wait(FProgPanel);
    FProgLabel->setText(text);
    // At least 1, so that a maximum of 0 does not bring up the busy indicator. The position is
    // then held to the range: maximum 0 with position 5 gives 1 of 1.
    FGG->setMaximum(std::max(1, maximum));
    FGG->setValue(std::clamp(position, 0, FGG->maximum()));
    FGauge.Reset(FGG->maximum(), FGG->width());
    PlaceProgressPanel();
}

void TEditFrm::SetProgressPosition(int position) {
    // Not every position is drawn: one that FGauge finds not due ends here, before a repaint is
    // paid for.
    if (!FGauge.Due(position)) {
        return;
    }
    const TPanelUpdatesAfterPaint wait(FProgPanel);
    FGG->setValue(std::clamp(position, 0, FGG->maximum()));
    FProgPanel->repaint();
}

void TEditFrm::HideProgress() {
    FProgPanel->hide();
}

// Edits the text of the work place's current cell or label. Setting the new text makes the sheet
// ask SubstituteText for its final form; FEditing sends that request to EditedText, which returns
// the rewritten text or, on failure, the previous one. The component is unlocked for the change
// and locked again after its repaint.
void TEditFrm::EditText() {
    TPlaceComponent* component = FWP->CurrentComponent;
    if (!component)
        return;
    auto* table = qobject_cast<TBrixTable*>(component);
    auto* label = qobject_cast<TBrixLabel*>(component);
    if (!table && !label)
        return;
    TBrixCell* cell =
        table ? table->Table().GetCell(table->Table().CurCol, table->Table().CurRow) : nullptr;
    TMemoFrm memo(this);
    memo.SetText(cell ? cell->Text() : label->Label().Str());
    if (memo.exec() != QDialog::Accepted)
        return;
    component->Model().SetLocked(false);
    // A failed substitution keeps the component's previous text (see EditedText).
    FEditPrevious = cell ? cell->Text() : label->Label().Str();
    FEditError.clear();
    FEditing = true;
    if (cell) {
        cell->SetText(memo.Text());
        table->Table().LayoutDirty = true;
    } else {
        label->Label().SetStr(memo.Text());
    }
    FEditing = false;
    // EditedText only notes the error, since it runs inside the setter; the box opens once the
    // text is settled and FEditing is off.
    if (!FEditError.isEmpty()) {
        ShowError(QString(), FEditError);
    }
    component->RepaintView();
    component->Model().SetLocked(true);
}

QString TEditFrm::EditedText(const QString& text) {
    try {
        return RewriteEditorText(text, FLoader->Queries, FLoader->DocVars, Fun(),
                                 FLoader->CurTable.Inserting, FLoader->CurTable.ResultRow);
    } catch (const Exception& failure) {
        FEditError = failure.Message();
    } catch (const std::exception& failure) {
        FEditError = QString::fromUtf8(failure.what());
    }
    return FEditPrevious;
}

QString TEditFrm::SubstituteText(TTextPlace place, const QString& text, TSheetLabel* label,
                                 TBrixCell* cell) {
    // Both conditions are needed: texts set while a document loads, and texts of other places
    // during an edit, still go to the loader.
    if (FEditing && (place == TTextPlace::Label || place == TTextPlace::Cell)) {
        return EditedText(text);
    }
    return FLoader->SubstituteText(place, text, label, cell);
}

// With a job running, closeEvent refuses this close and MakeDocument repeats it after the
// cancelled job has returned; without one the window closes at once.
void TEditFrm::Abort() {
    AbortRequested = true;
    FLoader->AbortRequested = true;
    if (FHost)
        FHost->Cancel();
    close();
}

void TEditFrm::closeEvent(QCloseEvent* event) {
    // The window's job stops at its next row; the window closes once it has returned.
    if (FHost) {
        FHost->Cancel();
        FCloseWhenDone = true;
        // The job uses the host, the label and the gauge until it returns, so the window must not
        // go yet.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace platdoc
