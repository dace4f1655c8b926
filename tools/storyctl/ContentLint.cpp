#include "tools/storyctl/ContentLint.h"

#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/character/model/ContentReader.h"
#include "game/character/model/EmotionType.h"
#include "game/character/model/ItemCollection.h"
#include "game/character/model/ItemCollectionReader.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryInfoReader.h"
#include "tools/storyctl/ContentRoot.h"
#include "tools/storyctl/TextFile.h"

namespace storyctl {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool HasMediaExtension(const std::string& text) {
    static const std::set<std::string> extensions = {".svg", ".png", ".jpg", ".jpeg",
                                                     ".ogg", ".wav", ".mp3", ".flac"};
    return extensions.count(fs::path(text).extension().string()) > 0;
}

// Appends a line when `address` is not a content address or names no file under `root`.
void CheckAddress(const fs::path& root, const std::string& address, const std::string& prefix,
                  std::vector<std::string>& lines) {
    if (address.empty()) {
        return;
    }
    std::error_code error;
    if (!talebound::ContentReader::IsAddress(address)) {
        lines.push_back(prefix + fmt::format("\"{}\" is not a content address (relative, "
                                             "'/'-separated, no '.' or '..' parts)",
                                             address));
    } else if (!fs::is_regular_file(root / address, error)) {
        lines.push_back(prefix +
                        fmt::format("\"{}\" does not exist under {}", address, root.string()));
    }
}

// The fields of a chapter command that hold addresses: the runtime's and the game's, and any
// text naming a picture or a sound by its extension.
bool IsAddressField(const std::string& name, const json& value) {
    if (!value.is_string()) {
        return false;
    }
    return name == "image" || name == "clip" || name == "voiceOverClip" ||
           HasMediaExtension(value.get<std::string>());
}

std::string CommandPrefix(const std::string& file, const std::string& block, size_t index,
                          const std::string& type) {
    return fmt::format("{}:{}:{} {}: ", file, block, index, type);
}

// The emotion a SetEmotionCommand shows: its type, and the identifier of a Custom one.
struct EmotionUse {
    talebound::EmotionType type = talebound::EmotionType::Normal;
    std::string id;
    std::string Name() const {
        return type == talebound::EmotionType::Custom
                   ? fmt::format("Custom \"{}\"", id)
                   : std::string(talebound::EmotionTypeName(type));
    }
};

bool SkinHas(const talebound::CharacterSkinSetting& skin, const EmotionUse& use) {
    for (const auto& picture : skin.emotions) {
        bool match = use.type == talebound::EmotionType::Custom ? picture.emotionID == use.id
                                                                : picture.emotion == use.type;
        if (match) {
            return true;
        }
    }
    return false;
}

}  // namespace

ContentKind ClassifyContent(const fs::path& file, const std::string& text) {
    std::string extension = file.extension().string();
    if (extension == ".cpp" || extension == ".h") {
        return ContentKind::Code;
    }
    auto document = json::parse(text, nullptr, false);
    if (!document.is_object()) {
        return ContentKind::Chapter;  // the chapter loader says what is wrong with it
    }
    if (document.contains("blocks")) {
        return ContentKind::Chapter;
    }
    if (document.contains("storyID")) {
        return ContentKind::StoryInfo;
    }
    if (document.contains("characterSkins")) {
        return ContentKind::ItemCollection;
    }
    if (document.contains("stories") && document.contains("language")) {
        return ContentKind::Catalogue;
    }
    if (document.contains("components")) {
        return ContentKind::Prefab;
    }
    return ContentKind::Other;
}

fs::path ContentLint::RootOf(const std::string& file) const {
    return _fixedRoot.empty() ? FindContentRoot(file) : _fixedRoot;
}

