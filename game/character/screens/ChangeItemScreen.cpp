/*
 * Sorts the entries the story has made available into kinds and builds one tab for each from a
 * prefab, then lets the player browse the selected tab. The base class drives the browsing: it
 * asks for a start, previous or next entry, and the answer comes from the selected tab, whose
 * index moves with each step. Showing rebuilds the tabs from scratch; closing stores the outfit
 * first and takes the tabs down behind a transition.
 */
#include "game/character/screens/ChangeItemScreen.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"
#include "game/character/screens/ScreenTransition.h"
#include "game/narrative/choices/ChapterPort.h"

namespace talebound {

void ChangeItemScreen::OnInit() {
    if (auto* button = completeButton.Get()) {
        _complete = button->OnClick.Subscribe([this] { Close(); });
    }
    GetNode().SetActive(false);
}

void ChangeItemScreen::Show() {
    Init();
    ChapterBookkeeping* story = ChapterPort::Of(GetEngine()).story;
    std::vector<const ISelectableInfo*> entries;
    if (story != nullptr) {
        entries = story->GetAwailableItems();
    }
    // Kinds in the order they first appear.
    std::vector<std::vector<const ISelectableInfo*>> groups;
    // Entries of kinds A, B, A become the groups {A, A} and {B}. Null entries are skipped, so a
    // group is never empty and its front can be read.
    for (const ISelectableInfo* entry : entries) {
        if (entry == nullptr) {
            continue;
        }
        auto found = std::find_if(groups.begin(), groups.end(), [entry](const auto& group) {
            return group.front()->GetItemType() == entry->GetItemType();
        });
        if (found == groups.end()) {
            groups.push_back({entry});
        } else {
            found->push_back(entry);
        }
    }
    if (groups.empty()) {
        engine::Log::Error("No items");
        return;
    }
    // Clears the tabs of an earlier showing, which would otherwise stand beside the new ones. It
    // comes after the check for no entries, so a failed Show leaves the screen as it was.
    Hide();
    _closing = false;
    engine::Node* parent = baseItemGroup.Get();
    auto& prefabs = engine::ui::PrefabLoader::Of(GetEngine());
    bool manyTabs = groups.size() > 1;
    for (size_t i = 0; i < groups.size() && parent != nullptr; ++i) {
        auto made = prefabs.Instantiate(itemGroupPrefab, *parent);
        auto* group = made ? (*made)->GetComponent<ItemGroup>() : nullptr;
        if (group == nullptr) {
            engine::Log::Error(fmt::format("[ChangeItemScreen] no tab from {}: {}", itemGroupPrefab,
                                           made ? "no ItemGroup" : made.Message()));
            // Tabs already made stay usable; the remaining kinds are left out.
            break;
        }
        SelectableItemType kind = groups[i].front()->GetItemType();
        // Stays empty for a kind without a configured icon, and the tab then makes its icon
        // transparent.
        std::string icon;
        for (const ItemTypeIcon& entry : itemTypeIcons) {
            if (entry.ItemType == kind) {
                icon = entry.Icon;
                break;
            }
        }
        group->Init(icon, groups[i], manyTabs, i == 0);
        group->GetNode().SetName(group->GetNode().Name() + " (" +
                                 std::string(SelectableItemTypeName(kind)) + ")");
        // A lone tab has its button hidden and can't be switched, so nothing needs to listen to
        // it.
        if (manyTabs) {
            _tabSubscriptions.push_back(
                group->OnSelect.Subscribe([this](ItemGroup& tab) { ChangeTab(tab); }));
        }
        if (i == 0) {
            _selectedGroup = group;
        }
        _itemGroups.emplace_back(group);
    }
    GetNode().SetActive(true);
    // Kept hidden until the transition's callback turns it on. The callback holds a handle, not a
    // bare pointer, because the screen may be gone by then.
    if (auto* visual = baseVisual.Get()) {
        visual->SetActive(false);
    }
    if (ItemGroup* selected = _selectedGroup.Get()) {
        ShowCards(*selected);
    }
    BaseChangeItemScreen::Show({});
    engine::Handle<ChangeItemScreen> self(this);
    RunBehindTransition(GetEngine(), 0.1, [self] {
        if (self && self->baseVisual) {
            self->baseVisual->SetActive(true);
        }
    });
}

// Moves the tab to the entry of its kind in the composed outfit, so that it opens on what is worn
// and not on what was last browsed there. With no such entry the tab keeps its place.
void ChangeItemScreen::ChangeTab(ItemGroup& group) {
    _selectedGroup = &group;
    const ISelectableInfo* worn = nullptr;
    for (const ISelectableInfo* entry : SelectedItems) {
        if (entry != nullptr && entry->GetItemType() == group.ItemType()) {
            worn = entry;
            break;
        }
    }
    group.SetStartItem(worn);
    ShowCards(group);
    SetItemInfo(group.GetCurrentItem());
    for (auto& other : _itemGroups) {
        if (other && other.Get() != &group) {
            // Deselecting raises no OnSelect, so this doesn't lead back into ChangeTab.
            other->SetSelect(false);
        }
    }
}

void ChangeItemScreen::Close() {
    if (_closing || !GetNode().ActiveSelf()) {
        return;
    }
    // Stays set until the next Show, so a second tap during the transition doesn't store the
    // outfit again.
    _closing = true;
    CompleteSelect();
    engine::Handle<ChangeItemScreen> self(this);
    RunBehindTransition(GetEngine(), 0.1, [self] {
        if (self) {
            self->Hide();
        }
    });
}

void ChangeItemScreen::Hide() {
    // Dropped before the tabs go, so a tab on its way out can't call ChangeTab.
    _tabSubscriptions.clear();
    for (auto& group : _itemGroups) {
        if (group) {
            GetEngine().Destroy(group->GetNode());
        }
    }
    _itemGroups.clear();
    _selectedGroup.Reset();
    BaseChangeItemScreen::Hide();
}

// Every tab is moved to the first selected entry of its kind, not just the open one; a tab without
// a match keeps its index. Null when there is no selected tab.
const ISelectableInfo* ChangeItemScreen::GetStartItem(
    const std::vector<const ISelectableInfo*>& selectedItems) {
    for (auto& group : _itemGroups) {
        if (!group) {
            continue;
        }
        for (const ISelectableInfo* entry : selectedItems) {
            if (entry != nullptr && entry->GetItemType() == group->ItemType()) {
                group->SetStartItem(entry);
                break;
            }
        }
    }
    ItemGroup* selected = _selectedGroup.Get();
    return selected != nullptr ? selected->GetCurrentItem() : nullptr;
}

const ISelectableInfo* ChangeItemScreen::GetPrevItem() {
    ItemGroup* selected = _selectedGroup.Get();
    return selected != nullptr ? selected->GetPrevItem() : nullptr;
}

const ISelectableInfo* ChangeItemScreen::GetNextItem() {
    ItemGroup* selected = _selectedGroup.Get();
    return selected != nullptr ? selected->GetNextItem() : nullptr;
}

void ChangeItemScreen::ShowCards(const ItemGroup& group) {
    if (auto* strip = cardStrip.Get()) {
        // Set before Show, which hands it to each card as it is built.
        strip->facePicture = FacePicture();
        strip->Show(group.Items, [](const ISelectableInfo&) { return true; });
    }
}

void ChangeItemScreen::OnPickEntry(const ISelectableInfo* entry) {
    ItemGroup* selected = _selectedGroup.Get();
    // Tapping the card already shown does nothing. Comparing pointers works because the cards were
    // made from this tab's own entries.
    if (selected == nullptr || entry == selected->GetCurrentItem()) {
        return;
    }
    selected->SetStartItem(entry);
    // Reads the entry back from the tab, so the screen and the tab's index agree even if
    // SetStartItem turned the entry down.
    SetItemInfo(selected->GetCurrentItem());
}

}  // namespace talebound
