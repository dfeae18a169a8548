#pragma once

#include "Prompt.h"

namespace platdoc {

// Modal message boxes over the active window.
class QtPrompt : public IPrompt {
  public:
    PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                      const QString& text) override;
};

}  // namespace platdoc