std::vector<std::string> ContentLint::CheckChapter(const std::string& file,
                                                   const std::string& text) {
    std::vector<std::string> lines;
    auto chapter = json::parse(text, nullptr, false);
    if (!chapter.is_object()) {
        return lines;
    }
    fs::path root = RootOf(file);
    if (auto characters = chapter.find("characters");
        characters != chapter.end() && characters->is_array()) {
        for (const auto& character : *characters) {
            if (!character.is_object() || !character.contains("portraits") ||
                !character["portraits"].is_object()) {
                continue;
            }
            std::string id = character.value("id", "");
            for (const auto& [name, image] : character["portraits"].items()) {
                if (image.is_string()) {
                    CheckAddress(root, image.get<std::string>(),
                                 fmt::format("{}: character {}: portrait {}: ", file, id, name),
                                 lines);
                }
            }
        }
    }

    struct CollectionUse {
        std::string prefix;
        std::vector<std::string> itemIds;
        std::optional<EmotionUse> emotion;
    };
    std::vector<CollectionUse> uses;
    const json& blocks = chapter.contains("blocks") ? chapter["blocks"] : json();
    for (const auto& block : blocks.is_array() ? blocks : json::array()) {
        if (!block.is_object() || !block.contains("commands") || !block["commands"].is_array()) {
            continue;
        }
        std::string blockName = block.value("name", "");
        const auto& commands = block["commands"];
        for (size_t index = 0; index < commands.size(); ++index) {
            const json& command = commands[index];
            if (!command.is_object()) {
                continue;
            }
            std::string type = command.value("type", "");
            std::string prefix = CommandPrefix(file, blockName, index, type);
            for (const auto& [name, value] : command.items()) {
                if (name != "type" && IsAddressField(name, value)) {
                    CheckAddress(root, value.get<std::string>(), prefix, lines);
                }
            }
            if (type == "UnlockAwailableItemsCommand" && command.contains("awailableItemsId") &&
                command["awailableItemsId"].is_array()) {
                CollectionUse use{prefix, {}, {}};
                for (const auto& id : command["awailableItemsId"]) {
                    if (id.is_string()) {
                        use.itemIds.push_back(id.get<std::string>());
                    }
                }
                uses.push_back(std::move(use));
            } else if (type == "SetEmotionCommand") {
                auto kind = talebound::EmotionTypeFromName(command.value("emotion", "Normal"));
                if (kind) {
                    uses.push_back({prefix, {}, EmotionUse{*kind, command.value("emotionId", "")}});
                }
            }
        }
    }
    if (uses.empty()) {
        return lines;
    }

    std::string address = AddressUnder(root, file);
    if (address.rfind("stories/", 0) != 0) {
        return lines;  // not a story's chapter: there is no collection to check against
    }
    auto collections = CollectionsOf(root, address);
    if (collections.empty()) {
        lines.push_back(fmt::format(
            "{}: no story info under {}/stories/{{storyID}}/ lists this chapter, so the items, "
            "skins and emotions it uses cannot be checked",
            file, root.string()));
        return lines;
    }
    for (const auto& story : collections) {
        if (!story.items) {
            lines.push_back(fmt::format("{}: the item collection of {}: {}", file, story.storyInfo,
                                        story.error));
            continue;
        }
        std::set<std::string> known;
        for (const auto* entry : story.items->AllItems()) {
            known.insert(entry->GetID());
        }
        for (const auto& use : uses) {
            for (const auto& id : use.itemIds) {
                if (known.count(id) == 0) {
                    lines.push_back(use.prefix +
                                    fmt::format("\"{}\" is not in the item collection {}", id,
                                                story.itemsAddress));
                }
            }
            if (!use.emotion) {
                continue;
            }
            if (story.items->CharacterSkins().empty()) {
                lines.push_back(use.prefix + fmt::format("the item collection {} has no skin to "
                                                         "show emotion {}",
                                                         story.itemsAddress, use.emotion->Name()));
            }
            for (const auto& skin : story.items->CharacterSkins()) {
                if (!SkinHas(skin, *use.emotion)) {
                    lines.push_back(
                        use.prefix +
                        fmt::format("skin \"{}\" of {} has no picture for emotion {} (its first "
                                    "picture shows instead)",
                                    skin.skinID, story.itemsAddress, use.emotion->Name()));
                }
            }
        }
    }
    return lines;
}

std::vector<ContentLint::StoryCollection> ContentLint::CollectionsOf(
    const fs::path& root, const std::string& chapterAddress) {
    std::vector<StoryCollection> found;
    // stories/{storyID}/…
    fs::path address(chapterAddress);
    auto part = address.begin();
    if (address.empty() || *part != "stories" || ++part == address.end()) {
        return found;
    }
    fs::path storyFolder = root / "stories" / *part;
    std::error_code error;
    std::vector<fs::path> infos;
    for (const auto& entry : fs::directory_iterator(storyFolder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            infos.push_back(entry.path());
        }
    }
    std::sort(infos.begin(), infos.end());
    for (const auto& infoFile : infos) {
        auto text = ReadTextFile(infoFile);
        if (!text || ClassifyContent(infoFile, *text) != ContentKind::StoryInfo) {
            continue;
        }
        auto info = talebound::ReadStoryInfo(*text, infoFile.string());
        if (!info) {
            continue;  // linting the story info itself reports it
        }
        bool lists = false;
        for (const auto* series : info.Value()->AllSeries()) {
            lists = lists || series->storyPrefabAsset.Address() == chapterAddress;
        }
        if (!lists) {
            continue;
        }
        StoryCollection story;
        story.storyInfo = AddressUnder(root, infoFile);
        story.itemsAddress = info.Value()->itemsAsset.Address();
        auto itemsText = ReadTextFile(root / story.itemsAddress);
        if (!itemsText) {
            story.error = fmt::format("\"{}\" cannot be read", story.itemsAddress);
        } else if (auto items = talebound::ReadItemCollection(*itemsText, story.itemsAddress);
                   !items) {
            story.error = items.Message();
        } else {
            story.items = items.Value();
        }
        found.push_back(std::move(story));
    }
    return found;
}

