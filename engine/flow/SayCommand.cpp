/*
 * Turns one line of a chapter into a call on a say dialog, and lets the chapter go on only when
 * the dialog reports that line done. Load reads the fields; OnEnter decides whether the line is
 * still due, sets the name and portrait, and passes Say a callback that runs Continue. That
 * callback holds a bare this, so the command remembers which dialog it spoke in, and
 * OnStopExecuting stops that dialog to make it drop the callback.
 */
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
    Extras extras{fields.Text("description"), {}, {}};
    _character = fields.CharacterRef("character");
    extras.portrait = fields.Text("portrait");
    if (_character != nullptr && !extras.portrait.empty() &&
        !_character->HasPortrait(extras.portrait)) {
        fields.Problem(
            fmt::format("character {} has no portrait \"{}\"", _character->id, extras.portrait));
    }
    extras.voiceOverClip = fields.Text("voiceOverClip");
    // Dropped first, so that loading again with these three fields empty leaves nothing of the
    // earlier load behind.
    _extras.reset();
    if (!extras.description.empty() || !extras.portrait.empty() || !extras.voiceOverClip.empty()) {
        _extras = std::make_unique<Extras>(std::move(extras));
    }
    _showAlways = fields.Bool("showAlways", true);
    _showCount = fields.Int("showCount", 1);
    _extendPrevious = fields.Bool("extendPrevious", false);
    _fadeWhenDone = fields.Bool("fadeWhenDone", true);
    _waitForClick = fields.Bool("waitForClick", true);
    _stopVoiceover = fields.Bool("stopVoiceover", true);
    _waitForVO = fields.Bool("waitForVO", false);
}

void SayCommand::OnEnter() {
    // With showAlways off and showCount 2, the entries that find counts 0 and 1 speak, and the
    // third finds 2 and passes on. OnReset starts the count again.
    if (!_showAlways && _executionCount >= _showCount) {
        Continue();
        return;
    }
    // Counted before the dialog is looked up, so an entry that finds no dialog uses up a showing
    // too.
    ++_executionCount;
    SayDialog* dialog = Instances().GetSayDialog();
    if (dialog == nullptr) {
        Log::Warning(
            fmt::format("say in block {} skipped: there is no say dialog", ParentBlock().Name()));
        Continue();
        return;
    }
    dialog->SetCharacter(_character);
    const std::string& portrait = Extra(&Extras::portrait);
    if (_character != nullptr && !portrait.empty() && _character->state.onScreen) {
        if (Stage* stage = Instances().ActiveStage()) {
            _character->state.portrait = portrait;
            stage->ApplyPortrait(*_character);
        }
    }
    // Set before Say, because a line typed at once with nothing to wait for runs Continue before
    // Say returns.
    _speakingIn = Handle<SayDialog>(dialog);
    dialog->Say(PrepareText(GetFlowchart(), _text), !_extendPrevious, _waitForClick, _fadeWhenDone,
                _stopVoiceover, _waitForVO, Extra(&Extras::voiceOverClip), [this] { Continue(); });
}

const std::string& SayCommand::Extra(std::string Extras::*field) const {
    // Static, so that the returned reference outlives the call.
    static const std::string none;
    return _extras ? (*_extras).*field : none;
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
