#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SayDialog.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace engine::flow {

// Draws a say dialog with the UI's widgets: the speaker's name and the typed text (in the rich-text
// markup the text widget reads), the dialog's fade on a canvas group, and taps on a click area.
// Put it on the dialog's node, set the widgets, then Bind.
class SayDialogWidgets : public Component, public SayDialogView {
public:
    Handle<ui::Text> nameText;
    Handle<ui::Text> storyText;
    Handle<ui::CanvasGroup> canvasGroup;
    Handle<ui::Button> clickArea;

    // Becomes the dialog's view and sends the click area's taps to it.
    void Bind(SayDialog& dialog);

    void OnNameChanged(const std::string& name, Color color) override;
    void OnTextChanged(const std::vector<TextSpan>& visible) override;
    void OnAlphaChanged(float alpha) override;

protected:
    void OnDestroy() override;

private:
    Handle<SayDialog> _dialog;
    Subscription _tap;
};

// Draws a menu dialog's cached options on buttons, one per option, each with a label text in it
// or below it. A shown option's button is active; an option that cannot be chosen is not
// interactable. Put it on the menu's node, set the buttons, then Bind.
class MenuDialogWidgets : public Component, public MenuDialogView {
public:
    std::vector<Handle<ui::Button>> optionButtons;
    // A label too long for one line is set smaller, down to this size, before it wraps; 0 keeps
    // labels at their own size.
    float smallestLabelSize = 0;

    void Bind(MenuDialog& dialog);
    void OnOptionsChanged(const std::vector<MenuOption>& options) override;

protected:
    void OnDestroy() override;

private:
    // A button as configured: its layout height (-1 without a layout element), the height of an
    // option whose label takes one line, and its label's text size.
    struct ButtonLook {
        float oneLineHeight = -1;
        float labelSize = 0;
    };

    void FitLabel(ui::Button& button, ui::Text& label, const ButtonLook& look) const;

    Handle<MenuDialog> _dialog;
    std::vector<Subscription> _clicks;
    std::vector<ButtonLook> _looks;
};

}  // namespace engine::flow
