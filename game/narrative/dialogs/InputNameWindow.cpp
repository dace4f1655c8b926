/*
 * Asks the player for one line of text as a routine that the caller waits on. Show opens the
 * window, fades it in and sleeps until Next sets _inputComplete, from the button or from Return in
 * the field. It then stores the answer, fades out and hides the window.
 */
#include "game/narrative/dialogs/InputNameWindow.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

namespace talebound {

void InputNameWindow::Init() {
    if (_isInited) {
        return;
    }
    _isInited = true;
    if (auto* button = continueButton.Get()) {
        _next = button->OnClick.Subscribe([this] { Next(); });
    }
    // Return in the field goes on as the button does.
    if (auto* field = inputField.Get()) {
        _submit = field->OnSubmit.Subscribe([this](const std::string&) { Next(); });
    }
    if (auto* group = canvasGroup.Get()) {
        // The fade holds a handle, not the bare pointer, so a group destroyed in the meantime is
        // noticed and left alone.
        engine::Handle<engine::ui::CanvasGroup> target(group);
        _fadeTweener =
            engine::Tweens::Fade(
                engine::TweensOf(GetEngine()), [target] { return target ? target->alpha : 0.0f; },
                [target](float a) {
                    if (target) {
                        target->alpha = a;
                    }
                },
                1.0f, fadeTime, group)
                .Keep()
                .Pause();
    }
    SetWindowActive(false);
}

void InputNameWindow::SetWindowActive(bool active) {
    GetNode().SetActive(active);
    if (auto* group = canvasGroup.Get()) {
        group->blocksRaycasts = active;
    }
}

// The placeholder is taken by value because it is used again after the wait, when a caller's
// string could be gone.
engine::Routine InputNameWindow::Show(std::string placeholder) {
    // Comes first because a first Init hides the window.
    Init();
    if (auto* field = inputField.Get()) {
        field->SetText({});
        if (auto* hint = field->placeholder.Get()) {
            hint->SetText(placeholder);
        }
    }
    SetWindowActive(true);
    // Clears what an earlier Next left behind; otherwise the wait below would end at once.
    _inputComplete = false;
    InputedText.clear();
    _fadeTweener.Retarget(1.0f);
    _waiting = true;
    co_await engine::WaitUntil([this] { return _inputComplete; });
    _waiting = false;
    std::string typed = inputField ? inputField->GetText() : std::string();
    InputedText = typed.empty() ? placeholder : typed;
    _fadeTweener.Retarget(0.0f);
    // Hiding the window before the fade has ended would cut it off.
    co_await engine::WaitWhile([this] { return _fadeTweener.IsPlaying(); });
    SetWindowActive(false);
}

void InputNameWindow::OnDestroy() {
    _fadeTweener.Kill();
}

}  // namespace talebound
