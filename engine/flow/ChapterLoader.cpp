/*
 * Builds a Flowchart from a parsed chapter and gathers what is wrong with it in a report, going on
 * wherever it can. The head comes first, then the blocks by name, then their commands, and last
 * the start block, so that what a step looks up is already there. Load works on a whole parsed
 * document, LoadSplit on one cut into items whose bodies are parsed one at a time, and both share
 * the same steps. A fatal text ends the load, while a problem is listed and the entry concerned is
 * skipped, defaulted or replaced.
 */
#include "engine/flow/ChapterLoader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "engine/flow/CommandRegistry.h"
#include "engine/flow/ConditionalCommand.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "engine/json/SimdJson.h"
#include "engine/json/SplitObject.h"

namespace engine::flow {
namespace {

using json::Element;
using json::Excerpt;
using json::MemberOf;
using json::TextOf;

// The highest format number accepted without a problem. At 1 the range is just 1 to 1, so a
// chapter with 0 or 2 is reported, yet loading goes on.
constexpr int ChapterFormat = 1;

// Stands in for a command whose type is not registered, so the rest of the chapter still plays.
class UnknownCommand : public Command {
public:
    explicit UnknownCommand(std::string type) : _type(std::move(type)) {}
    // The unknown type has been reported by now; marking the fields read keeps the loader from
    // adding a problem for each of them.
    void Load(FieldReader& fields) override { fields.MarkAllRead(); }
    std::string GetSummary() const override {
        return fmt::format("unknown command type \"{}\"", _type);
    }

private:
    std::string _type;
};

// Commands keep a bare pointer to their info, so it has to outlive them; a function-local static
// stays at one address until the program ends.
const CommandInfo& UnknownInfo() {
    static const CommandInfo info{"Unknown", "Unknown", "Unknown command",
                                  "A command type this build does not know",
                                  Color{1, 0.3f, 0.3f, 1}};
    return info;
}

// Strict about kinds: the text "5" gives no Integer, but a Float takes a whole number such as 3 as
// 3.0. The Integer case tests wholeness and not range, which is left to the caller.
std::optional<VariableValue> ValueOfType(const Element& value, VariableType type) {
    switch (type) {
        case VariableType::Integer:
            if (json::IsWhole(value))
                return json::IntOf(value);
            break;
        case VariableType::Float:
            if (value.is_number())
                return static_cast<float>(json::NumberOf(value));
            break;
        case VariableType::Text:
            if (value.is_string())
                return std::string(std::string_view(value));
            break;
        case VariableType::Bool:
            if (value.is_bool())
                return bool(value);
            break;
    }
    return std::nullopt;
}

// The member's text, or the fallback when it is absent or not a text.
std::string TextOr(const Element& object, std::string_view key, std::string_view fallback) {
    auto member = MemberOf(object, key);
    auto text = member ? TextOf(*member) : std::nullopt;
    return std::string(text ? *text : fallback);
}

// An object's members in key order, the last of a repeated key winning: the order in which the
// chapter's named lists (portraits, stage positions, fields) have always been kept.
std::vector<std::pair<std::string_view, Element>> MembersByKey(const Element& object) {
    std::vector<std::pair<std::string_view, Element>> members;
    for (auto [key, value] : simdjson::dom::object(object)) {
        members.emplace_back(key, value);
    }
    // The sort has to be stable: equal keys stay in document order, so the last of a run is the
    // last one written. From b:1, a:2, b:3 it makes a:2, b:1, b:3, and the loop below drops b:1
    // because the next entry has the same key.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string_view, Element>> unique;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) {
            continue;
        }
        unique.push_back(members[i]);
    }
    return unique;
}

}  // namespace

void ChapterLoader::Problem(std::string message) {
    _report.problems.push_back({{}, -1, {}, std::move(message)});
}