std::vector<std::string> ContentLint::CheckStoryInfo(const std::string& file,
                                                     const std::string& text) {
    std::vector<std::string> lines;
    auto read = talebound::ReadStoryInfo(text, file);
    if (!read) {
        lines.push_back(read.Message());
        return lines;
    }
    const auto& info = *read.Value();
    fs::path root = RootOf(file);
    auto check = [&](const std::string& address, const std::string& place) {
        CheckAddress(root, address, fmt::format("{}: {}: ", file, place), lines);
    };
    check(info.header, "header");
    check(info.image, "image");
    check(info.background, "background");
    for (size_t i = 0; i < info.loadingBackgrounds.size(); ++i) {
        check(info.loadingBackgrounds[i], fmt::format("loadingBackgrounds[{}]", i));
    }
    check(info.endScreenBackground, "endScreenBackground");
    for (size_t s = 0; s < info.seasons.size(); ++s) {
        const auto& series = info.seasons[s].seriesInfo;
        for (size_t i = 0; i < series.size(); ++i) {
            check(series[i].storyPrefabAsset.Address(),
                  fmt::format("seasons[{}].seriesInfo[{}].storyPrefabAsset", s, i));
        }
    }
    check(info.itemsAsset.Address(), "itemsAsset");
    return lines;
}

std::vector<std::string> ContentLint::CheckItemCollection(const std::string& file,
                                                          const std::string& text) {
    std::vector<std::string> lines;
    auto read = talebound::ReadItemCollection(text, file);
    if (!read) {
        lines.push_back(read.Message());
        return lines;
    }
    fs::path root = RootOf(file);
    const auto& items = *read.Value();
    for (size_t s = 0; s < items.CharacterSkins().size(); ++s) {
        const auto& emotions = items.CharacterSkins()[s].emotions;
        for (size_t e = 0; e < emotions.size(); ++e) {
            CheckAddress(root, emotions[e].sprite,
                         fmt::format("{}: characterSkins[{}].emotions[{}].sprite: ", file, s, e),
                         lines);
        }
    }
    for (size_t i = 0; i < items.CollectionSnapshot().size(); ++i) {
        CheckAddress(root, items.CollectionSnapshot()[i].itemSprite,
                     fmt::format("{}: items[{}].itemSprite: ", file, i), lines);
    }
    return lines;
}

std::vector<std::string> ContentLint::CheckCatalogue(const std::string& file,
                                                     const std::string& text) {
    std::vector<std::string> lines;
    auto read = talebound::ReadStoriesCollectList(text, file);
    if (!read) {
        lines.push_back(read.Message());
        return lines;
    }
    fs::path root = RootOf(file);
    auto& stories = read.Value()->StoryInfosAsset();
    for (size_t i = 0; i < stories.size(); ++i) {
        CheckAddress(root, stories[i].Address(), fmt::format("{}: stories[{}]: ", file, i), lines);
    }
    return lines;
}

const LocalizationTable* ContentLint::TableOf(const fs::path& root) {
    auto [entry, added] = _tables.try_emplace(root);
    if (added) {
        entry->second = LocalizationTable::Read(root / "localization.csv");
    }
    return entry->second ? &*entry->second : nullptr;
}

void ContentLint::CheckKeys(const fs::path& root, const std::string& prefix,
                            const std::vector<KeyUse>& keys, std::vector<std::string>& lines) {
    if (keys.empty()) {
        return;
    }
    const LocalizationTable* table = TableOf(root);
    if (table == nullptr) {
        lines.push_back(fmt::format("{}: no {} to look its localisation keys up in", prefix,
                                    (root / "localization.csv").string()));
        return;
    }
    for (const auto& use : keys) {
        auto missing = table->MissingLanguages(use.key);
        if (missing.empty()) {
            continue;
        }
        std::string place = use.line > 0 ? fmt::format("{}:{}", prefix, use.line)
                                         : fmt::format("{}: {}", prefix, use.place);
        lines.push_back(fmt::format("{}: localisation key \"{}\" has no text in {}", place, use.key,
                                    fmt::join(missing, ", ")));
    }
}

std::vector<std::string> ContentLint::CheckPrefab(const std::string& file,
                                                  const std::string& text) {
    std::vector<std::string> lines;
    CheckKeys(RootOf(file), file, PrefabKeys(text), lines);
    return lines;
}

std::vector<std::string> ContentLint::CheckCode(const std::string& file, const std::string& text) {
    std::vector<std::string> lines;
    fs::path root = _fixedRoot;
    if (root.empty()) {
        // Code is checked against the project's content: the nearest assets/ above it.
        std::error_code error;
        for (fs::path at = fs::weakly_canonical(fs::absolute(file), error).parent_path();
             !at.empty() && at != at.parent_path(); at = at.parent_path()) {
            if (fs::is_regular_file(at / "assets" / "localization.csv", error)) {
                root = at / "assets";
                break;
            }
        }
    }
    if (root.empty()) {
        root = fs::path(file).parent_path();
    }
    CheckKeys(root, file, CodeKeys(text), lines);
    return lines;
}

}  // namespace storyctl
