/*
 * Records every prompt and answers it from a queue; the guard swaps the prompt in at construction
 * and puts the former one back on destruction.
 */
#include "ScriptedPrompt.h"

namespace platdoc {

PromptAnswer ScriptedPrompt::Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                                  const QString& text) {
    FHistory.push_back({kind, buttons, caption, text});
    if (FScript.empty()) {
        return SafeAnswer(buttons);
    }
    const PromptAnswer answer = FScript.front();
    FScript.pop_front();
    return answer;
}

ScopedScriptedPrompt::ScopedScriptedPrompt() {
    auto prompt = std::make_unique<ScriptedPrompt>();
    // Taken before the move, which leaves the local pointer null.
    FPrompt = prompt.get();
    FPrevious = SetPrompt(std::move(prompt));
}

ScopedScriptedPrompt::~ScopedScriptedPrompt() {
    SetPrompt(std::move(FPrevious));
}

}  // namespace platdoc
