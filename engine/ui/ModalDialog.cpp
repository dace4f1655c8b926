/*
 * Builds a dialog by instantiating a template prefab under the component's node, filling the parts
 * its ModalDialogView points to, and wiring each button slot to a handler. Control returns later
 * through that handler, which runs the caller's callback and then Close, so Show itself never
 * waits for an answer. Awake and OnDestroy keep the engine's live instance up to date, and that is
 * what Instance reads.
 */
#include "engine/ui/ModalDialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LiveInstance.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {

// Sizes the body's parent panel to the body's text, keeping the room the body's offsets leave
// for the rest of the panel. Only for a body stretched over a panel of a fixed size.
void FitPanelToBody(Text& body, float maxHeight) {
    // With the body's anchors at 0..1, its sizeDelta is the negated room its offsets leave, and
    // with the panel's anchors equal, the panel's sizeDelta is its size. For a panel 600 wide and
    // a body sizeDelta of (-40, -160), the text is measured at width 560; a height of 90 gives a
    // panel of 160 + 90 = 250, while 400 would give 560 and is cut to a maxHeight of 500.
    Node& bodyNode = body.GetNode();
    Node* panel = bodyNode.Parent();
    const RectTransform& rect = bodyNode.Rect();
    if (panel == nullptr || rect.anchorMin != Vec2{0, 0} || rect.anchorMax != Vec2{1, 1} ||
        panel->Rect().anchorMin != panel->Rect().anchorMax) {
        Log::Error(
            "[ModalDialog]: fitPanelUpTo needs a body stretched over a panel of a fixed size; "
            "the panel keeps its size.");
        return;
    }
    RectTransform& panelRect = panel->Rect();
    float width = panelRect.sizeDelta.x + rect.sizeDelta.x;
    float around = -rect.sizeDelta.y;
    panelRect.sizeDelta.y = std::min(maxHeight, around + body.Measure(width).height);
}

}  // namespace

ModalDialog* ModalDialog::Instance() {
    return LiveInstance<ModalDialog>::In(Engine::CurrentOrNull());
}

ModalDialog* ModalDialog::Instance(const Engine& engine) {
    return LiveInstance<ModalDialog>::In(&engine);
}

void ModalDialog::Awake() {
    LiveInstance<ModalDialog>::Set(GetEngine(), *this);
    // Find may yield null, so the component also works in an engine without a UiSystem. A node
    // with a parent is left alone, since only roots are layered.
    if (auto* ui = GetEngine().Find<UiSystem>();
        ui != nullptr && keepOnTop && GetNode().Parent() == nullptr) {
        ui->AddTopLayer(GetNode());
    }
}

void ModalDialog::OnDestroy() {
    // Clears the slot only while it still points here, so destroying an older instance leaves a
    // newer one registered.
    LiveInstance<ModalDialog>::Forget(GetEngine(), *this);
}

Handle<Node> ModalDialog::Show(const ModalDialogData& data) {
    return Show(DefaultTemplate, data);
}

Handle<Node> ModalDialog::Show(std::string_view templateId, const ModalDialogData& data) {
    auto found = templates.find(std::string(templateId));
    if (found == templates.end()) {
        Log::Error(fmt::format(
            "[ModalDialog]: no dialog template has the identifier \"{}\"; no dialog is shown.",
            templateId));
        return {};
    }
    auto built = PrefabLoader::Of(GetEngine()).Instantiate(found->second, GetNode());
    if (!built) {
        Log::Error(fmt::format("[ModalDialog]: the template \"{}\" cannot be built: {}", templateId,
                               built.Message()));
        return {};
    }
    Node& dialog = **built;
    dialog.SetName(fmt::format("Dialog{}", dialog.InstanceId()));
    auto* view = dialog.GetComponent<ModalDialogView>();
    if (view == nullptr) {
        Log::Error(fmt::format(
            "[ModalDialog]: the template \"{}\" has no ModalDialogView; no dialog is shown.",
            templateId));
        // The instantiated node already hangs under this one and is destroyed only at the end of
        // the frame, so it is hidden to keep it off the screen until then.
        GetEngine().Destroy(dialog);
        dialog.SetActive(false);
        return {};
    }
    if (auto* t = view->title.Get())
        t->SetText(data.title);
    if (auto* b = view->body.Get()) {
        // The text must be set before the panel is fitted, because fitting measures the body's
        // current text.
        b->SetText(data.body);
        if (view->fitPanelUpTo > 0)
            FitPanelToBody(*b, view->fitPanelUpTo);
    }

    size_t slots = view->buttonSlots.size();
    if (data.buttons.size() > slots) {
        Log::Error(fmt::format(
            "[ModalDialog]: the template \"{}\" has {} button slots, but {} buttons were given; "
            "the rest are not shown.",
            templateId, slots, data.buttons.size()));
    }
    // The handler holds handles, not pointers, because the callback it runs may destroy the dialog
    // or this component. It also copies onClick and closeOnClick, so the caller's data need not
    // outlive Show.
    Handle<Node> dialogHandle(&dialog);
    Handle<ModalDialog> self(this);
    for (size_t i = 0; i < slots; ++i) {
        Button* slot = view->buttonSlots[i].Get();
        if (slot == nullptr)
            continue;
        // With three slots and two buttons, the slot at index 2 is hidden here.
        if (i >= data.buttons.size()) {
            slot->GetNode().SetActive(false);
            continue;
        }
        const ModalDialogButton& button = data.buttons[i];
        slot->GetNode().SetActive(true);
        if (auto* label = slot->GetNode().GetComponentInChildren<Text>()) {
            label->SetText(button.label);
        }
        // The button dies with the dialog, and the handler with the button.
        slot->OnClick.AddForever(
            [dialogHandle, self, onClick = button.onClick, close = button.closeOnClick] {
                if (onClick)
                    onClick();
                // Checked after the callback, which may already have closed the dialog.
                if (close && dialogHandle && self) {
                    self->Close(*dialogHandle);
                }
            });
    }
    return dialogHandle;
}

void ModalDialog::Close(Node& dialog) {
    // Makes a second Close in the same frame harmless, for instance when a callback closes its own
    // dialog and closeOnClick then does so again.
    if (dialog.DestroyPending()) {
        return;
    }
    // Hidden at once, so that it takes no second tap before it is gone at the end of the frame.
    dialog.SetActive(false);
    GetEngine().Destroy(dialog);
}

int ModalDialog::OpenCount() const {
    int count = 0;
    for (auto& child : GetNode().Children()) {
        // Closed dialogs stay among the children until the end of the frame, so they are skipped.
        // Children without a ModalDialogView are other content and do not count.
        if (!child->DestroyPending() && child->GetComponent<ModalDialogView>() != nullptr) {
            ++count;
        }
    }
    return count;
}

}  // namespace engine::ui
