/*
 * Checks what loading a chapter from JSON leaves in a flowchart and which lines it reports for
 * mistakes. A load is either fatal, leaving no blocks, or it goes through with a list of problems,
 * which is empty for a clean chapter. Tests that wrap their blocks with Chapter rely on what it
 * declares around them: the variables n, f, s and b and the character mira. Further tests cover
 * commands registered by a game, the schema for editors, translation of texts and the place named
 * for broken JSON.
 */
#include <gtest/gtest.h>

#include "engine/flow/Block.h"
#include "engine/flow/ChapterLint.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

using flow_test::Chapter;

// Gives the load's own lines first and then those of the lint, so a test need not know which of
// the two finds a mistake. The lint runs only on a chapter that loaded, as a fatal load leaves no
// blocks to look at.
std::vector<std::string> ProblemLines(const std::string& chapter) {
    Flowchart flowchart;
    auto report = flowchart.LoadText(chapter, "c.json");
    auto lines = report.Lines("c.json");
    if (report.Loaded()) {
        for (const auto& d : LintChapter(flowchart)) {
            lines.push_back(d.Format("c.json"));
        }
    }
    return lines;
}

TEST(ChapterLoad, EachProblemIsOneLineThatNamesItsPlace) {
    struct Case {
        std::string blocks;
        std::string line;
    };
    // The number after the block's name is the command's index from 0, so the Menu behind a Say is
    // Start:1. Each case holds a single mistake: the If that compares n with a text is closed with
    // End so that the missing End does not add a second line.
    const std::vector<Case> cases = {
        {R"({"name": "Start", "commands": [{"type": "Dance"}]})",
         R"(c.json:Start:0 Dance: unknown command type "Dance")"},
        {R"({"name": "Start", "commands": [{"type": "Say", "text": "a"}, {"type": "Menu", "text": "x", "targetBlock": "Nowhere"}]})",
         R"(c.json:Start:1 Menu: target block "Nowhere" does not exist)"},
        {R"({"name": "Start", "commands": [{"type": "Jump"}]})",
         R"(c.json:Start:0 Jump: field "targetBlock" must name a target block)"},
        {R"({"name": "Start", "commands": [{"type": "SetVariable", "variable": "ghost", "value": 1}]})",
         "c.json:Start:0 SetVariable: field \"variable\" names the undefined variable ghost"},
        {R"({"name": "Start", "commands": [{"type": "SetVariable", "variable": "s", "op": "+=", "value": "x"}]})",
         "c.json:Start:0 SetVariable: s is a text: only integers and floats can be added to or "
         "subtracted from"},
        {R"({"name": "Start", "commands": [{"type": "SetVariable", "variable": "n", "value": "three"}]})",
         "c.json:Start:0 SetVariable: field \"value\" should be an integer, not \"three\""},
        {R"({"name": "Start", "commands": [{"type": "If", "variable": "n", "compare": ">", "value": {"variable": "s"}}, {"type": "End"}]})",
         "c.json:Start:0 If: field \"value\" needs an integer variable, but s is a text"},
        {R"({"name": "Start", "commands": [{"type": "Say", "text": "Hi {$nobody}"}]})",
         "c.json:Start:0 Say: field \"text\" uses the undefined variable {$nobody}"},
        {R"({"name": "Start", "commands": [{"type": "Say", "text": "{b}bold"}]})",
         "c.json:Start:0 Say: field \"text\": {b} is never closed with {/b}"},
        {R"({"name": "Start", "commands": [{"type": "Say", "text": "x", "wiatForClick": false}]})",
         "c.json:Start:0 Say: unknown field \"wiatForClick\""},
        {R"({"name": "Start", "commands": [{"type": "If", "variable": "n", "value": 1}]})",
         "c.json:Start:0 If: is never closed with End"},
        {R"({"name": "Start", "commands": [{"type": "Else"}]})",
         "c.json:Start:0 Else: has no If before it"},
        {R"({"name": "Start", "commands": [{"type": "Say", "character": "mira", "portrait": "angry", "text": "x"}]})",
         "c.json:Start:0 Say: character mira has no portrait \"angry\""},
        {R"({"name": "Start"}, {"name": "Start"})", "c.json: block \"Start\" is declared twice"},
        {R"({"name": "Start"}, {"name": "Island"})",
         "c.json:Island: no path from the start block \"Start\" reaches this block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        auto lines = ProblemLines(Chapter(c.blocks));
        // Exactly one line is wanted, so a mistake must not set off others. The check for an empty
        // list matters, as lines[0] and lines.back() need an element.
        ASSERT_EQ(lines.size(), 1u)
            << (lines.empty() ? "no problem" : lines[0] + " / " + lines.back());
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST(ChapterLoad, ACleanChapterHasNoProblems) {
    // Uses the constructs of the cases above in their right form: a closed tag, a complete If
    // chain, declared variables, and a second block that the start block reaches by a Call.
    auto lines = ProblemLines(Chapter(R"({"name": "Start", "commands": [
        {"type": "If", "variable": "b", "value": true}, {"type": "Say", "text": "{$s} {b}ok{/b}"},
        {"type": "ElseIf", "variable": "f", "compare": "<", "value": 1}, {"type": "SetVariable", "variable": "b", "op": "!"},
        {"type": "Else"}, {"type": "Call", "targetBlock": "Next", "mode": "wait"}, {"type": "End"}]},
        {"name": "Next", "commands": [{"type": "Menu", "text": "go", "targetBlock": "Start", "interactable": {"variable": "b"}}]})"));
    // The message is only evaluated when the check fails, and then there is a first line to show.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// Fields of the wrong type where a text belongs read as absent and say so; none stops the load.
TEST(ChapterLoad, MistypedTextFieldsOfTheChapterAreProblemsNotFailures) {
    // The type 5 reads as an empty text, so the line quotes "" and not 5. A command without a
    // usable type is shown as "?", and the description 7 adds no line of its own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"variables": [{"key": "x", "type": 5}], "blocks": []})",
         "c.json: variable x has an unknown type \"\" (integer, float, text or bool)"},
        {R"({"customTags": [5], "blocks": []})",
         "c.json: a custom tag needs a \"start\" symbol: 5"},
        {R"({"blocks": [{"name": "S", "description": 7, "commands": [{"type": 9}]}]})",
         "c.json:S:0 ?: a command needs a \"type\""},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        Flowchart flowchart;
        auto report = flowchart.LoadText(text, "c.json");
        ASSERT_TRUE(report.Loaded()) << report.fatal;
        EXPECT_EQ(report.Lines("c.json"), std::vector<std::string>{line});
    }
    Flowchart flowchart;
    auto report = flowchart.LoadText(
        R"({"characters": [{"id": "ada", "name": 3}], "blocks": [{"name": "S"}]})", "c.json");
    // A name that is not a text is no problem here: the character falls back to its id, "ada".
    EXPECT_TRUE(report.Clean());
    ASSERT_EQ(flowchart.Characters().size(), 1u);
    EXPECT_EQ(flowchart.Characters()[0]->nameText, "ada");
}

TEST(ChapterLoad, TextsThatAreNotChaptersLoadNothingAndSaySo) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{not json", "not a JSON text"},
        {"[1, 2]", "a chapter is a JSON object"},
        {R"({"name": "x"})", "no \"blocks\" array"},
        // Nesting that would exhaust the stack of anything recursive is refused up front.
        {R"({"blocks": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
         "nests deeper than 64 levels"},
    };
    for (const auto& [text, expected] : cases) {
        Flowchart flowchart;
        auto report = flowchart.LoadText(text, "c.json");
        EXPECT_FALSE(report.Loaded());
        // Only a part is compared, as the fatal text may hold more, such as the parser's own
        // words.
        EXPECT_NE(report.fatal.find(expected), std::string::npos) << report.fatal;
        EXPECT_TRUE(flowchart.Blocks().empty());
    }
}

