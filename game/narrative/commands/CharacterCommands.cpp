/*
 * Lets a flowchart set the heroine's stats, change her emotion and unlock items. Each command
 * reads its fields in Load, reporting bad data as problems rather than stopping, and acts in
 * OnEnter. There it prefers the running story, falls back to a StoryTerminal if one is found, and
 * otherwise does nothing. OnEnter ends with Continue on every path, so the flowchart moves on even
 * when nobody took the data.
 */
#include "game/narrative/commands/CharacterCommands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "game/story/controller/StoryController.h"
#include "game/story/controller/StoryStage.h"

namespace talebound {
namespace {

// Null if there is no current story, the story has no stage, or the stage has no heroine; the
// commands then turn to the terminal.
MainCharacterController* Heroine() {
    StoryController* story = StoryController::Current();
    StoryStage* stage = story != nullptr ? story->GetStoryStage() : nullptr;
    return stage != nullptr ? stage->MainCharacter() : nullptr;
}

// A stat's value: a whole number, or {"variable": key} naming an integer variable.
engine::flow::IntegerOperand ReadStatValue(const nlohmann::json& value,
                                           engine::flow::FieldReader& fields,
                                           const std::string& statName) {
    // Only JSON integers pass: 3 is accepted, while 3.0 is a floating-point number and ends in the
    // problem at the bottom.
    if (value.is_number_integer()) {
        return engine::flow::IntegerOperand(value.get<int>());
    }
    if (value.is_object() && value.contains("variable") && value["variable"].is_string()) {
        auto key = value["variable"].get<std::string>();
        // The key is resolved once, at load time, against the flowchart being loaded, so an
        // undefined or non-integer variable is reported before the command ever runs.
        engine::flow::Variable* variable = fields.GetFlowchart().FindVariable(key);
        if (variable == nullptr) {
            fields.Problem(
                fmt::format("stat \"{}\" uses the undefined variable {}", statName, key));
        } else if (variable->type != engine::flow::VariableType::Integer) {
            fields.Problem(
                fmt::format("stat \"{}\": variable {} is not an integer", statName, key));
        } else {
            // Binds the variable itself rather than its present value. HasReference later finds
            // the variable through this binding.
            return engine::flow::IntegerOperand::Bound(variable);
        }
        return {};
    }
    fields.Problem(
        fmt::format("stat \"{}\": value should be a whole number or "
                    "{{\"variable\": key}}",
                    statName));
    return {};
}

}  // namespace

void SetStatsCommand::Load(engine::flow::FieldReader& fields) {
    _characterName = fields.TextOp("characterName");
    const nlohmann::json& raw = fields.Raw();
    // Walks the raw object to catch misspelled keys: "stat" in place of "stats" would otherwise
    // just look like a command without stats. A new field must be added to this list as well.
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        if (it.key() != "type" && it.key() != "characterName" && it.key() != "stats" &&
            it.key() != "itemId") {
            fields.Problem(fmt::format("unknown field \"{}\"", it.key()));
        }
    }
    auto stats = raw.find("stats");
    // A missing list is allowed and gives a command with no stats; a list of the wrong type is
    // reported.
    if (stats == raw.end()) {
        return;
    }
    if (!stats->is_array()) {
        fields.Problem("field \"stats\" should be a list of stats");
        return;
    }
    for (const auto& entry : *stats) {
        // The name is checked first because the later messages quote it. An entry without one is
        // skipped, and the rest of the list is still read.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            fields.Problem("every stat needs a \"name\" text");
            continue;
        }
        Stat stat;
        stat.name = entry["name"].get<std::string>();
        // Goes through the keys that are present, so an absent one keeps the default from Stat
        // without a message. An isVisible that is not a boolean, such as "yes", falls through to
        // the problem below.
        for (auto field = entry.begin(); field != entry.end(); ++field) {
            const std::string& key = field.key();
            if (key == "name") {
                continue;
            }
            if (key == "value") {
                stat.value = ReadStatValue(*field, fields, stat.name);
            } else if ((key == "isVisible" || key == "sendToNextStory") && field->is_boolean()) {
                (key == "isVisible" ? stat.isVisible : stat.sendToNextStory) = field->get<bool>();
            } else {
                fields.Problem(
                    fmt::format("stat \"{}\": unknown or mistyped field \"{}\"", stat.name, key));
            }
        }
        // The stat is kept even if one of its fields was reported; such a field keeps its default,
        // or an empty operand in the case of a bad value.
        _stats.push_back(std::move(stat));
    }
}

