#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "DocSettings.h"
#include "PrintSetup.h"
#include "QueryMaker.h"

class QMdiArea;
class QWidget;

namespace platdoc {

class TEditFrm;
class TPrevFrm;
struct TRenderJob;

// Raised when the preview of a run closes and after a run wrote a document file.
using TClosedPrevEvent = std::function<void(void* p)>;
using TNotifyEvent = std::function<void()>;

// The document component: what a host uses to generate, preview, print, save or open a
// document. Each run creates an editor window and starts it in a mode; the run's events are
// raised on the component that started it.
class TDoc : public QObject, public TDocSettings {
    Q_OBJECT

  public:
    // Remembers the application's main form when the owner is an MDI child or the MDI main
    // form (a window holding the MDI area).
    explicit TDoc(QObject* owner = nullptr);
    ~TDoc() override;

    const QStringList& Params() const { return FParams; }
    QStringList& Params() { return FParams; }
    void SetParams(const QStringList& params) { FParams = params; }

    // Runs without a user: the editor window closes once its mode has run, also when it
    // failed or the mode would leave it open.
    bool Unattended() const { return FUnattended; }
    void SetUnattended(bool value) { FUnattended = value; }

    QWidget* MainFormRef() const { return FMainFormRef; }
    void* UserData = nullptr;

    TExecuteQueryEvent OnExecuteQuery;
    TClosedPrevEvent OnClosedPrev;
    TClosedPrevEvent OnSaveDocum;
    TNotifyEvent OnPRNNotFound;

    // Runs in the mode of the same name. Modal runs return when the run has ended; MDI runs
    // return at once. A refused connection raises the connection's error.
    void Execute();
    void ExecuteOpen(const QString& fileName);
    void ExecuteOpenNPrint(const QString& fileName);
    void ExecuteSave(const QString& fileName);
    void ExecuteSaveNPrint(const QString& fileName);
    void ExecuteEdit();
    void Print();

    // What this printing run goes to: the run's given PDF file, the system printer, or, without
    // one, a PDF file asked for now in the save dialog, whose title says there is no printer
    // (a host that sets OnPRNNotFound is told first). False when there is nothing to print to.
    bool EnsurePrinter();
    // The output the latest EnsurePrinter chose; a run keeps its own copy.
    const TPrintOutput& Output() const { return FOutput; }
    // Asks for the PDF file of a run (the save dialog by default); empty: cancelled.
    std::function<QString(const QString& proposed)> AskPdfFileName;

    // The editor window of the latest run while it exists (tests, hosts that abort a run).
    TEditFrm* Editor() const;
    // The preview window of the latest run while it exists.
    TPrevFrm* Preview() const;

    // The job of a run from this component's settings: the template and its parameters, the
    // database, the host's queries answered by OnExecuteQuery, the title; laid out for the
    // process's printer.
    TRenderJob Job() const;

  private:
    void Run(const QString& mode, const QString& documentFile);
    // Makes the job's document in the preview window, which shows it, or prints it and closes.
    void RunInPreview(const TRenderJob& job, bool print);
    // Before a print mode: something to print to, and the printer the user picks.
    bool PrinterAvailable();

    static QString AskPdfFile(const QString& proposed);

    TPrintOutput FOutput;
    QStringList FParams;
    bool FUnattended = false;
    QPointer<QWidget> FMainFormRef;
    QPointer<TEditFrm> FEditor;
    QPointer<TPrevFrm> FPreview;
};

// Ties a preview to the run of a component (none: a preview of its own): its close event with
// the user pointer, its print button's dialog and output, and for print the printing of all
// pages once made.
void ConnectPreviewToRun(TPrevFrm& preview, TDoc* doc, void* userData, bool print, int copies,
                         const TPrintOutput& output);
// Shows a generator window as the run wants it: an MDI child of the area when there is one,
// else modal, returning once it was closed and freed.
void ShowGeneratorWindow(QWidget* window, QMdiArea* area);

}  // namespace platdoc
