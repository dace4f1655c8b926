/*
 * Runs the two commands that put the story's items and skins before the player, and checks their
 * identifiers while a chapter loads. Load reads the named collection through a cache kept on the
 * engine and reports identifiers the collection lacks. OnEnter works from the open story's
 * collection instead, and starts a routine that waits for a clear view, shows the selection screen
 * and continues when the choice is complete. When the story's collection or screen is missing, the
 * terminal offers entries from the cached collection, so it has some only if Load filled that
 * cache.
 */
#include "game/narrative/commands/ItemCommands.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "game/character/model/ItemCollectionReader.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/character/screens/SelectItemScreen.h"
#include "game/narrative/commands/StoryScene.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StoryUIController.h"

namespace talebound {
namespace {

// Collections read to check a chapter's identifiers, once per address and engine.
struct CheckedCollections {
    // A null value marks an address that could not be read or parsed, so finding a key does not
    // mean there is a collection.
    std::map<std::string, std::shared_ptr<const ItemCollection>, std::less<>> byAddress;
};

// The collection at `address` under the engine's content root, for checking identifiers while a
// chapter loads; none when the engine has no content (the check is then skipped).
std::shared_ptr<const ItemCollection> CollectionToCheck(engine::flow::FieldReader& fields,
                                                        const std::string& address) {
    if (address.empty()) {
        return nullptr;
    }
    engine::Engine& engine = fields.GetFlowchart().GetEngine();
    auto* loader = engine.Find<engine::AssetLoader>();
    if (loader == nullptr) {
        return nullptr;
    }
    auto& cache = engine.Get<CheckedCollections>().byAddress;
    if (auto found = cache.find(address); found != cache.end()) {
        return found->second;
    }
    std::vector<char> bytes;
    std::string error;
    std::shared_ptr<const ItemCollection> collection;
    if (!engine::AssetLoader::ReadNow(loader->ContentRoot(), address, bytes, error)) {
        fields.Problem(fmt::format("itemCollection {}: {}", address, error));
    } else if (auto read =
                   ReadItemCollection(std::string_view(bytes.data(), bytes.size()), address)) {
        collection = *read;
    } else {
        fields.Problem(read.Message());
    }
    // Failures are stored too: a second command naming the same bad address gets null from the
    // cache, and the file is neither read nor reported again.
    cache[address] = collection;
    return collection;
}

// Reports all unknown identifiers of one field in a single problem. With ids a, b and c and only b
// missing, the text is "startItemsId: no entry of the item collection is b". A null collection
// leaves nothing to check against, so nothing is reported.
void CheckIds(engine::flow::FieldReader& fields, const ItemCollection* collection,
              const std::vector<std::string>& ids, std::string_view field) {
    if (collection == nullptr) {
        return;
    }
    std::vector<std::string> unknown;
    for (const auto& id : ids) {
        // Looked up one at a time, since a lookup of the whole list would not show which
        // identifier found nothing.
        if (collection->GetItemsByID({id}).empty()) {
            unknown.push_back(id);
        }
    }
    if (!unknown.empty()) {
        fields.Problem(fmt::format("{}: no entry of the item collection is {}", field,
                                   fmt::join(unknown, ", ")));
    }
}

// The collection read when the chapter loaded, for the terminal to offer its entries; none when
// it was not read.
const ItemCollection* CheckedCollection(engine::Engine& engine, const std::string& address) {
    auto* checked = engine.Find<CheckedCollections>();
    if (checked == nullptr) {
        return nullptr;
    }
    auto found = checked->byAddress.find(address);
    // An address whose read failed gives null here as well. The cache keeps ownership, so the
    // caller must not delete the result.
    return found != checked->byAddress.end() ? found->second.get() : nullptr;
}

const ItemCollection* OpenStoryItems() {
    StoryController* story = StoryController::Current();
    return story != nullptr ? story->Items() : nullptr;
}

SelectItemScreen* SceneSelectScreen() {
    StoryUIController* ui = OpenStoryInterface();
    return ui != nullptr ? ui->SelectItemScreen() : nullptr;
}

// Waits while something outside the chapter covers it (the story's loading screen stays a moment
// over a chapter that has started): a screen opened under it would take no tap.
engine::Routine WaitUntilUncovered() {
    StoryUIController* shown = OpenStoryInterface();
    if (shown == nullptr) {
        co_return;
    }
    // The interface can go away during the wait, which then ends too, so callers must test their
    // own screen handle before using the screen.
    engine::Handle<StoryUIController> handle(shown);
    // A plain pointer to the handle: g++ 12 destroys a co_await operand's captures twice.
    const engine::Handle<StoryUIController>* ui = &handle;
    co_await engine::WaitUntil([ui] { return !*ui || !(*ui)->IsCovered(); });
}

// The chapter goes on without the screen when there is nothing to choose from.
void ReportNothingToChoose(engine::flow::Command& command, const std::vector<std::string>& ids) {
    engine::Log::Error(fmt::format(
        "[{}] chapter {}: no entry of the story's item collection to choose from ({}); going on "
        "without the item screen",
        command.TypeName(), command.GetFlowchart().Name(),
        ids.empty() ? std::string("no identifiers") : fmt::format("{}", fmt::join(ids, ", "))));
}

// Without a story scene (the authoring tool's player) the terminal picks the entry.
bool ChooseInTerminal(engine::flow::Command& command, const std::string& message,
                      const std::vector<const ISelectableInfo*>& entries) {
    StoryTerminal* terminal = StoryTerminal::Find(command.GetFlowchart().GetEngine());
    if (terminal == nullptr) {
        return false;
    }
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const ISelectableInfo* entry : entries) {
        names.push_back(entry->GetName());
    }
    // The terminal gets only names, and the outcome of ChooseEntry is not used here. True means
    // that a terminal was found, even when the list was empty.
    terminal->ChooseEntry(message, names);
    return true;
}

}  // namespace