// Commands read their fields against the flowchart, so the head's variables and characters must be
// in it before LoadBlocks runs. When LoadHead returns nothing, the reason is already in the
// report's fatal text.
void ChapterLoader::Load(const Element& chapter, std::string_view sourceName) {
    auto blocks = LoadHead(chapter, sourceName);
    if (!blocks) {
        return;
    }
    LoadBlocks(*blocks);
    Finish(chapter);
}

// Returns false when the chapter has to be loaded from a whole parse instead, and true when this
// load has settled it, a fatal error in the head included. The test for nameless blocks runs
// before the flowchart is touched; a body that fails to parse comes to light when the head and the
// blocks are already in it.
bool ChapterLoader::LoadSplit(json::SplitObject& chapter, std::string_view sourceName) {
    const auto& items = chapter.Items();
    // A block without a name is reported with its text, which only the whole parse gives.
    for (const auto& item : items) {
        if (!item.named[0]) {
            return false;
        }
    }
    Element head = chapter.Head().Root();
    if (!LoadHead(head, sourceName)) {
        return true;
    }
    std::vector<std::size_t> bodies;
    _flowchart._blocks.reserve(items.size());
    _flowchart._blockIndex.Reserve(items.size());
    bodies.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The second named text is the description, which may be absent. A duplicate name adds
        // neither a block nor an entry in bodies, so the two lists stay in step.
        if (AddBlock(*items[i].named[0], items[i].named[1].value_or(std::string_view()))) {
            bodies.push_back(i);
        }
    }
    // The blocks have their names: what the items point into may go.
    chapter.ReleaseText();
    int nextItemId = 1;
    for (size_t b = 0; b < bodies.size(); ++b) {
        // bodies holds item numbers: with items A, A, B it is 0 and 2, so b = 1 parses item 2 for
        // block B.
        auto body = chapter.ParseItem(bodies[b]);
        if (!body) {
            return false;
        }
        LoadCommands(*_flowchart._blocks[b], *body, nextItemId);
    }
    Finish(head);
    return true;
}

std::optional<Element> ChapterLoader::LoadHead(const Element& chapter,
                                               std::string_view sourceName) {
    if (!chapter.is_object()) {
        _report.fatal = "a chapter is a JSON object";
        return std::nullopt;
    }
    auto blocks = MemberOf(chapter, "blocks");
    if (!blocks || !blocks->is_array()) {
        _report.fatal = "the chapter has no \"blocks\" array";
        return std::nullopt;
    }
    if (auto format = MemberOf(chapter, "format")) {
        if (!json::FitsInt(*format) || json::IntOf(*format) < 1 ||
            json::IntOf(*format) > ChapterFormat) {
            Problem(fmt::format("chapter format {} is not one this build reads (up to {})",
                                Excerpt(*format), ChapterFormat));
        }
    }
    auto name = MemberOf(chapter, "name");
    if (auto text = name ? TextOf(*name) : std::nullopt) {
        _flowchart._name = std::string(*text);
    } else {
        // A chapter without a name takes that of its source, less folder and extension:
        // "story/intro.json" becomes "intro".
        _flowchart._name = std::filesystem::path(std::string(sourceName)).stem().string();
    }
    if (auto id = MemberOf(chapter, "localizationId"); id && id->is_string()) {
        _flowchart._localizationId = std::string(std::string_view(*id));
    }
    LoadVariables(chapter);
    LoadCharacters(chapter);
    LoadStage(chapter);
    LoadCustomTags(chapter);
    if (auto fields = MemberOf(chapter, "fields")) {
        if (fields->is_object()) {
            for (const auto& [key, value] : MembersByKey(*fields)) {
                // Kept as compact JSON text, since an element points into the parser's document
                // and would not outlast it.
                _flowchart._fields.emplace_back(std::string(key), simdjson::minify(value));
            }
        } else {
            Problem("\"fields\" should be an object");
        }
    }
    return blocks;
}