TEST(ChapterLoad, VariablesKeepTheirDeclaredTypesAndValues) {
    Flowchart flowchart;
    ASSERT_TRUE(flowchart.LoadText(Chapter(R"({"name": "Start"})"), "c.json").Clean());
    EXPECT_EQ(flowchart.GetIntegerVariable("n"), 2);
    EXPECT_FLOAT_EQ(flowchart.GetFloatVariable("f"), 0.5f);
    EXPECT_EQ(flowchart.GetStringVariable("s"), "Mira");
    // The default passed is true, so false can only come from the declared value.
    EXPECT_FALSE(flowchart.GetBooleanVariable("b", true));
    // A key of another type is refused, and reading it as another type gives the default.
    EXPECT_FALSE(flowchart.SetStringVariable("n", "text"));
    EXPECT_EQ(flowchart.GetIntegerVariable("n"), 2);
    EXPECT_EQ(flowchart.GetStringVariable("n", "dflt"), "dflt");
    // Setting a key the chapter did not declare creates the variable.
    EXPECT_TRUE(flowchart.SetIntegerVariable("fresh", 7));
    EXPECT_EQ(flowchart.GetIntegerVariable("fresh"), 7);
}

TEST(ChapterLoad, SubstitutionWritesEachTypeAsTheGameReadsIt) {
    Flowchart flowchart;
    ASSERT_TRUE(flowchart.LoadText(Chapter(R"({"name": "Start"})"), "c.json").Loaded());
    // A float without a fraction is written without a decimal point, so 2.0 gives "2", and a bool
    // is written with a capital, "True".
    flowchart.SetFloatVariable("f", 2.0f);
    flowchart.SetBooleanVariable("b", true);
    EXPECT_EQ(flowchart.SubstituteVariables("{$s} has {$n} coins, {$f} m, {$b}"),
              "Mira has 2 coins, 2 m, True");
    flowchart.SetFloatVariable("f", 0.25f);
    // An undefined variable and a marker that is never closed stay in the text as written.
    EXPECT_EQ(flowchart.SubstituteVariables("{$f}|{$ghost}|{$s"), "0.25|{$ghost}|{$s");
}

