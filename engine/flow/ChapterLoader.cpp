#include "engine/flow/ChapterLoader.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/flow/CommandRegistry.h"
#include "engine/flow/ConditionalCommand.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "engine/json/JsonValue.h"

namespace engine::flow {
namespace {

using Json = nlohmann::json;
using json::Excerpt;
using json::NestsDeeperThan;

constexpr int ChapterFormat = 1;
// Far more than any chapter needs; configured fields included.
constexpr int MaxNesting = 64;

// Stands in for a command whose type is not registered, so the rest of the chapter still plays.
class UnknownCommand : public Command {
public:
    explicit UnknownCommand(std::string type) : _type(std::move(type)) {}
    void Load(FieldReader& fields) override { (void)fields.Raw(); }
    std::string GetSummary() const override {
        return fmt::format("unknown command type \"{}\"", _type);
    }

private:
    std::string _type;
};

const CommandInfo& UnknownInfo() {
    static const CommandInfo info{"Unknown", "Unknown", "Unknown command",
                                  "A command type this build does not know",
                                  Color{1, 0.3f, 0.3f, 1}};
    return info;
}

std::optional<VariableValue> ValueOfType(const Json& json, VariableType type) {
    switch (type) {
        case VariableType::Integer:
            if (json.is_number_integer())
                return json.get<int>();
            break;
        case VariableType::Float:
            if (json.is_number())
                return json.get<float>();
            break;
        case VariableType::Text:
            if (json.is_string())
                return json.get<std::string>();
            break;
        case VariableType::Bool:
            if (json.is_boolean())
                return json.get<bool>();
            break;
    }
    return std::nullopt;
}

}  // namespace

void ChapterLoader::Problem(std::string message) {
    _report.problems.push_back({{}, -1, {}, std::move(message)});
}

void ChapterLoader::Load(const Json& chapter, std::string_view sourceName) {
    if (!chapter.is_object()) {
        _report.fatal = "a chapter is a JSON object";
        return;
    }
    if (NestsDeeperThan(chapter, MaxNesting)) {
        _report.fatal = fmt::format("the chapter nests deeper than {} levels", MaxNesting);
        return;
    }
    auto blocks = chapter.find("blocks");
    if (blocks == chapter.end() || !blocks->is_array()) {
        _report.fatal = "the chapter has no \"blocks\" array";
        return;
    }
    if (auto format = chapter.find("format"); format != chapter.end()) {
        if (!format->is_number_integer() || format->get<int>() < 1 ||
            format->get<int>() > ChapterFormat) {
            Problem(fmt::format("chapter format {} is not one this build reads (up to {})",
                                Excerpt(*format), ChapterFormat));
        }
    }
    auto name = chapter.find("name");
    if (name != chapter.end() && name->is_string()) {
        _flowchart._name = name->get<std::string>();
    } else {
        _flowchart._name = std::filesystem::path(std::string(sourceName)).stem().string();
    }
    if (auto id = chapter.find("localizationId"); id != chapter.end() && id->is_string()) {
        _flowchart._localizationId = id->get<std::string>();
    }
    LoadVariables(chapter);
    LoadCharacters(chapter);
    LoadStage(chapter);
    LoadCustomTags(chapter);
    if (auto fields = chapter.find("fields"); fields != chapter.end()) {
        if (fields->is_object()) {
            for (auto it = fields->begin(); it != fields->end(); ++it) {
                _flowchart._fields.emplace_back(it.key(), it.value().dump());
            }
        } else {
            Problem("\"fields\" should be an object");
        }
    }
    LoadBlocks(*blocks);
    LinkConditionals();

    auto start = chapter.find("startBlock");
    if (start != chapter.end() && start->is_string()) {
        _flowchart._startBlock = _flowchart.FindBlock(start->get<std::string>());
        if (_flowchart._startBlock == nullptr) {
            Problem(
                fmt::format("the start block \"{}\" does not exist", start->get<std::string>()));
        }
    } else if (!_flowchart._blocks.empty()) {
        _flowchart._startBlock = _flowchart._blocks.front().get();
    }
}

void ChapterLoader::LoadVariables(const Json& chapter) {
    auto variables = chapter.find("variables");
    if (variables == chapter.end()) {
        return;
    }
    if (!variables->is_array()) {
        Problem("\"variables\" should be an array");
        return;
    }
    for (const auto& entry : *variables) {
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string()) {
            Problem(fmt::format("a variable needs a \"key\": {}", Excerpt(entry)));
            continue;
        }
        std::string key = entry["key"].get<std::string>();
        auto typeName = entry.value("type", std::string());
        auto type = ParseVariableType(typeName);
        if (!type) {
            Problem(
                fmt::format("variable {} has an unknown type \"{}\" (integer, float, text or bool)",
                            key, typeName));
            continue;
        }
        if (_flowchart.FindVariable(key) != nullptr) {
            Problem(fmt::format("variable {} is declared twice", key));
            continue;
        }
        VariableValue value = DefaultValue(*type);
        if (auto it = entry.find("value"); it != entry.end()) {
            if (auto typed = ValueOfType(*it, *type)) {
                value = *typed;
            } else {
                Problem(fmt::format("variable {} is a {} but its value is {}", key, typeName,
                                    Excerpt(*it)));
            }
        }
        auto variable = std::make_unique<Variable>(Variable{key, *type, value});
        _flowchart._variableIndex[variable->key] = variable.get();
        _flowchart._declaredValues.push_back(value);
        _flowchart._variables.push_back(std::move(variable));
    }
}