// Needs the blocks in place, as the start block is looked up by name. A name that matches nothing
// leaves it null, which LintChapter reports too; without a name the first block in the list is the
// start.
void ChapterLoader::Finish(const Element& chapter) {
    LinkConditionals();

    auto start = MemberOf(chapter, "startBlock");
    if (auto text = start ? TextOf(*start) : std::nullopt) {
        _flowchart._startBlock = _flowchart.FindBlock(*text);
        if (_flowchart._startBlock == nullptr) {
            Problem(fmt::format("the start block \"{}\" does not exist", *text));
        }
    } else if (!_flowchart._blocks.empty()) {
        _flowchart._startBlock = _flowchart._blocks.front().get();
    }
}

void ChapterLoader::LoadVariables(const Element& chapter) {
    auto variables = MemberOf(chapter, "variables");
    if (!variables) {
        return;
    }
    if (!variables->is_array()) {
        Problem("\"variables\" should be an array");
        return;
    }
    for (Element entry : simdjson::dom::array(*variables)) {
        auto keyMember = MemberOf(entry, "key");
        auto keyText = keyMember ? TextOf(*keyMember) : std::nullopt;
        if (!keyText) {
            Problem(fmt::format("a variable needs a \"key\": {}", Excerpt(entry)));
            continue;
        }
        std::string key(*keyText);
        std::string typeName = TextOr(entry, "type", "");
        auto type = ParseVariableType(typeName);
        if (!type) {
            Problem(
                fmt::format("variable {} has an unknown type \"{}\" (integer, float, text or bool)",
                            key, typeName));
            continue;
        }
        // The first declaration wins; a second would take over the key's entry in the index.
        if (_flowchart.FindVariable(key) != nullptr) {
            Problem(fmt::format("variable {} is declared twice", key));
            continue;
        }
        // The type's default also stands when the given value is refused, so a bad value costs a
        // problem and not the variable.
        VariableValue value = DefaultValue(*type);
        if (auto given = MemberOf(entry, "value")) {
            // Has to come before the typed read, which would pass a number like 3000000000 on to
            // the int conversion.
            if (*type == VariableType::Integer && json::IsWhole(*given) && !json::FitsInt(*given)) {
                Problem(fmt::format("variable {} holds {}, outside the integers' range ({})", key,
                                    Excerpt(*given), json::IntRangeText));
            } else if (auto typed = ValueOfType(*given, *type)) {
                value = *typed;
            } else {
                Problem(fmt::format("variable {} is a {} but its value is {}", key, typeName,
                                    Excerpt(*given)));
            }
        }
        auto variable = std::make_unique<Variable>(Variable{key, *type, value});
        // The index points at the heap object, whose address stays the same when the unique_ptr
        // moves into the list and when the list grows.
        _flowchart._variableIndex[variable->key] = variable.get();
        _flowchart._declaredValues.push_back(value);
        _flowchart._variables.push_back(std::move(variable));
    }
}

void ChapterLoader::LoadCharacters(const Element& chapter) {
    auto characters = MemberOf(chapter, "characters");
    if (!characters) {
        return;
    }
    if (!characters->is_array()) {
        Problem("\"characters\" should be an array");
        return;
    }
    for (Element entry : simdjson::dom::array(*characters)) {
        auto idMember = MemberOf(entry, "id");
        auto idText = idMember ? TextOf(*idMember) : std::nullopt;
        if (!idText) {
            Problem(fmt::format("a character needs an \"id\": {}", Excerpt(entry)));
            continue;
        }
        auto character = std::make_unique<Character>();
        character->id = std::string(*idText);
        if (_flowchart.FindCharacter(character->id) != nullptr) {
            Problem(fmt::format("character {} is declared twice", character->id));
            continue;
        }
        character->nameText = TextOr(entry, "name", character->id);
        if (auto color = MemberOf(entry, "color")) {
            auto text = TextOf(*color);
            // A colour that is not a text ends in the same problem as an unknown name, and
            // nameColor keeps its default.
            auto parsed = text ? ParseColorName(*text) : std::nullopt;
            if (parsed) {
                character->nameColor = *parsed;
            } else {
                Problem(fmt::format("character {} has an unknown colour {}", character->id,
                                    Excerpt(*color)));
            }
        }
        if (auto portraits = MemberOf(entry, "portraits"); portraits && portraits->is_object()) {
            for (const auto& [key, value] : MembersByKey(*portraits)) {
                if (auto image = TextOf(value)) {
                    character->portraits.emplace_back(std::string(key), std::string(*image));
                } else {
                    Problem(fmt::format("portrait {} of character {} should be an image address",
                                        key, character->id));
                }
            }
        }
        _flowchart._characters.push_back(std::move(character));
    }
}

