/*
 * Carries out a portrait change on the active stage and, if asked, holds the block until the
 * character's animation ends. Load checks the names it is given and gathers the details into one
 * change record; OnEnter passes that record to the stage method matching the chosen display.
 * Control leaves by one Continue per entry, either directly from OnEnter or from the WaitForStage
 * routine.
 */
#include "engine/flow/PortraitCommand.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/MusicPlayer.h"

namespace engine::flow {

void PortraitCommand::Load(FieldReader& fields) {
    _character = fields.CharacterRef("character", true);
    std::string display = fields.Text("display", "show");
    if (display == "show") {
        _display = Display::Show;
    } else if (display == "hide") {
        _display = Display::Hide;
    } else if (display == "fade") {
        _display = Display::Fade;
    } else if (display == "move") {
        _display = Display::Move;
    } else {
        // The problem is reported and _display is left as it was, which for a fresh command is
        // Show.
        fields.Problem(fmt::format("display \"{}\" should be show, hide, fade or move", display));
    }
    _change.portrait = fields.Text("portrait");
    if (_character != nullptr && !_change.portrait.empty() &&
        !_character->HasPortrait(_change.portrait)) {
        fields.Problem(
            fmt::format("character {} has no portrait \"{}\"", _character->id, _change.portrait));
    }
    _change.fromPosition = fields.Text("fromPosition");
    _change.toPosition = fields.Text("toPosition");
    // The stage's own positions and the chapter's.
    for (const std::string* position : {&_change.fromPosition, &_change.toPosition}) {
        // An empty position means none was given, and the three built-in names need no
        // declaration. Another name must be among the flowchart's stage positions.
        if (position->empty() || *position == "left" || *position == "center" ||
            *position == "right") {
            continue;
        }
        bool declared = false;
        for (const auto& [name, at] : fields.GetFlowchart().StagePositions()) {
            declared = declared || name == *position;
        }
        if (!declared) {
            fields.Problem(fmt::format("the stage has no position \"{}\"", *position));
        }
    }
    _change.fade = fields.Bool("fade", true);
    _change.fadeDuration = fields.Float("fadeDuration", -1);
    _change.move = fields.Bool("move", false);
    _change.moveDuration = fields.Float("moveDuration", -1);
    _change.alpha = fields.Float("alpha", 1);
    _waitUntilFinished = fields.Bool("waitUntilFinished", false);
}

Routine PortraitCommand::WaitForStage(Stage* stage) {
    // The condition is checked over several frames, during which the stage may be destroyed. The
    // handle then turns false, the wait ends and the block continues instead of hanging or reading
    // a dead stage.
    Handle<Stage> handle(stage);
    Character* character = _character;
    // A named awaiter: g++ 12 can destroy temporaries of a co_await expression twice.
    auto animating =
        WaitWhile([handle, character] { return handle && handle->IsAnimating(*character); });
    co_await animating;
    Continue();
}

void PortraitCommand::OnEnter() {
    Stage* stage = Instances().ActiveStage();
    if (stage == nullptr || _character == nullptr) {
        // Only the missing stage is logged here; a command without a character passes on silently.
        if (stage == nullptr) {
            Log::Warning(fmt::format("portrait in block {} skipped: there is no stage",
                                     ParentBlock().Name()));
        }
        Continue();
        return;
    }
    // The chapter's own positions join the stage's.
    for (const auto& [name, position] : GetFlowchart().StagePositions()) {
        Vec2 existing;
        // A name the stage already has keeps the stage's place, and entering again adds no
        // duplicates.
        if (!stage->FindPosition(name, existing)) {
            stage->positions.emplace_back(name, position);
        }
    }
    switch (_display) {
        case Display::Show:
            stage->Show(*_character, _change);
            break;
        case Display::Hide:
            stage->Hide(*_character, _change);
            break;
        case Display::Fade:
            stage->Fade(*_character, _change);
            break;
        case Display::Move:
            stage->Move(*_character, _change);
            break;
    }
    // Once the routine has started, it calls Continue itself, so returning here keeps the block
    // from advancing twice. If nothing is animating or the routine does not start, the Continue
    // below moves the block on.
    if (_waitUntilFinished && stage->IsAnimating(*_character) &&
        StartRoutine(WaitForStage(stage))) {
        return;
    }
    Continue();
}

std::string PortraitCommand::GetSummary() const {
    if (_character == nullptr) {
        return "Error: No character selected";
    }
    // Indexed by the Display value, so the order must match the enum: Fade is 2 and gives "Fade".
    static const char* names[] = {"Show", "Hide", "Fade", "Move"};
    std::string summary = fmt::format("{} {}", names[static_cast<int>(_display)], _character->id);
    if (!_change.portrait.empty())
        summary += " " + _change.portrait;
    if (!_change.toPosition.empty())
        summary += " to " + _change.toPosition;
    return summary;
}

}  // namespace engine::flow
