#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Text;

// A one-line (or multi-line) text entry. A tap focuses it (a tap on a focused one-line field
// puts the caret at the nearest character boundary); typed text goes in at the caret;
// Backspace and Delete remove a code point; Left, Right, Home and End move the caret; Return
// submits (OnSubmit, then OnEndEdit) and ends editing unless multi-line; Escape ends editing;
// Ctrl+C and Ctrl+V copy and paste through the clipboard (never copying a password).
class InputField final : public Component, public IPointerDownHandler, public IKeyboardHandler {
public:
    enum class ContentType { Standard, Password, EmailAddress, IntegerNumber };

    Handle<Text> textComponent;
    Handle<Text> placeholder;
    ContentType contentType = ContentType::Standard;
    // Most code points the field takes; 0 for no limit.
    int characterLimit = 0;
    bool multiLine = false;
    bool interactable = true;

    Event<const std::string&> OnValueChanged;
    Event<const std::string&> OnEndEdit;
    Event<const std::string&> OnSubmit;

    const std::string& GetText() const { return _text; }
    // Replaces the text (cut to the limit) and raises OnValueChanged when it changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    // Caret position in code points from the start.
    int CaretPosition() const { return _caret; }
    bool IsFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // What the text widget shows: the text (masked for passwords) with the caret while focused.
    std::string DisplayText() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnKey(const std::string& key, bool ctrl) override;
    void OnTextInput(const std::string& text) override;
    void OnFocusLost() override;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Insert(const std::string& text);
    bool Accepts(char32_t c, size_t at) const;
    void EndEdit();
    int CaretAt(float canvasX) const;

    std::string _text;
    int _caret = 0;
    bool _focused = false;
};

}  // namespace engine::ui