void ChapterLoader::LoadStage(const Element& chapter) {
    auto stage = MemberOf(chapter, "stage");
    if (!stage) {
        return;
    }
    auto positions = MemberOf(*stage, "positions");
    if (!positions || !positions->is_object()) {
        return;
    }
    for (const auto& [key, value] : MembersByKey(*positions)) {
        // Exactly two numbers are wanted, as both are indexed without a further check.
        if (auto xy = json::NumberList(value, 2, 2)) {
            _flowchart._stagePositions.emplace_back(std::string(key), Vec2{(*xy)[0], (*xy)[1]});
        } else {
            Problem(fmt::format("stage position {} should be [x, y]", key));
        }
    }
}

void ChapterLoader::LoadCustomTags(const Element& chapter) {
    auto tags = MemberOf(chapter, "customTags");
    if (!tags) {
        return;
    }
    if (!tags->is_array()) {
        Problem("\"customTags\" should be an array");
        return;
    }
    for (Element entry : simdjson::dom::array(*tags)) {
        CustomTag tag;
        tag.startSymbol = TextOr(entry, "start", "");
        tag.endSymbol = TextOr(entry, "end", "");
        tag.replaceStart = TextOr(entry, "replaceStart", "");
        tag.replaceEnd = TextOr(entry, "replaceEnd", "");
        if (tag.startSymbol.empty()) {
            Problem(fmt::format("a custom tag needs a \"start\" symbol: {}", Excerpt(entry)));
            continue;
        }
        _flowchart._customTags.Add(std::move(tag));
    }
}

// The same two passes as in LoadSplit, over elements instead of items: an entry joins bodies only
// when AddBlock made a block for it, so bodies[b] belongs to _blocks[b].
void ChapterLoader::LoadBlocks(const Element& blocks) {
    // Blocks first, so commands can name any block of the chapter.
    std::vector<Element> bodies;
    simdjson::dom::array list(blocks);
    _flowchart._blocks.reserve(list.size());
    _flowchart._blockIndex.Reserve(list.size());
    bodies.reserve(list.size());
    for (Element entry : list) {
        auto nameMember = MemberOf(entry, "name");
        auto nameText = nameMember ? TextOf(*nameMember) : std::nullopt;
        if (!nameText) {
            Problem(fmt::format("a block needs a \"name\": {}", Excerpt(entry)));
            continue;
        }
        auto description = MemberOf(entry, "description");
        auto descriptionText = description ? TextOf(*description) : std::nullopt;
        if (AddBlock(*nameText, descriptionText.value_or(std::string_view()))) {
            bodies.push_back(entry);
        }
    }
    int nextItemId = 1;
    for (size_t b = 0; b < bodies.size(); ++b) {
        LoadCommands(*_flowchart._blocks[b], bodies[b], nextItemId);
    }
}

// The index must not get a name twice, so the look-up comes before Add. The block takes copies of
// both texts, because LoadSplit releases what they point into. _order is read before the push,
// which makes it the block's position in the list, 0 for the first.
bool ChapterLoader::AddBlock(std::string_view name, std::string_view description) {
    if (_flowchart.FindBlock(name) != nullptr) {
        Problem(fmt::format("block \"{}\" is declared twice", name));
        return false;
    }
    auto block = std::make_unique<Block>(_flowchart, std::string(name));
    block->_description = std::string(description);
    block->_order = _flowchart._blocks.size();
    _flowchart._blockIndex.Add(*block);
    _flowchart._blocks.push_back(std::move(block));
    return true;
}

