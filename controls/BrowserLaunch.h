#pragma once

#include <QChar>
#include <QString>

namespace platdoc {

// The parts of a browser command line as SplitCommand cuts it.
struct TCommandParts {
    QString Drive;      // one letter; "X" when the text names none
    QString Directory;  // from the first separator on, without the last one: "\Prog\Browser"
    QString Name;       // file name before its first point
    QString Extension;  // everything after that point, arguments included: "exe -nohome"
};

// Cuts a command line "C:\Prog\Browser\browse.exe -nohome" into drive, directory, name and
// extension text. Fails without any separator, or with a ":" anywhere but second.
bool SplitCommand(const QString& text, TCommandParts* parts, QChar separator = QLatin1Char('\\'));

// The command line of the user's default web browser, or empty when none is set: the Exec line
// of the desktop entry the freedesktop default-application lists name for http (then what
// xdg-settings reports, then $BROWSER), field codes removed and the program made absolute.
QString DefaultBrowserCommand();

// Turns a browser command line into the program file and its directory, checking that the file
// exists there. Both outputs are emptied on failure.
bool BrowserFromCommandLine(const QString& commandLine, QString* file, QString* directory);

// Finds the default web browser: BrowserFromCommandLine on DefaultBrowserCommand.
bool FindBrowser(QString* file, QString* directory);

// Starts directory/file detached, with parameter as its one argument (none when empty) and no
// shell in between. A parameter that would read as an option (leading "-") or carries control
// characters is refused, so an address can never add commands or options. Returns whether the
// program was started.
bool RunProgram(const QString& file, const QString& parameter, const QString& directory);

}  // namespace platdoc
