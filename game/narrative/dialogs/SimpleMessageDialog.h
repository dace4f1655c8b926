#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace talebound {

// A one-line message panel that fades in, stays until tapped or for a given time, and fades
// out; its completion runs once per showing.
class SimpleMessageDialog : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::ui::CanvasGroup> canvasGroup;
    engine::Handle<engine::ui::Text> messageText;
    engine::Handle<engine::ui::Button> clickArea;
    float fadeTime = 0.5f;

    void Init();
    // Shown until tapped; the voice-over plays once.
    void Show(const std::string& message, std::function<void()> onComplete,
              const std::string& voiceOverClip = {});
    // Shown for `time` seconds after the fade-in, or until tapped; no voice-over.
    void Show(const std::string& message, float time, std::function<void()> onComplete,
              const std::string& voiceOverClip = {});
    void Close();
    void Click() { Close(); }
    engine::ValueTween<float> FadeAnimation(float endValue);

    bool IsShown() const { return _isShow; }
    const std::string& Message() const;

private:
    void ShowPanel(const std::string& message, std::function<void()> onComplete);

    std::function<void()> _onComplete;
    engine::ValueTween<float> _showTween;
    engine::Sequence _waitSequence;
    bool _isShow = false;
    bool _isInited = false;
    engine::Subscription _click;

protected:
    void OnDestroy() override;
};

}  // namespace talebound
