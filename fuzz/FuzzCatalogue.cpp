// A language's catalogue file through the reader the game's loading sequence uses.
#include "fuzz/FuzzEngine.h"
#include "game/story/catalogue/StoriesCollectList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = talebound::ReadStoriesCollectList(fuzz::Text(data, size), "catalogue/EN.json");
    if (read.Ok()) {
        // What the loading sequence walks next: every story reference, then the (empty) entries.
        for (const auto& reference : read.Value()->StoryInfosAsset()) {
            (void)reference;
        }
        (void)read.Value()->StoryInfos().size();
    }
    return 0;
}