// Makes one command for each entry, even a broken one, so that a command's index equals its place
// in the JSON array and start indexes and branch targets stay right. nextItemId is shared by all
// blocks: after a block of three commands the next one starts at 4.
void ChapterLoader::LoadCommands(Block& block, const Element& body, int& nextItemId) {
    auto commands = MemberOf(body, "commands");
    if (!commands) {
        return;
    }
    if (!commands->is_array()) {
        _report.problems.push_back({block.Name(), -1, {}, "\"commands\" should be an array"});
        return;
    }
    simdjson::dom::array entries(*commands);
    block._commands.reserve(entries.size());
    // A command's members, collected once for every read of its fields; made once for the
    // block, as making it zeroes every slot.
    std::array<json::Member, 24> members;
    for (Element entry : entries) {
        int index = static_cast<int>(block._commands.size());
        auto collected = json::CollectMembers(entry, members.data(), members.size());
        auto typeMember = collected ? json::MemberOf(members.data(), *collected, "type")
                                    : MemberOf(entry, "type");
        auto typeText = typeMember ? TextOf(*typeMember) : std::nullopt;
        std::string_view type = typeText ? *typeText : std::string_view();
        std::unique_ptr<Command> command;
        if (!type.empty()) {
            command = Create(type);
        }
        Command* made = command.get();
        if (!command) {
            Diagnostic place{block.Name(), index, type.empty() ? "?" : std::string(type), {}};
            place.message = type.empty() ? "a command needs a \"type\""
                                         : fmt::format("unknown command type \"{}\"", type);
            _report.problems.push_back(std::move(place));
            command = std::make_unique<UnknownCommand>(std::string(type));
            command->_info = &UnknownInfo();
            made = command.get();
        }
        command->_block = &block;
        command->_index = index;
        // The counter moves on even when the entry brings its own itemId: three commands of which
        // the second says 7 get 1, 7 and 3.
        command->_itemId = nextItemId++;
        // The move hands over ownership and leaves the object where it is, so made stays valid for
        // the rest of the loop.
        block._commands.push_back(std::move(command));
        if (!entry.is_object()) {
            continue;
        }
        FieldReader::Place place{block.Name(), index, type.empty() ? std::string_view("?") : type};
        std::optional<FieldReader> fields;
        if (collected) {
            fields.emplace(entry, members.data(), *collected, _flowchart, _report, place);
        } else {
            fields.emplace(entry, _flowchart, _report, place);
        }
        FieldReader& reader = *fields;
        if (reader.Has("itemId")) {
            made->_itemId = reader.Int("itemId", made->_itemId);
        }
        made->Load(reader);
        // Has to follow Load, since a field counts as unread until something asks for it; a
        // misspelt field name shows up here.
        if (reader.AnyUnread()) {
            for (const auto& unread : reader.UnreadFields()) {
                _report.problems.push_back({block.Name(), index,
                                            type.empty() ? "?" : std::string(type),
                                            fmt::format("unknown field \"{}\"", unread)});
            }
        }
    }
    // Linking waits for the whole list, because a branch's target lies further down than the
    // branch.
    LinkBlock(block);
}

// A type is looked up in the registry once and found in _madeTypes from then on. That list keeps
// pointers to the registry's entries, which must stay in place while the loader is in use. Returns
// null for an unknown type or when the factory gives nothing, and LoadCommands then puts in a
// placeholder.
std::unique_ptr<Command> ChapterLoader::Create(std::string_view type) {
    const CommandRegistry::Entry* entry = nullptr;
    for (const auto& [name, made] : _madeTypes) {
        if (name == type) {
            entry = made;
            break;
        }
    }
    if (entry == nullptr) {
        auto it = _registry._entries.find(type);
        if (it == _registry._entries.end()) {
            return nullptr;
        }
        entry = &it->second;
        _madeTypes.emplace_back(it->first, entry);
    }
    auto command = entry->factory();
    if (command) {
        command->_info = entry->info.get();
    }
    return command;
}

