/*
 * Fades a message panel in and out through its canvas group. Both Show overloads stop a pending
 * wait, hand the text and completion to ShowPanel and start the fade to 1; the timed one puts that
 * fade in a sequence whose last step calls Close, while the other waits for a click. Close is the
 * shared exit for both.
 */
#include "game/narrative/dialogs/SimpleMessageDialog.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace talebound {

// The click is subscribed on the first call only, so calling this again just puts the panel back
// into its hidden state.
void SimpleMessageDialog::Init() {
    if (!_isInited) {
        _isInited = true;
        if (auto* button = clickArea.Get()) {
            _click = button->OnClick.Subscribe([this] { Click(); });
        }
    }
    GetNode().SetActive(true);
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0;
        group->blocksRaycasts = false;
    }
    _isShow = false;
}

const std::string& SimpleMessageDialog::Message() const {
    // Static, so the returned reference stays valid when there is no text component.
    static const std::string none;
    return messageText ? messageText->GetText() : none;
}

void SimpleMessageDialog::ShowPanel(const std::string& message, std::function<void()> onComplete) {
    _isShow = true;
    if (auto* group = canvasGroup.Get()) {
        group->blocksRaycasts = true;
    }
    _onComplete = std::move(onComplete);
    if (auto* text = messageText.Get()) {
        text->SetText(message);
    }
}

void SimpleMessageDialog::Show(const std::string& message, std::function<void()> onComplete,
                               const std::string& voiceOverClip) {
    _waitSequence.Kill();
    ShowPanel(message, std::move(onComplete));
    if (!voiceOverClip.empty()) {
        if (auto* audio = GetEngine().Find<engine::AudioPlayer>()) {
            if (auto played = audio->PlayVoiceOver(voiceOverClip); !played) {
                engine::Log::Warning("[SimpleMessageDialog] voice-over " + voiceOverClip +
                                     " not played: " + played.Message());
            }
        }
    }
    FadeAnimation(1);
}

void SimpleMessageDialog::Show(const std::string& message, float time,
                               std::function<void()> onComplete, const std::string&) {
    _waitSequence.Kill();
    ShowPanel(message, std::move(onComplete));
    auto fadeIn = FadeAnimation(1);
    // The fade now belongs to the sequence: a later fade kills the sequence, not just the tween.
    _showTween = {};
    // With the default fadeTime of 0.5 and a time of 2, Close is due 2.5 seconds after this call.
    _waitSequence = engine::TweensOf(GetEngine())
                        .NewSequence()
                        .Append(fadeIn)
                        .AppendInterval(time)
                        .AppendCallback([this] { Close(); })
                        .SetTarget(*this);
}

void SimpleMessageDialog::Close() {
    if (!_isShow) {
        return;
    }
    // Cleared before the completion runs, so a Close called from inside it returns at once.
    _isShow = false;
    if (auto* group = canvasGroup.Get()) {
        group->blocksRaycasts = false;
    }
    // After an early tap this stops the timed Close from firing later, into a newer showing.
    _waitSequence.Kill();
    FadeAnimation(0);
    // Moved out and cleared before the call, so a completion that calls Show again can store a new
    // one without destroying the function being run.
    auto onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    if (onComplete) {
        onComplete();
    }
}

// Only a fade held in _showTween is stopped here. A timed fade-in belongs to _waitSequence, so
// callers kill that first; otherwise two tweens would write the same alpha.
engine::ValueTween<float> SimpleMessageDialog::FadeAnimation(float endValue) {
    _showTween.Kill();
    engine::ui::CanvasGroup* group = canvasGroup.Get();
    if (group == nullptr) {
        return {};
    }
    // The lambdas hold a handle because the group may go away before the tween does; then reads
    // give 0 and writes are dropped.
    engine::Handle<engine::ui::CanvasGroup> target(group);
    _showTween = engine::Tweens::Fade(
        engine::TweensOf(GetEngine()), [target] { return target ? target->alpha : 0.0f; },
        [target](float a) {
            if (target) {
                target->alpha = a;
            }
        },
        endValue, fadeTime, group);
    return _showTween;
}

void SimpleMessageDialog::OnDestroy() {
    // The sequence's callback captures this, so it must not outlive the component.
    _waitSequence.Kill();
    _showTween.Kill();
    _onComplete = nullptr;
}

}  // namespace talebound
