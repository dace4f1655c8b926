#include "engine/flow/widgets/SayDialogWidgets.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::flow {

void SayDialogWidgets::Bind(SayDialog& dialog) {
    _dialog = Handle<SayDialog>(dialog);
    dialog.SetView(this);
    if (auto* button = clickArea.Get()) {
        Handle<SayDialog> target = _dialog;
        _tap = button->OnClick.Subscribe([target] {
            if (target) {
                target->Tap();
            }
        });
    }
}

void SayDialogWidgets::OnDestroy() {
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
    _oneLineHeights.assign(optionButtons.size(), -1);
    for (size_t i = 0; i < optionButtons.size(); ++i) {
        auto* button = optionButtons[i].Get();
        if (button == nullptr) {
            continue;
        }
        if (auto* element = button->GetNode().GetComponent<ui::LayoutElement>()) {
            _oneLineHeights[i] = element->preferredHeight;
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
        bool shown = i < options.size() && options[i].active;
        button->GetNode().SetActive(shown);
        if (!shown) {
            continue;
        }
        button->interactable = options[i].interactable;
        if (auto* label = button->GetNode().GetComponentInChildren<ui::Text>()) {
            label->style.richText = true;
            label->SetText(TagsToRichText(options[i].text));
            if (i < _oneLineHeights.size() && _oneLineHeights[i] >= 0) {
                FitToLabel(*button, *label, _oneLineHeights[i]);
            }
        }
    }
}

// A label that wraps makes its button taller by its lines after the first, so that no line runs
// out of the button and the buttons under it move down.
void MenuDialogWidgets::FitToLabel(ui::Button& button, const ui::Text& label, float oneLineHeight) {
    auto* element = button.GetNode().GetComponent<ui::LayoutElement>();
    if (element == nullptr) {
        return;
    }
    ui::TextMetrics lines = label.Measure();
    element->preferredHeight = oneLineHeight + std::max(0.0f, lines.height - lines.firstLineHeight);
}

}  // namespace engine::flow
