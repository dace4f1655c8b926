#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/ScriptedPlayer.h"
#include "engine/flow/Stage.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

struct MarkCommand : Command {
    void OnEnter() override { Continue(); }
};

// One engine with a headless player, as the game has one per run.
struct PlayedEngine {
    PlayedEngine() : player(harness.Engine().CreateRoot("chapter")) {
        harness.InstallStandardServices();
        added = SaveManager::For(harness.Engine())
                    .OnSavePointAdded.Subscribe([this](const std::string& key, const std::string&) {
                        saved.push_back(key);
                    });
    }
    testing_support::EngineHarness harness;
    ScriptedPlayer player;
    std::vector<std::string> saved;
    Subscription added;
};

TEST(EngineScope, TwoEnginesSideBySideShareNoRegistryListOrSignal) {
    PlayedEngine a;
    PlayedEngine b;
    Engine& engineA = a.harness.Engine();
    Engine& engineB = b.harness.Engine();

    // A command registered in one engine is unknown to the other.
    CommandRegistry::For(engineA).Register<MarkCommand>({"Mark", "Test", "Mark", "", {1, 1, 1, 1}});
    EXPECT_TRUE(CommandRegistry::For(engineA).Has("Mark"));
    EXPECT_FALSE(CommandRegistry::For(engineB).Has("Mark"));
    EXPECT_FALSE(CommandRegistry::Builtins().Has("Mark"));
    const std::string chapter = flow_test::Chapter(
        R"({"name": "Start", "commands": [{"type": "Mark"}, {"type": "SavePoint", "key": "k"}]})");
    EXPECT_TRUE(a.player.GetFlowchart().LoadText(chapter, "a.json").Clean());
    auto reportB = b.player.GetFlowchart().LoadText(chapter, "b.json");
    ASSERT_EQ(reportB.problems.size(), 1u);
    EXPECT_EQ(reportB.problems[0].message, "unknown command type \"Mark\"");

    // Each engine lists only its own flowcharts, dialogs and stages.
    FlowInstances& inA = FlowInstances::For(engineA);
    FlowInstances& inB = FlowInstances::For(engineB);
    EXPECT_NE(&inA, &inB);
    EXPECT_EQ(inA.Flowcharts(), std::vector<Flowchart*>{&a.player.GetFlowchart()});
    EXPECT_EQ(inB.Flowcharts(), std::vector<Flowchart*>{&b.player.GetFlowchart()});
    EXPECT_EQ(inA.SayDialogs(), std::vector<SayDialog*>{&a.player.GetSayDialog()});
    EXPECT_EQ(inA.ActiveSayDialog(), &a.player.GetSayDialog());
    EXPECT_EQ(inB.ActiveSayDialog(), &b.player.GetSayDialog());
    EXPECT_EQ(inA.ActiveMenuDialog(), &a.player.GetMenuDialog());
    EXPECT_EQ(inB.ActiveMenuDialog(), &b.player.GetMenuDialog());
    EXPECT_EQ(inA.ActiveStage(), &a.player.GetStage());
    EXPECT_EQ(inB.FindFlowchart("test"), &b.player.GetFlowchart());

    // A save point passed in one engine raises that engine's signal and fills its history only.
    ASSERT_TRUE(a.player.Begin());
    a.player.Run([&] { a.harness.Advance(0.04); });
    EXPECT_EQ(a.saved, std::vector<std::string>{"k"});
    EXPECT_TRUE(b.saved.empty());
    EXPECT_EQ(SaveManager::For(engineA).NumSavePoints(), 1);
    EXPECT_EQ(SaveManager::For(engineB).NumSavePoints(), 0);

    // What goes away in one engine leaves the other's lists as they were.
    engineA.Destroy(a.player.GetStage().GetNode());
    a.harness.Advance(0.04);
    EXPECT_EQ(inA.ActiveStage(), nullptr);
    EXPECT_EQ(inB.ActiveStage(), &b.player.GetStage());
}

// Each chapter's custom tags shape its own texts only: the same symbol declared differently by
// chapters in two engines, and by two chapters of one engine, never leaks into the other, and a
// reload forgets the tags of the chapter it replaces.
TEST(EngineScope, CustomTagsBelongToTheChapterThatDeclaresThem) {
    auto chapter = [](const std::string& replaceStart) {
        return R"({"customTags": [{"start": "[x]", "replaceStart": ")" + replaceStart +
               R"("}], "blocks": [{"name": "Start", "commands": [{"type": "Say", "text": "[x]go"}]}]})";
    };
    auto play = [](PlayedEngine& played) {
        EXPECT_TRUE(played.player.Begin());
        played.player.Run([&] { played.harness.Advance(0.04); });
        std::vector<std::string> lines = played.player.Lines();
        return lines;
    };
    PlayedEngine a;
    PlayedEngine b;
    ASSERT_TRUE(a.player.GetFlowchart().LoadText(chapter("A: "), "a.json").Clean());
    ASSERT_TRUE(b.player.GetFlowchart().LoadText(chapter("B: "), "b.json").Clean());
    EXPECT_EQ(play(a), std::vector<std::string>{"A: go"});
    EXPECT_EQ(play(b), std::vector<std::string>{"B: go"});

    // A second chapter in engine A, without tags, keeps its symbol as written.
    Flowchart& plain = a.harness.Engine().CreateRoot("plain").AddComponent<Flowchart>();
    plain.autoStart = false;
    ASSERT_TRUE(plain.LoadText(R"({"blocks": [{"name": "S"}]})", "plain.json").Clean());
    EXPECT_FALSE(plain.Tags().Any());
    EXPECT_EQ(a.player.GetFlowchart().Tags().Apply("[x]"), "A: ");

    // Reloading without tags forgets them.
    ASSERT_TRUE(b.player.GetFlowchart().LoadText(R"({"blocks": []})", "b.json").Clean());
    EXPECT_FALSE(b.player.GetFlowchart().Tags().Any());
    EXPECT_EQ(a.player.GetFlowchart().Tags().List().size(), 1u);
}

}  // namespace
}  // namespace engine::flow
