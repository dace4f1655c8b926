/*
 * Runs three story commands: one speaks a line in the say dialog, one adds an option to the active
 * menu, and one records a save point. Load fills a command's fields, and OnEnter does the work and
 * hands control on through Continue. The menu and save point commands continue at once, while a
 * spoken line continues from the dialog's callback. Said and shown texts are prepared on entry, so
 * they carry the variables' values of that moment.
 */
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/BuiltinCommands.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/TextTags.h"
#include "engine/flow/FlowInstances.h"

namespace engine::flow {
namespace {

// Said and shown texts: the active custom tags replaced, then the chapter's variables.
std::string PrepareText(const Flowchart& flowchart, const std::string& text) {
    if (CustomTags::Any()) {
        // Tags go first, so a variable reference brought in by a tag's replacement is substituted
        // too.
        return flowchart.SubstituteVariables(CustomTags::Apply(text));
    }
    return flowchart.SubstituteVariables(text);
}

}  // namespace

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
    // With showAlways false and showCount 1, the first entry finds a count of 0 and speaks; the
    // second finds 1 and passes straight on.
    if (!_showAlways && _executionCount >= _showCount) {
        Continue();
        return;
    }
    // Counted before the dialog is looked up, so a line skipped for want of a dialog uses up one
    // showing too.
    ++_executionCount;
    SayDialog* dialog = Instances().GetSayDialog();
    if (dialog == nullptr) {
        Log::Warning(
            fmt::format("say in block {} skipped: there is no say dialog", ParentBlock().Name()));
        Continue();
        return;
    }
    dialog->SetCharacter(_character);
    // Only a character already on the stage changes portrait; speaking does not bring one on.
    if (_character != nullptr && !_portrait.empty() && _character->state.onScreen) {
        if (Stage* stage = Instances().ActiveStage()) {
            _character->state.portrait = _portrait;
            stage->ApplyPortrait(*_character);
        }
    }
    // Kept before Say, because the callback passed below holds this command: OnStopExecuting needs
    // the handle to stop that same dialog. A handle is used since the dialog may be gone by then.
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

std::string MenuCommand::GetStringId() const {
    return fmt::format("MENU.{}.{}", GetFlowchart().LocalizationId(), ItemId());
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

void MenuCommand::Load(FieldReader& fields) {
    _text = fields.StoryText("text", "Option Text");
    _description = fields.Text("description");
    _target = fields.BlockRef("targetBlock", true);
    _hideIfVisited = fields.Bool("hideIfVisited", false);
    _interactable = fields.BoolOp("interactable", true);
    _hideThisOption = fields.BoolOp("hideThisOption", false);
}

void MenuCommand::OnEnter() {
    MenuDialog* menu = Instances().ActiveMenuDialog();
    if (menu != nullptr) {
        // Both conditions are read on entry, so a bound variable counts with its present value. A
        // target entered even once hides the option when hideIfVisited is set.
        bool hide = (_hideIfVisited && _target != nullptr && _target->ExecutionCount() > 0) ||
                    _hideThisOption.Get();
        menu->SetVisible(true);
        menu->AddOption(PrepareText(GetFlowchart(), _text), _interactable.Get(), hide, _target);
    }
    // Does not wait for a choice, so that menu commands following in the block can add their
    // options to the same menu. Without a menu the option is dropped and the block still goes on.
    Continue();
}

std::string MenuCommand::GetSummary() const {
    if (_target == nullptr) {
        return "Error: No target block selected";
    }
    if (_text.empty()) {
        return "Error: No button text selected";
    }
    return _text + " : " + _target->Name();
}

void MenuCommand::GetConnectedBlocks(std::vector<Block*>& blocks) const {
    if (_target != nullptr) {
        blocks.push_back(_target);
    }
}

bool MenuCommand::HasReference(const Variable& variable) const {
    // Compared by address: the operand must be bound to this very variable, not to one with an
    // equal key.
    return _interactable.BoundVariable() == &variable ||
           _hideThisOption.BoundVariable() == &variable;
}

void SavePointCommand::Load(FieldReader& fields) {
    _key = fields.Text("key");
    _description = fields.Text("description");
}

void SavePointCommand::OnEnter() {
    Flowchart& flowchart = GetFlowchart();
    // The block's name stands in for an empty key, so two unnamed save points in one block share a
    // key and differ by command index.
    std::string key = _key.empty() ? ParentBlock().Name() : _key;
    SaveManager::For(flowchart.GetEngine())
        .AddSavePoint(flowchart, ParentBlock(), CommandIndex(), key, _description);
    Continue();
}

std::string SavePointCommand::GetSummary() const {
    std::string key = _key.empty() ? "(block name)" : _key;
    return _description.empty() ? key : key + " : " + _description;
}

}  // namespace engine::flow
