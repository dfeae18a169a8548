#pragma once

#include <QString>
#include <QStringList>

namespace platdoc {

// Folders are given and returned with their trailing separator.

// The user's own data folder, $XDG_DATA_HOME/platdoc/ (~/.local/share/platdoc/ when that is
// unset or relative): the user's copy of the demo database and the user's own templates.
QString UserDataDirectory();

// The installation's read-only data folder, <prefix>/share/platdoc/ beside <prefix>/bin/.
QString SharedDataDirectory(const QString& executableDirectory);

// Where the demo data source's database is kept: in the user's data folder, for an installed
// program and a start from the build tree alike, so that a rebuild, which makes the demo database
// beside the program anew, never touches the orders a user saved.
QString DemoDatabasePath(const QString& fileName);

// Makes the folder (its parents as usual) readable by its owner alone; an existing folder of the
// user's is closed to others. False when it cannot be made.
bool MakePrivateFolder(const QString& folder);

// The demo database a user's copy is made from: beside the program, else in the shared data
// folder; empty when neither holds it.
QString DemoDatabaseSource(const QString& fileName, const QString& executableDirectory);

// Copies the demo database to `target`, making its folder; the copy is complete or absent and
// only its owner may read or write it. Raises Exception naming both files on failure.
void CopyDemoDatabase(const QString& source, const QString& target);

// The folders searched for a template, in order: the user's "Шаблоны" (a user's adapted form
// wins), "Шаблоны" beside the program, the program's own folder, the shared "Шаблоны".
QStringList TemplateFolders(const QString& executableDirectory);

// The template file in the first of the template folders that holds it; empty when none does.
QString FindTemplateFile(const QString& fileName, const QString& executableDirectory);

// Where a template was looked for: "Файл NAME искали в папках:" and the folders, one a line.
QString TemplateSearchText(const QString& fileName, const QString& executableDirectory);

}  // namespace platdoc
