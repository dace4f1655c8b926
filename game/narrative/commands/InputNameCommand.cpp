/*
 * Asks the player for a text and stores it in the bound text variable, then moves the block on.
 * With a story interface, the scene's name window is shown from a routine that first waits until
 * nothing covers the chapter. Otherwise the text is read from the terminal, if one is found.
 */
#include "game/narrative/commands/InputNameCommand.h"

#include "engine/core/Engine.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "game/narrative/commands/StoryScene.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "game/narrative/dialogs/InputNameWindow.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {

void InputNameCommand::Load(engine::flow::FieldReader& fields) {
    // The scene's name window is the only one; the field is accepted for chapters that name it.
    (void)fields.Text("inputNameWindow");
    _placeholder = fields.Text("placeholder");
    _textVariable = fields.TextOp("textVariable");
    if (!_textVariable.IsBound()) {
        fields.Problem("field \"textVariable\" should name a text variable: {\"variable\": key}");
    }
}

void InputNameCommand::OnEnter() {
    StoryUIController* ui = OpenStoryInterface();
    InputNameWindow* window = ui != nullptr ? ui->InputNameWindow() : nullptr;
    if (window == nullptr) {
        if (auto* terminal = StoryTerminal::Find(GetFlowchart().GetEngine())) {
            _textVariable.Set(terminal->ReadText(_placeholder));
        }
        Continue();
        return;
    }
    engine::Handle<InputNameWindow> handle(window);
    engine::Handle<StoryUIController> story(ui);
    // The lambda captures nothing and takes its state as parameters, because a coroutine copies
    // parameters into its own frame, while captures would be gone once the temporary lambda is
    // destroyed.
    StartRoutine([](InputNameCommand* self, engine::Handle<InputNameWindow> shown,
                    engine::Handle<StoryUIController> storyUi,
                    std::string placeholder) -> engine::Routine {
        // The window waits for whatever covers the chapter to go, so the player's tap reaches it.
        const engine::Handle<StoryUIController>* ui = &storyUi;
        co_await engine::WaitUntil([ui] { return !*ui || !(*ui)->IsCovered(); });
        if (!shown) {
            co_return;
        }
        co_await shown->Show(placeholder);
        // The window may be gone once Show has finished; the variable then keeps its old value and
        // the block still goes on.
        if (shown) {
            self->_textVariable.Set(shown->InputedText);
        }
        self->Continue();
    }(this, handle, story, _placeholder));
}

}  // namespace talebound
