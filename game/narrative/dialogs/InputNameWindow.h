#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"

namespace talebound {

// A window with one text field and a continue button, for the heroine's name. The caller runs
// Show to its end; InputedText then holds what was typed, or the placeholder for an empty field.
class InputNameWindow : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::ui::Button> continueButton;
    engine::Handle<engine::ui::InputField> inputField;
    engine::Handle<engine::ui::CanvasGroup> canvasGroup;
    float fadeTime = 0.5f;

    std::string InputedText;

    // Once: hides the window and builds the fade. Also run when the object is made.
    void Init();
    engine::Routine Show(std::string placeholder);
    void Next() { _inputComplete = true; }
    bool IsWaitingForInput() const { return _waiting; }

protected:
    void Awake() override { Init(); }
    void OnDestroy() override;

private:
    void SetWindowActive(bool active);

    bool _inputComplete = false;
    bool _waiting = false;
    engine::ValueTween<float> _fadeTweener;
    bool _isInited = false;
    engine::Subscription _next;
    engine::Subscription _submit;
};

}  // namespace talebound