void SetStatsCommand::OnEnter() {
    if (MainCharacterController* heroine = Heroine()) {
        heroine->SetStats(_stats, _characterName);
    } else if (auto* terminal = StoryTerminal::Find(GetFlowchart().GetEngine())) {
        terminal->ShowStats(_stats);
    }
    Continue();
}

std::string SetStatsCommand::GetSummary() const {
    std::string names;
    for (const Stat& stat : _stats) {
        // The separator goes in front of every name but the first: Love and Pride give "Love,
        // Pride".
        names += (names.empty() ? "" : ", ") + stat.Name();
    }
    return "Инициализация статов: " + names;
}

// Compares addresses, so it matches this very variable and not another with the same key. Both
// places where the command can hold a variable are checked: the character's name and each stat's
// value.
bool SetStatsCommand::HasReference(const engine::flow::Variable& variable) const {
    if (_characterName.BoundVariable() == &variable) {
        return true;
    }
    for (const Stat& stat : _stats) {
        if (stat.Value().BoundVariable() == &variable) {
            return true;
        }
    }
    return false;
}

void SetEmotionCommand::Load(engine::flow::FieldReader& fields) {
    std::string name = fields.Text("emotion", "Normal");
    // An unknown name is reported and leaves _emotion at its initial value, so the command can
    // still run.
    if (auto emotion = EmotionTypeFromName(name)) {
        _emotion = *emotion;
    } else {
        fields.Problem(
            fmt::format("emotion \"{}\" is not one of Normal, Sad, Smile, Confused, "
                        "Disgruntled, Eyes, Surprised, Young, Custom",
                        name));
    }
    _emotionId = fields.Text("emotionId");
    // A Custom emotion is chosen by its id alone, so an empty id would leave OnEnter with nothing
    // to pass on.
    if (_emotion == EmotionType::Custom && _emotionId.empty()) {
        fields.Problem("a Custom emotion needs an emotionId");
    }
}

void SetEmotionCommand::OnEnter() {
    if (MainCharacterController* heroine = Heroine()) {
        // Custom goes to the overload that takes an id, the named emotions to the one that takes
        // the enum. The terminal has a single text call, so there the enum is turned into its
        // name.
        if (_emotion == EmotionType::Custom) {
            heroine->SetEmotion(_emotionId);
        } else {
            heroine->SetEmotion(_emotion);
        }
    } else if (auto* terminal = StoryTerminal::Find(GetFlowchart().GetEngine())) {
        terminal->ShowEmotion(
            _emotion == EmotionType::Custom ? _emotionId : std::string(EmotionTypeName(_emotion)));
    }
    Continue();
}

std::string SetEmotionCommand::GetSummary() const {
    return fmt::format("Эмоция {}", _emotion == EmotionType::Custom
                                        ? _emotionId
                                        : std::string(EmotionTypeName(_emotion)));
}

void UnlockAwailableItemsCommand::Load(engine::flow::FieldReader& fields) {
    _itemCollection = fields.Text("itemCollection");
    _awailableItemsId = fields.TextList("awailableItemsId");
}

void UnlockAwailableItemsCommand::OnEnter() {
    // Asks for the story alone, not for the heroine, so items can be unlocked while no heroine is
    // on the stage.
    if (StoryController* story = StoryController::Current()) {
        story->SetAwailableItems(_awailableItemsId);
    } else if (auto* terminal = StoryTerminal::Find(GetFlowchart().GetEngine())) {
        terminal->ShowUnlocked(_awailableItemsId);
    }
    Continue();
}

std::string UnlockAwailableItemsCommand::GetSummary() const {
    std::string ids;
    for (const auto& id : _awailableItemsId) {
        ids += (ids.empty() ? "" : ", ") + id;
    }
    return "Разблокировка предметов " + ids;
}

}  // namespace talebound
