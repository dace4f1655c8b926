/*
 * Steers a chapter at its start and end by letting the block continue, wait or stop. Set-up is
 * held until the story controller reports itself loaded, a restored story then leaves its starting
 * block, and the last command hands over to an end screen. With no story open, a terminal can
 * stand in for the wait and the end screen.
 */
#include "game/narrative/commands/LoadingCommands.h"

#include "engine/core/Engine.h"
#include "engine/flow/Flowchart.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {

void WaitForLoadedCommand::OnEnter() {
    engine::Engine& engine = GetFlowchart().GetEngine();
    // The wait is skipped only when there is no story and a terminal exists; without a terminal, a
    // story that is not there yet is waited for.
    if (StoryController::Current() == nullptr && StoryTerminal::Find(engine) != nullptr) {
        Continue();
        return;
    }
    StartRoutine([](WaitForLoadedCommand* self) -> engine::Routine {
        co_await engine::WaitUntil([] { return StoryController::IsLoaded(); });
        self->Continue();
    }(this));
}

void StoryLoadedCommand::OnEnter() {
    StoryController* story = StoryController::Current();
    if (story != nullptr && story->IsLoadedFromData) {
        StopParentBlock();
        return;
    }
    Continue();
}

void CompleteScreenCommand::OnEnter() {
    StoryController* story = StoryController::Current();
    StoryUIController* ui = story != nullptr ? story->UIController() : nullptr;
    if (ui != nullptr && ui->EndScreen() != nullptr) {
        ui->EndScreen()->Show();
        // Neither Continue nor a stop: the block stays on this command while the end screen takes
        // over.
        return;
    }
    if (auto* terminal = StoryTerminal::Find(GetFlowchart().GetEngine())) {
        terminal->ShowEndScreen();
        StopParentBlock();
    }
    // Without an end screen the chapter has nowhere to go: the block waits here for good.
}

}  // namespace talebound
