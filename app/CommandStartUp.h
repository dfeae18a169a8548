#pragma once

#include <QString>
#include <QTextStream>

#include "Prompt.h"

namespace platdoc {

// The system's message boxes as lines on the error stream, for the commands without a display.
// Any error fails the command; questions get the answer of a user who only presses the safe
// button, and a long run goes on with a warning unless the clerk at a terminal says no.
class TCommandPrompt : public IPrompt {
  public:
    PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                      const QString& text) override;
    bool GoOn(const QString& caption, const QString& question, const QString& notice) override;

    bool Failed = false;
};

// Installs a TCommandPrompt for the rest of the run and returns it.
TCommandPrompt& InstallCommandPrompt();

// The connection string the main window's start-up composes, on a connection of its own, with
// an older database brought to the program's version as the windows' start-up does. Empty when
// start-up failed (`noSource` is then written to `err`) or the database is newer or its upgrade
// failed (the prompt wrote why).
QString CommandConnectString(QTextStream& err, const QString& noSource);

// The connection string of the data source when the clerk has one already: nothing is created
// and nothing upgraded. Empty when there is none.
QString ExistingConnectString();

}  // namespace platdoc