// LinkBlock sets its findings aside while blocks are still loading, so in the report they follow
// the problems of all the commands.
void ChapterLoader::LinkConditionals() {
    for (auto& problem : _linkProblems) {
        _report.problems.push_back(std::move(problem));
    }
    _linkProblems.clear();
}

// Tells the commands of an If structure where to go next. For If 0, Say 1, Else 2, Say 3, End 4
// the branches are 0, 2, 4 once End is added: the If gets 2 as its next branch, the Else gets 4
// and the End gets 5, and all three get 4 as their End.
void ChapterLoader::LinkBlock(const Block& block) {
    // The commands of the open structures' branches so far, one structure after another, and
    // where each structure starts in that list: kept from block to block, so that linking makes
    // no allocation once the longest block has been seen.
    std::vector<int>& branches = _openBranches;
    std::vector<std::size_t>& starts = _openStarts;
    branches.clear();
    starts.clear();
    const auto& commands = block._commands;
    auto problem = [&](int index, std::string message) {
        _linkProblems.push_back({block.Name(), index,
                                 commands[static_cast<size_t>(index)]->TypeName(),
                                 std::move(message)});
    };
    auto conditionalAt = [&](int index) {
        return dynamic_cast<ConditionalCommand*>(commands[static_cast<size_t>(index)].get());
    };
    for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
        switch (commands[static_cast<size_t>(i)]->Role()) {
            case ConditionalRole::None:
                break;
            case ConditionalRole::If:
                starts.push_back(branches.size());
                branches.push_back(i);
                break;
            case ConditionalRole::ElseIf:
            case ConditionalRole::Else:
                if (starts.empty()) {
                    problem(i, "has no If before it");
                } else {
                    // The back of the list belongs to the innermost open structure, because a
                    // closed one is cut off at its End.
                    int last = branches.back();
                    if (commands[static_cast<size_t>(last)]->Role() == ConditionalRole::Else) {
                        // Never reached: the Else above takes every case left.
                        problem(i, fmt::format("comes after the Else at command {}", last));
                    }
                    branches.push_back(i);
                }
                break;
            case ConditionalRole::End: {
                if (starts.empty()) {
                    problem(i, "has no If before it");
                    break;
                }
                std::size_t first = starts.back();
                starts.pop_back();
                branches.push_back(i);
                // Stops one short, as the last entry is the End itself, and begins at first to
                // leave outer structures alone. In If 0, If 1, End 2, End 3 the list is 0, 1, 2 at
                // the first End and first is 1, so just If 1 is linked, to 2.
                for (std::size_t k = first; k + 1 < branches.size(); ++k) {
                    if (auto* conditional = conditionalAt(branches[k])) {
                        conditional->SetBranches(branches[k + 1], i);
                    }
                }
                if (auto* end = conditionalAt(i)) {
                    end->SetBranches(i + 1, i);
                }
                branches.resize(first);
                break;
            }
        }
    }
    // Whatever is left in starts was not closed. The branches of one structure run up to the start
    // of the next, or to the end of the list for the innermost.
    for (std::size_t s = 0; s < starts.size(); ++s) {
        std::size_t first = starts[s];
        std::size_t last = s + 1 < starts.size() ? starts[s + 1] : branches.size();
        problem(branches[first], "is never closed with End");
        // An unclosed If skips to the end of the block when false, so play goes on.
        int endOfBlock = static_cast<int>(commands.size());
        // In a block of six commands with an If at 1, an Else at 3 and no End, the If gets 3, the
        // Else gets 6, one past the last command, and both get 5 in place of an End.
        for (std::size_t k = first; k < last; ++k) {
            if (auto* conditional = conditionalAt(branches[k])) {
                conditional->SetBranches(k + 1 < last ? branches[k + 1] : endOfBlock,
                                         endOfBlock - 1);
            }
        }
    }
}

}  // namespace engine::flow
