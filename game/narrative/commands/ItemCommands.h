#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/flow/Command.h"
#include "game/character/model/ItemCollection.h"

namespace talebound {

class SelectItemScreen;

// Sets up the heroine: gives her the default items and lets the player choose her skin on the
// item screen; goes on when the screen has closed.
class InitPersonCommand : public engine::flow::Command {
public:
    // Configured.
    std::string message;
    // The story's item collection, by address (the running chapter uses the open story's).
    std::string itemCollection;
    std::vector<std::string> startItemsId;

    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return "Выбор внешности ГГ"; }

private:
    engine::Routine Select(SelectItemScreen& screen, const ItemCollection& collection);
};

// Lets the player choose one of a list of items on the item screen (buying one that is not
// available); goes on when the screen has closed.
class SelectItemCommand : public engine::flow::Command {
public:
    // Configured.
    std::string message;
    std::string itemCollection;
    std::vector<std::string> startItemsId;
    std::vector<std::string> selectedItemsId;

    void Load(engine::flow::FieldReader& fields) override;
    void OnEnter() override;
    // "Выбор предметов (Dress)": the kind of the first item offered.
    std::string GetSummary() const override;

private:
    engine::Routine Select(SelectItemScreen& screen, const ItemCollection& collection);
};

// The items of `collection` whose identifiers are in `ids`, as items (skins are left out).
std::vector<ItemInfo> ItemsWithIds(const ItemCollection& collection,
                                   const std::vector<std::string>& ids);

}  // namespace talebound
