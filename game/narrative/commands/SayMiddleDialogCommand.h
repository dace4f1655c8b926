#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/flow/Command.h"
#include "engine/flow/SayDialog.h"

namespace talebound {

// Says a text in the dialog in the middle of the screen, with a header as the speaker.
class SayMiddleDialogCommand : public engine::flow::Command {
public:
    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    void OnReset() override { executionCount = 0; }
    void OnStopExecuting() override;
    std::string GetSummary() const override;

    int executionCount = 0;

private:
    std::string _header = "...";
    std::string _text;
    std::string _voiceOverClip;
    bool _showAlways = true;
    int _showCount = 1;
    bool _extendPrevious = false;
    bool _fadeWhenDone = true;
    bool _waitForClick = true;
    // "left", "center" or "right": one of the scene's say dialogs; empty for none.
    std::string _setSayDialog;
};

}  // namespace talebound
