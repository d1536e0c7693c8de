#pragma once
// The Prompt of the running program: Qt message boxes and dialogs over the active window.
#include "platform/Prompt.h"

class QtPrompt : public Prompt {
public:
    QIMBARRO_PROMPT_OVERRIDES
};