// A command of the game's own, registered by name: the registry is the extension point.
class GreetCommand : public Command {
public:
    void Load(FieldReader& fields) override {
        // The list of allowed types lets the reader report a variable of another type, so the
        // command needs no check of its own.
        _target = fields.VariableRef("into", {VariableType::Text});
    }
    void OnEnter() override {
        if (_target != nullptr) {
            _target->value = std::string("hello");
        }
        // Called whether or not a text was written, so a command without a target does not hold up
        // its block.
        Continue();
    }
    std::string GetSummary() const override { return "greets"; }

private:
    // Null until Load sets it. It points at a variable kept elsewhere, which the command never
    // frees.
    Variable* _target = nullptr;
};

TEST(ChapterLoad, RegisteredCommandsAreMadeByNameWithTheirAuthoringInfo) {
    testing_support::EngineHarness harness;
    // Registered before LoadText, as commands are made by type name during the load. The registry
    // belongs to this engine, so the flowchart is created in the same one.
    CommandRegistry::For(harness.Engine())
        .Register<GreetCommand>({"GreetCommand", "Команды", "Greet", "Writes hello", {0, 1, 1, 1}});
    Flowchart& flowchart = harness.Engine().CreateRoot("chapter").AddComponent<Flowchart>();
    flowchart.autoStart = false;
    auto report = flowchart.LoadText(
        Chapter(
            R"({"name": "Start", "commands": [{"type": "GreetCommand", "into": "s"}, {"type": "GreetCommand", "into": "n"}]})"),
        "c.json");
    // The first command writes to the text s and is accepted; the second names the integer n and
    // is reported with its index, 1.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(
        report.problems[0].Format("c.json"),
        "c.json:Start:1 GreetCommand: field \"into\" needs a text variable, but n is an integer");
    const Command& command = *flowchart.StartBlock()->Commands()[0];
    EXPECT_EQ(command.Info().category, "Команды");
    EXPECT_EQ(command.Info().displayName, "Greet");
    EXPECT_EQ(command.GetButtonColor(), (Color{0, 1, 1, 1}));
    EXPECT_EQ(command.GetSummary(), "greets");
    bool listed = false;
    // Searched by name, as the list may hold other commands as well.
    for (const CommandInfo* info : CommandRegistry::For(harness.Engine()).List()) {
        listed = listed || info->typeName == "GreetCommand";
    }
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace engine::flow

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace engine::flow {
namespace {

// The schema editors validate against must know every command the runtime has, and no other.
TEST(ChapterSchema, ListsEveryRuntimeCommand) {
    std::ifstream in(testing_support::SourceDir() / "docs/chapter.schema.json");
    ASSERT_TRUE(in.good());
    auto schema = nlohmann::json::parse(in);
    std::set<std::string> inSchema;
    // Each rule under allOf covers one command type, named by the "const" in its "if" part; a rule
    // added there has to keep that shape to be read here.
    for (const auto& rule : schema["$defs"]["command"]["allOf"]) {
        inSchema.insert(rule["if"]["properties"]["type"]["const"].get<std::string>());
    }
    std::set<std::string> builtin;
    const CommandRegistry& registry = CommandRegistry::Builtins();
    for (const CommandInfo* info : registry.List()) {
        // Commands that are not built in are left out, so the schema need not name them.
        if (registry.IsBuiltin(info->typeName)) {
            builtin.insert(info->typeName);
        }
    }
    // Comparing sets fails for a name missing on either side, while order and repeats do not
    // matter.
    EXPECT_EQ(inSchema, builtin);
}

TEST(ChapterLoad, ConfiguredFieldsAndCharactersAreKept) {
    Flowchart flowchart;
    // The second argument of Chapter goes in among the chapter's top-level fields, hence the comma
    // at its end.
    ASSERT_TRUE(flowchart
                    .LoadText(flow_test::Chapter(
                                  R"({"name": "Start"})",
                                  R"("fields": {"title": "T", "season": 2, "cfg": {"a": [1]}},)"),
                              "c.json")
                    .Clean());
    EXPECT_EQ(flowchart.FieldText("title"), "T");
    EXPECT_EQ(flowchart.FieldNumber("season"), 2);
    // A nested field comes back as compact JSON text: the space in {"a": [1]} is gone.
    EXPECT_EQ(flowchart.FieldJson("cfg"), std::optional<std::string>(R"({"a":[1]})"));
    EXPECT_EQ(flowchart.FieldText("missing", "dflt"), "dflt");
    ASSERT_NE(flowchart.FindCharacter("mira"), nullptr);
    EXPECT_EQ(flowchart.FindCharacter("mira")->PortraitImage("calm"), "art/calm.svg");
}

}  // namespace
}  // namespace engine::flow

