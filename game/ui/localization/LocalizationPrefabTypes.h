#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs use UILocalizedTMP ("key") and UILanguageSwitchSimple ("valueText", "labels",
// "codes", "multiSwitch"). Registering twice is harmless.
void RegisterLocalizationPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
