/*
 * Shows short messages in the story's dialogs and holds the block until the dialog reports that
 * the message is done. Each command builds its text and passes it to ShowMessage, which picks the
 * dialog from the configured field or the command's default and continues through a callback.
 * Without a dialog the plain text goes to the terminal, if there is one, and the block goes on at
 * once. The waiting flag is set before showing and cleared by the callback or by a stop, so one
 * message moves the block on at most once.
 */
#include "game/narrative/commands/MessageCommands.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "game/narrative/commands/StoryScene.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {

// Durations up to this wait for the player's tap.
constexpr float TapDurationLimit = 0.5f;

void MessageCommandBase::LoadMessageFields(engine::flow::FieldReader& fields) {
    _showDuration = fields.Float("showDuration", 0);
    _setSayDialog = fields.Text("setSayDialog");
    // An unknown value is reported yet kept, and FindDialog then treats it as "parameter", since
    // it is neither empty nor "upper".
    if (!_setSayDialog.empty() && _setSayDialog != "upper" && _setSayDialog != "parameter") {
        fields.Problem(
            fmt::format("setSayDialog \"{}\" is not \"upper\" or \"parameter\"", _setSayDialog));
    }
    _voiceOverClip = fields.Text("voiceOverClip");
}

SimpleMessageDialog* MessageCommandBase::FindDialog(bool upperByDefault) const {
    StoryUIController* ui = OpenStoryInterface();
    if (ui == nullptr) {
        return nullptr;
    }
    bool upper = _setSayDialog.empty() ? upperByDefault : _setSayDialog == "upper";
    return upper ? ui->UpperDialog() : ui->ParameterDialog();
}

void MessageCommandBase::ShowMessage(const std::string& text, bool upperByDefault) {
    SimpleMessageDialog* dialog = FindDialog(upperByDefault);
    if (dialog == nullptr) {
        if (auto* terminal = StoryTerminal::Find(GetFlowchart().GetEngine())) {
            terminal->ShowMessage(engine::flow::TagsToPlainText(text));
        } else {
            engine::Log::Error("Не задан верхний диалог!");
        }
        Continue();
        return;
    }
    // Set before Show, so that a callback run inside Show still finds it true and moves the block
    // on.
    _waiting = true;
    auto done = [this] {
        if (_waiting) {
            _waiting = false;
            Continue();
        }
    };
    // A duration of 2 takes the timed form; 0.5 is not above the limit and waits for a tap, as
    // does the default 0. Only the tap form is given the voice clip.
    if (_showDuration > TapDurationLimit) {
        dialog->Show(text, _showDuration, done);
    } else {
        dialog->Show(text, done, _voiceOverClip);
    }
}

void MessageCommandBase::OnStopExecuting() {
    // A message still shown must not move the block on once it is gone.
    _waiting = false;
}

std::string ChangeVariablesCommand::ChangeText(const std::string& parameterName, int addValue) {
    return fmt::format("{} + {}", parameterName, addValue);
}

void ChangeVariablesCommand::Load(engine::flow::FieldReader& fields) {
    _parameterName = fields.Text("parameterName");
    _variable = fields.IntegerOp("variable");
    _addValue = fields.Int("addValue", 0);
    LoadMessageFields(fields);
}

void ChangeVariablesCommand::OnEnter() {
    // The variable changes before the message is shown, so stopping the command while the message
    // is up does not lose the change.
    _variable.Set(_variable.Get() + _addValue);
    ShowMessage(ChangeText(_parameterName, _addValue), false);
}

std::string ChangeVariablesCommand::GetSummary() const {
    return fmt::format("{} + {}", _variable.Description(), _addValue);
}

bool ChangeVariablesCommand::HasReference(const engine::flow::Variable& variable) const {
    return _variable.BoundVariable() == &variable;
}

void UpperMessageCommand::Load(engine::flow::FieldReader& fields) {
    _message = fields.StoryText("message");
    LoadMessageFields(fields);
}

void UpperMessageCommand::OnEnter() {
    ShowMessage(GetFlowchart().SubstituteVariables(_message), true);
}

}  // namespace talebound
