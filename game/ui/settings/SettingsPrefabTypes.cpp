/*
 * Teaches a prefab loader to build the settings screen by tying each field name used in a prefab
 * to the member it fills.
 */
#include "game/ui/settings/SettingsPrefabTypes.h"

#include "engine/ui/PrefabLoader.h"
#include "game/ui/localization/LocalizationPrefabTypes.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/themes/ThemePrefabTypes.h"

namespace talebound {

void RegisterSettingsPrefabTypes(engine::ui::PrefabLoader& loader) {
    RegisterLocalizationPrefabTypes(loader);
    RegisterThemePrefabTypes(loader);
    // The check makes a repeated call stop before Register. The two registrations above run on
    // each call, so they have to tolerate repeats themselves.
    if (loader.IsRegistered("SettingsMenu")) {
        return;
    }
    // The quoted names are the prefab's side of the contract: renaming one here means renaming it
    // in the prefabs too, while a C++ member can be renamed freely.
    loader.Register<SettingsMenu>("SettingsMenu", [](SettingsMenu& m, engine::ui::FieldReader& f) {
        f.Ref("notifySwitch", m.notifySwitch);
        f.Ref("soundSwitch", m.soundSwitch);
        f.Ref("languageSwitch", m.languageSwitch);
        f.Ref("themeSwitch", m.themeSwitch);
        f.Ref("informationButton", m.informationButton);
        f.Ref("confidentialButton", m.confidentialButton);
        f.Ref("clearCashButton", m.clearCashButton);
        f.Ref("connectAccountButton", m.connectAccountButton);
        f.Ref("signOutButton", m.signOutButton);
        f.Ref("deleteAccountButton", m.deleteAccountButton);
        f.Ref("webButton", m.webButton);
        f.Ref("fbButton", m.fbButton);
        f.Ref("instButton", m.instButton);
        f.Ref("closeButton", m.closeButton);
        f.Ref("anim", m.anim);
        f.Float("animSeconds", m.animSeconds);
        f.String("linksFile", m.linksFile);
        f.Enum("defaultColorTheme", m.defaultColorTheme,
               {{"Light", ColorTheme::Light}, {"Dark", ColorTheme::Dark}});
    });
}

}  // namespace talebound
