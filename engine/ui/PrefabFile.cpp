/*
 * Finds the content folder and reads prefab files below it, as text or as parsed JSON. ReadJson
 * goes through ReadText, so the path check comes before any file is opened, and each failure
 * returns an Error that starts with the path.
 */
#include "engine/ui/PrefabFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/json/JsonValue.h"

namespace engine::ui {

namespace {

// A content-relative path that cannot leave the content root.
bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return false;
    }
    // Whole path parts are compared, so "ui/../a.json" is refused while "ui/a..b.json" passes.
    std::filesystem::path p{std::string(path)};
    for (const auto& part : p) {
        if (part == "..")
            return false;
    }
    return true;
}

}  // namespace

std::filesystem::path PrefabFile::ContentRootFor(const Node* node) {
    Engine* engine = node != nullptr ? node->GetEngine() : nullptr;
    if (engine == nullptr)
        engine = Engine::CurrentOrNull();
    return engine != nullptr ? engine->ContentDir() : std::filesystem::path(".");
}

Result<std::string> PrefabFile::ReadText(const std::filesystem::path& contentRoot,
                                         std::string_view path) {
    // The check has to come before the join below: joining an absolute path with the / operator
    // would discard contentRoot.
    if (!IsSafeRelativePath(path)) {
        return Error{fmt::format(
            "{}: a prefab path must be relative to the content root, without \"..\"", path)};
    }
    std::ifstream in(contentRoot / std::string(path), std::ios::binary);
    if (!in) {
        return Error{fmt::format("{}: cannot open the prefab file", path)};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

Result<nlohmann::json> PrefabFile::ReadJson(const std::filesystem::path& contentRoot,
                                            std::string_view path) {
    auto text = ReadText(contentRoot, path);
    if (!text.Ok()) {
        // The message already starts with the path, so it is passed on without a second prefix.
        return Error{text.Message()};
    }
    auto parsed = json::Parse(*text);
    if (!parsed) {
        return Error{fmt::format("{}: not valid JSON: {}", path, parsed.Message())};
    }
    return parsed;
}

}  // namespace engine::ui
