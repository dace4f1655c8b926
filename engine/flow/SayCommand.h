#pragma once

#include <memory>
#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/CommandInterfaces.h"
#include "engine/flow/SayDialog.h"

namespace engine::flow {

struct Character;

// Writes a character's line in the active say dialog.
class SayCommand : public Command, public LocalizableCommand {
public:
    void Load(FieldReader& fields) override;
    std::string GetStandardText() const override { return _text; }
    void SetStandardText(const std::string& text) override { _text = text; }
    std::string GetDescription() const override { return Extra(&Extras::description); }
    // "SAY." + the chapter's localisation identifier + "." + the item identifier (+ "." + the
    // character's id when there is one).
    std::string GetStringId() const override;
    void OnEnter() override;
    void OnStopExecuting() override;
    void OnReset() override { _executionCount = 0; }
    std::string GetSummary() const override;

    const std::string& Text() const { return _text; }

private:
    // What few lines have, apart, so that a chapter of many plain lines stays small.
    struct Extras {
        std::string description;
        std::string portrait;
        std::string voiceOverClip;
    };
    // The extra field, empty when the line has none.
    const std::string& Extra(std::string Extras::*field) const;

    std::string _text;
    std::unique_ptr<Extras> _extras;
    Character* _character = nullptr;
    Handle<SayDialog> _speakingIn;  // the dialog holding this command's completion
    bool _showAlways = true;
    int _showCount = 1;
    bool _extendPrevious = false;
    bool _fadeWhenDone = true;
    bool _waitForClick = true;
    bool _stopVoiceover = true;
    bool _waitForVO = false;
    int _executionCount = 0;
};

}  // namespace engine::flow
