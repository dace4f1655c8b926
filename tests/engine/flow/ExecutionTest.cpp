#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/Flowchart.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

using flow_test::Chapter;

class Execution : public testing_support::EngineTest {
protected:
    Flowchart& Load(const std::string& blocks) {
        flowchart = &engine().CreateRoot("chapter").AddComponent<Flowchart>();
        flowchart->autoStart = false;
        auto report = flowchart->LoadText(Chapter(blocks), "c.json");
        EXPECT_TRUE(report.Clean()) << report.Lines("c.json").front();
        return *flowchart;
    }
    Flowchart* flowchart = nullptr;
};

TEST_F(Execution, IfElseIfElseTakesExactlyOneBranch) {
    const std::string blocks = R"({"name": "Start", "commands": [
        {"type": "If", "variable": "n", "compare": ">=", "value": 5},
          {"type": "SetVariable", "variable": "path", "value": 1},
          {"type": "If", "variable": "b", "value": true},
            {"type": "SetVariable", "variable": "path", "value": 11},
          {"type": "End"},
        {"type": "ElseIf", "variable": "n", "compare": ">=", "value": 2},
          {"type": "SetVariable", "variable": "path", "value": 2},
        {"type": "Else"},
          {"type": "SetVariable", "variable": "path", "value": 3},
        {"type": "End"},
        {"type": "SetVariable", "variable": "f", "op": "+=", "value": 1.0}
    ]})";
    struct Case {
        int n;
        bool b;
        int path;
    };
    for (const Case& c : std::vector<Case>{
             {7, false, 1}, {5, true, 11}, {4, true, 2}, {2, false, 2}, {1, true, 3}}) {
        SCOPED_TRACE(fmt::format("n={} b={}", c.n, c.b));
        Flowchart& chart = Load(blocks);
        chart.SetIntegerVariable("n", c.n);
        chart.SetBooleanVariable("b", c.b);
        ASSERT_TRUE(chart.ExecuteBlock("Start"));
        EXPECT_FALSE(chart.HasExecutingBlocks());
        EXPECT_EQ(chart.GetIntegerVariable("path"), c.path);
        // The command after End runs whichever branch was taken.
        EXPECT_FLOAT_EQ(chart.GetFloatVariable("f"), 1.5f);
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

TEST_F(Execution, ComparisonsFollowTheVariableType) {
    struct Case {
        std::string variable;
        std::string compare;
        std::string value;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"n", "==", "2", true},
        {"n", "!=", "2", false},
        {"n", "<", "3", true},
        {"n", "<=", "1", false},
        {"n", ">", "1", true},
        {"f", "==", "0.5", true},
        {"f", ">=", "0.5", true},
        {"f", "<", "0.5", false},
        {"s", "==", "\"Mira\"", true},
        {"s", "<", "\"Nina\"", true},
        {"b", "!=", "true", true},
        {"b", "==", "true", false},
        {"n", "==", R"({"variable": "path"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + " " + c.compare + " " + c.value);
        Flowchart& chart = Load(fmt::format(
            R"({{"name": "Start", "commands": [{{"type": "If", "variable": "{}", "compare": "{}", "value": {}}},
               {{"type": "SetVariable", "variable": "path", "value": 1}}, {{"type": "End"}}]}})",
            c.variable, c.compare, c.value));
        chart.ExecuteBlock("Start");
        EXPECT_EQ(chart.GetIntegerVariable("path") == 1, c.taken);
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

TEST_F(Execution, SetVariableAssignsAddsSubtractsAndToggles) {
    struct Case {
        std::string command;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"("variable": "n", "value": 9)", "n", "9"},
        {R"("variable": "n", "op": "+=", "value": 3)", "n", "5"},
        {R"("variable": "n", "op": "subtract", "value": 5)", "n", "-3"},
        {R"("variable": "n", "op": "+=", "value": {"variable": "n"})", "n", "4"},
        {R"("variable": "f", "op": "-=", "value": 0.25)", "f", "0.25"},
        {R"("variable": "s", "value": "Nina")", "s", "Nina"},
        {R"("variable": "s", "value": {"variable": "s"})", "s", "Mira"},
        {R"("variable": "b", "op": "!")", "b", "True"},
        {R"("variable": "b", "op": "toggle")", "b", "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Flowchart& chart =
            Load(R"({"name": "Start", "commands": [{"type": "SetVariable", )" + c.command + "}]}");
        chart.ExecuteBlock("Start");
        EXPECT_EQ(chart.SubstituteVariables("{$" + c.key + "}"), c.expected);
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

TEST_F(Execution, CallModesDecideWhetherTheCallerGoesOn) {
    // Callee waits a second, so "wait" and "continue" can be told apart.
    const std::string callee = R"({"name": "Callee", "commands": [{"type": "Wait", "duration": 1.0},
        {"type": "SetVariable", "variable": "n", "op": "+=", "value": 10}]})";
    struct Case {
        std::string mode;
        int pathAtOnce;  // path right after the call
        int pathAfter;   // path after the callee ended
        int nAfter;
    };
    for (const Case& c :
         std::vector<Case>{{"continue", 1, 1, 12}, {"wait", 0, 1, 12}, {"stop", 0, 0, 12}}) {
        SCOPED_TRACE(c.mode);
        Flowchart& chart = Load(
            R"({"name": "Start", "commands": [{"type": "Call", "targetBlock": "Callee", "mode": ")" +
            c.mode + R"("}, {"type": "SetVariable", "variable": "path", "value": 1}]}, )" + callee);
        chart.ExecuteBlock("Start");
        EXPECT_EQ(chart.GetIntegerVariable("path"), c.pathAtOnce);
        EXPECT_TRUE(chart.FindBlock("Callee")->IsExecuting());
        Advance(1.2);
        EXPECT_EQ(chart.GetIntegerVariable("path"), c.pathAfter);
        EXPECT_EQ(chart.GetIntegerVariable("n"), c.nAfter);
        EXPECT_FALSE(chart.HasExecutingBlocks());
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

