#include "game/story/catalogue/ChapterAsset.h"

#include <nlohmann/json.hpp>

namespace talebound {

engine::Result<std::shared_ptr<const ChapterAsset>> ReadChapterAsset(std::string_view text,
                                                                     std::string_view address) {
    // The flowchart runtime reads the chapter itself when the chapter opens; what it cannot load
    // at all is refused here, so the opening fails while the loading screen can still say so.
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::string where(address);
    if (json.is_discarded()) {
        return engine::Error{where + ": not JSON"};
    }
    if (!json.is_object()) {
        return engine::Error{where + ": not a chapter (a JSON object)"};
    }
    auto blocks = json.find("blocks");
    if (blocks == json.end() || !blocks->is_array() || blocks->empty()) {
        return engine::Error{where + ": blocks: a chapter needs a list of blocks"};
    }
    return std::shared_ptr<const ChapterAsset>(
        std::make_shared<ChapterAsset>(ChapterAsset{where, std::string(text)}));
}

}  // namespace talebound
