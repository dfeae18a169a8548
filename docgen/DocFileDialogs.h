#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace platdoc {

// Every file dialog of the program is made ready here: it lists files by their names and
// kinds alone and never opens one. A dialog that looks into a file to tell its type (the
// desktop's own dialog, the icons by content) closes it again, and closing any descriptor of a
// file drops every POSIX lock the process holds on it: SQLite's locks of an open database
// among them, after which another program closing the database deletes its live -wal and -shm
// files under this one.
void PrepareFileDialog(QFileDialog& dialog);

// A file name asked with such a dialog: to save (the overwrite question left to the caller) or
// to open an existing file; empty when the user cancels.
QString AskFileName(QWidget* parent, bool save, const QString& caption, const QString& suggested,
                    const QString& filter);

// The file dialogs of the two buttons ("Сохранить документ как...", "Открыть документ...").
QString AskSaveDocumentName(QWidget* parent);
QString AskOpenDocumentName(QWidget* parent);

}  // namespace platdoc
