/*
 * Puts messages and questions to the user through one process-wide prompt that can be exchanged.
 * Until SetPrompt brings another, a silent one answers by SafeAnswer. The Show and Ask functions
 * look the prompt up at each call, so a new one serves from the next call on. CommandGoOn asks on
 * a terminal without it, and PromptDiagnosticsHost leads a run's findings and questions to it.
 */
#include "Prompt.h"

#include <unistd.h>

#include <cstdio>

#include "Exceptions.h"

namespace platdoc {

namespace {

class SilentPrompt : public IPrompt {
  public:
    PromptAnswer Show(PromptKind, PromptButtons buttons, const QString&, const QString&) override {
        return SafeAnswer(buttons);
    }
};

// Returns the owning pointer itself so that SetPrompt can swap it. It is made at first use and is
// not null, because SetPrompt puts a SilentPrompt in place of null.
std::unique_ptr<IPrompt>& Installed() {
    static std::unique_ptr<IPrompt> prompt = std::make_unique<SilentPrompt>();
    return prompt;
}

}  // namespace

// The notice is not used here. Under SilentPrompt the answer to YesNo is No, so this returns
// false.
bool IPrompt::GoOn(const QString& caption, const QString& question, const QString&) {
    return Show(PromptKind::Question, PromptButtons::YesNo, caption, question) == PromptAnswer::Yes;
}

PromptAnswer SafeAnswer(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok:
            return PromptAnswer::Ok;
        // Retry would let a caller that repeats a failing action loop with nobody to stop it.
        case PromptButtons::RetryIgnore:
            return PromptAnswer::Ignore;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        case PromptButtons::OkCancel:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

IPrompt& Prompt() {
    return *Installed();
}

// Hands the former prompt back, so a caller can restore it later. Dropping the result destroys
// that prompt, and references got earlier from Prompt die with it.
std::unique_ptr<IPrompt> SetPrompt(std::unique_ptr<IPrompt> prompt) {
    if (!prompt) {
        prompt = std::make_unique<SilentPrompt>();
    }
    std::swap(prompt, Installed());
    return prompt;
}

void ShowError(const QString& caption, const QString& text) {
    Prompt().Show(PromptKind::Error, PromptButtons::Ok, caption, text);
}

void ShowError(const QString& caption, const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    ShowError(caption, own ? own->Message() : QString::fromUtf8(error.what()));
}

// Only exceptions derived from std::exception are shown and turned into false; others pass through
// to the caller.
bool RunShowingErrors(const QString& caption, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        ShowError(caption, error);
    }
    return false;
}

PromptAnswer AskRetryIgnore(const QString& caption, const QString& text) {
    return Prompt().Show(PromptKind::Warning, PromptButtons::RetryIgnore, caption, text);
}

bool AskYesNo(const QString& caption, const QString& text) {
    return Prompt().Show(PromptKind::Question, PromptButtons::YesNo, caption, text) ==
           PromptAnswer::Yes;
}

bool AskToGoOn(const QString& caption, const QString& question, const QString& notice) {
    return Prompt().GoOn(caption, question, notice);
}

QTextStream* CommandTerminal() {
    if (!isatty(fileno(stdin)) || !isatty(fileno(stderr))) {
        return nullptr;
    }
    // One stream is kept for all calls, as it reads ahead and a fresh one would lose the lines
    // already taken in.
    static QTextStream terminal(stdin);
    return &terminal;
}

bool CommandGoOn(QTextStream& err, QTextStream* terminal, const QString& question,
                 const QString& notice, bool assumeYes) {
    if (assumeYes || !terminal) {
        err << QStringLiteral("Предупреждение: ") << notice << Qt::endl;
        return true;
    }
    err << question << QStringLiteral(" (да/нет) ") << Qt::flush;
    const QString answer = terminal->readLine().trimmed().toLower();
    // Any beginning of either word is a yes: "д", "y" and "ye" pass, "yes!" does not. The empty
    // answer is ruled out first because every text starts with it, so plain Enter or the end of
    // input means no.
    return !answer.isEmpty() &&
           (QStringLiteral("да").startsWith(answer) || QStringLiteral("yes").startsWith(answer));
}

namespace {

class TPromptDiagnosticsHost : public IDiagnosticsHost {
  public:
    void Report(const TDiagnostic& diagnostic) override {
        // A message that names its file already is shown as it is.
        const QString where = diagnostic.Line > 0 ? diagnostic.Where() : QString();
        const QString text = where.isEmpty() || diagnostic.Message.startsWith(diagnostic.File)
                                 ? diagnostic.Message
                                 : where + QStringLiteral(": ") + diagnostic.Message;
        Prompt().Show(
            diagnostic.Severity == TSeverity::Error ? PromptKind::Error : PromptKind::Warning,
            PromptButtons::Ok, QString(), text);
    }
    bool Confirm(const QString& caption, const QString& text) override {
        return AskYesNo(caption, text);
    }
    bool GoOn(const QString& caption, const QString& question, const QString& notice) override {
        return AskToGoOn(caption, question, notice);
    }
};

}  // namespace

IDiagnosticsHost& PromptDiagnosticsHost() {
    // Holds no state: one serves every run.
    static TPromptDiagnosticsHost host;
    return host;
}

}  // namespace platdoc
