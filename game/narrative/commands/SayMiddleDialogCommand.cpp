/*
 * Speaks one story line and holds the flowchart until that line is done. Load fills the fields and
 * reports an unknown dialog name; OnEnter checks the show limit, expands tags and variables, then
 * hands the text to the scene's centre dialog or, with no chapter open, to the runtime's own. Both
 * get Continue as their completion callback, so the flow waits for the dialog to report back.
 * Where nothing is said, OnEnter calls Continue itself.
 */
#include "game/narrative/commands/SayMiddleDialogCommand.h"

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "game/narrative/commands/StoryScene.h"
#include "game/narrative/dialogs/DropdownSayDialog.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {

void SayMiddleDialogCommand::Load(engine::flow::FieldReader& fields) {
    _header = fields.Text("header", "...");
    _text = fields.StoryText("text");
    _voiceOverClip = fields.Text("voiceOverClip");
    _showAlways = fields.Bool("showAlways", true);
    _showCount = fields.Int("showCount", 1);
    _extendPrevious = fields.Bool("extendPrevious", false);
    _fadeWhenDone = fields.Bool("fadeWhenDone", true);
    _waitForClick = fields.Bool("waitForClick", true);
    _setSayDialog = fields.Text("setSayDialog");
    if (!_setSayDialog.empty() && _setSayDialog != "left" && _setSayDialog != "center" &&
        _setSayDialog != "right") {
        fields.Problem(fmt::format("setSayDialog \"{}\" is not \"left\", \"center\" or \"right\"",
                                   _setSayDialog));
    }
}

void SayMiddleDialogCommand::OnEnter() {
    // With showAlways off and showCount 1, the first entry sees 0 and speaks, the second sees 1
    // and is skipped. OnReset starts the count again.
    if (!_showAlways && executionCount >= _showCount) {
        Continue();
        return;
    }
    ++executionCount;
    engine::flow::FlowInstances& flow =
        engine::flow::FlowInstances::For(GetFlowchart().GetEngine());
    StoryUIController* ui = OpenStoryInterface();
    if (ui != nullptr && !_setSayDialog.empty()) {
        DropdownSayDialog* chosen = _setSayDialog == "left"    ? ui->LeftDialog()
                                    : _setSayDialog == "right" ? ui->RightDialog()
                                                               : ui->CenterDialog();
        flow.SetActiveSayDialog(chosen);
    }
    // Tags are applied first, so text that comes in through a variable is not run through them.
    std::string text = GetFlowchart().Tags().Any() ? GetFlowchart().Tags().Apply(_text) : _text;
    text = GetFlowchart().SubstituteVariables(text);

    DropdownSayDialog* dialog = ui != nullptr ? ui->CenterDialog() : nullptr;
    if (dialog == nullptr) {
        // Without the game's interface (the authoring tool) the runtime's own dialog says it.
        engine::flow::SayDialog* fallback = ui == nullptr ? flow.GetSayDialog() : nullptr;
        // Also reached when a chapter is open but has no centre dialog: continuing keeps the flow
        // from stalling on a line that nothing can show.
        if (fallback == nullptr) {
            Continue();
            return;
        }
        fallback->SetCharacterName(_header, engine::Color::White());
        fallback->Say(text, !_extendPrevious, _waitForClick, _fadeWhenDone, false, false,
                      _voiceOverClip, [this] { Continue(); });
        return;
    }
    dialog->GetNode().SetActive(true);
    dialog->SetCharacter(nullptr);
    dialog->Say(_header, text, !_extendPrevious, _waitForClick, _fadeWhenDone, _voiceOverClip,
                [this] { Continue(); });
}

void SayMiddleDialogCommand::OnStopExecuting() {
    // The command keeps no pointer to its dialog; it stops whichever one is active for the engine
    // at this moment.
    if (auto* dialog =
            engine::flow::FlowInstances::For(GetFlowchart().GetEngine()).ActiveSayDialog()) {
        dialog->Stop();
    }
}

std::string SayMiddleDialogCommand::GetSummary() const {
    return fmt::format("{}: \"{}\"", _header, _text);
}

}  // namespace talebound
