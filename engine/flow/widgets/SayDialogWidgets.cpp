/*
 * Connects the say and menu dialogs to UI widgets in both directions. Bind registers the component
 * as the dialog's view and subscribes to the buttons; the dialog then reports changes through the
 * On...Changed methods, and taps go back to it as Tap or Choose. Widgets are held by handles and
 * checked before use, so one that is not set is skipped. The menu also records each button's
 * configured look, from which FitLabel works out sizes.
 */
#include "engine/flow/widgets/SayDialogWidgets.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::flow {

void SayDialogWidgets::Bind(SayDialog& dialog) {
    _dialog = Handle<SayDialog>(dialog);
    dialog.SetView(this);
    if (auto* button = clickArea.Get()) {
        // The callback holds a handle to the dialog, so a tap that comes after the dialog is gone
        // does nothing.
        Handle<SayDialog> target = _dialog;
        _tap = button->OnClick.Subscribe([target] {
            if (target) {
                target->Tap();
            }
        });
    }
}

void SayDialogWidgets::OnDestroy() {
    // Another view may have taken over the dialog since Bind; that one must stay registered.
    if (auto* dialog = _dialog.Get(); dialog != nullptr && dialog->View() == this) {
        dialog->SetView(nullptr);
    }
    _tap.Reset();
}

void SayDialogWidgets::OnNameChanged(const std::string& name, Color color) {
    if (auto* text = nameText.Get()) {
        text->SetText(name);
        text->color = color;
        text->GetNode().SetActive(!name.empty());
    }
}

void SayDialogWidgets::OnTextChanged(const std::vector<TextSpan>& visible) {
    if (auto* text = storyText.Get()) {
        // The spans are written as markup, which would show as plain characters without this.
        text->style.richText = true;
        text->SetText(SpansToRichText(visible));
    }
}

void SayDialogWidgets::OnAlphaChanged(float alpha) {
    if (auto* group = canvasGroup.Get()) {
        group->alpha = alpha;
    }
}

void MenuDialogWidgets::Bind(MenuDialog& dialog) {
    _dialog = Handle<MenuDialog>(dialog);
    dialog.SetView(this);
    _clicks.clear();
    // One look per button, empty ones included, so that both lists share an index.
    _looks.assign(optionButtons.size(), {});
    for (size_t i = 0; i < optionButtons.size(); ++i) {
        auto* button = optionButtons[i].Get();
        if (button == nullptr) {
            continue;
        }
        if (auto* element = button->GetNode().GetComponent<ui::LayoutElement>()) {
            _looks[i].oneLineHeight = element->preferredHeight;
        }
        if (auto* label = button->GetNode().GetComponentInChildren<ui::Text>()) {
            _looks[i].labelSize = label->style.size;
        }
        Handle<MenuDialog> target = _dialog;
        _clicks.push_back(button->OnClick.Subscribe([target, i] {
            if (!target) {
                return;
            }
            // The i-th button shows the i-th cached option; Choose counts shown options.
            int shown = 0;
            const auto& options = target->Options();
            for (size_t k = 0; k < i && k < options.size(); ++k) {
                shown += options[k].active ? 1 : 0;
            }
            target->Choose(shown);
        }));
    }
    // The dialog may already hold options; this draws them without waiting for a change. It must
    // follow the loop, because FitLabel needs the looks recorded there.
    OnOptionsChanged(dialog.Options());
}

void MenuDialogWidgets::OnDestroy() {
    if (auto* dialog = _dialog.Get()) {
        dialog->SetView(nullptr);
    }
    _clicks.clear();
}

void MenuDialogWidgets::OnOptionsChanged(const std::vector<MenuOption>& options) {
    for (size_t i = 0; i < optionButtons.size(); ++i) {
        auto* button = optionButtons[i].Get();
        if (button == nullptr) {
            continue;
        }
        // Buttons beyond the last option are hidden too.
        bool shown = i < options.size() && options[i].active;
        button->GetNode().SetActive(shown);
        if (!shown) {
            continue;
        }
        button->interactable = options[i].interactable;
        if (auto* label = button->GetNode().GetComponentInChildren<ui::Text>()) {
            label->style.richText = true;
            label->SetText(TagsToRichText(options[i].text));
            // Without a recorded look, as before Bind, the label keeps its size.
            if (i < _looks.size()) {
                FitLabel(*button, *label, _looks[i]);
            }
        }
    }
}

// A label too long for one line is set smaller, as far as `smallestLabelSize`. One that still
// wraps keeps its own size and makes its button taller by its lines after the first, so that no
// line runs out of the button and the buttons under it move down.
void MenuDialogWidgets::FitLabel(ui::Button& button, ui::Text& label,
                                 const ButtonLook& look) const {
    if (look.labelSize > 0) {
        // Starts from the configured size, since an earlier option may have left this label
        // smaller.
        label.style.size = look.labelSize;
        if (smallestLabelSize > 0 && label.LineCount() > 1) {
            // With a label size of 20 and a smallest size of 18, this tries 19 and 18. If both
            // wrap, the loop ends at 17, which is how the check below knows to go back to 20.
            float size = look.labelSize - 1;
            for (; size >= smallestLabelSize; size -= 1) {
                label.style.size = size;
                if (label.LineCount() == 1) {
                    break;
                }
            }
            if (size < smallestLabelSize) {
                label.style.size = look.labelSize;
            }
        }
    }
    auto* element = button.GetNode().GetComponent<ui::LayoutElement>();
    if (element == nullptr || look.oneLineHeight < 0) {
        return;
    }
    ui::TextMetrics lines = label.Measure();
    // Computed from the recorded height, so repeated calls do not add up. A button of 50 with a
    // label 60 high whose first line takes 24 becomes 86; a single line adds nothing.
    element->preferredHeight =
        look.oneLineHeight + std::max(0.0f, lines.height - lines.firstLineHeight);
}

}  // namespace engine::flow
