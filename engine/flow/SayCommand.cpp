#include "engine/flow/SayCommand.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/CommandText.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/Stage.h"
#include "engine/flow/TextTags.h"

namespace engine::flow {

void SayCommand::Load(FieldReader& fields) {
    _text = fields.StoryText("text");
    _description = fields.Text("description");
    _character = fields.CharacterRef("character");
    _portrait = fields.Text("portrait");
    if (_character != nullptr && !_portrait.empty() && !_character->HasPortrait(_portrait)) {
        fields.Problem(
            fmt::format("character {} has no portrait \"{}\"", _character->id, _portrait));
    }
    _voiceOverClip = fields.Text("voiceOverClip");
    _showAlways = fields.Bool("showAlways", true);
    _showCount = fields.Int("showCount", 1);
    _extendPrevious = fields.Bool("extendPrevious", false);
    _fadeWhenDone = fields.Bool("fadeWhenDone", true);
    _waitForClick = fields.Bool("waitForClick", true);
    _stopVoiceover = fields.Bool("stopVoiceover", true);
    _waitForVO = fields.Bool("waitForVO", false);
}

void SayCommand::OnEnter() {
    if (!_showAlways && _executionCount >= _showCount) {
        Continue();
        return;
    }
    ++_executionCount;
    SayDialog* dialog = Instances().GetSayDialog();
    if (dialog == nullptr) {
        Log::Warning(
            fmt::format("say in block {} skipped: there is no say dialog", ParentBlock().Name()));
        Continue();
        return;
    }
    dialog->SetCharacter(_character);
    if (_character != nullptr && !_portrait.empty() && _character->state.onScreen) {
        if (Stage* stage = Instances().ActiveStage()) {
            _character->state.portrait = _portrait;
            stage->ApplyPortrait(*_character);
        }
    }
    _speakingIn = Handle<SayDialog>(dialog);
    dialog->Say(PrepareText(GetFlowchart(), _text), !_extendPrevious, _waitForClick, _fadeWhenDone,
                _stopVoiceover, _waitForVO, _voiceOverClip, [this] { Continue(); });
}

std::string SayCommand::GetStringId() const {
    std::string id = fmt::format("SAY.{}.{}", GetFlowchart().LocalizationId(), ItemId());
    if (_character != nullptr) {
        id += "." + _character->id;
    }
    return id;
}

void SayCommand::OnStopExecuting() {
    // The dialog spoken in, which may no longer be the active one: it must not call back.
    if (SayDialog* dialog = _speakingIn.Get()) {
        dialog->Stop();
    }
    _speakingIn.Reset();
}

std::string SayCommand::GetSummary() const {
    std::string who = _character != nullptr ? _character->nameText + ": " : std::string();
    return fmt::format("{}\"{}\"", who, _text);
}

}  // namespace engine::flow
