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

// The engine allows one instance at a time, so the second engine comes after the first, as when
// a language restart rebuilds the game: nothing of the first may reach it.
TEST(EngineScope, ANewEngineInheritsNoRegistryListOrSignalFromTheLastOne) {
    const std::string chapter = flow_test::Chapter(
        R"({"name": "Start", "commands": [{"type": "Mark"}, {"type": "SavePoint", "key": "k"}]})");
    std::vector<std::string> savedInFirst;
    {
        PlayedEngine a;
        Engine& engine = a.harness.Engine();
        CommandRegistry::For(engine).Register<MarkCommand>(
            {"Mark", "Test", "Mark", "", {1, 1, 1, 1}});
        EXPECT_FALSE(CommandRegistry::Builtins().Has("Mark"));
        EXPECT_TRUE(a.player.GetFlowchart().LoadText(chapter, "a.json").Clean());
        FlowInstances& in = FlowInstances::For(engine);
        EXPECT_EQ(in.Flowcharts(), std::vector<Flowchart*>{&a.player.GetFlowchart()});
        EXPECT_EQ(in.SayDialogs(), std::vector<SayDialog*>{&a.player.GetSayDialog()});
        EXPECT_EQ(in.ActiveSayDialog(), &a.player.GetSayDialog());
        EXPECT_EQ(in.ActiveMenuDialog(), &a.player.GetMenuDialog());
        EXPECT_EQ(in.ActiveStage(), &a.player.GetStage());
        EXPECT_EQ(in.FindFlowchart("test"), &a.player.GetFlowchart());
        ASSERT_TRUE(a.player.Begin());
        a.player.Run([&] { a.harness.Advance(0.04); });
        EXPECT_EQ(a.saved, std::vector<std::string>{"k"});
        EXPECT_EQ(SaveManager::For(engine).NumSavePoints(), 1);
        // What goes away leaves the lists.
        engine.Destroy(a.player.GetStage().GetNode());
        a.harness.Advance(0.04);
        EXPECT_EQ(in.ActiveStage(), nullptr);
    }
    PlayedEngine b;
    Engine& engine = b.harness.Engine();
    EXPECT_FALSE(CommandRegistry::For(engine).Has("Mark"));
    auto report = b.player.GetFlowchart().LoadText(chapter, "b.json");
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].message, "unknown command type \"Mark\"");
    FlowInstances& in = FlowInstances::For(engine);
    EXPECT_EQ(in.Flowcharts(), std::vector<Flowchart*>{&b.player.GetFlowchart()});
    EXPECT_EQ(in.SayDialogs(), std::vector<SayDialog*>{&b.player.GetSayDialog()});
    EXPECT_EQ(in.ActiveStage(), &b.player.GetStage());
    EXPECT_EQ(SaveManager::For(engine).NumSavePoints(), 0);
    ASSERT_TRUE(b.player.Begin());
    b.player.Run([&] { b.harness.Advance(0.04); });
    EXPECT_EQ(b.saved, std::vector<std::string>{"k"});
}

}  // namespace
}  // namespace engine::flow
