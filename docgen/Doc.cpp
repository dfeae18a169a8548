#include "Doc.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QWidget>
#include <memory>

#include "DocFileDialogs.h"
#include "EditForm.h"
#include "OutputFile.h"
#include "PrevForm.h"
#include "PrintFrmBrix.h"
#include "PrintSelPrnFrm.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "Prompt.h"
#include "RenderJob.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

// The window holding the MDI area the owner belongs to, or null.
QWidget* FindMainForm(QObject* owner) {
    auto* widget = qobject_cast<QWidget*>(owner);
    if (!widget)
        return nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            return sub->mdiArea() ? sub->mdiArea()->window() : nullptr;
        }
    }
    if (widget->isWindow() && widget->findChild<QMdiArea*>())
        return widget;
    return nullptr;
}

bool IsPrintMode(const QString& mode) {
    return mode == EditModes::Print || mode == EditModes::ExecuteSaveNPrint ||
           mode == EditModes::ExecuteOpenNPrint;
}

}  // namespace

TDoc::TDoc(QObject* owner) : QObject(owner), FMainFormRef(FindMainForm(owner)) {}

TDoc::~TDoc() = default;

TEditFrm* TDoc::Editor() const {
    return FEditor;
}

TPrevFrm* TDoc::Preview() const {
    return FPreview;
}

TRenderJob TDoc::Job() const {
    TRenderJob job;
    job.TemplateName = TemplateName();
    job.Params = FParams;
    job.ConnectionString = ConnectionString();
    if (OnExecuteQuery) {
        job.OtherSources = [answer = OnExecuteQuery](const QString& name, TVarList& varsOut,
                                                     TDiagnostics&) { answer(name, varsOut); };
    }
    job.Device = &platdoc::Printer();
    job.Title = PrintTitle();
    return job;
}

void ConnectPreviewToRun(TPrevFrm& preview, TDoc* run, void* userData, bool print, int copies,
                         const TPrintOutput& output) {
    // The preview may outlive the window that started it: it keeps the component and the user
    // pointer.
    QPointer<TDoc> doc = run;
    preview.UserData = userData;
    preview.OnClosedPrev = [doc](void* p) {
        if (doc && doc->OnClosedPrev)
            doc->OnClosedPrev(p);
    };
    const bool selectPrinter = doc ? doc->SelectPrinter() : true;
    // Every click of the print button is a printing run of its own, with its own output.
    preview.OnPrintClick = [doc, selectPrinter](TPrevFrm& form) {
        if (doc && !doc->EnsurePrinter())
            return;
        TPrintOutput chosen;
        chosen.Ready = true;
        if (doc)
            chosen = doc->Output();
        else
            chosen.Queues = ReadPrintQueues();
        if (chosen.Asked) {
            // The file was chosen in the save dialog just now: the whole document goes to it.
            PrintToOutput(chosen, form.Paginator(), 1);
            return;
        }
        TPrintFrmBrix dialog(form.PageCount(), selectPrinter ? chosen.Queues : TQueueList(), &form);
        dialog.OnPrint = [&form, chosen](int first, int last, int count) {
            PrintToOutput(chosen, form.Paginator(), count, first, last);
        };
        dialog.exec();
    };
    if (print) {
        preview.PrintAfter = true;
        preview.Copies = copies;
        preview.OnPrintAll = [output](TPaginator& pages, int count) {
            return PrintToOutput(output, pages, count);
        };
    }
}

void ShowGeneratorWindow(QWidget* window, QMdiArea* area) {
    if (area) {
        AddGeneratorMdiChild(area, window)->show();
        return;
    }
    // Modal: the window runs its own loop until it is closed and freed.
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (guard)
        loop.exec();
}

void TDoc::RunInPreview(const TRenderJob& job, bool print) {
    QMdiArea* area = nullptr;
    if (MdiType() && FMainFormRef)
        area = FMainFormRef->findChild<QMdiArea*>();
    auto* preview = new TPrevFrm;
    preview->Job = job;
    if (!job.DcmFile.isEmpty()) {
        preview->OnJobMade = [doc = QPointer<TDoc>(this), userData = UserData] {
            if (doc && doc->OnSaveDocum)
                doc->OnSaveDocum(userData);
        };
    }
    ConnectPreviewToRun(*preview, this, UserData, print, NumberCopies(), FOutput);
    FPreview = preview;
    ShowGeneratorWindow(preview, area);
}