void ChapterLoader::LoadCharacters(const Json& chapter) {
    auto characters = chapter.find("characters");
    if (characters == chapter.end()) {
        return;
    }
    if (!characters->is_array()) {
        Problem("\"characters\" should be an array");
        return;
    }
    for (const auto& entry : *characters) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) {
            Problem(fmt::format("a character needs an \"id\": {}", Excerpt(entry)));
            continue;
        }
        auto character = std::make_unique<Character>();
        character->id = entry["id"].get<std::string>();
        if (_flowchart.FindCharacter(character->id) != nullptr) {
            Problem(fmt::format("character {} is declared twice", character->id));
            continue;
        }
        character->nameText = entry.value("name", character->id);
        if (auto color = entry.find("color"); color != entry.end()) {
            auto parsed =
                color->is_string() ? ParseColorName(color->get<std::string>()) : std::nullopt;
            if (parsed) {
                character->nameColor = *parsed;
            } else {
                Problem(fmt::format("character {} has an unknown colour {}", character->id,
                                    Excerpt(*color)));
            }
        }
        if (auto portraits = entry.find("portraits");
            portraits != entry.end() && portraits->is_object()) {
            for (auto it = portraits->begin(); it != portraits->end(); ++it) {
                if (it.value().is_string()) {
                    character->portraits.emplace_back(it.key(), it.value().get<std::string>());
                } else {
                    Problem(fmt::format("portrait {} of character {} should be an image address",
                                        it.key(), character->id));
                }
            }
        }
        _flowchart._characters.push_back(std::move(character));
    }
}

void ChapterLoader::LoadStage(const Json& chapter) {
    auto stage = chapter.find("stage");
    if (stage == chapter.end()) {
        return;
    }
    auto positions = stage->find("positions");
    if (positions == stage->end() || !positions->is_object()) {
        return;
    }
    for (auto it = positions->begin(); it != positions->end(); ++it) {
        const Json& p = it.value();
        if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number()) {
            _flowchart._stagePositions.emplace_back(it.key(),
                                                    Vec2{p[0].get<float>(), p[1].get<float>()});
        } else {
            Problem(fmt::format("stage position {} should be [x, y]", it.key()));
        }
    }
}

void ChapterLoader::LoadCustomTags(const Json& chapter) {
    auto tags = chapter.find("customTags");
    if (tags == chapter.end()) {
        return;
    }
    if (!tags->is_array()) {
        Problem("\"customTags\" should be an array");
        return;
    }
    for (const auto& entry : *tags) {
        CustomTag tag;
        tag.startSymbol = entry.value("start", std::string());
        tag.endSymbol = entry.value("end", std::string());
        tag.replaceStart = entry.value("replaceStart", std::string());
        tag.replaceEnd = entry.value("replaceEnd", std::string());
        if (tag.startSymbol.empty()) {
            Problem(fmt::format("a custom tag needs a \"start\" symbol: {}", Excerpt(entry)));
            continue;
        }
        CustomTags::Add(&_flowchart, std::move(tag));
    }
}

