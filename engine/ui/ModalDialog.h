#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine::ui {

class Button;
class Text;

// One button of a dialog: its label, what a click does (may be empty), and whether the click
// then closes the dialog (the default).
struct ModalDialogButton {
    std::string label;
    std::function<void()> onClick;
    bool closeOnClick = true;
};

struct ModalDialogData {
    std::string title;
    std::string body;
    std::vector<ModalDialogButton> buttons;
};

// The parts of a dialog template that a dialog fills: sits on the template prefab's root.
// Each button slot's label is the first text in the slot's subtree.
class ModalDialogView final : public Component {
public:
    Handle<Text> title;
    Handle<Text> body;
    std::vector<Handle<Button>> buttonSlots;
    // When above 0, the body's parent panel takes the height its body text needs, up to this
    // height: a two-line message gets no empty band above its buttons. The body must stretch
    // over the panel (anchors 0..1), its offsets keeping the room of the title and buttons.
    float fitPanelUpTo = 0;
};

// Shows modal dialogs built from templates (prefabs with a ModalDialogView) chosen by
// identifier; "Default" is the template of Show(data). Each dialog is created under this
// component's node, so several can be open at once; nothing queues them. Slots are filled in
// button order and unused slots stay hidden; a click runs the button's callback first and then,
// when closeOnClick is set, closes and destroys the dialog.
class ModalDialog final : public Component {
public:
    static constexpr std::string_view DefaultTemplate = "Default";
    static constexpr std::string_view DefaultTemplatePrefab = "ui/engine/ModalDialog.json";

    // The live instance (the last one awoken) of the current engine, or of `engine`; or nullptr.
    static ModalDialog* Instance();
    static ModalDialog* Instance(const Engine& engine);

    // Templates by identifier, as prefab paths under the content root. A new component knows
    // "Default" as the engine's own template.
    std::map<std::string, std::string> templates{
        {std::string(DefaultTemplate), std::string(DefaultTemplatePrefab)}};
    // When the component sits on a root, that root is drawn above the screens (below the
    // transition overlay), so that dialogs stay on top of roots created later.
    bool keepOnTop = true;

    // The dialog's node, or an empty handle when none was shown (the reason is logged).
    Handle<Node> Show(const ModalDialogData& data);
    Handle<Node> Show(std::string_view templateId, const ModalDialogData& data);
    // Closes and destroys one dialog.
    void Close(Node& dialog);
    // Dialogs open now (not yet closed).
    int OpenCount() const;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine::ui
