/*
 * Runs a screen for trying on items, using a ring of dummies that are each a full heroine
 * presenter. Init builds the dummies, button bindings and reusable tweens once; Show then copies
 * the stage heroine's outfit or the given start items onto the dummies. Each pick goes through
 * SetItemInfo, which dresses the next dummy and slides it in while the old one slides out. After
 * every change the outfit is read back from the dummy in front, and CompleteSelect puts that
 * outfit on the stage heroine and hands it to the story.
 */
#include "game/character/screens/BaseChangeItemScreen.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/PrefabLoader.h"
#include "game/narrative/choices/ChapterPort.h"

namespace talebound {

// Gives null both when no story is attached and when the story has no heroine on stage, so callers
// need one test.
MainCharacterController* StageHeroineOf(engine::Engine& engine) {
    ChapterBookkeeping* story = ChapterPort::Of(engine).story;
    return story != nullptr ? story->StageHeroine() : nullptr;
}

void BaseChangeItemScreen::Awake() {
    Init();
}

void BaseChangeItemScreen::Init() {
    // Both Awake and Show call this, and whichever comes first does the work. A second pass would
    // add more dummies and double the button subscriptions.
    if (_isInited) {
        return;
    }
    _isInited = true;
    engine::TweenManager& tweens = engine::TweensOf(GetEngine());
    if (engine::Node* panel = baseItemScreen.Get()) {
        // Read before anything moves the panel, since this is the shown position that later moves
        // are measured from.
        _startPosition = panel->Rect().anchoredPosition;
    }
    if (engine::Node* parent = baseDummy.Get(); parent != nullptr && !dummyPrefab.empty()) {
        auto& prefabs = engine::ui::PrefabLoader::Of(GetEngine());
        for (int i = 0; i < dummyCount; ++i) {
            auto made = prefabs.Instantiate(dummyPrefab, *parent);
            auto* dummy = made ? (*made)->GetComponent<MainCharacterController>() : nullptr;
            if (dummy == nullptr) {
                engine::Log::Error(
                    fmt::format("[ItemScreen] no dummy from {}: {}", dummyPrefab,
                                made ? "no MainCharacterController" : made.Message()));
                // One failure ends the loop, as the same prefab would be tried again. The dummies
                // already made stay in use.
                break;
            }
            dummy->GetNode().SetName(fmt::format("Dummy{}", i));
            dummy->GetNode().Rect().anchoredPosition = {0, 0};
            dummy->GetNode().SetActive(true);
            dummy->Init();
            dummy->ForceFade(0);
            _dummies.emplace_back(dummy);
            // One slide is added per dummy, so that an index into _dummies is also valid in
            // _slides.
            _slides.emplace_back();
        }
    }
    GetNode().SetActive(false);
    if (auto* name = itemNameText.Get()) {
        name->SetText("");
    }
    _currentDummyIndex = 0;
    auto bind = [this](engine::ui::Button* button, std::function<void()> action) {
        if (button != nullptr) {
            _buttons.push_back(button->OnClick.Subscribe(std::move(action)));
        }
    };
    bind(leftButton.Get(), [this] { SetItemInfo(GetPrevItem()); });
    bind(rightButton.Get(), [this] { SetItemInfo(GetNextItem()); });
    bind(showButton.Get(), [this] { ShowItemSelect(true); });
    bind(hideButton.Get(), [this] { ShowItemSelect(false); });
    if (auto* strip = cardStrip.Get()) {
        // Picks from the card strip reach OnPickEntry, while the arrow buttons call SetItemInfo
        // directly.
        _cardPick = strip->OnPick.Subscribe([this](const ISelectableInfo* entry) {
            if (entry != nullptr) {
                OnPickEntry(entry);
            }
        });
    }

    if (engine::Node* panel = baseItemScreen.Get()) {
        // Created paused and kept, so that ShowItemSelect can send the same tween to a new target
        // each time.
        _showTweener = engine::Tweens::MoveAnchored(tweens, *panel, _startPosition, 0.3)
                           .SetEase(engine::Ease::OutQuad)
                           .Keep()
                           .Pause();
    }
    if (engine::ui::Text* name = itemNameText.Get()) {
        engine::Handle<engine::ui::Text> text(name);
        auto alpha = [text] { return text ? text->color.a : 0.0f; };
        auto setAlpha = [text](float a) {
            if (text) {
                text->color.a = a;
            }
        };
        // The label fades out for 0.2 s, changes its text while invisible, then fades in for 0.2
        // s, 0.4 s in all. It is kept so that each selection can restart it.
        _changeTextTween =
            tweens.NewSequence()
                .Append(engine::Tweens::Fade(tweens, alpha, setAlpha, 0.0f, 0.2, name).From(1.0f))
                .AppendCallback([this] {
                    // The name is read when the callback runs, so a restart shows the latest
                    // _currentItemName.
                    if (auto* label = itemNameText.Get()) {
                        label->SetText(_currentItemName);
                    }
                })
                .Append(engine::Tweens::Fade(tweens, alpha, setAlpha, 1.0f, 0.2, name).From(0.0f))
                .SetTarget(*this)
                .Keep()
                .Pause();
    }
    // Runs once, after the dummies, bindings and tweens exist, so a derived screen can use them
    // here.
    OnInit();
}

MainCharacterController* BaseChangeItemScreen::CurrentDummy() const {
    if (_dummies.empty()) {
        return nullptr;
    }
    // The modulo keeps the index within the ring; the empty case is handled above because it would
    // divide by zero.
    return _dummies[static_cast<size_t>(_currentDummyIndex) % _dummies.size()].Get();
}

// Records one outfit in three forms. SelectedItems points into the dummy's slots, while
// CurrentItems holds copies that stay as they are when the dummy changes. Call it again after
// dressing a dummy, or CurrentItems and CurrentSkin go stale.
void BaseChangeItemScreen::TakeOutfitFrom(const MainCharacterController& dummy) {
    SelectedItems = dummy.GetAllSelectedItems();
    CurrentItems = dummy.GetSelectedItems();
    CurrentSkin = dummy.Skin();
}

void BaseChangeItemScreen::Show(const std::vector<ItemInfo>& startItems) {
    Init();
    if (auto* button = showButton.Get()) {
        button->GetNode().SetActive(false);
    }
    if (auto* button = hideButton.Get()) {
        button->GetNode().SetActive(true);
    }
    if (engine::Node* panel = baseItemScreen.Get()) {
        // A move still running would pull the panel away from the position set next.
        _showTweener.Pause();
        panel->Rect().anchoredPosition = _startPosition;
    }
    if (MainCharacterController* heroine = StageHeroineOf(GetEngine())) {
        TakeOutfitFrom(*heroine);
    } else {
        SelectedItems.clear();
        CurrentItems.clear();
        CurrentSkin = nullptr;
    }
    // The outfit is copied before any dummy changes: SelectedItems may point into one of them.
    std::vector<ItemInfo> wornItems = CurrentItems;
    const CharacterSkinSetting* wornSkin = CurrentSkin;
    // All dummies are dressed, not just the front one, so whichever slides in next starts from
    // this outfit.
    for (auto& handle : _dummies) {
        MainCharacterController* dummy = handle.Get();
        if (dummy == nullptr) {
            continue;
        }
        dummy->ForceFade(0);
        if (!startItems.empty()) {
            dummy->SetItems(startItems);
            // A dummy that has never worn a skin shows the heroine's, so the preview has a body.
            if (dummy->Skin() == nullptr) {
                dummy->SetSkin(wornSkin);
            }
        } else {
            dummy->SetItems(wornItems);
            dummy->SetSkin(wornSkin);
        }
    }
    MainCharacterController* current = CurrentDummy();
    if (current != nullptr) {
        // From here the selection points into the front dummy, so GetStartItem chooses among what
        // that dummy wears.
        TakeOutfitFrom(*current);
    }
    const ISelectableInfo* startItem = GetStartItem(SelectedItems);
    if (auto* name = itemNameText.Get()) {
        // The paused text change can't overwrite the name or alpha set here.
        _changeTextTween.Pause();
        name->color.a = 1;
        name->SetText(startItem != nullptr ? startItem->GetName() : std::string());
    }
    if (current != nullptr) {
        if (const auto* item = dynamic_cast<const ItemInfo*>(startItem)) {
            current->SetItem(*item);
        } else if (const auto* skin = dynamic_cast<const CharacterSkinSetting*>(startItem)) {
            current->SetSkin(skin);
        }
        // Needs no modulo: a current dummy exists, and SwitchDummy keeps the index below the
        // ring's size.
        auto index = static_cast<size_t>(_currentDummyIndex);
        // A slide left over from the last selection would carry the dummy away from the centre.
        _slides[index].Kill();
        current->ForceFade(1);
        current->GetNode().SetAsLastSibling();
        if (engine::Node* center = centerPosition.Get()) {
            current->GetNode().Rect().anchoredPosition = center->Rect().anchoredPosition;
        }
        // Read again because the start item may just have changed the outfit.
        TakeOutfitFrom(*current);
    }
    OnSelectItem(startItem);
    if (auto* strip = cardStrip.Get()) {
        strip->Select(startItem);
    }
}

// Gives the normal-emotion picture of the chosen skin, or of the stage heroine's when none is
// chosen, and an empty string when neither exists. The hide flags are required by GetSkin but not
// used here.
std::string BaseChangeItemScreen::FacePicture() {
    const CharacterSkinSetting* skin = CurrentSkin;
    if (skin == nullptr) {
        if (MainCharacterController* heroine = StageHeroineOf(GetEngine())) {
            skin = heroine->Skin();
        }
    }
    bool hideItems = false;
    bool hideHair = false;
    return skin != nullptr ? skin->GetSkin(EmotionType::Normal, hideItems, hideHair)
                           : std::string();
}

void BaseChangeItemScreen::SetItemInfo(const ISelectableInfo* item) {
    if (item == nullptr) {
        return;
    }
    // Set before the restart, because the text tween reads it halfway through.
    _currentItemName = item->GetName();
    _changeTextTween.Restart();
    if (const auto* entry = dynamic_cast<const ItemInfo*>(item)) {
        SwitchItem(*entry);
    } else if (const auto* skin = dynamic_cast<const CharacterSkinSetting*>(item)) {
        SwitchSkin(*skin);
    }
    OnSelectItem(item);
    if (auto* strip = cardStrip.Get()) {
        strip->Select(item);
    }
}

void BaseChangeItemScreen::SwitchItem(const ItemInfo& item) {
    // The entry may point into a dummy that the switch dresses: the lambda keeps its own copy.
    SwitchDummy([item = ItemInfo(item)](MainCharacterController& dummy) { dummy.SetItem(item); });
}

void BaseChangeItemScreen::SwitchSkin(const CharacterSkinSetting& skin) {
    const CharacterSkinSetting* chosen = &skin;
    SwitchDummy([chosen](MainCharacterController& dummy) { dummy.SetSkin(chosen); });
}

// Moves one dummy to a target and starts its fade when the move starts. With no `from` it leaves
// from where it stands, which suits the outgoing dummy. Its earlier slide is killed first, so
// quick repeated picks don't leave two moves on one node.
void BaseChangeItemScreen::Slide(size_t dummy, engine::Node* from, engine::Node& to, float delay,
                                 float seconds, float alpha, float fadeSeconds) {
    MainCharacterController* target = _dummies[dummy].Get();
    if (target == nullptr) {
        return;
    }
    _slides[dummy].Kill();
    engine::Node& node = target->GetNode();
    if (from != nullptr) {
        node.Rect().anchoredPosition = from->Rect().anchoredPosition;
    }
    engine::Handle<MainCharacterController> handle(target);
    _slides[dummy] = engine::Tweens::MoveAnchored(engine::TweensOf(GetEngine()), node,
                                                  to.Rect().anchoredPosition, seconds)
                         .SetEase(engine::Ease::OutQuad)
                         .SetDelay(delay)
                         .OnStart([handle, alpha, fadeSeconds] {
                             if (handle) {
                                 handle->Fade(alpha, fadeSeconds);
                             }
                         });
}

void BaseChangeItemScreen::SwitchDummy(
    const std::function<void(MainCharacterController&)>& action) {
    if (_dummies.empty()) {
        return;
    }
    size_t oldIndex = static_cast<size_t>(_currentDummyIndex) % _dummies.size();
    // Steps round the ring: with two dummies the index goes 0, 1, 0. With one it stays 0, and the
    // second Slide call replaces the first.
    _currentDummyIndex = static_cast<int>((oldIndex + 1) % _dummies.size());
    auto newIndex = static_cast<size_t>(_currentDummyIndex);
    MainCharacterController* oldDummy = _dummies[oldIndex].Get();
    MainCharacterController* newDummy = _dummies[newIndex].Get();
    if (oldDummy == nullptr || newDummy == nullptr) {
        return;
    }
    if (engine::Node* hide = hidePosition.Get()) {
        Slide(oldIndex, nullptr, *hide, hideDelay, hideMoveDuration, 0, hideFadeDuration);
    }
    if (engine::Node* center = centerPosition.Get()) {
        Slide(newIndex, showPosition.Get(), *center, showDelay, showMoveDuration, 1,
              showFadeDuration);
    }
    // The last sibling is drawn on top, so the incoming dummy covers the outgoing one.
    newDummy->GetNode().SetAsLastSibling();
    // Starts invisible; the fade begun by its slide brings it to full alpha.
    newDummy->ForceFade(0);
    if (oldDummy != newDummy) {
        // The new dummy first takes over the old one's outfit, then the action changes one part of
        // it. This way earlier choices carry over from dummy to dummy.
        newDummy->SetItems(oldDummy->GetAllSelectedItems());
    }
    action(*newDummy);
    // Moves SelectedItems to the new dummy's slots; the old dummy will be dressed again on a later
    // switch.
    TakeOutfitFrom(*newDummy);
}

void BaseChangeItemScreen::ShowItemSelect(bool show) {
    if (auto* button = showButton.Get()) {
        button->GetNode().SetActive(!show);
    }
    if (auto* button = hideButton.Get()) {
        button->GetNode().SetActive(show);
    }
    OnShowScreen(show);
    // Counted from the fixed start position, not the current one, so repeated presses don't add
    // up. With a start y of 40 and downToHide of -600, the panel goes to -560 and back to 40.
    engine::Vec2 target = _startPosition;
    if (!show) {
        target.y += downToHide;
    }
    _showTweener.Retarget(target);
}

void BaseChangeItemScreen::CompleteSelect() {
    MainCharacterController* heroine = StageHeroineOf(GetEngine());
    if (heroine == nullptr) {
        return;
    }
    heroine->SetItems(SelectedItems);
    if (ChapterBookkeeping* story = ChapterPort::Of(GetEngine()).story) {
        // The story gets what the heroine wears after the change, not SelectedItems, so its
        // pointers refer to the stage heroine's slots and not to a dummy's.
        story->SetItems(heroine->GetAllSelectedItems());
    }
}

void BaseChangeItemScreen::Hide() {
    if (auto* strip = cardStrip.Get()) {
        strip->Clear();
    }
    GetNode().SetActive(false);
}

void BaseChangeItemScreen::OnDestroy() {
    // The tweens are held by this screen and the text sequence calls back into it, so they are
    // stopped before it goes away.
    for (auto& slide : _slides) {
        slide.Kill();
    }
    _showTweener.Kill();
    _changeTextTween.Kill();
}

}  // namespace talebound
