/*
 * Checks how save points are recorded, written as JSON text, read back and restored into a running
 * chapter. A SavePoint command hands the block, command index and variables to the engine's
 * SaveManager, which keeps them as a history and stores that history as one text under a
 * preference key. Loading goes the other way: on the next update the latest point is matched to a
 * loaded flowchart by name, its variables are put back, the start block runs up to its guard, and
 * the saved block continues after the save point. Further tests feed history texts directly to
 * cover damaged input, the size limit, and lazy against full decoding.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/FlowInstances.h"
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

// Gives each test a fresh engine with the standard services, and logs both SaveManager signals so
// tests can check what was raised and in what order.
class SaveTest : public testing_support::EngineTest {
protected:
    SaveTest() {
        harness.InstallStandardServices();
        manager = &SaveManager::For(engine());
        added = manager->OnSavePointAdded.Subscribe(
            [this](const std::string& key, const std::string& description) {
                addedLog.push_back(key + "|" + description);
            });
        loaded = manager->OnSavePointLoaded.Subscribe(
            [this](const std::string& key) { loadedLog.push_back(key); });
    }
    // With autoStart off, nothing runs until the test executes a block or a restore does. The
    // chart belongs to its node, so the returned reference is unusable once that node has been
    // destroyed. Each chapter made here has the same name, "test", which is what saved points are
    // matched against.
    Flowchart& NewChapter() {
        auto& chart = engine().CreateRoot("chapter").AddComponent<Flowchart>();
        chart.autoStart = false;
        EXPECT_TRUE(chart.LoadText(flow_test::Chapter(kBlocks), "c.json").Clean());
        return chart;
    }
    PreferenceStore& Store() { return engine().Service<PreferenceStore>(); }
    // Runs a load to completion and returns what its callback received. An empty result means the
    // callback was not called, which is how a successful restore looks; true means nothing could
    // be restored and the game should start fresh. The frame has to pass in here, because the
    // callback writes to a local variable.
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
    // Declared after the logs, so the subscriptions are destroyed before the vectors their
    // callbacks write to.
    Subscription added;
    Subscription loaded;
};

// Start sets n to 5 and calls Middle, which adds 1 and then passes the save point, so the point
// holds n = 6. The command after it raises f from 0.5 to 1.5, and the chapter then sits in its
// Wait. The live chart must show 1.5 while the recorded point still holds 0.5.
TEST_F(SaveTest, PassingASavePointRecordsItAndRaisesTheSignal) {
    Flowchart& chart = NewChapter();
    chart.ExecuteBlock("Start");
    EXPECT_EQ(manager->NumSavePoints(), 1);
    EXPECT_EQ(addedLog, std::vector<std::string>{"middle|Halfway"});
    const SavePointData& point = manager->SavePoints().back();
    EXPECT_EQ(point.block, "Middle");
    // Counted from 0: the SavePoint is the second command of Middle.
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

// The stored text and the manager's own history text must be identical, so a save can be read from
// the store without loading it.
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

// Four ways of having nothing usable: no key, a valid history without points, text that is not
// JSON, and a version this code does not read. Each ends in a fresh start with an empty history
// and no loaded signal.
TEST_F(SaveTest, NothingToRestoreCallsBackWithTrue) {
    NewChapter();
    ASSERT_TRUE(Store().SetString("empty", R"({"version": 1, "savePoints": []})").Ok());
    ASSERT_TRUE(Store().SetString("garbage", "{this is not json").Ok());
    ASSERT_TRUE(Store().SetString("future", R"({"version": 99, "savePoints": []})").Ok());
    struct Case {
        std::string key;
        std::string logged;
    };
    // An empty second field means no log message is looked for: a missing or empty save is an
    // ordinary case, while the other two must say what was wrong.
    for (const Case& c : std::vector<Case>{{"absent", ""},
                                           {"empty", ""},
                                           {"garbage", "not a JSON object"},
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

// Saves in one chapter and restores into a second one of the same name, to show that the state
// comes from the save and not from the chart that made it.
TEST_F(SaveTest, RestoringResumesAfterTheSavePointWithItsVariables) {
    Flowchart& first = NewChapter();
    first.ExecuteBlock("Start");
    first.SetIntegerVariable("n", 100);  // changed after the save point: must not survive
    manager->Save("slot");
    engine().Destroy(first.GetNode());
    harness.Frames(1);
    // Empties the history in memory, so the point restored below can only come from the stored
    // text.
    manager->ClearHistory();

    Flowchart& chart = NewChapter();
    // An empty result: the fresh-start callback was not called.
    EXPECT_EQ(LoadAndRun("slot"), std::nullopt);
    EXPECT_EQ(loadedLog, std::vector<std::string>{"middle"});
    EXPECT_TRUE(chart.RestoredFromSavePoint());
    EXPECT_EQ(manager->NumSavePoints(), 1);
    // The start block ran again up to its guard (past it, n would be 5 again), then the save
    // point's block went on after it.
    EXPECT_EQ(chart.GetIntegerVariable("path"), 1);
    // The point's own value, neither the 100 set after it nor the 7 that running Middle from its
    // beginning would give.
    EXPECT_EQ(chart.GetIntegerVariable("n"), 6);
    // The start block is idle again, as an index of -1 shows.
    EXPECT_EQ(chart.StartBlock()->ActiveCommandIndex(), -1);
    EXPECT_EQ(chart.GetStringVariable("s"), "Nina");
    // The point holds 0.5, and the command after it runs again and adds 1.0.
    EXPECT_FLOAT_EQ(chart.GetFloatVariable("f"), 1.5f);
    Block* middle = chart.FindBlock("Middle");
    EXPECT_TRUE(middle->IsExecuting());
    // Index 3 is the Wait, the last command, so the block is still executing after the one frame
    // that LoadAndRun lets pass.
    EXPECT_EQ(middle->ActiveCommandIndex(), 3);
    // Going on inside a block does not count as another execution of it; the 1 is the count from
    // the save.
    EXPECT_EQ(middle->ExecutionCount(), 1);
}

// The save itself is valid, but no loaded flowchart carries its name. That has to end as a fresh
// start with a logged reason, so that the caller still gets its callback.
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

namespace engine::flow {
namespace {

// Uses values that are easily damaged on the way through text: quotes, a backslash, a control
// character, multi-byte characters, a float with no exact binary form and an integer near the
// lower limit. The point added by hand records them, since the one passed during the run holds the
// earlier values.
TEST_F(SaveTest, TheHistoryTextKeepsEveryValueExactly) {
    Flowchart& chart = NewChapter();
    const std::string awkward = "He said \"hi\"\n\t\\ \x01 — ünï 🙂";
    chart.ExecuteBlock("Start");
    chart.SetStringVariable("s", awkward);
    chart.SetFloatVariable("f", 0.1f);
    chart.SetIntegerVariable("n", -2147483647);
    chart.SetBooleanVariable("b", true);
    manager->AddSavePoint(chart, *chart.FindBlock("Middle"), 1, "quote\"key", "line\nbreak");
    std::string text = manager->HistoryText();
    ASSERT_TRUE(nlohmann::json::accept(text)) << text;
    // A copy, not a reference, because setting the history text replaces the points it is compared
    // with.
    auto before = manager->SavePoints();
    ASSERT_TRUE(manager->SetHistoryText(text).Ok());
    ASSERT_EQ(manager->SavePoints().size(), before.size());
    const SavePointData& point = manager->SavePoints().back();
    EXPECT_EQ(point.key, "quote\"key");
    EXPECT_EQ(point.description, "line\nbreak");
    for (size_t i = 0; i < point.variables.size(); ++i) {
        EXPECT_EQ(point.variables[i].key, before.back().variables[i].key);
        EXPECT_EQ(point.variables[i].value, before.back().variables[i].value)
            << point.variables[i].key;
    }
    EXPECT_EQ(manager->ExecutionCounts().at("Middle"), 1);
    EXPECT_EQ(manager->ExecutionCounts().at("Start"), 1);
    // Compared as parsed JSON, so this checks the content; the next test is the one that holds the
    // text to the byte.
    EXPECT_EQ(nlohmann::json::parse(manager->HistoryText()), nlohmann::json::parse(text));
}

// Start calls 40 empty blocks in continue mode and goes on after each, so 41 blocks have a count
// when the save point is passed. Neither reading the text nor restoring from it may add a point,
// change a count or reorder the keys.
TEST_F(SaveTest, SaveRestoreSaveGivesTheSameTextByteForByte) {
    // Many counted blocks, so that any order but a fixed one would show.
    std::string blocks = R"({"name": "Start", "commands": [)";
    for (int i = 0; i < 40; ++i) {
        blocks +=
            fmt::format(R"({{"type": "Call", "targetBlock": "B{}", "mode": "continue"}},)", i);
    }
    blocks += R"({"type": "SavePoint", "key": "after"}]})";
    for (int i = 0; i < 40; ++i) {
        blocks += fmt::format(R"(, {{"name": "B{}"}})", i);
    }
    auto& chart = engine().CreateRoot("chapter").AddComponent<Flowchart>();
    chart.autoStart = false;
    ASSERT_TRUE(chart.LoadText(flow_test::Chapter(blocks), "c.json").Clean());
    chart.ExecuteBlock("Start");
    ASSERT_EQ(manager->ExecutionCounts().size(), 41u);
    const std::string saved = manager->HistoryText();
    ASSERT_TRUE(manager->SetHistoryText(saved).Ok());
    ASSERT_TRUE(manager->Restore(manager->SavePoints().back()));
    EXPECT_EQ(manager->HistoryText(), saved);
}

// Five points against a limit of 3: p0 and p1 are dropped from the front, leaving p2 to p4 with
// the newest last.
TEST_F(SaveTest, TheHistoryKeepsTheNewestSavePointsUpToItsLimit) {
    Flowchart& chart = NewChapter();
    manager->historyLimit = 3;
    for (int i = 0; i < 5; ++i) {
        manager->AddSavePoint(chart, *chart.FindBlock("Middle"), 1, "p" + std::to_string(i), "");
    }
    ASSERT_EQ(manager->NumSavePoints(), 3);
    EXPECT_EQ(manager->SavePoints().front().key, "p2");
    EXPECT_EQ(manager->SavePoints().back().key, "p4");
}

}  // namespace
}  // namespace engine::flow

namespace engine::flow {
namespace {

// Each text must be refused with a message naming its problem, and no half-read points may remain,
// even where the error comes late in the text.
TEST_F(SaveTest, MalformedHistoriesAreErrorsAndLeaveNoSavePoints) {
    // The beginning of a valid point, left open inside its variables array. Cases append one bad
    // variable and the closing brackets, or append nothing to get a text that breaks off.
    const std::string point =
        R"({"key":"a","flowchart":"test","block":"Middle","command":1,"variables":[)";
    // Strictness goes beyond the known keys: a lone surrogate or 200 nested arrays under the
    // unknown key "x" is an error too. An integer variable rejects 1.5 instead of rounding it, and
    // a missing version is reported as -1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"version":1,"savePoints":[{"key":"a"}]})",
         "lacks its key, flowchart, block or command"},
        {R"({"version":1,"savePoints":[)" + point +
             R"({"key":"n","type":"integer","value":"six"}]}]})",
         "does not hold an integer"},
        {R"({"version":1,"savePoints":[)" + point +
             R"({"key":"n","type":"integer","value":1.5}]}]})",
         "does not hold an integer"},
        {R"({"version":1,"savePoints":[)" + point + R"({"key":"n","type":"colour","value":1}]}]})",
         "no type"},
        {R"({"version":1,"savePoints":[)" + point, "not a JSON object"},
        {R"({"version":1,"savePoints":[]} trailing)", "text after its end"},
        {R"({"version":1,"x":"\ud800"})", "lone surrogate"},
        {R"({"version":1,"x":)" + std::string(200, '[') + std::string(200, ']') + "}",
         "nesting too deep"},
        {R"({"savePoints":[]})", "format version -1"},
    };
    for (const auto& [text, expected] : cases) {
        // Shortened because the nesting case alone has 400 brackets.
        SCOPED_TRACE(text.substr(0, 80));
        auto status = manager->SetHistoryText(text);
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(status.Message().find(expected), std::string::npos) << status.Message();
        EXPECT_EQ(manager->NumSavePoints(), 0);
    }
}

TEST_F(SaveTest, HistoriesWrittenInAnotherKeyOrderAndSpacingStillRead) {
    const std::string text = R"( { "executionCounts" : { "Middle" : 2 } , "extra": [1, {"a": null}],
        "savePoints" : [ { "variables" : [ { "value" : "\u00fcber \"q\"", "type" : "text", "key" : "s" } ],
        "command" : 1, "block" : "Middle", "flowchart" : "test", "key" : "k" } ], "version" : 1 } )";
    ASSERT_TRUE(manager->SetHistoryText(text).Ok());
    ASSERT_EQ(manager->NumSavePoints(), 1);
    EXPECT_EQ(manager->SavePoints()[0].variables[0].AsText(), "über \"q\"");
    EXPECT_EQ(manager->ExecutionCounts().at("Middle"), 2);
}

}  // namespace
}  // namespace engine::flow

namespace engine::flow {
namespace {

// Destroying a node takes effect later, and no frame passes before the new chapter is created, so
// two charts named "test" exist for a moment. The lookup and the restore must both pick the new
// one, or the saved state would go into a chapter about to vanish.
TEST_F(SaveTest, ARestoreRightAfterASceneChangeGoesToTheNewChapter) {
    Flowchart& old = NewChapter();
    old.ExecuteBlock("Start");
    manager->Save("slot");
    // The old chapter is on its way out when the new one asks for the restore.
    engine().Destroy(old.GetNode());
    Flowchart& fresh = NewChapter();
    EXPECT_EQ(FlowInstances::For(engine()).FindFlowchart("test"), &fresh);
    EXPECT_EQ(LoadAndRun("slot"), std::nullopt);
    EXPECT_TRUE(fresh.RestoredFromSavePoint());
    EXPECT_TRUE(fresh.FindBlock("Middle")->IsExecuting());
}

}  // namespace
}  // namespace engine::flow

namespace engine::flow {
namespace {

// A history of three points at Middle, with the given block counts.
std::string ThreePointHistory(const std::string& counts) {
    // The points are p0 to p2 with n = 10, 11 and 12, so a value tells which point it came from.
    // Doubled braces are fmt's escape for a single one. The counts are inserted as raw text, which
    // lets a caller pass duplicate keys or an unusual order.
    std::string points;
    for (int i = 0; i < 3; ++i) {
        points += fmt::format(
            R"({}{{"key":"p{}","description":"","flowchart":"test","block":"Middle","command":1,)"
            R"("variables":[{{"key":"n","type":"integer","value":{}}}]}})",
            i == 0 ? "" : ",", i, 10 + i);
    }
    return R"({"version":1,"savePoints":[)" + points + R"(],"executionCounts":)" + counts + "}";
}

TEST_F(SaveTest, ARestoredHistoryGoesOnAsIfEveryPointAndCountWereReadAtOnce) {
    // Read lazily, a restore decodes only the latest point and applies the counts from the text;
    // read after asking for every point and count, it takes the decoded path. A block is then
    // run and a save point passed, and both must write the same history.
    auto& chart = engine().CreateRoot("chapter").AddComponent<Flowchart>();
    chart.autoStart = false;
    ASSERT_TRUE(
        chart.LoadText(flow_test::Chapter(kBlocks + R"(, {"name": "Other"})"), "c.json").Clean());
    struct Case {
        std::string counts;
        std::string after;  // the counts the history holds after the next save point
    };
    // A restore runs the start block again, so Start goes up by 1, or begins at 1 if absent, while
    // the resumed Middle keeps its count. A count of 0 is dropped, a block the chapter does not
    // have ("Gone") is kept, and of two entries for one block the last wins: Middle 1 then 3 gives
    // 3.
    const std::vector<Case> cases = {
        {R"({"Middle":2,"Start":1})", R"({"Middle":2,"Other":1,"Start":2})"},
        {R"({"Start":1,"Middle":2})", R"({"Middle":2,"Other":1,"Start":2})"},
        {R"({"Middle":0,"Start":1})", R"({"Other":1,"Start":2})"},
        {R"({"Gone":4,"Middle":2})", R"({"Gone":4,"Middle":2,"Other":1,"Start":1})"},
        {R"({"Middle":1,"Middle":3})", R"({"Middle":3,"Other":1,"Start":1})"},
        {R"({})", R"({"Other":1,"Start":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        std::vector<std::string> written;
        // The same chart serves all passes, so counts left from an earlier pass would show up:
        // Other stays at 1 only because a restore replaces the counts.
        for (bool decodeFirst : {true, false}) {
            ASSERT_TRUE(manager->SetHistoryText(ThreePointHistory(c.counts)).Ok());
            // The one difference between the two passes: these calls force every point and count
            // to be decoded before the restore.
            if (decodeFirst) {
                ASSERT_EQ(manager->SavePoints().size(), 3u);
                (void)manager->ExecutionCounts();
            }
            ASSERT_EQ(manager->NumSavePoints(), 3);
            ASSERT_TRUE(manager->RestoreLatest());
            EXPECT_EQ(chart.GetIntegerVariable("n"), 12);  // the latest point's value
            chart.ExecuteBlock("Other");
            manager->AddSavePoint(chart, *chart.FindBlock("Middle"), 1, "later", "");
            written.push_back(manager->HistoryText());
        }
        // Compares the raw texts, so key order and spacing must match too. The parsed check below
        // cannot show that, because nlohmann's default object sorts its keys.
        EXPECT_EQ(written[0], written[1]);
        auto history = nlohmann::json::parse(written[1]);
        EXPECT_EQ(history["executionCounts"].dump(), c.after);
        // Three points from the text plus the one just added; the older ones must survive even
        // though the restore used only the latest.
        ASSERT_EQ(history["savePoints"].size(), 4u);
        EXPECT_EQ(history["savePoints"][0]["key"], "p0");
        EXPECT_EQ(history["savePoints"][0]["variables"][0]["value"], 10);
        EXPECT_EQ(history["savePoints"][3]["key"], "later");
    }
}

// Three points read from text plus two added make five, so the limit of 3 drops p0 and p1, which
// came from the text. The remaining p2 must still decode correctly beside points recorded live,
// and its n is 10 + 2 = 12.
TEST_F(SaveTest, TheLimitDropsTheOldestPointsOfAHistoryReadFromItsText) {
    Flowchart& chart = NewChapter();
    manager->historyLimit = 3;
    ASSERT_TRUE(manager->SetHistoryText(ThreePointHistory("{}")).Ok());
    manager->AddSavePoint(chart, *chart.FindBlock("Middle"), 1, "p3", "");
    manager->AddSavePoint(chart, *chart.FindBlock("Middle"), 1, "p4", "");
    ASSERT_EQ(manager->NumSavePoints(), 3);
    std::vector<std::string> keys;
    for (const auto& point : manager->SavePoints()) {
        keys.push_back(point.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"p2", "p3", "p4"}));
    EXPECT_EQ(manager->SavePoints().front().variables[0].AsInt(), 12);
}

}  // namespace
}  // namespace engine::flow
