#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/flow/MenuDialog.h"
#include "game/character/screens/ChangeItemScreen.h"
#include "game/character/screens/SelectItemScreen.h"
#include "game/narrative/dialogs/DropdownSayDialog.h"
#include "game/narrative/dialogs/InputNameWindow.h"
#include "game/narrative/dialogs/SimpleMessageDialog.h"
#include "game/narrative/screens/EndScreen.h"
#include "game/narrative/screens/StatsScreen.h"
#include "game/story/controller/StoryDiamondCountUI.h"
#include "game/story/controller/StoryMenuController.h"

namespace talebound {

class MainCharacterController;

// The chapter's own interface: its say, menu and message dialogs, the name window, the item
// screens, the stats and end screens, the diamond counter and the slide-in menu. It sets them up
// for the chapter and routes the slide-in menu's buttons.
class StoryUIController : public engine::Component {
public:
    // Configured.
    engine::Handle<engine::Node> baseContent;
    engine::Handle<engine::flow::MenuDialog> menuDialog;
    engine::Handle<DropdownSayDialog> leftDialog;
    engine::Handle<DropdownSayDialog> rightDialog;
    engine::Handle<DropdownSayDialog> centerDialog;
    engine::Handle<SimpleMessageDialog> parameterDialog;
    engine::Handle<SimpleMessageDialog> upperDialog;
    engine::Handle<talebound::InputNameWindow> inputNameWindow;
    engine::Handle<talebound::ChangeItemScreen> changeItemScreen;
    engine::Handle<talebound::SelectItemScreen> selectItemScreen;
    engine::Handle<StoryDiamondCountUI> diamondCountUI;
    engine::Handle<StoryMenuController> storyMenu;
    engine::Handle<talebound::StatsScreen> statsScreen;
    engine::Handle<talebound::EndScreen> endScreen;

    engine::Event<> OnMainMenu;

    engine::flow::MenuDialog* MenuDialog() const { return menuDialog.Get(); }
    DropdownSayDialog* LeftDialog() const { return leftDialog.Get(); }
    DropdownSayDialog* CenterDialog() const { return centerDialog.Get(); }
    DropdownSayDialog* RightDialog() const { return rightDialog.Get(); }
    SimpleMessageDialog* ParameterDialog() const { return parameterDialog.Get(); }
    SimpleMessageDialog* UpperDialog() const { return upperDialog.Get(); }
    talebound::InputNameWindow* InputNameWindow() const { return inputNameWindow.Get(); }
    talebound::ChangeItemScreen* ChangeItemScreen() const { return changeItemScreen.Get(); }
    talebound::SelectItemScreen* SelectItemScreen() const { return selectItemScreen.Get(); }
    StoryDiamondCountUI* DiamondCountUI() const { return diamondCountUI.Get(); }
    talebound::StatsScreen* StatsScreen() const { return statsScreen.Get(); }
    talebound::EndScreen* EndScreen() const { return endScreen.Get(); }

    // Sets everything up for the chapter; `heroine` is whose stats the screens list.
    void Init(const std::string& endScreenBackground, MainCharacterController* heroine);
    void MainMenuClick();
    void ShowStatScreen();
    void ShowChangeItemsScreen();
    // Something outside the chapter that takes taps lies over the middle of its interface (the
    // story's loading screen while it still covers the chapter, a modal, the screen transition).
    // A screen that waits for the player opens once nothing covers it.
    bool IsCovered() const;

protected:
    void Update() override;

private:
    float _lastBannerHeight = 0;
    engine::Subscription _mainMenu;
    engine::Subscription _stats;
    engine::Subscription _items;
};

}  // namespace talebound
