// A story's item collection through the reader the story's item load uses, then the lookups the
// item screens and the wardrobe make on what it read.
#include <string>
#include <vector>

#include "fuzz/FuzzEngine.h"
#include "game/character/model/ItemCollectionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talebound;
    auto read = ReadItemCollection(fuzz::Text(data, size), "stories/x/items.EN.json");
    if (!read.Ok()) {
        return 0;
    }
    const ItemCollection& collection = *read.Value();
    std::vector<std::string> ids;
    for (const ISelectableInfo* entry : collection.AllItems()) {
        ids.push_back(entry->GetID());
        (void)entry->GetItemType();
        (void)entry->GetIsCreated();
    }
    ids.emplace_back("item_Dress_missing");
    (void)collection.GetItemsByID(ids);
    for (auto type : {SelectableItemType::Skin, SelectableItemType::Dress, SelectableItemType::Hair,
                      SelectableItemType::Makeup}) {
        (void)collection.GetItemsByType(type);
    }
    return 0;
}