TEST_F(Execution, LongRunsOfInstantCommandsAndJumpsUseNoStack) {
    // A block that jumps to itself 20,000 times, each pass a handful of instant commands: run
    // as nested calls this would overflow the stack under the sanitizer.
    Flowchart& chart = Load(R"({"name": "Start", "commands": [
        {"type": "SetVariable", "variable": "path", "op": "+=", "value": 1},
        {"type": "If", "variable": "path", "compare": "<", "value": 20000},
          {"type": "Jump", "targetBlock": "Start"},
        {"type": "End"},
        {"type": "SetVariable", "variable": "b", "value": true}]})");
    ASSERT_TRUE(chart.ExecuteBlock("Start"));
    EXPECT_FALSE(chart.HasExecutingBlocks());
    EXPECT_EQ(chart.GetIntegerVariable("path"), 20000);
    EXPECT_TRUE(chart.GetBooleanVariable("b"));
    EXPECT_EQ(chart.FindBlock("Start")->ExecutionCount(), 20000);
}

TEST_F(Execution, WaitHoldsTheBlockForGameTime) {
    Flowchart& chart =
        Load(R"({"name": "Start", "commands": [{"type": "Wait", "duration": {"variable": "f"}},
        {"type": "SetVariable", "variable": "path", "value": 1}]})");
    chart.SetFloatVariable("f", 1.0f);
    chart.ExecuteBlock("Start");
    Advance(0.9);
    EXPECT_EQ(chart.GetIntegerVariable("path"), 0);
    EXPECT_EQ(chart.FindBlock("Start")->ActiveCommandIndex(), 0);
    Advance(0.2);
    EXPECT_EQ(chart.GetIntegerVariable("path"), 1);
}

TEST_F(Execution, StopEndsEveryBlockAndAStoppedWaitNeverContinues) {
    Flowchart& chart = Load(
        R"({"name": "Start", "commands": [{"type": "Call", "targetBlock": "Slow", "mode": "continue"},
        {"type": "Wait", "duration": 0.5}, {"type": "Stop"}, {"type": "SetVariable", "variable": "path", "value": 1}]},
        {"name": "Slow", "commands": [{"type": "Wait", "duration": 2.0}, {"type": "SetVariable", "variable": "n", "value": 99}]})");
    chart.ExecuteBlock("Start");
    EXPECT_TRUE(chart.FindBlock("Slow")->IsExecuting());
    Advance(0.6);
    EXPECT_FALSE(chart.HasExecutingBlocks());
    Advance(2.0);
    EXPECT_EQ(chart.GetIntegerVariable("n"), 2);
    EXPECT_EQ(chart.GetIntegerVariable("path"), 0);
}

TEST_F(Execution, ABlockAlreadyRunningIsNotStartedTwice) {
    Flowchart& chart =
        Load(R"({"name": "Start", "commands": [{"type": "Wait", "duration": 1.0}]})");
    EXPECT_TRUE(chart.ExecuteBlock("Start"));
    EXPECT_FALSE(chart.ExecuteBlock("Start"));
    EXPECT_EQ(chart.FindBlock("Start")->ExecutionCount(), 1);
    EXPECT_NE(harness.LogText().find("already executing"), std::string::npos);
}

TEST_F(Execution, TheStartBlockRunsWhenTheFlowchartStarts) {
    auto& chart = engine().CreateRoot("auto").AddComponent<Flowchart>();
    ASSERT_TRUE(
        chart
            .LoadText(
                Chapter(
                    R"({"name": "Start", "commands": [{"type": "SetVariable", "variable": "path", "value": 4}]})"),
                "c.json")
            .Clean());
    EXPECT_EQ(chart.GetIntegerVariable("path"), 0);
    Advance(0.04);
    EXPECT_EQ(chart.GetIntegerVariable("path"), 4);
    EXPECT_EQ(chart.StartBlock()->ExecutionCount(), 1);
}

}  // namespace
}  // namespace engine::flow
