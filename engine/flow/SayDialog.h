#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/flow/Typewriter.h"

namespace engine::flow {

class FlowInstances;

struct Character;

// What a say dialog shows, for whoever draws it (widgets, a terminal, a test). Every call is a
// change of state; a view may also read the dialog's getters at any time.
class SayDialogView {
public:
    virtual ~SayDialogView() = default;
    virtual void OnShown(bool visible) { (void)visible; }
    virtual void OnNameChanged(const std::string& name, Color color) { (void)name, (void)color; }
    virtual void OnTextChanged(const std::vector<TextSpan>& visible) { (void)visible; }
    // False for a view that draws no text as it types (it only reads OnTextDone), so that the
    // dialog spares making the spans.
    virtual bool WantsTextChanges() const { return true; }
    virtual void OnAlphaChanged(float alpha) { (void)alpha; }
    // The whole text has been typed.
    virtual void OnTextDone(const std::string& plainText) { (void)plainText; }
    virtual void OnWaitingForTap(bool waiting) { (void)waiting; }
    virtual void PlayVoiceOver(const std::string& clip) { (void)clip; }
    virtual void StopVoiceOver() {}
    virtual bool IsVoiceOverPlaying() const { return false; }
};

// The logic of a dialog that types said text: it types at writingSpeed characters per second,
// honours the text's pauses, waits for a tap when asked, fades out when done if asked, asks the
// view to play a voice-over clip, and reports the text done. A tap while typing shows the rest at
// once; a tap while waiting goes on.
class SayDialog : public Component {
public:
    // Configured.
    double writingSpeed = 60;    // characters per second; 0 types at once
    double fadeDuration = 0.25;  // seconds of the fade in and out

    SayDialog() = default;
    ~SayDialog() override;

    void SetView(SayDialogView* view) { _view = view; }
    SayDialogView* View() const { return _view; }

    // Shows the character's name in its colour; none clears it.
    void SetCharacter(const Character* character);
    void SetCharacterName(std::string name, Color color);
    const std::string& NameText() const { return _name; }

    // Types the text and calls onComplete when it is done (after the tap when waitForInput).
    // Called again before completion, it replaces the text; the earlier onComplete is dropped.
    virtual void Say(const std::string& text, bool clearPrevious, bool waitForInput,
                     bool fadeWhenDone, bool stopVoiceover, bool waitForVoiceOver,
                     const std::string& voiceOverClip, std::function<void()> onComplete);
    // The tap of a player: shows the rest, or goes on when waiting.
    void Tap();
    // Stops typing and waiting; onComplete is not called.
    void Stop();
    // Shows or hides the dialog (its node).
    void SetVisible(bool visible);
    bool Visible() const;

    bool IsWriting() const { return _writing; }
    bool IsWaitingForInput() const { return _waitingForInput; }
    float Alpha() const { return _alpha; }
    // Everything said since the last clear, and what of it is visible now.
    std::string VisibleText() const;
    std::vector<TextSpan> VisibleSpans() const;
    const Typewriter& Writer() const { return _writer; }

    std::string DebugDescription() const override;

protected:
    // The end of a text: notifies the view and goes on. Derived dialogs may add to it.
    virtual void OnCompleteText();
    // Joins the engine's say dialogs (FlowInstances); a derived dialog's Awake calls it.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Step(double seconds);
    void SetAlpha(float alpha);
    void Finish();
    void NotifyText();
    void AppendVisibleText(std::string& out) const;

    FlowInstances* _instances = nullptr;
    SayDialogView* _view = nullptr;
    Typewriter _writer;
    std::vector<TextSpan> _previous;  // text kept from earlier says when not cleared
    // The finished line handed to the view; kept, so that a line costs no allocation of its own.
    std::string _doneText;
    std::string _name;
    std::function<void()> _onComplete;
    bool _writing = false;
    bool _waitingForInput = false;
    bool _waitForInputWhenDone = false;
    bool _waitForVoiceOver = false;
    bool _fadeWhenDone = false;
    bool _fadingOut = false;
    float _alpha = 0;
    int _lastVisible = -1;
};

}  // namespace engine::flow