std::vector<ItemInfo> ItemsWithIds(const ItemCollection& collection,
                                   const std::vector<std::string>& ids) {
    std::vector<ItemInfo> items;
    for (const ISelectableInfo* entry : collection.GetItemsByID(ids)) {
        // The lookup works through the interface shared by skins and items; the cast keeps the
        // items. They are copied, so the result does not point into the collection.
        if (const auto* item = dynamic_cast<const ItemInfo*>(entry)) {
            items.push_back(*item);
        }
    }
    return items;
}

void InitPersonCommand::Load(engine::flow::FieldReader& fields) {
    message = fields.StoryText("message");
    itemCollection = fields.Text("itemCollection");
    startItemsId = fields.TextList("startItemsId");
    auto collection = CollectionToCheck(fields, itemCollection);
    CheckIds(fields, collection.get(), startItemsId, "startItemsId");
    // Checked only when a collection was read, so an unreadable one is not also reported as having
    // no skins.
    if (collection != nullptr && collection->CharacterSkins().empty()) {
        fields.Problem(
            fmt::format("itemCollection {} has no skins to choose from", itemCollection));
    }
}

void InitPersonCommand::OnEnter() {
    const ItemCollection* collection = OpenStoryItems();
    SelectItemScreen* screen = SceneSelectScreen();
    if (collection == nullptr || screen == nullptr) {
        // The open story's collection or screen is missing, so the entries come from the
        // collection read by Load; if that is missing too, the terminal gets an empty list.
        const ItemCollection* offered =
            CheckedCollection(GetFlowchart().GetEngine(), itemCollection);
        if (!ChooseInTerminal(*this, message,
                              offered != nullptr ? offered->GetItemsByType(SelectableItemType::Skin)
                                                 : std::vector<const ISelectableInfo*>{})) {
            engine::Log::Error(fmt::format("[InitPersonCommand] chapter {}: no item screen",
                                           GetFlowchart().Name()));
        }
        Continue();
        return;
    }
    StartRoutine(Select(*screen, *collection));
}

