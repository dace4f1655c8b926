#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/flow/SayDialog.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasure.h"

namespace engine {
class Node;
}

namespace talebound {

// The story's speech box: the runtime's say dialog whose box grows downwards, animated, with the
// number of lines of what it says, and which pauses a moment before it starts typing. The premium
// choice menu hangs its buttons under DownPoint and shows the diamond counter at
// DiamondCountPosition.
class DropdownSayDialog : public engine::flow::SayDialog {
public:
    // Configured.
    engine::Handle<engine::ui::Button> clickArea;
    engine::Handle<engine::Node> baseDialog;
    float minSize = 200;
    float showTime = 0.5f;
    float printDelay = 0.3f;
    // Never drawn: lays out a text as the story text would, to measure it.
    engine::Handle<engine::ui::Text> storyInputText;
    engine::Handle<engine::Node> sayMode;
    engine::Handle<engine::Node> thinkMode;
    engine::Handle<engine::Node> downPoint;
    engine::Handle<engine::Node> diamondCountPosition;
    // The tab behind the speaker's name: as wide as the name with its padding on each side,
    // between the two widths below; hidden while nobody speaks.
    engine::Handle<engine::Node> nameTab;
    engine::Handle<engine::ui::Text> nameText;
    float nameTabPadding = 32;
    float nameTabMinWidth = 160;
    float nameTabMaxWidth = 904;

    static constexpr float _sidePerLine = 10.0f;

    engine::Node* DownPoint() const { return downPoint.Get(); }
    engine::Node* DiamondCountPosition() const { return diamondCountPosition.Get(); }

    // Once: hides the dialog and builds the height animation. Also run when the object is made.
    void Init();

    // The middle dialog's form: the speaker's name goes into the name text after the text starts.
    void Say(const std::string& speaker, const std::string& text, bool clearPrevious,
             bool waitForInput, bool fadeWhenDone, const std::string& voiceOverClip,
             std::function<void()> onComplete);
    void Say(const std::string& text, bool clearPrevious, bool waitForInput, bool fadeWhenDone,
             bool stopVoiceover, bool waitForVoiceOver, const std::string& voiceOverClip,
             std::function<void()> onComplete) override;

    void SetClickAreaActive(bool enabled);
    // While a menu hangs its options under the dialog, the dialog stays shown with its text,
    // whether or not the text asked to fade when done.
    void KeepShown(bool keep);
    bool IsKeptShown() const { return _keepShown; }
    // Extra height over minSize for a text laid out in these lines.
    float CalculateNewSize(const engine::ui::TextMetrics& textInfo) const;
    void SetMode(bool think);

    // The wait tag said before every text, "{w=0.3}" with the default delay.
    std::string WaitTag() const;

    // Something that takes taps lies over the middle of the dialog's tap area (the story's loading
    // screen, a modal, the screen transition): the text waits to be typed until it is gone.
    bool IsCovered() const;

protected:
    void Awake() override;
    void OnCompleteText() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void Update() override;

private:
    void ShowOpaque(float alpha);
    void FitNameTab();

    engine::ui::TextMetrics MeasureText(const std::string& text) const;

    engine::ValueTween<engine::Vec2> _showTweener;
    bool _isInited = false;
    bool _keepShown = false;
    std::string _tabName;
    bool _tabFitted = false;
};

}  // namespace talebound
