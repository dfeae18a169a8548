#include "Doc.h"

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
#include "PrintSelPrnFrm.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "Prompt.h"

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
