#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace talebound {

// The theme toggle of the in-story menu: one tap switches between light and dark and shows the
// chosen theme's icon.
class ThemeButton final : public engine::Component {
public:
    engine::Handle<engine::ui::Image> image;
    // Index 0 for Light, 1 for Dark.
    std::vector<std::string> icon;
    // Optional: its taps call ButtonClick.
    engine::Handle<engine::ui::Button> button;

    // Reads the stored theme and shows its icon.
    void Init();
    // Stores the other theme (a number that names none stays), changes to it and shows its icon.
    void ButtonClick();
    // For bindings on controls.
    static void ChangeTheme(int indexTheme);
    int CurrentIndexTheme() const { return _currentIndexTheme; }

protected:
    void Awake() override;
    // Shows the icon of the theme in force whenever the menu that holds it comes back.
    void OnEnable() override;

private:
    void ShowIcon();

    int _currentIndexTheme = 0;
    engine::Subscription _click;
};

}  // namespace talebound