void ChapterLoader::LoadBlocks(const Json& blocks) {
    // Blocks first, so commands can name any block of the chapter.
    std::vector<const Json*> bodies;
    for (const auto& entry : blocks) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            Problem(fmt::format("a block needs a \"name\": {}", Excerpt(entry)));
            continue;
        }
        std::string name = entry["name"].get<std::string>();
        if (_flowchart.FindBlock(name) != nullptr) {
            Problem(fmt::format("block \"{}\" is declared twice", name));
            continue;
        }
        auto block = std::make_unique<Block>(_flowchart, name);
        block->_description = entry.value("description", std::string());
        _flowchart._blockIndex[name] = block.get();
        _flowchart._blocks.push_back(std::move(block));
        bodies.push_back(&entry);
    }
    int nextItemId = 1;
    const auto& registry = _registry;
    for (size_t b = 0; b < bodies.size(); ++b) {
        Block& block = *_flowchart._blocks[b];
        auto commands = bodies[b]->find("commands");
        if (commands == bodies[b]->end()) {
            continue;
        }
        if (!commands->is_array()) {
            _report.problems.push_back({block.Name(), -1, {}, "\"commands\" should be an array"});
            continue;
        }
        for (const auto& entry : *commands) {
            int index = static_cast<int>(block._commands.size());
            std::string type =
                entry.is_object() ? entry.value("type", std::string()) : std::string();
            Diagnostic place{block.Name(), index, type.empty() ? "?" : type, {}};
            std::unique_ptr<Command> command;
            if (!type.empty()) {
                command = registry.Create(type);
            }
            if (!command) {
                place.message = type.empty() ? "a command needs a \"type\""
                                             : fmt::format("unknown command type \"{}\"", type);
                _report.problems.push_back(place);
                command = std::make_unique<UnknownCommand>(type);
                command->_info = &UnknownInfo();
            }
            command->_block = &block;
            command->_index = index;
            command->_itemId = nextItemId++;
            Command& ref = *command;
            block._commands.push_back(std::move(command));
            if (!entry.is_object()) {
                continue;
            }
            FieldReader reader(entry, _flowchart, _report, place);
            if (reader.Has("itemId")) {
                ref._itemId = reader.Int("itemId", ref._itemId);
            }
            ref.Load(reader);
            for (const auto& unread : reader.UnreadFields()) {
                place.message = fmt::format("unknown field \"{}\"", unread);
                _report.problems.push_back(place);
            }
        }
    }
}

void ChapterLoader::LinkConditionals() {
    for (const auto& block : _flowchart._blocks) {
        // Each open structure: the commands of its branches so far.
        std::vector<std::vector<int>> open;
        const auto& commands = block->_commands;
        auto problem = [&](int index, std::string message) {
            _report.problems.push_back({block->Name(), index,
                                        commands[static_cast<size_t>(index)]->TypeName(),
                                        std::move(message)});
        };
        for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
            switch (commands[static_cast<size_t>(i)]->Role()) {
                case ConditionalRole::None:
                    break;
                case ConditionalRole::If:
                    open.push_back({i});
                    break;
                case ConditionalRole::ElseIf:
                case ConditionalRole::Else:
                    if (open.empty()) {
                        problem(i, "has no If before it");
                    } else {
                        int last = open.back().back();
                        if (commands[static_cast<size_t>(last)]->Role() == ConditionalRole::Else) {
                            // Never reached: the Else above takes every case left.
                            problem(i, fmt::format("comes after the Else at command {}", last));
                        }
                        open.back().push_back(i);
                    }
                    break;
                case ConditionalRole::End: {
                    if (open.empty()) {
                        problem(i, "has no If before it");
                        break;
                    }
                    auto branches = std::move(open.back());
                    open.pop_back();
                    branches.push_back(i);
                    for (size_t k = 0; k + 1 < branches.size(); ++k) {
                        auto* conditional = dynamic_cast<ConditionalCommand*>(
                            commands[static_cast<size_t>(branches[k])].get());
                        if (conditional != nullptr) {
                            conditional->SetBranches(branches[k + 1], i);
                        }
                    }
                    if (auto* end = dynamic_cast<ConditionalCommand*>(
                            commands[static_cast<size_t>(i)].get())) {
                        end->SetBranches(i + 1, i);
                    }
                    break;
                }
            }
        }
        for (const auto& structure : open) {
            problem(structure.front(), "is never closed with End");
            // An unclosed If skips to the end of the block when false, so play goes on.
            int endOfBlock = static_cast<int>(commands.size());
            for (size_t k = 0; k < structure.size(); ++k) {
                auto* conditional = dynamic_cast<ConditionalCommand*>(
                    commands[static_cast<size_t>(structure[k])].get());
                if (conditional != nullptr) {
                    conditional->SetBranches(
                        k + 1 < structure.size() ? structure[k + 1] : endOfBlock, endOfBlock - 1);
                }
            }
        }
    }
}

}  // namespace engine::flow