void TDoc::Execute() {
    Run(EditModes::Execute, QString());
}
void TDoc::ExecuteOpen(const QString& fileName) {
    Run(EditModes::ExecuteOpen, fileName);
}
void TDoc::ExecuteOpenNPrint(const QString& fileName) {
    Run(EditModes::ExecuteOpenNPrint, fileName);
}
void TDoc::ExecuteSave(const QString& fileName) {
    Run(EditModes::ExecuteSave, fileName);
}
void TDoc::ExecuteSaveNPrint(const QString& fileName) {
    Run(EditModes::ExecuteSaveNPrint, fileName);
}
void TDoc::ExecuteEdit() {
    Run(EditModes::ExecuteEdit, QString());
}
void TDoc::Print() {
    Run(EditModes::Print, QString());
}

bool TDoc::PrinterAvailable() {
    if (!EnsurePrinter())
        return false;
    // The user picks the printer of a print run up front; the preview's print dialog offers
    // the list itself.
    if (SelectPrinter() && platdoc::Printer().Installed() && !FOutput.Chosen) {
        const QString queue = ChooseQueue(FOutput.Queues);
        if (!queue.isEmpty())
            FOutput.Queue = queue;
    }
    return true;
}

bool TDoc::EnsurePrinter() {
    // Every printing run is a job of its own: without a printer its file is asked for now, so a
    // second run never writes over the first one's file.
    // The save dialog that follows says itself that there is no printer: no box before it.
    const auto notFound = [this] {
        if (OnPRNNotFound) {
            OnPRNNotFound();
        }
    };
    const auto askFileName = [this](const QString& proposed) {
        return AskPdfFileName ? AskPdfFileName(proposed) : AskPdfFile(proposed);
    };
    FOutput = PrepareOutput(PdfFileName(), ProposedPdfFile(PrintTitle()), notFound, askFileName);
    return FOutput.Ready;
}

QString TDoc::AskPdfFile(const QString& proposed) {
    // The folder and the name apart: a path given as both would be joined twice.
    const QFileInfo file(proposed);
    QFileDialog dialog(nullptr, kNoPrinterToPdf, file.absolutePath(),
                       QStringLiteral("PDF (*.pdf)"));
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The overwrite question is the run's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(file.fileName());
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void TDoc::Run(const QString& mode, const QString& documentFile) {
    if (IsPrintMode(mode) && !PrinterAvailable())
        return;
    // A document made and shown or printed needs no editor: the preview runs the job itself.
    if (mode == EditModes::Execute || mode == EditModes::Print) {
        RunInPreview(Job(), mode == EditModes::Print);
        return;
    }
    if (mode == EditModes::ExecuteSaveNPrint) {
        TRenderJob job = Job();
        job.DcmFile = documentFile;
        RunInPreview(job, true);
        return;
    }
    if (mode == EditModes::ExecuteOpenNPrint) {
        TRenderJob job;
        job.DocumentFile = documentFile;
        job.Device = &platdoc::Printer();
        job.Title = PrintTitle();
        RunInPreview(job, true);
        return;
    }
    QMdiArea* area = nullptr;
    if (MdiType() && FMainFormRef)
        area = FMainFormRef->findChild<QMdiArea*>();
    if (MdiType() && area) {
        auto* editor = new TEditFrm;
        editor->Doc = this;
        editor->Copies = NumberCopies();
        editor->Output = FOutput;
        editor->Unattended = FUnattended;
        QMdiSubWindow* sub = AddGeneratorMdiChild(area, editor);
        FEditor = editor;
        try {
            editor->Start(true, mode, UserData, documentFile, ConnectionString(), FParams,
                          TemplateName());
        } catch (...) {
            sub->deleteLater();
            throw;
        }
        return;
    }
    // Modal: the window is freed here once its loop (and the preview's) has returned.
    std::unique_ptr<TEditFrm> editor = std::make_unique<TEditFrm>();
    editor->Doc = this;
    editor->Copies = NumberCopies();
    editor->Output = FOutput;
    editor->Unattended = FUnattended;
    FEditor = editor.get();
    editor->Start(false, mode, UserData, documentFile, ConnectionString(), FParams, TemplateName());
}

}  // namespace platdoc
