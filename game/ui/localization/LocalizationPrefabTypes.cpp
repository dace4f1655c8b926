/*
 * Teaches a prefab loader to build the two localisation components and fill their public fields
 * from prefab data. Each name is checked first, so a type already registered under it stays in
 * place.
 */
#include "game/ui/localization/LocalizationPrefabTypes.h"

#include "engine/ui/PrefabLoader.h"
#include "game/ui/localization/UILanguageSwitchSimple.h"
#include "game/ui/localization/UILocalizedTMP.h"

namespace talebound {

void RegisterLocalizationPrefabTypes(engine::ui::PrefabLoader& loader) {
    if (!loader.IsRegistered("UILocalizedTMP")) {
        loader.Register<UILocalizedTMP>(
            "UILocalizedTMP",
            [](UILocalizedTMP& c, engine::ui::FieldReader& f) { f.String("key", c.key); });
    }
    if (!loader.IsRegistered("UILanguageSwitchSimple")) {
        loader.Register<UILanguageSwitchSimple>(
            "UILanguageSwitchSimple", [](UILanguageSwitchSimple& c, engine::ui::FieldReader& f) {
                f.Ref("valueText", c.valueText);
                // Labels and codes are matched by index, so both lists need the same order and
                // length.
                f.StringList("labels", c.labels);
                f.StringList("codes", c.codes);
                f.Ref("multiSwitch", c.multiSwitch);
            });
    }
}

}  // namespace talebound
