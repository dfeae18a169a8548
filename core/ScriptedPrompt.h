#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "Prompt.h"

namespace platdoc {

// A prompt that records every box shown and answers from a script; once the script is used up it
// gives the safe answer of the button set. Install it with ScopedScriptedPrompt in tests.
class ScriptedPrompt : public IPrompt {
  public:
    struct Shown {
        PromptKind Kind;
        PromptButtons Buttons;
        QString Caption;
        QString Text;
    };

    PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                      const QString& text) override;

    void Answer(PromptAnswer answer) { FScript.push_back(answer); }
    const std::vector<Shown>& History() const { return FHistory; }
    void Clear() {
        FHistory.clear();
        FScript.clear();
    }

  private:
    std::deque<PromptAnswer> FScript;
    std::vector<Shown> FHistory;
};

// Installs a ScriptedPrompt for the lifetime of the guard and restores the previous prompt after.
class ScopedScriptedPrompt {
  public:
    ScopedScriptedPrompt();
    ~ScopedScriptedPrompt();
    ScopedScriptedPrompt(const ScopedScriptedPrompt&) = delete;
    ScopedScriptedPrompt& operator=(const ScopedScriptedPrompt&) = delete;

    ScriptedPrompt* operator->() const { return FPrompt; }
    ScriptedPrompt& operator*() const { return *FPrompt; }

  private:
    ScriptedPrompt* FPrompt;
    std::unique_ptr<IPrompt> FPrevious;
};

}  // namespace platdoc
