#pragma once

#include <string>
#include <vector>

#include "game/character/model/ISelectableInfo.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace talebound {

class MainCharacterController;

// What the paid choices and the item screens need of the open chapter: its bookkeeping of bought
// choices and of available and selected items, and the heroine on its stage. The story controller
// provides it while a chapter is open.
class ChapterBookkeeping {
public:
    virtual ~ChapterBookkeeping() = default;
    virtual bool HasMenuID(const std::string& menuID) const = 0;
    virtual void AddMenuID(const std::string& menuID) = 0;
    virtual bool HasAwailableItem(const ISelectableInfo& item) const = 0;
    // Stores the confirmed outfit as the story's selected items.
    virtual void SetItems(const std::vector<const ISelectableInfo*>& items) = 0;
    virtual std::vector<const ISelectableInfo*> GetAwailableItems() const = 0;
    virtual MainCharacterController* StageHeroine() const = 0;
};

// The chapter's diamond counter, which shows and changes the player's diamond resource.
class DiamondCounter {
public:
    virtual ~DiamondCounter() = default;
    virtual int GetDiamondCount() const = 0;
    // Changes the resource; a change that would take it below zero is refused (false).
    virtual bool ChangeDiamond(int deltaValue) = 0;
    virtual void Show(engine::Node& parentPosition) = 0;
    virtual void Hide() = 0;
    virtual void Stash() = 0;
};

// The open chapter's parts, one per engine; empty when no chapter is open.
struct ChapterPort {
    ChapterBookkeeping* story = nullptr;
    DiamondCounter* diamondCounter = nullptr;

    static ChapterPort& Of(engine::Engine& engine);
};

}  // namespace talebound
