#pragma once

#include <QString>
#include <QTextStream>
#include <exception>
#include <functional>
#include <memory>

#include "Diagnostics.h"

namespace platdoc {

enum class PromptKind { Error, Warning, Question, Information };
enum class PromptButtons { Ok, OkCancel, RetryIgnore, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Retry, Ignore, Yes, No };

// The one way the program asks or tells the user something in a modal box. The application
// installs the Qt implementation; tests install a scripted one.
class IPrompt {
  public:
    virtual ~IPrompt() = default;
    virtual PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                              const QString& text) = 0;
    // Whether a long but harmless run goes on (AskToGoOn): a Yes/No box of `question` unless
    // the host has nobody to ask, and then it tells `notice` and decides by itself.
    virtual bool GoOn(const QString& caption, const QString& question, const QString& notice);
};

// The prompt in use. Without one installed, a prompt answers as a user who only presses the
// safe button would (Ok, Ignore, No, Cancel), so non-interactive runs never block.
IPrompt& Prompt();

// Installs a prompt and returns the one it replaces.
std::unique_ptr<IPrompt> SetPrompt(std::unique_ptr<IPrompt> prompt);

// The answer a user gives by closing the box: the safe choice of a button set.
PromptAnswer SafeAnswer(PromptButtons buttons);

// Shortcuts for the boxes the program shows.
void ShowError(const QString& caption, const QString& text);
PromptAnswer AskRetryIgnore(const QString& caption, const QString& text);
bool AskYesNo(const QString& caption, const QString& text);
// A question whose answer only decides whether a long run goes on; `notice` says the same as
// a statement ("… may take long"), for a run that has nobody to ask.
bool AskToGoOn(const QString& caption, const QString& question, const QString& notice);

// The terminal a command may ask on: its standard input, when that and the error stream are
// both a terminal; null otherwise (a pipe, a file, a job without a terminal).
QTextStream* CommandTerminal();
// A command's answer to AskToGoOn. With `assumeYes` (its --yes) or without a terminal it asks
// nothing: `notice` goes to `err` as a warning and the run goes on. At a terminal `question` is
// asked there; "да" or "yes" (or their first letter) goes on, anything else stops.
bool CommandGoOn(QTextStream& err, QTextStream* terminal, const QString& question,
                 const QString& notice, bool assumeYes);

// Shows each finding of a run in a box of the prompt as it is made (errors as errors, the rest
// as warnings) and asks its questions there: what the windows and their tests attach to a run.
IDiagnosticsHost& PromptDiagnosticsHost();

// A failure shown as an error box: a platdoc::Exception's own message, else what() as UTF-8.
void ShowError(const QString& caption, const std::exception& error);

// Runs an action and shows any failure it throws as an error box, so that no exception leaves
// a Qt event handler. True when the action ran through.
bool RunShowingErrors(const QString& caption, const std::function<void()>& action);

}  // namespace platdoc
