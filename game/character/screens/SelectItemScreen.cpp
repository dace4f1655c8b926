/*
 * Runs the screen on which the player takes one entry from a fixed list or pays diamonds for it.
 * Show fills the list and the card strip and then hands over to the base screen; stepping or
 * picking a card moves one shared index, and OnSelectItem sets the buttons, price and diamond
 * counter for an entry. Select and buy both end in CloseScreen, which completes the choice at once
 * and hides the screen behind the transition. _closing blocks taps and picks during that time, and
 * _completeSelect becomes true again in Hide.
 */
#include "game/character/screens/SelectItemScreen.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ModalDialog.h"
#include "game/character/screens/ScreenTransition.h"
#include "game/narrative/choices/ChapterPort.h"

namespace talebound {
namespace {

// A null entry, or one that is not an ItemInfo, counts as free, because the dynamic_cast then
// gives null.
int PriceOf(const ISelectableInfo* entry) {
    const auto* item = dynamic_cast<const ItemInfo*>(entry);
    return item != nullptr ? item->Price() : 0;
}

}  // namespace

void SelectItemScreen::OnInit() {
    if (auto* button = selectButton.Get()) {
        _select = button->OnClick.Subscribe([this] { SelectItem(); });
    }
    if (auto* button = buyButton.Get()) {
        _buy = button->OnClick.Subscribe([this] { BuyItem(); });
    }
    // The cover over a buy button the player cannot pay for answers a tap with the dialog.
    if (auto* cover = blockBuy ? blockBuy->GetComponent<engine::ui::Button>() : nullptr) {
        _coverTap = cover->OnClick.Subscribe([this] { BuyItem(); });
    }
    // The node stays off until Show turns it on.
    GetNode().SetActive(false);
    engine::Node* anchor = diamondCountPosition.Get();
    engine::Node* shown = diamondCountShowPosition.Get();
    if (anchor != nullptr && shown != nullptr) {
        // Kept and paused, so that OnShowScreen can retarget this one tween for each move instead
        // of building a new one.
        _counterAnchorTween = engine::Tweens::MoveAnchored(engine::TweensOf(GetEngine()), *anchor,
                                                           shown->Rect().anchoredPosition, 0.3)
                                  .SetEase(engine::Ease::OutQuad)
                                  .Keep()
                                  .Pause();
    }
}

// GetStartItem answers from _items and _selectedIndex, so both are set before the base Show runs.
void SelectItemScreen::Show(const std::vector<const ISelectableInfo*>& itemsToSelect,
                            const std::string& message, const std::vector<ItemInfo>& startItems) {
    Init();
    _completeSelect = false;
    _closing = false;
    if (auto* text = messageText.Get()) {
        text->SetText(message);
    }
    // Copies the pointers, not the entries: the entries must outlive their use by this screen.
    _items = itemsToSelect;
    _selectedIndex = 0;
    GetNode().SetActive(true);
    if (auto* strip = cardStrip.Get()) {
        ChapterBookkeeping* story = ChapterPort::Of(GetEngine()).story;
        strip->facePicture = FacePicture();
        // True for an entry the player need not pay for: it has no price, or the story already has
        // it. Without a story, a priced entry gives false.
        strip->Show(_items, [story](const ISelectableInfo& entry) {
            const auto* item = dynamic_cast<const ItemInfo*>(&entry);
            return item == nullptr || item->Price() <= 0 ||
                   (story != nullptr && story->HasAwailableItem(entry));
        });
    }
    // Puts the counter's anchor in its shown place at once, since an earlier hide may have moved
    // it away.
    if (engine::Node* anchor = diamondCountPosition.Get();
        anchor != nullptr && diamondCountShowPosition) {
        anchor->Rect().anchoredPosition = diamondCountShowPosition->Rect().anchoredPosition;
    }
    BaseChangeItemScreen::Show(startItems);
}

// Entries are matched by pointer, so one that was not in the list given to Show changes nothing.
void SelectItemScreen::OnPickEntry(const ISelectableInfo* entry) {
    if (_closing) {
        return;
    }
    for (size_t i = 0; i < _items.size(); ++i) {
        if (_items[i] == entry && static_cast<int>(i) != _selectedIndex) {
            _selectedIndex = static_cast<int>(i);
            SetItemInfo(entry);
            return;
        }
    }
}

// The index needs no range check: Show resets it to 0 and the steps wrap it by the list size,
// which leaves the empty list as the one special case.
const ISelectableInfo* SelectItemScreen::ShownItem() const {
    if (_items.empty()) {
        return nullptr;
    }
    return _items[static_cast<size_t>(_selectedIndex)];
}

// Ignores the start items it is given: Show has set the index to 0, so the screen opens on the
// first entry.
const ISelectableInfo* SelectItemScreen::GetStartItem(const std::vector<const ISelectableInfo*>&) {
    return ShownItem();
}

const ISelectableInfo* SelectItemScreen::GetNextItem() {
    if (_items.empty()) {
        return nullptr;
    }
    // Wraps at the end: with 3 entries, index 2 gives (2 + 1) % 3 = 0.
    _selectedIndex = (_selectedIndex + 1) % static_cast<int>(_items.size());
    return ShownItem();
}

const ISelectableInfo* SelectItemScreen::GetPrevItem() {
    if (_items.empty()) {
        return nullptr;
    }
    int count = static_cast<int>(_items.size());
    // The count is added first because % keeps a negative sign in C++: with 3 entries, index 0
    // gives (0 - 1 + 3) % 3 = 2, where -1 % 3 would be -1.
    _selectedIndex = (_selectedIndex - 1 + count) % count;
    return ShownItem();
}

// Sets the buttons by price alone, then corrects them. A priced entry the story lacks leaves early
// with cost and cover set; a priced one it has swaps buy for select; a free one keeps select.
void SelectItemScreen::OnSelectItem(const ISelectableInfo* entry) {
    int price = PriceOf(entry);
    if (auto* button = selectButton.Get()) {
        button->GetNode().SetActive(price <= 0);
    }
    if (auto* button = buyButton.Get()) {
        button->GetNode().SetActive(price > 0);
    }
    ChapterPort& port = ChapterPort::Of(GetEngine());
    DiamondCounter* counter = port.diamondCounter;
    bool available =
        entry != nullptr && port.story != nullptr && port.story->HasAwailableItem(*entry);
    if (price > 0 && !available) {
        if (counter != nullptr && diamondCountPosition) {
            counter->Show(*diamondCountPosition);
        }
        if (auto* cost = costText.Get()) {
            cost->SetText(std::to_string(price));
        }
        // Without a counter the balance is 0. At price 30, a balance of 30 enables the button,
        // while 29 disables it and shows the cover, whose tap leads to the dialog.
        int balance = counter != nullptr ? counter->GetDiamondCount() : 0;
        if (auto* button = buyButton.Get()) {
            button->interactable = balance >= price;
        }
        if (auto* cover = blockBuy.Get()) {
            cover->SetActive(balance < price);
        }
        return;
    }
    if (price > 0) {
        if (auto* button = buyButton.Get()) {
            button->GetNode().SetActive(false);
        }
        if (auto* button = selectButton.Get()) {
            button->GetNode().SetActive(true);
        }
    }
    if (auto* cover = blockBuy.Get()) {
        cover->SetActive(false);
    }
    if (counter != nullptr) {
        counter->Hide();
    }
}

void SelectItemScreen::SelectItem() {
    if (_closing || _completeSelect) {
        return;
    }
    CloseScreen();
}

// Serves both the buy button and its cover, so the balance is read again here instead of being
// taken from the buttons' state.
void SelectItemScreen::BuyItem() {
    if (_closing || _completeSelect) {
        return;
    }
    const auto* item = dynamic_cast<const ItemInfo*>(ShownItem());
    if (item == nullptr) {
        return;
    }
    DiamondCounter* counter = ChapterPort::Of(GetEngine()).diamondCounter;
    int balance = counter != nullptr ? counter->GetDiamondCount() : 0;
    if (counter != nullptr && balance >= item->Price()) {
        // The item is the heroine's (and the story's) before the diamonds are taken: the writes
        // cannot be one, and a crash between them must leave the item free, never paid for and
        // missing (bought again on the next try).
        CloseScreen();
        counter->ChangeDiamond(-item->Price());
        return;
    }
    if (auto* modal = engine::ui::ModalDialog::Instance(GetEngine())) {
        modal->Show({NotEnoughTitle, NotEnoughBody, {{NotEnoughButton, {}, true}}});
    } else {
        engine::Log::Error("[SelectItemScreen] Not enough diamonds: no modal dialog to say so");
    }
}

void SelectItemScreen::CloseScreen() {
    _closing = true;
    CompleteSelect();
    // The action may run after the screen is destroyed, so it holds a handle and checks it instead
    // of capturing this.
    engine::Handle<SelectItemScreen> self(this);
    RunBehindTransition(GetEngine(), 0.1, [self] {
        if (self) {
            self->Hide();
        }
    });
}

void SelectItemScreen::Hide() {
    BaseChangeItemScreen::Hide();
    if (DiamondCounter* counter = ChapterPort::Of(GetEngine()).diamondCounter) {
        counter->Hide();
        counter->Stash();
    }
    // Set last, so that code called from the steps above still sees the choice as unfinished.
    _completeSelect = true;
}

void SelectItemScreen::OnShowScreen(bool show) {
    engine::Node* target = show ? diamondCountShowPosition.Get() : diamondCountHidePosition.Get();
    if (target != nullptr) {
        _counterAnchorTween.Retarget(target->Rect().anchoredPosition);
    }
}

void SelectItemScreen::OnDestroy() {
    _counterAnchorTween.Kill();
    BaseChangeItemScreen::OnDestroy();
}

}  // namespace talebound
