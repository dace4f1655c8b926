/*
 * Takes a said text from typing, through a wait for a tap or for the voice-over clip, to its
 * completion and an optional fade. Say sets up the whole state and takes a first step of zero
 * seconds; after that Update moves time on through Step, and Tap cuts typing or waiting short.
 * Both ways end in Finish, which gives up the stored callback as it calls it, so one Say completes
 * at most once. The view is optional, so each call to it is guarded by a null check.
 */
#include "engine/flow/SayDialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/flow/Character.h"
#include "engine/flow/FlowInstances.h"

namespace engine::flow {
SayDialog::~SayDialog() {
    if (_instances != nullptr) {
        _instances->Remove(*this);
    }
}

void SayDialog::Awake() {
    _instances = &FlowInstances::For(GetEngine());
    _instances->Add(*this);
    // A dialog starts hidden until something is said in it.
    _alpha = 0;
}

void SayDialog::OnDestroy() {
    _onComplete = nullptr;
    if (_instances != nullptr && _instances->ActiveSayDialog() == this) {
        _instances->SetActiveSayDialog(nullptr);
    }
}

void SayDialog::SetCharacter(const Character* character) {
    if (character == nullptr) {
        SetCharacterName({}, Color::White());
        return;
    }
    SetCharacterName(character->nameText, character->nameColor);
}

void SayDialog::SetCharacterName(std::string name, Color color) {
    _name = std::move(name);
    if (_view != nullptr) {
        _view->OnNameChanged(_name, color);
    }
}

void SayDialog::Say(const std::string& text, bool clearPrevious, bool waitForInput,
                    bool fadeWhenDone, bool stopVoiceover, bool waitForVoiceOver,
                    const std::string& voiceOverClip, std::function<void()> onComplete) {
    if (clearPrevious) {
        _previous.clear();
    } else {
        // Must come before the writer starts the new text: this folds the line now visible in with
        // the text kept from earlier says.
        _previous = VisibleSpans();
    }
    _onComplete = std::move(onComplete);
    _waitingForInput = false;
    _waitForInputWhenDone = waitForInput;
    // Without a clip there is nothing to wait for, so the request is dropped.
    _waitForVoiceOver = waitForVoiceOver && !voiceOverClip.empty();
    _fadeWhenDone = fadeWhenDone;
    _fadingOut = false;
    // No character count equals -1, so the first notification goes out even while nothing is
    // visible yet.
    _lastVisible = -1;
    if (_view != nullptr) {
        if (stopVoiceover) {
            _view->StopVoiceOver();
        }
        if (!voiceOverClip.empty()) {
            _view->PlayVoiceOver(voiceOverClip);
        }
    }
    SetVisible(true);
    SetAlpha(1);
    _writer.Start(ParseText(text), writingSpeed);
    _writing = true;
    // Lets a text that types at once finish here. With no wait asked for, onComplete then runs
    // before Say returns.
    Step(0);
}

void SayDialog::Tap() {
    if (_writing) {
        _writer.Complete();
        // This tap only ends the typing. If the line waits for input, Step begins that wait here
        // and it takes a second tap to go on.
        Step(0);
        return;
    }
    if (_waitingForInput) {
        _waitingForInput = false;
        if (_view != nullptr) {
            _view->OnWaitingForTap(false);
        }
        Finish();
    }
}

// The visible text and the alpha stay as they are, and a fade already begun carries on.
void SayDialog::Stop() {
    _writing = false;
    _waitingForInput = false;
    _waitForVoiceOver = false;
    _onComplete = nullptr;
    if (_view != nullptr) {
        _view->StopVoiceOver();
    }
}

void SayDialog::SetVisible(bool visible) {
    if (NodePtr() != nullptr && GetNode().ActiveSelf() != visible) {
        GetNode().SetActive(visible);
    }
    if (_view != nullptr) {
        _view->OnShown(visible);
    }
}

bool SayDialog::Visible() const {
    return NodePtr() != nullptr && GetNode().ActiveInHierarchy();
}

std::vector<TextSpan> SayDialog::VisibleSpans() const {
    std::vector<TextSpan> spans = _previous;
    auto current = _writer.VisibleSpans();
    // The writer returned these spans by value, so their strings can be moved instead of copied.
    spans.insert(spans.end(), std::make_move_iterator(current.begin()),
                 std::make_move_iterator(current.end()));
    return spans;
}

std::string SayDialog::VisibleText() const {
    std::string out;
    AppendVisibleText(out);
    return out;
}

void SayDialog::AppendVisibleText(std::string& out) const {
    for (const auto& span : _previous) {
        out += span.text;
    }
    _writer.AppendVisibleText(out);
}

void SayDialog::Update() {
    Step(MicrosToSeconds(GetEngine().Time().delta));
}

void SayDialog::Step(double seconds) {
    if (_writing) {
        bool done = _writer.Advance(seconds);
        NotifyText();
        if (!done) {
            return;
        }
        _writing = false;
        if (_view != nullptr) {
            _doneText.clear();
            AppendVisibleText(_doneText);
            _view->OnTextDone(_doneText);
        }
        if (_waitForInputWhenDone) {
            _waitingForInput = true;
            if (_view != nullptr) {
                _view->OnWaitingForTap(true);
            }
            return;
        }
        if (!_waitForVoiceOver) {
            Finish();
            return;
        }
        seconds = 0;
    }
    // Also reached in the step that ends the typing, so a clip that is already over completes the
    // line without another frame.
    if (_waitForVoiceOver && !_waitingForInput) {
        if (_view == nullptr || !_view->IsVoiceOverPlaying()) {
            _waitForVoiceOver = false;
            Finish();
        }
        return;
    }
    if (_fadingOut && seconds > 0) {
        // With fadeDuration 0.25, a step of 0.05 seconds takes alpha from 1 to 0.8. A duration of
        // 0 or less hides the dialog in one step and avoids the division.
        float next = fadeDuration <= 0 ? 0.0f : _alpha - static_cast<float>(seconds / fadeDuration);
        SetAlpha(std::max(0.0f, next));
        if (_alpha <= 0) {
            _fadingOut = false;
        }
    }
}

void SayDialog::Finish() {
    // Set before the callback runs, because the callback may say the next line in this same
    // dialog. Say then clears the flag and the new line stays opaque; set afterwards, the flag
    // would fade that line out.
    if (_fadeWhenDone) {
        _fadingOut = true;
    }
    OnCompleteText();
}

void SayDialog::OnCompleteText() {
    // Taken out of the member before the call: the callback may call Say, which stores a new
    // callback there, and clearing the member afterwards would lose it.
    auto onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    if (onComplete) {
        onComplete();
    }
}

void SayDialog::SetAlpha(float alpha) {
    if (alpha == _alpha) {
        return;
    }
    _alpha = alpha;
    if (_view != nullptr) {
        _view->OnAlphaChanged(alpha);
    }
}

void SayDialog::NotifyText() {
    if (_view == nullptr || !_view->WantsTextChanges() ||
        _writer.VisibleCharacters() == _lastVisible) {
        return;
    }
    _lastVisible = _writer.VisibleCharacters();
    _view->OnTextChanged(VisibleSpans());
}

std::string SayDialog::DebugDescription() const {
    return fmt::format("SayDialog({}{})",
                       _writing ? "writing" : (_waitingForInput ? "waiting" : "idle"),
                       NodePtr() != nullptr ? " on " + GetNode().Name() : "");
}

}  // namespace engine::flow
