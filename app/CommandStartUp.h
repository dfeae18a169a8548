#pragma once

#include <QString>
#include <QTextStream>

#include "Prompt.h"

namespace platdoc {

// The system's message boxes as lines on the error stream, for the commands without a display.
// Any error fails the command; questions get the answer of a user who only presses the safe
// button.
class TCommandPrompt : public IPrompt {
  public:
    PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                      const QString& text) override;

    bool Failed = false;
};

// Installs a TCommandPrompt for the rest of the run and returns it.
TCommandPrompt& InstallCommandPrompt();

// The connection string the main window's start-up composes, on a connection of its own; empty
// when start-up failed (its reason is then on the error stream).
QString CommandConnectString();

}  // namespace platdoc
