#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs use the themed components: ThemeChange, Switch, MultiSwitch, ThemeButton,
// ThemeLabelLocalized and Point. A ThemeChange lists its changers as lines "token: path, path"
// where the token names theme data (see ThemeTokens) and the paths are widgets under its node.
// Registering twice is harmless.
void RegisterThemePrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
