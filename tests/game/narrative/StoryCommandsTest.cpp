/*
 * Checks the story commands from four sides: how they are registered, how they summarise
 * themselves, what loading reports for faulty data, and what they do when played. The fixture
 * registers them with the engine's CommandRegistry, and the later tests feed JSON to a Flowchart,
 * which builds its blocks from those registrations. The summary and error tests stop after
 * loading. The two playing tests install a LineStoryTerminal first and then let a ScriptedPlayer
 * run the chart frame by frame, so output lands in two places: dialog lines in the player, the
 * rest in the terminal's callbacks.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/ScriptedPlayer.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "tests/support/EngineHarness.h"

namespace talebound {
namespace {

// Registration has to come before any LoadText, because the JSON names commands by type and the
// chart needs a registered command for that name. googletest builds a new fixture object for each
// test, so the registration is repeated for the engine of that test.
class StoryCommands : public testing_support::EngineTest {
protected:
    StoryCommands() {
        harness.InstallStandardServices();
        RegisterStoryCommands(engine::flow::CommandRegistry::For(engine()));
    }
};

// The table is the authoring contract: type is the key used in chapter files, while the other
// columns are compared with the registered info. A change of a label, help text or colour in the
// game code has to be repeated here.
TEST_F(StoryCommands, EveryCommandIsRegisteredWithItsAuthoringInfo) {
    struct Expected {
        const char* type;
        const char* category;
        const char* displayName;
        const char* help;
        engine::Color color;
    };
    // The divisor is a float on purpose, since 184 / 255 in integers would give 0. The three parts
    // come to about 0.722, 0.824 and 0.922.
    const float sky[] = {184 / 255.0f, 210 / 255.0f, 235 / 255.0f};
    const std::vector<Expected> table = {
        {"ChangeVariablesCommand",
         "Команды",
         "Изменить параметр",
         "Изменение значения переменной параметра и вывести сообщение об изменении",
         {1, 1, 1, 1}},
        {"CompleteScreenCommand",
         "Команды",
         "Завершить главу",
         "Показывает окно завершения главы",
         {0, 7, 0.4f, 0.9f}},
        {"InputNameCommand",
         "Команды",
         "Ввести текст",
         "Показывает окно ввода текста и сохраняет текст в указанную переменную",
         {0, 1, 1, 1}},
        {"SayMiddleDialogCommand",
         "Narrative",
         "Say middle",
         "Вызывает диалог посередине экрана",
         {sky[0], sky[1], sky[2], 1}},
        {"SetEmotionCommand", "Narrative", "Portrait Emotion", "Меняет эмоцию ГГ", {0, 1, 1, 1}},
        {"SetStatsCommand",
         "Команды",
         "Создать характеристики",
         "Инициализирует названия и значения характеристик",
         {1, 1, 1, 1}},
        {"StoryLoadedCommand",
         "Команды",
         "Конец загрузки",
         "Завершает процесс загрузки истории",
         {0, 1, 1, 1}},
        {"UnlockAwailableItemsCommand",
         "Команды",
         "Разблокировать предметы",
         "Добавляет выбранные предметы в инвентарь персонажа",
         {1, 0.6f, 0.95f, 1}},
        {"UpperMessageCommand",
         "Narrative",
         "Say upper",
         "Показывает сообщение сверху",
         {0.6f, 1, 0.2f, 1}},
        {"WaitForLoadedCommand",
         "Команды",
         "Начало загрузки",
         "Ждет загрузки данных истории",
         {0, 1, 1, 1}},
    };
    auto& registry = engine::flow::CommandRegistry::For(engine());
    for (const auto& e : table) {
        const engine::flow::CommandInfo* info = registry.Find(e.type);
        // ASSERT rather than EXPECT, because the lines below dereference info. A missing command
        // therefore ends the test at its row, and the rows after it are not checked.
        ASSERT_NE(info, nullptr) << e.type;
        EXPECT_EQ(info->category, e.category) << e.type;
        EXPECT_EQ(info->displayName, e.displayName) << e.type;
        EXPECT_EQ(info->helpText, e.help) << e.type;
        // Colour parts are compared with the few-ulp tolerance of EXPECT_FLOAT_EQ, so a value such
        // as 184 / 255 may be computed in a slightly different way on the other side.
        EXPECT_FLOAT_EQ(info->buttonColor.r, e.color.r) << e.type;
        EXPECT_FLOAT_EQ(info->buttonColor.g, e.color.g) << e.type;
        EXPECT_FLOAT_EQ(info->buttonColor.b, e.color.b) << e.type;
        EXPECT_FLOAT_EQ(info->buttonColor.a, e.color.a) << e.type;
        // The registry keeps the engine's own commands apart from those a game adds, and these
        // must count as added ones.
        EXPECT_FALSE(registry.IsBuiltin(e.type)) << e.type;
    }
}

// Loads one block holding the commands with filled and with bare fields, then asks each for its
// summary without running anything. The bare ones show what the text falls back to.
TEST_F(StoryCommands, SummariesReadAsTheAuthoringViewShowsThem) {
    auto& chart = engine().CreateRoot("chapter").AddComponent<engine::flow::Flowchart>();
    // Only the loaded data matters here, so the chart is kept from starting by itself.
    chart.autoStart = false;
    auto report = chart.LoadText(R"({
      "format": 1, "name": "summaries",
      "variables": [{"key": "courage", "type": "integer", "value": 1},
                    {"key": "heroName", "type": "text", "value": "Mira"}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "ChangeVariablesCommand", "parameterName": "Courage",
         "variable": {"variable": "courage"}, "addValue": -2},
        {"type": "CompleteScreenCommand"},
        {"type": "InputNameCommand", "placeholder": "введите имя",
         "textVariable": {"variable": "heroName"}},
        {"type": "SayMiddleDialogCommand", "header": "Narrator", "text": "Dawn."},
        {"type": "SayMiddleDialogCommand"},
        {"type": "SetEmotionCommand", "emotion": "Surprised"},
        {"type": "SetEmotionCommand", "emotion": "Custom", "emotionId": "wink"},
        {"type": "SetStatsCommand", "characterName": {"variable": "heroName"}, "stats": [
          {"name": "Courage", "value": {"variable": "courage"}}, {"name": "Luck", "value": 3}]},
        {"type": "SetStatsCommand"},
        {"type": "StoryLoadedCommand"},
        {"type": "UnlockAwailableItemsCommand", "awailableItemsId": ["item_Dress_2", "skin_b"]},
        {"type": "UnlockAwailableItemsCommand"},
        {"type": "UpperMessageCommand", "message": "The tide turns"},
        {"type": "UpperMessageCommand"},
        {"type": "WaitForLoadedCommand"}]}]})",
                                 "summaries.json");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // the empty list of a clean report.
    ASSERT_TRUE(report.Clean()) << report.Lines("summaries.json").front();
    std::vector<std::string> summaries;
    // Commands come in the order of the JSON list, which lets the summaries be compared by
    // position below.
    for (const auto& command : chart.StartBlock()->Commands()) {
        summaries.push_back(command->GetSummary());
    }
    // Comparing the whole vector pins order and count: 15 commands, 15 summaries. The first uses
    // the variable's key, courage, and not the parameterName, and it prints the number as it is,
    // hence "+ -2". A missing header becomes "...", the emotion Custom gives way to its emotionId,
    // and empty lists leave the prefix with its trailing space.
    EXPECT_EQ(summaries, (std::vector<std::string>{
                             "courage + -2",
                             "Завершение истории",
                             "Ввод текста (введите имя)",
                             "Narrator: \"Dawn.\"",
                             "...: \"\"",
                             "Эмоция Surprised",
                             "Эмоция wink",
                             "Инициализация статов: Courage, Luck",
                             "Инициализация статов: ",
                             "Завершение инициализации истории",
                             "Разблокировка предметов item_Dress_2, skin_b",
                             "Разблокировка предметов ",
                             "The tide turns",
                             "",
                             "Завершение инициализации истории",
                         }));
}

// One load gathers the mistakes of several commands instead of stopping at the first, so an author
// sees them together. The six faults are spread over four commands of one block.
TEST_F(StoryCommands, MistypedFieldsAreReportedWithTheirPlace) {
    auto& chart = engine().CreateRoot("chapter").AddComponent<engine::flow::Flowchart>();
    chart.autoStart = false;
    auto report = chart.LoadText(R"({
      "format": 1, "name": "broken",
      "variables": [{"key": "flag", "type": "bool", "value": true}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "SetEmotionCommand", "emotion": "Grumpy"},
        {"type": "SetStatsCommand", "stats": [{"name": "Luck", "value": {"variable": "flag"}},
                                               {"value": 1}], "colour": 1},
        {"type": "InputNameCommand", "placeholder": "name"},
        {"type": "SayMiddleDialogCommand", "setSayDialog": "top"}]}]})",
                                 "broken.json");
    // The lines are joined so that the checks depend neither on their order nor on how the report
    // splits them, and a failing check prints the whole text.
    auto lines = report.Lines("broken.json");
    std::string all;
    for (const auto& line : lines) {
        all += line + "\n";
    }
    // The place is the block's name and the command's index counted from zero, so Start:0 is the
    // SetEmotionCommand with the unknown emotion.
    EXPECT_NE(all.find("Start:0"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Grumpy\""), std::string::npos) << all;
    // The variable exists but is a bool, while a stat takes an integer. Being declared is not
    // enough; the type of the bound variable is checked while loading.
    EXPECT_NE(all.find("variable flag is not an integer"), std::string::npos) << all;
    EXPECT_NE(all.find("every stat needs a \"name\""), std::string::npos) << all;
    // A field that the command does not know is reported rather than ignored, which catches
    // misspelt names in chapter files.
    EXPECT_NE(all.find("unknown field \"colour\""), std::string::npos) << all;
    // InputNameCommand has a placeholder but no variable to store the answer in, and the report
    // names the absent field.
    EXPECT_NE(all.find("textVariable"), std::string::npos) << all;
    EXPECT_NE(all.find("\"top\""), std::string::npos) << all;
}

// Without the game around it, the commands act on the terminal stand-in.
TEST_F(StoryCommands, AChapterPlaysOnTheTerminalStandIn) {
    std::vector<std::string> asked;
    engine::flow::ScriptedPlayer player(engine().CreateRoot("player"));
    std::vector<std::string> shown;
    // The terminal takes two callbacks: the first receives the lines it prints, the second gets
    // the placeholder and returns what the reader typed. Both write into local lists by reference,
    // so the lists have to stay alive while the script runs.
    StoryTerminal::Install(engine(), std::make_unique<LineStoryTerminal>(
                                         [&](const std::string& line) { shown.push_back(line); },
                                         [&](const std::string& placeholder) {
                                             asked.push_back(placeholder);
                                             // The answer differs from both the placeholder and
                                             // the starting value, which are "Mira". A later "Ada"
                                             // can therefore only come from the answer stored in
                                             // heroName.
                                             return std::string("Ada");
                                         }));
    auto report = player.GetFlowchart().LoadText(R"({
      "format": 1, "name": "terminal",
      "variables": [{"key": "courage", "type": "integer", "value": 1},
                    {"key": "heroName", "type": "text", "value": "Mira"}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "WaitForLoadedCommand"},
        {"type": "SetStatsCommand", "characterName": {"variable": "heroName"}, "stats": [
          {"name": "Courage", "value": {"variable": "courage"}}]},
        {"type": "StoryLoadedCommand"},
        {"type": "InputNameCommand", "placeholder": "Mira", "textVariable": {"variable": "heroName"}},
        {"type": "SayMiddleDialogCommand", "header": "Narrator", "text": "Hello, {$heroName}."},
        {"type": "ChangeVariablesCommand", "parameterName": "Courage",
         "variable": {"variable": "courage"}, "addValue": 2},
        {"type": "SetEmotionCommand", "emotion": "Smile"},
        {"type": "UnlockAwailableItemsCommand", "awailableItemsId": ["item_Dress_2"]},
        {"type": "UpperMessageCommand", "message": "Courage is {$courage}"},
        {"type": "CompleteScreenCommand"}]}]})",
                                                 "terminal.json");
    ASSERT_TRUE(report.Clean());
    ASSERT_TRUE(player.Begin());
    // Run is handed the step that moves the engine on by one frame, as commands that wait need
    // frames to finish. Ended means the script reached its end rather than stopping at a wait.
    EXPECT_EQ(player.Run([&] { harness.Frames(1); }), engine::flow::ScriptedPlayer::State::Ended);
    EXPECT_EQ(asked, (std::vector<std::string>{"Mira"}));
    // The stats line shows courage before the change, 1, and the last message shows 1 + 2 = 3, so
    // {$courage} is filled in when the message is shown and not at loading. The two loading
    // commands print nothing, and the dialog line is missing because it goes to the player.
    EXPECT_EQ(shown, (std::vector<std::string>{"[stats: Courage 1]", "[Courage + 2]",
                                               "[emotion: Smile]", "[unlocked: item_Dress_2]",
                                               "[Courage is 3]", "[end of chapter]"}));
    // Guards the next line, since front() on an empty list is undefined.
    ASSERT_FALSE(player.Lines().empty());
    EXPECT_EQ(player.Lines().front(), "Narrator: Hello, Ada.");
}

TEST_F(StoryCommands, AMiddleLineWithAShowCountIsSaidThatOftenUntilTheChapterResets) {
    engine::flow::ScriptedPlayer player(engine().CreateRoot("player"));
    // No input callback is needed, as this script has no InputNameCommand, and the printed lines
    // are dropped because only the dialog is checked.
    StoryTerminal::Install(engine(),
                           std::make_unique<LineStoryTerminal>([](const std::string&) {}, nullptr));
    auto report = player.GetFlowchart().LoadText(R"({
      "format": 1, "name": "counted",
      "blocks": [
        {"name": "Start", "commands": [
          {"type": "Call", "targetBlock": "Line", "mode": "wait"},
          {"type": "Call", "targetBlock": "Line", "mode": "wait"},
          {"type": "Call", "targetBlock": "Line", "mode": "wait"}]},
        {"name": "Line", "commands": [
          {"type": "SayMiddleDialogCommand", "header": "Gull", "text": "Caw.",
           "showAlways": false, "showCount": 2}]}]})",
                                                 "counted.json");
    ASSERT_TRUE(report.Clean());
    ASSERT_TRUE(player.Begin());
    EXPECT_EQ(player.Run([&] { harness.Frames(1); }), engine::flow::ScriptedPlayer::State::Ended);
    // Three calls but two lines: the third call finds the count of 2 used up, passes over the
    // command and still lets the block finish.
    EXPECT_EQ(player.Lines(), (std::vector<std::string>{"Gull: Caw.", "Gull: Caw."}));

    // Variables are kept, so the fresh count that follows comes from the reset of the chart itself
    // and not from resetting variables.
    player.GetFlowchart().Reset(engine::flow::Flowchart::ResetVariables::Keep);
    ASSERT_TRUE(player.Begin());
    EXPECT_EQ(player.Run([&] { harness.Frames(1); }), engine::flow::ScriptedPlayer::State::Ended);
    // The player's lines pile up over both runs: 2 from the first and 2 from the second. Without
    // the reset of the count the total would stay at 2.
    EXPECT_EQ(player.Lines().size(), 4u);
}

}  // namespace
}  // namespace talebound
