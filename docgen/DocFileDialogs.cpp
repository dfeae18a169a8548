/*
 * Asks the user for the name of a document file, to save to or to open, in a modal Qt file dialog.
 * Both functions return the chosen path, or an empty string when the dialog is cancelled.
 */
#include "DocFileDialogs.h"

#include <QFileDialog>

#include "DocFile.h"

namespace platdoc {
namespace {

const QString kSaveTitle = QStringLiteral("Сохранить документ как...");
const QString kOpenTitle = QStringLiteral("Открыть документ...");

}  // namespace

QString AskSaveDocumentName(QWidget* parent) {
    QFileDialog dialog(parent, kSaveTitle, QString(), kDocumentFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this suffix.
    dialog.setDefaultSuffix(kDocumentSuffix);
    // The overwrite question is the save button's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString AskOpenDocumentName(QWidget* parent) {
    QFileDialog dialog(parent, kOpenTitle, QString(), kDocumentFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Restricts the choice to one file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kDocumentSuffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace platdoc