#include "engine/flow/CommandInterfaces.h"

namespace engine::flow {
namespace {

TEST(ChapterLoad, SaidAndShownTextsCanBeTranslatedAndCallersNameTheirBlocks) {
    Flowchart flowchart;
    ASSERT_TRUE(flowchart
                    .LoadText(flow_test::Chapter(R"({"name": "Start", "commands": [
        {"type": "Say", "character": "mira", "text": "Hello", "description": "greeting"},
        {"type": "Menu", "text": "Go", "targetBlock": "Next", "itemId": 40},
        {"type": "Call", "targetBlock": "Next"}]}, {"name": "Next"})",
                                                 R"("localizationId": "ch1",)"))
                    .Clean());
    const auto& commands = flowchart.StartBlock()->Commands();
    // Being translatable is an interface some commands have beside Command, so it is reached by
    // dynamic_cast, which gives null for a command without it.
    auto* say = dynamic_cast<LocalizableCommand*>(commands[0].get());
    auto* menu = dynamic_cast<LocalizableCommand*>(commands[1].get());
    ASSERT_NE(say, nullptr);
    ASSERT_NE(menu, nullptr);
    // The id is made of the kind, the chapter's localizationId and the item id, with the character
    // added for a Say. The Say gives no itemId and gets 1; the Menu keeps its own 40.
    EXPECT_EQ(say->GetStringId(), "SAY.ch1.1.mira");
    EXPECT_EQ(say->GetDescription(), "greeting");
    EXPECT_EQ(menu->GetStringId(), "MENU.ch1.40");
    menu->SetStandardText("Вперёд");
    EXPECT_EQ(menu->GetStandardText(), "Вперёд");
    // The summary follows the replaced text, so it is built from the current one and not from the
    // text that was loaded.
    EXPECT_EQ(commands[1]->GetSummary(), "Вперёд : Next");
    const Block& next = *flowchart.FindBlock("Next");
    EXPECT_TRUE(dynamic_cast<BlockCaller*>(commands[1].get())->MayCallBlock(next));
    EXPECT_TRUE(dynamic_cast<BlockCaller*>(commands[2].get())->MayCallBlock(next));
    // The Call names Next, so it must say no for any other block, here the start block.
    EXPECT_FALSE(
        dynamic_cast<BlockCaller*>(commands[2].get())->MayCallBlock(*flowchart.StartBlock()));
}

// A text that is not JSON names the line and column where it stops being JSON, read from a
// text or from a file, so an editor can jump there.
TEST(ChapterLoad, TextsThatAreNotJsonNameTheLineAndColumnOfTheFault) {
    struct Case {
        std::string text;
        std::string place;
    };
    const std::vector<Case> cases = {
        {"{not json", "c.json:1:3: "},
        {"{\n  \"blocks\": [\n    {\"name\": \"S\",}\n  ]\n}", "c.json:3:18: "},
        {"{\"blocks\": []}\n\n  x", "c.json:3:3: "},
        {"{\"blocks\": [\n", "c.json:2:1: "},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Flowchart flowchart;
        auto fromText = flowchart.LoadText(c.text, "c.json");
        ASSERT_FALSE(fromText.Loaded());
        std::vector<std::string> lines = fromText.Lines("c.json");
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 only tests whether the line starts this way; the parser's wording
        // after it is left open.
        EXPECT_EQ(lines[0].rfind(c.place + "not a JSON text: ", 0), 0u) << lines[0];

        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before LoadFile reads it. Binary mode keeps the newlines as they are, so both ways see
        // the same bytes.
        std::ofstream(dir / "c.json", std::ios::binary) << c.text;
        auto fromFile = flowchart.LoadFile(dir / "c.json");
        EXPECT_EQ(fromFile.FatalLine("c.json"), lines[0]);
    }
    // Failures without one place keep the plain form.
    Flowchart flowchart;
    // 100 levels of brackets are over the limit of 64, and this failure carries no line or column.
    auto deep = flowchart.LoadText(std::string(100, '[') + std::string(100, ']'), "c.json");
    EXPECT_EQ(deep.FatalLine("c.json"), "c.json: the chapter nests deeper than 64 levels");
}

}  // namespace
}  // namespace engine::flow
