/*
 * Asks for file names with Qt's own file dialog, run modally, and gives back the chosen path or an
 * empty string. Each asking function builds a fresh dialog and passes it through PrepareFileDialog
 * before exec, so the native dialog and the icon lookup by content stay out of use. The document
 * pair fixes title, filter and suffix; AskFileName takes title and filter from its caller.
 */
#include "DocFileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

#include "DocFile.h"

namespace platdoc {
namespace {

const QString kSaveTitle = QStringLiteral("Сохранить документ как...");
const QString kOpenTitle = QStringLiteral("Открыть документ...");

// Icons and kinds from the name alone: the standard provider asks the MIME database, which reads
// a file whose name says nothing (a ".db").
class TNameOnlyIconProvider : public QFileIconProvider {
  public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                                    : QAbstractFileIconProvider::File);
    }
    // The kind comes from the last suffix alone: "data.db" gives "Файл DB", "a.tar.gz" gives "Файл
    // GZ", and a name without a dot just "Файл".
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) {
            return QStringLiteral("Папка");
        }
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл")
                                : QStringLiteral("Файл ") + suffix.toUpper();
    }
};

}  // namespace

void PrepareFileDialog(QFileDialog& dialog) {
    // The dialog does not take ownership of its icon provider, so one static object serves them
    // all and outlives each.
    static TNameOnlyIconProvider provider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&provider);
}

QString AskFileName(QWidget* parent, bool save, const QString& caption, const QString& suggested,
                    const QString& filter) {
    QFileDialog dialog(parent, caption, QString(), filter);
    PrepareFileDialog(dialog);
    const QFileInfo file(suggested);
    // An empty suggestion leaves the starting folder to the dialog.
    if (!suggested.isEmpty()) {
        dialog.setDirectory(file.absolutePath());
        if (!file.isDir()) {
            dialog.selectFile(file.fileName());
        }
    }
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString AskSaveDocumentName(QWidget* parent) {
    QFileDialog dialog(parent, kSaveTitle, QString(), kDocumentFilter);
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog to a typed name that has no suffix.
    dialog.setDefaultSuffix(kDocumentSuffix);
    // The overwrite question is the save button's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString AskOpenDocumentName(QWidget* parent) {
    QFileDialog dialog(parent, kOpenTitle, QString(), kDocumentFilter);
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kDocumentSuffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace platdoc
