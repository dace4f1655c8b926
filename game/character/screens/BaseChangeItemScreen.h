#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/character/model/CharacterSkinSetting.h"
#include "game/character/model/ItemInfo.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/character/screens/ItemCardStrip.h"

namespace talebound {

// What the item screens share: previews of the heroine ("dummies") that slide in and out while
// the player browses, the name line that cross-fades, the arrows, the panel that slides down out
// of the way, and the confirmation that dresses the heroine on stage and stores her outfit.
class BaseChangeItemScreen : public engine::Component {
public:
    // Configured.
    std::string dummyPrefab;  // a prefab with a MainCharacterController
    engine::Handle<engine::Node> baseDummy;
    int dummyCount = 3;
    float showDelay = 0;
    float showMoveDuration = 0.4f;
    float showFadeDuration = 0.4f;
    float hideDelay = 0;
    float hideMoveDuration = 0.4f;
    float hideFadeDuration = 0.4f;
    engine::Handle<engine::Node> showPosition;
    engine::Handle<engine::Node> centerPosition;
    engine::Handle<engine::Node> hidePosition;
    engine::Handle<engine::ui::Text> itemNameText;
    engine::Handle<engine::ui::Button> leftButton;
    engine::Handle<engine::ui::Button> rightButton;
    engine::Handle<engine::Node> baseItemScreen;
    float downToHide = -510;
    engine::Handle<engine::ui::Button> showButton;
    engine::Handle<engine::ui::Button> hideButton;
    // The cards of the entries browsed, under the heroine; optional.
    engine::Handle<ItemCardStrip> cardStrip;

    // The outfit being composed (the skin last), and its parts. Point into the current dummy.
    std::vector<const ISelectableInfo*> SelectedItems;
    std::vector<ItemInfo> CurrentItems;
    const CharacterSkinSetting* CurrentSkin = nullptr;

    // Once; also when the screen is created.
    void Init();
    void Show(const std::vector<ItemInfo>& startItems);
    void SetItemInfo(const ISelectableInfo* item);
    void SwitchItem(const ItemInfo& item);
    void SwitchSkin(const CharacterSkinSetting& skin);
    void ShowItemSelect(bool show);
    // Dresses the heroine on stage in the composed outfit and stores it as the selected items.
    virtual void CompleteSelect();
    virtual void Hide();

    const std::vector<engine::Handle<MainCharacterController>>& Dummies() const { return _dummies; }
    int CurrentDummyIndex() const { return _currentDummyIndex; }
    MainCharacterController* CurrentDummy() const;

protected:
    void Awake() override;
    void OnDestroy() override;

    virtual void OnInit() = 0;
    virtual void OnShowScreen(bool show) = 0;
    virtual const ISelectableInfo* GetStartItem(
        const std::vector<const ISelectableInfo*>& selectedItems) = 0;
    virtual const ISelectableInfo* GetPrevItem() = 0;
    virtual const ISelectableInfo* GetNextItem() = 0;
    virtual void OnSelectItem(const ISelectableInfo* item) = 0;
    // A card of the strip was tapped: the screen moves to that entry and shows it.
    virtual void OnPickEntry(const ISelectableInfo* entry) = 0;
    // The face makeup cards show their makeup on: the worn skin's, else the heroine's on stage.
    std::string FacePicture();

    bool _isInited = false;

private:
    void SwitchDummy(const std::function<void(MainCharacterController&)>& action);
    void Slide(size_t dummy, engine::Node* from, engine::Node& to, float delay, float seconds,
               float alpha, float fadeSeconds);
    void TakeOutfitFrom(const MainCharacterController& dummy);

    std::vector<engine::Handle<MainCharacterController>> _dummies;
    std::vector<engine::ValueTween<engine::Vec2>> _slides;
    engine::Vec2 _startPosition{0, 0};
    engine::ValueTween<engine::Vec2> _showTweener;
    engine::Sequence _changeTextTween;
    std::string _currentItemName;
    int _currentDummyIndex = 0;
    std::vector<engine::Subscription> _buttons;
    engine::Subscription _cardPick;
};

// The heroine presenter the story's item screens dress: the stage's heroine of the open chapter.
MainCharacterController* StageHeroineOf(engine::Engine& engine);

}  // namespace talebound
