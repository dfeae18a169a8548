#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "ExpressionFunctions.h"
#include "Paginator.h"
#include "PrintSetup.h"
#include "Progress.h"
#include "QueryMaker.h"
#include "RenderJob.h"
#include "Text.h"
#include "VarsObj.h"

class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QFileDialog;
class QMdiArea;
class QMdiSubWindow;

namespace platdoc {

class TDoc;
class TDeferredClick;
class TWorkPlace;
class TTemplateLoader;
class TWindowRunHost;

// The modes a run of the document component starts the editor window in.
namespace EditModes {
inline const QString Execute = QStringLiteral("Execute");
inline const QString Print = QStringLiteral("Print");
inline const QString ExecuteSave = QStringLiteral("ExecuteSave");
inline const QString ExecuteSaveNPrint = QStringLiteral("ExecuteSaveNPrint");
inline const QString ExecuteOpen = QStringLiteral("ExecuteOpen");
inline const QString ExecuteOpenNPrint = QStringLiteral("ExecuteOpenNPrint");
inline const QString ExecuteEdit = QStringLiteral("ExecuteEdit");
}  // namespace EditModes

// The document editor window: it owns the sheet a document is edited on, what was read from a
// document file, and the progress display. It is the sheet's text host and progress display, and
// edits a component's text on a double click; its toolbar loads and saves document files, zooms and
// opens the preview. Not freed on close by itself in a modal run: the run that created it frees
// it after the modal loop returned.
class TEditFrm : public QDialog, public IProgress, public ITextHost {
    Q_OBJECT

  public:
    explicit TEditFrm(QWidget* parent = nullptr);
    ~TEditFrm() override;

    // Starts a run: remembers its data, then shows the window modally (returning when the run
    // has ended) or, with mdi, returns at once. The window opens no database connection: the
    // save run's job connects itself, and its refused connection is told in the job's box.
    void Start(bool mdi, const QString& mode, void* userData, const QString& documentFile,
               const QString& connectionString, const QStringList& params,
               const QString& templateName);

    // Empties the sheet and everything read from a template or document.
    void Clear();
    // Clears and opens a document file to edit. Its findings are told once it is read: errors
    // in one box, and the window is left empty; warnings in the line above the sheet.
    bool Open(const QString& fileName);
    bool SaveDocument(const QString& fileName);

    // Toolbar actions.
    void LoadClick();     // load a document file
    void SaveClick();     // save the document
    void ZoomOutClick();  // zoom out
    void ZoomInClick();   // zoom in
    void PreviewClick();  // paginate and show the preview
    void PrintClick();    // paginate and print
    void ExitBtnClick();

    // What the preview paginates: the sheet, queries, variables, paper and orientation.
    TPaginationSource PaginationSource() const;

    QPointer<TDoc> Doc;  // the component of the run; its events are raised on it
    void* UserData = nullptr;
    QString TemplateName;
    QString DocumentFile;
    QString Mode;
    bool Mdi = false;
    QStringList Params;
    bool AbortRequested = false;
    // A run without a user (the render command): the window closes once its mode has run.
    bool Unattended = false;
    int Copies = 1;
    TPrintOutput Output;                   // where the run's print mode prints
    int PaperSize = -1, Orientation = -1;  // printer codes read from the template; -1: none
    TText Text1;                           // the no-printer message

    int Zoom() const { return FZoom; }
    TWorkPlace* WP() const { return FWP; }
    QScrollArea* SB() const { return FSB; }
    TDeferredClick* RunModeLater() const { return FRunModeLater; }
    QWidget* ProgPanel() const { return FProgPanel; }
    QLabel* ProgLabel() const { return FProgLabel; }
    QProgressBar* GG() const { return FGG; }
    // The warnings of the document opened last, one a line; shown in WarningsLabel().
    const QStringList& Warnings() const { return FWarnings; }
    QLabel* WarningsLabel() const { return FWarningsLabel; }
    QToolButton* Button(const QString& objectName) const;

    // What was read from a template or document: variables, styles, queries, components.
    TTemplateLoader& Loader() const { return *FLoader; }
    const TVarList& DocVars() const;
    const TQueList& Queries() const;
    TExpressionFunctions& Fun() const;

    // The progress panel, as the query run and the tables use it; the gauge is repainted only
    // when its value visibly moves, at most about 25 times a second.
    void ShowProgress(const QString& text, int maximum, int position) override;
    void SetProgressPosition(int position) override;
    void HideProgress() override;

    // The texts set on the sheet: substituted by the loader, or while the text editor sets one,
    // by the window itself.
    QString SubstituteText(TTextPlace place, const QString& text, TSheetLabel* label,
                           TBrixCell* cell) override;
    // Opens the text editor on the work place's current component (a label, or the table's
    // cell last double-clicked); what is typed is substituted at once.
    void EditText();
    // Stops the running build at its next row and closes the window.
    void Abort();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The run of the window's mode, once the window is on the screen.
    void RunModeOnceShown();
    void RunMode();
    void ShowPreview(bool print);
    // Makes the job's document with its progress in the panel; false (its errors told) when it
    // did not succeed.
    bool MakeDocument(TRenderJob job);
    // The text the text editor sets: substituted, or the previous text when that fails.
    QString EditedText(const QString& text);
    // Shows or hides the sheet while a document file is read.
    std::function<void(bool)> ShowSheet();
    // Raises OnSaveDocum of the run's component with the run's user pointer.
    std::function<void()> SavedEvent();
    void PlaceProgressPanel();
    void ApplyZoom(int zoom);
    QToolButton* AddButton(const QString& name, const QString& hint, const QString& glyph);

    TWorkPlace* FWP = nullptr;
    QScrollArea* FSB = nullptr;
    TDeferredClick* FRunModeLater = nullptr;
    QWidget* FToolbar = nullptr;
    QWidget* FProgPanel = nullptr;
    QLabel* FProgLabel = nullptr;
    QProgressBar* FGG = nullptr;
    QLabel* FWarningsLabel = nullptr;
    QStringList FWarnings;
    std::unique_ptr<TTemplateLoader> FLoader;
    int FZoom = 100;
    bool FStoppedByUser = false;      // the latest job was cancelled or declined
    bool FCloseWhenDone = false;      // closed while a job ran
    TWindowRunHost* FHost = nullptr;  // while a job runs
    bool FShownOnce = false;
    bool FEditing = false;  // the text editor's text is being set
    QString FEditPrevious;  // the edited component's text before
    QString FEditError;     // the failure of its substitution, shown afterwards
    TProgressThrottle FGauge;
};

// Adds a generator window as an MDI child whose frame is closed and freed with it.
QMdiSubWindow* AddGeneratorMdiChild(QMdiArea* area, QWidget* child);

// Dialog texts of the editor window.
extern const QString EditorCaption;      // "Редактор документа"
extern const QString DocumentFilter;     // "Документы - отчеты|*.dcm" as a Qt filter
extern const QString SaveDocumentTitle;  // "Сохранить документ как..."
extern const QString OpenDocumentTitle;  // "Открыть документ..."

}  // namespace platdoc
