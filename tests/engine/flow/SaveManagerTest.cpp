#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/SaveManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

// A chapter that counts in `n`, records a save point, then waits so the test can look.
const std::string kBlocks = R"({"name": "Start", "commands": [
    {"type": "SetVariable", "variable": "s", "value": "Nina"},
    {"type": "StopIfRestored"},
    {"type": "SetVariable", "variable": "n", "value": 5},
    {"type": "SetVariable", "variable": "path", "value": 1},
    {"type": "Call", "targetBlock": "Middle"}]},
  {"name": "Middle", "commands": [
    {"type": "SetVariable", "variable": "n", "op": "+=", "value": 1},
    {"type": "SavePoint", "key": "middle", "description": "Halfway"},
    {"type": "SetVariable", "variable": "f", "op": "+=", "value": 1.0},
    {"type": "Wait", "duration": 10}]})";

class SaveTest : public testing_support::EngineTest {
protected:
    SaveTest() {
        harness.InstallStandardServices();
        manager = &SaveManager::For(engine());
        added = SaveManager::OnSavePointAdded().Subscribe(
            [this](const std::string& key, const std::string& description) { addedLog.push_back(key + "|" + description); });
        loaded = SaveManager::OnSavePointLoaded().Subscribe([this](const std::string& key) { loadedLog.push_back(key); });
    }
    Flowchart& NewChapter() {
        auto& chart = engine().CreateRoot("chapter").AddComponent<Flowchart>();
        chart.autoStart = false;
        EXPECT_TRUE(chart.LoadText(flow_test::Chapter(kBlocks), "c.json").Clean());
        return chart;
    }
    PreferenceStore& Store() { return engine().Service<PreferenceStore>(); }
    std::optional<bool> LoadAndRun(const std::string& key) {
        std::optional<bool> result;
        manager->Load(key, [&](bool fresh) { result = fresh; });
        EXPECT_FALSE(result.has_value()) << "the load runs on the next update, not inside Load";
        harness.Frames(1);
        return result;
    }

    SaveManager* manager;
    std::vector<std::string> addedLog;
    std::vector<std::string> loadedLog;
    Subscription added;
    Subscription loaded;
};

TEST_F(SaveTest, PassingASavePointRecordsItAndRaisesTheSignal) {
    Flowchart& chart = NewChapter();
    chart.ExecuteBlock("Start");
    EXPECT_EQ(manager->NumSavePoints(), 1);
    EXPECT_EQ(addedLog, std::vector<std::string>{"middle|Halfway"});
    const SavePointData& point = manager->SavePoints().back();
    EXPECT_EQ(point.block, "Middle");
    EXPECT_EQ(point.commandIndex, 1);
    // The variables as they were at the save point, not after it.
    EXPECT_FLOAT_EQ(chart.GetFloatVariable("f"), 1.5f);
    for (const auto& variable : point.variables) {
        if (variable.key == "f") {
            EXPECT_FLOAT_EQ(variable.AsFloat(), 0.5f);
        }
        if (variable.key == "n") {
            EXPECT_EQ(variable.AsInt(), 6);
        }
    }
}

TEST_F(SaveTest, SaveWritesOneVersionedTextUnderTheKey) {
    Flowchart& chart = NewChapter();
    chart.ExecuteBlock("Start");
    manager->Save("locs1_0");
    ASSERT_TRUE(Store().HasKey("locs1_0"));
    auto json = nlohmann::json::parse(Store().GetString("locs1_0"));
    EXPECT_EQ(json["version"], SaveManager::FormatVersion);
    ASSERT_EQ(json["savePoints"].size(), 1u);
    EXPECT_EQ(json["savePoints"][0]["key"], "middle");
    EXPECT_EQ(manager->GetSavedHistory("locs1_0"), manager->HistoryText());
    manager->Delete("locs1_0");
    EXPECT_FALSE(manager->SaveExists("locs1_0"));
}

TEST_F(SaveTest, NothingToRestoreCallsBackWithTrue) {
    NewChapter();
    Store().SetString("empty", R"({"version": 1, "savePoints": []})");
    Store().SetString("garbage", "{this is not json");
    Store().SetString("future", R"({"version": 99, "savePoints": []})");
    struct Case {
        std::string key;
        std::string logged;
    };
    for (const Case& c : std::vector<Case>{{"absent", ""}, {"empty", ""}, {"garbage", "not a JSON object"},
                                           {"future", "format version 99"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(LoadAndRun(c.key), std::optional<bool>(true));
        EXPECT_TRUE(loadedLog.empty());
        EXPECT_EQ(manager->NumSavePoints(), 0);
        if (!c.logged.empty()) {
            EXPECT_NE(harness.LogText().find(c.logged), std::string::npos);
        }
    }
}

TEST_F(SaveTest, RestoringResumesAfterTheSavePointWithItsVariables) {
    Flowchart& first = NewChapter();
    first.ExecuteBlock("Start");
    first.SetIntegerVariable("n", 100);  // changed after the save point: must not survive
    manager->Save("slot");
    engine().Destroy(first.GetNode());
    harness.Frames(1);
    manager->ClearHistory();

    Flowchart& chart = NewChapter();
    EXPECT_EQ(LoadAndRun("slot"), std::nullopt);
    EXPECT_EQ(loadedLog, std::vector<std::string>{"middle"});
    EXPECT_TRUE(chart.RestoredFromSavePoint());
    EXPECT_EQ(manager->NumSavePoints(), 1);
    // The start block ran again up to its guard (past it, n would be 5 again), then the save
    // point's block went on after it.
    EXPECT_EQ(chart.GetIntegerVariable("path"), 1);
    EXPECT_EQ(chart.GetIntegerVariable("n"), 6);
    EXPECT_EQ(chart.StartBlock()->ActiveCommandIndex(), -1);
    EXPECT_EQ(chart.GetStringVariable("s"), "Nina");
    EXPECT_FLOAT_EQ(chart.GetFloatVariable("f"), 1.5f);
    Block* middle = chart.FindBlock("Middle");
    EXPECT_TRUE(middle->IsExecuting());
    EXPECT_EQ(middle->ActiveCommandIndex(), 3);
    EXPECT_EQ(middle->ExecutionCount(), 1);
}

TEST_F(SaveTest, RestoringIntoAChapterThatIsNotLoadedStartsFresh) {
    Flowchart& first = NewChapter();
    first.ExecuteBlock("Start");
    manager->Save("slot");
    engine().Destroy(first.GetNode());
    harness.Frames(1);
    EXPECT_EQ(LoadAndRun("slot"), std::optional<bool>(true));
    EXPECT_NE(harness.LogText().find("no flowchart \"test\" is loaded"), std::string::npos);
}

}  // namespace
}  // namespace engine::flow
