/*
 * Checks story content against the content folder it belongs to: that the addresses it names are
 * files, that a chapter's items and emotions are in its story's item collection, and that
 * localisation keys have texts. ClassifyContent tells from the extension and the top-level keys
 * which kind a file is, and the check for that kind returns its findings as lines, none when it
 * found nothing. A chapter is tied to its collection through the story infos that list it.
 * Localisation tables are kept per root, so checking many files with one ContentLint reads each
 * table once.
 */
#include "tools/storyctl/ContentLint.h"

#include <limits>
#include <set>

#include <fmt/format.h>

#include "engine/flow/ChapterLoader.h"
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
using engine::json::Element;

namespace {

// The extension is compared as written, so "door.PNG" does not count. Only the last suffix
// matters: "door.old.png" gives ".png".
bool HasMediaExtension(const std::string& text) {
    static const std::set<std::string> extensions = {".svg", ".png", ".jpg", ".jpeg",
                                                     ".ogg", ".wav", ".mp3", ".flac"};
    return extensions.count(fs::path(text).extension().string()) > 0;
}

// Appends a line when `address` is not a content address or names no file under `root`.
void CheckAddress(const fs::path& root, const std::string& address, const std::string& prefix,
                  std::vector<std::string>& lines) {
    // An empty address means that none was given, which is no fault here.
    if (address.empty()) {
        return;
    }
    // With an error code, a path that cannot be looked at counts as missing instead of throwing.
    std::error_code error;
    // The form is checked before the disk: joining a root with an absolute path would drop the
    // root, and ".." parts could lead out of it.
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
bool IsAddressField(std::string_view name, const Element& value) {
    auto text = engine::json::TextOf(value);
    if (!text) {
        return false;
    }
    // These three names hold an address whatever their text looks like, so "image": "door" is
    // checked as well. Any other field counts only by its extension, which means that a spoken
    // text ending in ".png" is also looked up as a file.
    return name == "image" || name == "clip" || name == "voiceOverClip" ||
           HasMediaExtension(std::string(*text));
}

// The fallback stands in for a member that is not there and also for one that is not text, such as
// a number.
std::string TextMember(const Element& object, std::string_view key, std::string_view otherwise) {
    auto member = engine::json::MemberOf(object, key);
    auto text = member ? engine::json::TextOf(*member) : std::nullopt;
    return std::string(text ? *text : otherwise);
}

// The texts of a list member; nothing for what is not one.
std::vector<std::string> TextList(const Element& object, std::string_view key) {
    std::vector<std::string> texts;
    auto member = engine::json::MemberOf(object, key);
    simdjson::dom::array list;
    if (!member || member->get_array().get(list) != simdjson::SUCCESS) {
        return texts;
    }
    for (Element entry : list) {
        // Entries that are not text are passed over: ["lamp", 3, "rope"] gives lamp and rope.
        if (auto text = engine::json::TextOf(entry)) {
            texts.emplace_back(*text);
        }
    }
    return texts;
}

// The elements of a list member; none for what is not one.
std::vector<Element> ListMember(const Element& object, std::string_view key) {
    // The elements only point into the parsed document, so they must not be used after it is gone.
    std::vector<Element> elements;
    simdjson::dom::array list;
    auto member = engine::json::MemberOf(object, key);
    if (member && member->get_array().get(list) == simdjson::SUCCESS) {
        elements.assign(list.begin(), list.end());
    }
    return elements;
}

// A paid option's price must be a whole number of diamonds the game charges exactly; the loader
// reports the rest (not a number, below 0, a fraction). The game keeps the price as a float,
// which holds every whole number up to 2^24 and not all above.
void CheckPrice(const Element& command, const std::string& prefix,
                std::vector<std::string>& lines) {
    // One above the limit shows the loss: 16,777,217 kept as a float becomes 16,777,216. The limit
    // itself passes.
    constexpr double ExactLimit = 16'777'216;
    auto price = engine::json::MemberOf(command, "cristallCount");
    if (!price || !price->is_number()) {
        return;
    }
    double value = engine::json::NumberOf(*price);
    if (value > ExactLimit) {
        lines.push_back(prefix + fmt::format("cristallCount {:.0f} is more diamonds than the game "
                                             "charges exactly (at most {:.0f})",
                                             value, ExactLimit));
    }
}

// For block Crossroads and index 3 this gives "chapter.json:Crossroads:3 Menu: ", with the index
// counted from 0.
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

// A Custom emotion is matched by its identifier alone and the others by their type alone, so a
// picture's other field plays no part.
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

// Source files are known by extension and not parsed. Text that does not parse counts as a
// chapter, so that the chapter loader gets to report the error. The nesting limit is the loader's
// own, so that a depth it takes is not refused here.
ContentKind ClassifyContent(const fs::path& file, const std::string& text) {
    std::string extension = file.extension().string();
    if (extension == ".cpp" || extension == ".h") {
        return ContentKind::Code;
    }
    auto document = engine::json::Document::Parse(text, engine::flow::ChapterLoader::MaxNesting);
    return document.Ok() ? ClassifyContent(document->Root()) : ContentKind::Chapter;
}

// The order of the tests decides when several keys are present: a document with both "blocks" and
// "components" is a chapter. "stories" alone does not make a catalogue; it needs "language" beside
// it.
ContentKind ClassifyContent(const Element& document) {
    if (document.type() != simdjson::dom::element_type::OBJECT) {
        return ContentKind::Chapter;  // the chapter loader says what is wrong with it
    }
    auto has = [&](std::string_view key) {
        return engine::json::MemberOf(document, key).has_value();
    };
    if (has("blocks")) {
        return ContentKind::Chapter;
    }
    if (has("storyID")) {
        return ContentKind::StoryInfo;
    }
    if (has("characterSkins")) {
        return ContentKind::ItemCollection;
    }
    if (has("stories") && has("language")) {
        return ContentKind::Catalogue;
    }
    if (has("components")) {
        return ContentKind::Prefab;
    }
    return ContentKind::Other;
}

// A fixed root wins for every file; only without one is the root searched for from the file
// itself.
fs::path ContentLint::RootOf(const std::string& file) const {
    return _fixedRoot.empty() ? FindContentRoot(file) : _fixedRoot;
}

std::vector<std::string> ContentLint::CheckChapter(const std::string& file,
                                                   const std::string& text) {
    auto document = engine::json::Document::Parse(text, engine::flow::ChapterLoader::MaxNesting);
    if (!document.Ok()) {
        return {};  // the chapter loader says what is wrong with it
    }
    return CheckChapter(file, document->Root());
}

// Works in two passes. The first checks the addresses and prices that can be judged from the
// chapter alone, and gathers what its commands need from an item collection. The second finds the
// stories that list the chapter and holds those needs against the collection of each.
std::vector<std::string> ContentLint::CheckChapter(const std::string& file,
                                                   const Element& chapter) {
    std::vector<std::string> lines;
    if (chapter.type() != simdjson::dom::element_type::OBJECT) {
        return lines;
    }
    fs::path root = RootOf(file);
    for (Element character : ListMember(chapter, "characters")) {
        simdjson::dom::object portraits;
        auto member = engine::json::MemberOf(character, "portraits");
        if (!member || member->get_object().get(portraits) != simdjson::SUCCESS) {
            continue;
        }
        std::string id = TextMember(character, "id", "");
        for (auto [name, image] : portraits) {
            if (auto address = engine::json::TextOf(image)) {
                CheckAddress(root, std::string(*address),
                             fmt::format("{}: character {}: portrait {}: ", file, id, name), lines);
            }
        }
    }

    // What one command needs from a collection, kept with its line prefix because the collections
    // are read only after all blocks have been gone through.
    struct CollectionUse {
        std::string prefix;
        std::vector<std::string> itemIds;
        std::optional<EmotionUse> emotion;
        std::string itemCollection;  // the collection the command names itself, if any
    };
    std::vector<CollectionUse> uses;
    for (Element block : ListMember(chapter, "blocks")) {
        std::string blockName = TextMember(block, "name", "");
        size_t index = 0;
        for (Element command : ListMember(block, "commands")) {
            // Counted before the test below, so an entry that is not an object still uses up its
            // index: in a list of command, number, command, the last one is reported as 2, its
            // real position.
            size_t at = index++;
            simdjson::dom::object fields;
            if (command.get_object().get(fields) != simdjson::SUCCESS) {
                continue;
            }
            std::string type = TextMember(command, "type", "");
            std::string prefix = CommandPrefix(file, blockName, at, type);
            for (auto [name, value] : fields) {
                // The "type" member is left out so that a command's type is not taken for an
                // address. For the fields let through TextOf has a value, because IsAddressField
                // is true only for text.
                if (name != "type" && IsAddressField(name, value)) {
                    CheckAddress(root, std::string(*engine::json::TextOf(value)), prefix, lines);
                }
            }
            if (type == "UnlockAwailableItemsCommand") {
                uses.push_back({prefix, TextList(command, "awailableItemsId"), {}, {}});
            } else if (type == "InitPersonCommand" || type == "SelectItemCommand") {
                // Items offered at the start and items already selected must both be in the
                // collection, so they go into one list.
                CollectionUse use{prefix,
                                  TextList(command, "startItemsId"),
                                  {},
                                  TextMember(command, "itemCollection", "")};
                for (auto& id : TextList(command, "selectedItemsId")) {
                    use.itemIds.push_back(std::move(id));
                }
                uses.push_back(std::move(use));
            } else if (type == "SetEmotionCommand") {
                // A command without an emotion counts as Normal. A name that is no emotion type
                // leaves nothing to look up and adds no use.
                auto kind =
                    talebound::EmotionTypeFromName(TextMember(command, "emotion", "Normal"));
                if (kind) {
                    uses.push_back(
                        {prefix, {}, EmotionUse{*kind, TextMember(command, "emotionId", "")}, {}});
                }
            } else if (type == "MenuDiamondCommand") {
                CheckPrice(command, prefix, lines);
            }
        }
    }
    // With nothing to look up, the story infos are not read, and a chapter that no story lists
    // gives no line about it.
    if (uses.empty()) {
        return lines;
    }

    std::string address = AddressUnder(root, file);
    if (address.rfind("stories/", 0) != 0) {
        return lines;  // not a story's chapter: there is no collection to check against
    }
    auto collections = CollectionsOf(root, address);
    // Said once for the chapter: otherwise the empty list would skip the loop below and the
    // unchecked items would look like a pass.
    if (collections.empty()) {
        lines.push_back(fmt::format(
            "{}: no story info under {}/stories/{{storyID}}/ lists this chapter, so the items, "
            "skins and emotions it uses cannot be checked",
            file, root.string()));
        return lines;
    }
    // A chapter can be listed by several story infos. Each one is checked in turn, so a single
    // command may give a line per story.
    for (const auto& story : collections) {
        // The story lists the chapter but its collection could not be read: the reason is reported
        // and the other stories are still checked.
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
            // An empty name means that the command names no collection, which is no fault. A
            // different one is reported, yet its items are still looked up in the story's
            // collection, the one the game offers.
            if (!use.itemCollection.empty() && use.itemCollection != story.itemsAddress) {
                lines.push_back(use.prefix +
                                fmt::format("itemCollection \"{}\" is not the item collection of "
                                            "{} ({}), which the game offers the items from",
                                            use.itemCollection, story.storyInfo,
                                            story.itemsAddress));
            }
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
            // Needs a line of its own, because without skins the loop below runs zero times and
            // would report nothing.
            if (story.items->CharacterSkins().empty()) {
                lines.push_back(use.prefix + fmt::format("the item collection {} has no skin to "
                                                         "show emotion {}",
                                                         story.itemsAddress, use.emotion->Name()));
            }
            for (const auto& skin : story.items->CharacterSkins()) {
                // Every skin is asked, since a picture in one does not help another: with three
                // skins of which two lack the emotion, two lines come out.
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

// Finds the stories that list a chapter and reads their item collections. An entry is returned
// even when its collection cannot be read, with `error` filled and `items` left empty, so the
// caller can tell a broken collection from a chapter that no story lists.
std::vector<ContentLint::StoryCollection> ContentLint::CollectionsOf(
    const fs::path& root, const std::string& chapterAddress) {
    std::vector<StoryCollection> found;
    // stories/{storyID}/…
    fs::path address(chapterAddress);
    auto part = address.begin();
    // The tests run from left to right and the last one also moves on to the second part: for
    // "stories/lamp/one.json" `part` ends at "lamp", while plain "stories" stops here.
    if (address.empty() || *part != "stories" || ++part == address.end()) {
        return found;
    }
    fs::path storyFolder = root / "stories" / *part;
    // A story folder that cannot be opened gives an empty iteration instead of an exception, and
    // so no infos.
    std::error_code error;
    std::vector<fs::path> infos;
    for (const auto& entry : fs::directory_iterator(storyFolder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            infos.push_back(entry.path());
        }
    }
    // A directory is listed in no fixed order; sorting keeps the report the same from run to run.
    std::sort(infos.begin(), infos.end());
    for (const auto& infoFile : infos) {
        auto text = ReadTextFile(infoFile);
        // A story's folder can hold other JSON as well, such as its chapters, so each file is
        // judged by its content.
        if (!text || ClassifyContent(infoFile, *text) != ContentKind::StoryInfo) {
            continue;
        }
        auto info = talebound::ReadStoryInfo(*text, infoFile.string());
        if (!info) {
            continue;  // linting the story info itself reports it
        }
        bool lists = false;
        for (const auto* series : info.Value()->AllSeries()) {
            // The addresses are compared as text, so a series must spell the chapter's address
            // exactly as AddressUnder gives it.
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

// A text that cannot be read as a story info gives just the reader's message, as there are no
// fields to check then. Otherwise each address is checked under the name of its field, and empty
// ones are let through by CheckAddress.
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
    // Indices count from 0, so the third episode of the first season is reported as
    // seasons[0].seriesInfo[2].storyPrefabAsset.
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

// Looks only at whether the pictures of skins and items exist. Whether a skin has the emotions a
// chapter shows is left to CheckChapter, which knows the ones in use.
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
        // Only the presence of the story's file is checked; what is in it is not read here.
        CheckAddress(root, stories[i].Address(), fmt::format("{}: stories[{}]: ", file, i), lines);
    }
    return lines;
}

const LocalizationTable* ContentLint::TableOf(const fs::path& root) {
    // The entry is added before the read and stays when no table comes of it, so a root without
    // one is also tried only once and gives null each time.
    auto [entry, added] = _tables.try_emplace(root);
    if (added) {
        entry->second = LocalizationTable::Read(root / "localization.csv");
    }
    return entry->second ? &*entry->second : nullptr;
}

void ContentLint::CheckKeys(const fs::path& root, const std::string& prefix,
                            const std::vector<KeyUse>& keys, std::vector<std::string>& lines) {
    // A file that uses no keys needs no table, so a missing one is not reported for it.
    if (keys.empty()) {
        return;
    }
    const LocalizationTable* table = TableOf(root);
    // One line stands for the whole file; a line per key would repeat the same cause.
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
        // A line number above 0 gives the form "Door.cpp:12"; without one the use is named by its
        // place, after the file and a colon with a space.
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

// Finds its root differently from the other checks, because source code lies outside the content
// folder: without a fixed root it looks for an assets folder beside or above the code.
std::vector<std::string> ContentLint::CheckCode(const std::string& file, const std::string& text) {
    std::vector<std::string> lines;
    fs::path root = _fixedRoot;
    if (root.empty()) {
        // Code is checked against the project's content: the nearest assets/ above it.
        std::error_code error;
        // For /p/game/ui/Door.cpp this tries /p/game/ui, /p/game and /p in turn, and the first
        // with assets/localization.csv wins. The path is made absolute first, since a relative one
        // would run out of parents too early. The top folder is its own parent, which ends the
        // climb.
        for (fs::path at = fs::weakly_canonical(fs::absolute(file), error).parent_path();
             !at.empty() && at != at.parent_path(); at = at.parent_path()) {
            if (fs::is_regular_file(at / "assets" / "localization.csv", error)) {
                root = at / "assets";
                break;
            }
        }
    }
    // With no table found on the way up, the code's own folder stands in, so that CheckKeys has a
    // place to look in and to name in its message.
    if (root.empty()) {
        root = fs::path(file).parent_path();
    }
    CheckKeys(root, file, CodeKeys(text), lines);
    return lines;
}

}  // namespace storyctl
