#include "Doc.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QWidget>
#include <memory>

#include "EditForm.h"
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
    if (SelectPrinter() && platdoc::Printer().Installed()) {
        TSelPrnFrm dialog;
        dialog.exec();
    }
    return true;
}

bool TDoc::EnsurePrinter() {
    TPrinter& printer = platdoc::Printer();
    // A PDF file chosen before the run (the render command) stands in for a printer.
    if (printer.Installed() || !printer.Device().outputFileName().isEmpty())
        return true;
    const auto notFound = [this] {
        if (OnPRNNotFound) {
            OnPRNNotFound();
        } else {
            ShowError(QString(), kNoPrinterLines.join(QStringLiteral("\r\n")));
        }
    };
    const auto askFileName = [] {
        return QFileDialog::getSaveFileName(nullptr, QString(), QString(),
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return PrepareOutput(notFound, askFileName);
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
    editor->Unattended = FUnattended;
    FEditor = editor.get();
    editor->Start(false, mode, UserData, documentFile, ConnectionString(), FParams, TemplateName());
}

}  // namespace platdoc
