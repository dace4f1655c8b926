#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/ModalDialog.h"

namespace talebound {

// Modal dialogs whose title, body and button labels are localisation keys.
struct UILocalizedModal {
    static std::string L(std::string_view key);
    // A button labelled L(labelKey) that closes the dialog after its callback (which may be empty).
    static engine::ui::ModalDialogButton Btn(std::string_view labelKey,
                                             std::function<void()> onClick = {});
    template <typename... Buttons>
    static std::vector<engine::ui::ModalDialogButton> Btns(Buttons&&... buttons) {
        return {std::forward<Buttons>(buttons)...};
    }
    // Shows the "Default" template; an empty handle when there is no dialog component (logged).
    static engine::Handle<engine::Node> Show(std::string_view titleKey, std::string_view bodyKey,
                                             std::vector<engine::ui::ModalDialogButton> buttons);
    // As Show, with a body that is already text (a formatted one, say).
    static engine::Handle<engine::Node> ShowText(
        std::string_view titleKey, std::string body,
        std::vector<engine::ui::ModalDialogButton> buttons);
};

}  // namespace talebound
