/*
 * Builds modal dialogs from localisation keys. Texts are looked up when the dialog or button is
 * built, so the dialog component receives plain strings. Show resolves the body and leaves the
 * rest to ShowText, which resolves the title and opens the dialog.
 */
#include "game/ui/localization/UILocalizedModal.h"

#include "engine/core/Log.h"
#include "game/ui/localization/UILocalizationFormat.h"

namespace talebound {

std::string UILocalizedModal::L(std::string_view key) {
    return UILocalizationFormat::L(key);
}

engine::ui::ModalDialogButton UILocalizedModal::Btn(std::string_view labelKey,
                                                    std::function<void()> onClick) {
    return {L(labelKey), std::move(onClick), true};
}

engine::Handle<engine::Node> UILocalizedModal::Show(
    std::string_view titleKey, std::string_view bodyKey,
    std::vector<engine::ui::ModalDialogButton> buttons) {
    // The title goes on as a key because ShowText looks it up; translating it here would look it
    // up twice.
    return ShowText(titleKey, L(bodyKey), std::move(buttons));
}

engine::Handle<engine::Node> UILocalizedModal::ShowText(
    std::string_view titleKey, std::string body,
    std::vector<engine::ui::ModalDialogButton> buttons) {
    auto* dialogs = engine::ui::ModalDialog::Instance();
    if (dialogs == nullptr) {
        engine::Log::Error("UILocalizedModal: no modal dialog component to show '" +
                           std::string(titleKey) + "'");
        return {};
    }
    engine::ui::ModalDialogData data;
    data.title = L(titleKey);
    data.body = std::move(body);
    // Labels are used as given, so they must be resolved already, as Btn does.
    data.buttons = std::move(buttons);
    return dialogs->Show(data);
}

}  // namespace talebound
