/*
 * Edits UTF-8 text with a caret counted in code points: an edit splits the text, changes the list
 * of code points and joins it again. Focus is shared with UiSystem, which calls OnFocusLost when
 * it takes the focus away, and that leads to EndEdit. Edits change only the stored text and the
 * caret; LateUpdate copies the outcome to the text widget and the placeholder.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Platform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void InputField::Awake() {
    if (auto* t = textComponent.Get()) {
        // What the player types is shown as typed, never as markup.
        t->style.richText = false;
    }
    // Brings both widgets in line with the stored text at once, without waiting for the frame's
    // own call.
    LateUpdate();
}

// Accepts is not asked here, so code can set text that a player could not type. While focused, the
// caret stays put unless the new text is too short for it; otherwise it goes to the end.
void InputField::SetTextWithoutNotify(std::string value) {
    auto parts = utf8::Split(value);
    if (characterLimit > 0 && static_cast<int>(parts.size()) > characterLimit) {
        parts.resize(static_cast<size_t>(characterLimit));
        value = utf8::Join(parts);
    }
    _text = std::move(value);
    _caret = std::min(_caret, static_cast<int>(parts.size()));
    if (!_focused) {
        _caret = static_cast<int>(parts.size());
    }
}

void InputField::SetText(std::string value) {
    std::string before = _text;
    SetTextWithoutNotify(std::move(value));
    // Compared after the cut: with a limit of 3, setting "abcd" over "abc" raises nothing.
    if (_text != before) {
        OnValueChanged.Raise(_text);
    }
}

std::string InputField::DisplayText() const {
    auto parts = utf8::Split(_text);
    // Masking swaps code points one for one, so the caret index still fits: "abc" with the caret
    // at 1 shows as "*|**".
    if (contentType == ContentType::Password) {
        std::fill(parts.begin(), parts.end(), std::string("*"));
    }
    if (_focused) {
        parts.insert(parts.begin() + std::clamp(_caret, 0, static_cast<int>(parts.size())), "|");
    }
    return utf8::Join(parts);
}

void InputField::ActivateInputField() {
    if (!interactable || !IsActiveAndEnabled()) {
        return;
    }
    _focused = true;
    _caret = static_cast<int>(utf8::Split(_text).size());
    if (auto* ui = UiSystem::Find()) {
        ui->SetFocus(this);
    }
}

void InputField::DeactivateInputField() {
    // The focus is cleared only if this field holds it, so another field's focus is left alone.
    // The second branch ends an edit that UiSystem does not know of.
    if (auto* ui = UiSystem::Find(); ui != nullptr && ui->Focused() == this) {
        ui->SetFocus(nullptr);  // calls OnFocusLost
    } else if (_focused) {
        EndEdit();
    }
}

void InputField::EndEdit() {
    if (!_focused) {
        return;
    }
    // Cleared before the event, so a listener that deactivates the field again does not raise
    // OnEndEdit twice.
    _focused = false;
    OnEndEdit.Raise(_text);
}

void InputField::OnFocusLost() {
    EndEdit();
}

void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::OnPointerDown(PointerEventData& e) {
    if (!interactable || !GroupsAllowInteraction(GetNode())) {
        return;
    }
    // A tap on a focused multi-line field leaves the caret alone, as CaretAt measures the text as
    // a single line.
    if (!_focused) {
        ActivateInputField();
    } else if (!multiLine) {
        _caret = CaretAt(e.position.x);
    }
}

// Finds where the shown text starts from its alignment, then picks the code point boundary nearest
// to the tap. The caret bar is left out of the measuring. On a tie the earlier boundary wins,
// because the comparison is strict.
int InputField::CaretAt(float canvasX) const {
    const Text* t = textComponent.Get();
    if (t == nullptr) {
        return _caret;
    }
    auto parts = utf8::Split(_text);
    if (contentType == ContentType::Password) {
        std::fill(parts.begin(), parts.end(), std::string("*"));
    }
    TextMeasurer& m = Text::Measurer();
    Rect rect = t->GetNode().WorldRect();
    float scale = t->GetNode().OwnSpace().scale.x;
    float width = m.Advance(utf8::Join(parts), t->style) * scale;
    float left = rect.x;
    switch (t->style.align) {
        case TextAlign::UpperCenter:
        case TextAlign::MiddleCenter:
        case TextAlign::LowerCenter:
            // A text 80 wide centred in a rectangle 200 wide starts 60 from its left edge.
            left += (rect.width - width) / 2;
            break;
        case TextAlign::UpperRight:
        case TextAlign::MiddleRight:
        case TextAlign::LowerRight:
            left += rect.width - width;
            break;
        default:
            break;
    }
    int best = 0;
    float bestDistance = std::abs(canvasX - left);
    for (size_t i = 1; i <= parts.size(); ++i) {
        float x = left + m.Advance(utf8::Join(parts, 0, i), t->style) * scale;
        if (std::abs(canvasX - x) < bestDistance) {
            bestDistance = std::abs(canvasX - x);
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool InputField::Accepts(char32_t c, size_t at) const {
    // Control characters are settled before the content type is looked at, so a line break depends
    // on multiLine alone.
    if (c < 0x20 || c == 0x7F) {
        return multiLine && c == '\n';
    }
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
            // Position 0 is not enough by itself: a second minus typed in front of the first would
            // pass, so the text is searched too.
            return (c >= '0' && c <= '9') ||
                   (c == '-' && at == 0 && _text.find('-') == std::string::npos);
        case ContentType::EmailAddress: {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                return true;
            if (c == '@')
                return _text.find('@') == std::string::npos;
            static constexpr std::u32string_view allowed = U"!#$%&'*+-/=?^_`{|}~.";
            return allowed.find(c) != std::u32string_view::npos;
        }
    }
    return false;
}

void InputField::Insert(const std::string& text) {
    auto parts = utf8::Split(_text);
    std::string before = _text;
    size_t at = static_cast<size_t>(std::clamp(_caret, 0, static_cast<int>(parts.size())));
    for (auto& cp : utf8::Split(text)) {
        // A full field drops the rest of the input, whereas a refused code point is merely
        // skipped: "1a2" pasted into an empty integer field gives "12".
        if (characterLimit > 0 && static_cast<int>(parts.size()) >= characterLimit) {
            break;
        }
        if (!Accepts(utf8::Decode(cp), at)) {
            continue;
        }
        parts.insert(parts.begin() + static_cast<long>(at), cp);
        // Accepts searches the stored text, so it must be current for the next code point: "a@b@c"
        // pasted into an empty e-mail field becomes "a@bc".
        _text = utf8::Join(parts);
        ++at;
    }
    _text = utf8::Join(parts);
    _caret = static_cast<int>(at);
    if (_text != before) {
        OnValueChanged.Raise(_text);
    }
}

void InputField::OnTextInput(const std::string& text) {
    if (_focused && interactable) {
        Insert(text);
    }
}

void InputField::OnKey(const std::string& key, bool ctrl) {
    if (!_focused) {
        return;
    }
    auto parts = utf8::Split(_text);
    int count = static_cast<int>(parts.size());
    if (ctrl && (key == "V" || key == "v")) {
        // Pasting takes the same path as typing, so the limit and the content type hold for it
        // too.
        Insert(Clipboard::Get());
    } else if (ctrl && (key == "C" || key == "c")) {
        if (contentType != ContentType::Password) {
            Clipboard::Set(_text);
        }
    } else if (key == "Backspace") {
        if (_caret > 0) {
            parts.erase(parts.begin() + (_caret - 1));
            --_caret;
            _text = utf8::Join(parts);
            OnValueChanged.Raise(_text);
        }
    } else if (key == "Delete") {
        if (_caret < count) {
            parts.erase(parts.begin() + _caret);
            _text = utf8::Join(parts);
            OnValueChanged.Raise(_text);
        }
    } else if (key == "Left") {
        _caret = std::max(0, _caret - 1);
    } else if (key == "Right") {
        _caret = std::min(count, _caret + 1);
    } else if (key == "Home") {
        _caret = 0;
    } else if (key == "End") {
        _caret = count;
    } else if (key == "Return" || key == "Keypad Enter") {
        if (multiLine) {
            Insert("\n");
        } else {
            OnSubmit.Raise(_text);
            DeactivateInputField();
        }
    } else if (key == "Escape") {
        DeactivateInputField();
    }
}

void InputField::LateUpdate() {
    bool empty = _text.empty();
    if (auto* p = placeholder.Get()) {
        p->SetEnabled(empty && !_focused);
    }
    if (auto* t = textComponent.Get()) {
        t->text = DisplayText();
    }
}

}  // namespace engine::ui