engine::Routine InitPersonCommand::Select(SelectItemScreen& screen,
                                          const ItemCollection& collection) {
    StoryController* story = StoryController::Current();
    if (MainCharacterController* heroine = story != nullptr ? story->StageHeroine() : nullptr) {
        // The default items are given before the first wait and before the skins are looked at, so
        // the heroine has them even if no skin can be chosen. Without a stage heroine the step is
        // left out.
        heroine->SetDefaultItems(ItemsWithIds(collection, startItemsId));
    }
    std::vector<const ISelectableInfo*> skins = collection.GetItemsByType(SelectableItemType::Skin);
    if (skins.empty()) {
        ReportNothingToChoose(*this, startItemsId);
        Continue();
        co_return;
    }
    engine::Handle<SelectItemScreen> handle(&screen);
    co_await WaitUntilUncovered();
    // The screen was destroyed during the wait: the routine ends here without Continue, and the
    // reference must not be touched.
    if (!handle) {
        co_return;
    }
    screen.Show(skins, message, {});
    // A plain pointer to the handle: g++ 12 destroys a co_await operand's captures twice.
    const engine::Handle<SelectItemScreen>* shown = &handle;
    // Both a finished choice and a destroyed screen end the wait. Testing the handle first keeps
    // the lambda from reading a screen that is gone.
    co_await engine::WaitUntil([shown] { return !*shown || (*shown)->IsSelectComplete(); });
    Continue();
}

void SelectItemCommand::Load(engine::flow::FieldReader& fields) {
    message = fields.StoryText("message");
    itemCollection = fields.Text("itemCollection");
    startItemsId = fields.TextList("startItemsId");
    selectedItemsId = fields.TextList("selectedItemsId");
    auto collection = CollectionToCheck(fields, itemCollection);
    CheckIds(fields, collection.get(), startItemsId, "startItemsId");
    CheckIds(fields, collection.get(), selectedItemsId, "selectedItemsId");
    // Reported even when no collection was read, since an empty offer needs no lookup to be seen.
    if (selectedItemsId.empty()) {
        fields.Problem("selectedItemsId: no item offered for choice");
    }
}

void SelectItemCommand::OnEnter() {
    const ItemCollection* collection = OpenStoryItems();
    SelectItemScreen* screen = SceneSelectScreen();
    if (collection == nullptr || screen == nullptr) {
        const ItemCollection* offered =
            CheckedCollection(GetFlowchart().GetEngine(), itemCollection);
        if (!ChooseInTerminal(*this, message,
                              offered != nullptr ? offered->GetItemsByID(selectedItemsId)
                                                 : std::vector<const ISelectableInfo*>{})) {
            engine::Log::Error(fmt::format("[SelectItemCommand] chapter {}: no item screen",
                                           GetFlowchart().Name()));
        }
        Continue();
        return;
    }
    StartRoutine(Select(*screen, *collection));
}

engine::Routine SelectItemCommand::Select(SelectItemScreen& screen,
                                          const ItemCollection& collection) {
    std::vector<const ISelectableInfo*> choices = collection.GetItemsByID(selectedItemsId);
    // Possible although the list has identifiers: none of them may match the open story's
    // collection, which need not be the one checked in Load.
    if (choices.empty()) {
        ReportNothingToChoose(*this, selectedItemsId);
        Continue();
        co_return;
    }
    engine::Handle<SelectItemScreen> handle(&screen);
    co_await WaitUntilUncovered();
    if (!handle) {
        co_return;
    }
    // The start items go to the screen here, while InitPersonCommand gives them to the heroine and
    // passes the screen an empty list.
    screen.Show(choices, message, ItemsWithIds(collection, startItemsId));
    // A plain pointer to the handle: g++ 12 destroys a co_await operand's captures twice.
    const engine::Handle<SelectItemScreen>* shown = &handle;
    co_await engine::WaitUntil([shown] { return !*shown || (*shown)->IsSelectComplete(); });
    Continue();
}

std::string SelectItemCommand::GetSummary() const {
    std::string kind;
    if (!selectedItemsId.empty()) {
        const std::string& first = selectedItemsId.front();
        if (first.rfind("skin_", 0) == 0) {
            kind = "Skin";
        } else if (first.rfind("item_", 0) == 0) {
            // Searching from 5 skips the prefix "item_". For "item_Dress_02" the next underscore
            // is at 10, so 5 characters, "Dress", are taken; "item_Hat" has no second underscore
            // and gives "Hat". An identifier with neither prefix leaves the kind empty.
            size_t end = first.find('_', 5);
            kind = first.substr(5, end == std::string::npos ? std::string::npos : end - 5);
        }
    }
    return fmt::format("Выбор предметов ({})", kind);
}

}  // namespace talebound
