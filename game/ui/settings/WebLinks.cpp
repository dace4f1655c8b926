/*
 * Loads the settings screen's page addresses from a JSON file and checks them, giving back either
 * a full set or an error.
 */
#include "game/ui/settings/WebLinks.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/Platform.h"

namespace talebound {

engine::Result<WebLinks> WebLinks::Load(std::string_view path) {
    auto* engine = engine::Engine::CurrentOrNull();
    // Without a running engine the path is taken from the working directory.
    std::filesystem::path root =
        engine != nullptr ? engine->ContentDir() : std::filesystem::path(".");
    std::ifstream in(root / std::string(path));
    if (!in) {
        return engine::Error{fmt::format("{}: cannot open the web links", path)};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which the object check
    // below rejects as well.
    auto json = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!json.is_object()) {
        return engine::Error{fmt::format("{}: not a JSON object", path)};
    }
    WebLinks links;
    // Each key is paired with the field it fills. The first missing, non-text or unaccepted
    // address fails the whole load, so a caller never gets a partly filled set.
    for (auto [key, out] :
         {std::pair{"privacy", &links.privacy}, std::pair{"forum", &links.forum},
          std::pair{"group", &links.group}, std::pair{"profile", &links.profile}}) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string() ||
            !engine::ui::IsWebAddress(it->get<std::string>())) {
            return engine::Error{fmt::format("{}: \"{}\" is not a web address", path, key)};
        }
        *out = it->get<std::string>();
    }
    return links;
}

}  // namespace talebound
