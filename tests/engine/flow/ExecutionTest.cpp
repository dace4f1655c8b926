/*
 * Loads small chapters from JSON, runs their blocks and checks the outcome through the flowchart's
 * variables, execution counts and load reports. Most tests use the variables that the Chapter
 * helper declares: n is 2, f is 0.5, s is "Mira", b is false and path is 0, where path usually
 * records which commands ran. Instant commands finish inside ExecuteBlock, while waits need
 * Advance to move game time. Tests that loop over cases build a new flowchart for each and destroy
 * its node before the next, so no state carries over.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "engine/flow/Block.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/ScriptedPlayer.h"
#include "tests/engine/flow/FlowTestChapters.h"
#include "tests/support/EngineHarness.h"

namespace engine::flow {
namespace {

using flow_test::Chapter;

class Execution : public testing_support::EngineTest {
protected:
    // Builds a flowchart on a new root node and expects the chapter to load without problems.
    // Automatic start is switched off first, so the blocks run only when a test asks. The message
    // after the expectation is evaluated only on failure, so front() is not called on the lines of
    // a clean report.
    Flowchart& Load(const std::string& blocks) {
        flowchart = &engine().CreateRoot("chapter").AddComponent<Flowchart>();
        flowchart->autoStart = false;
        auto report = flowchart->LoadText(Chapter(blocks), "c.json");
        EXPECT_TRUE(report.Clean()) << report.Lines("c.json").front();
        return *flowchart;
    }
    // The chart loaded last. Once a test destroys its node, the pointer must not be used until the
    // next Load sets it again.
    Flowchart* flowchart = nullptr;
};

TEST_F(Execution, IfElseIfElseTakesExactlyOneBranch) {
    // The If on b is nested in the first branch and has an End of its own, which must not be taken
    // for the end of the outer chain.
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
    // With n at 7 and b false, the first branch sets path to 1 and skips the inner If. With n at 5
    // and b true, the inner If overwrites that with 11. The bounds 5 and 2 are tried exactly,
    // since >= must include them, and 1 falls through to Else.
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
    // The value is pasted into the chapter as raw JSON, which is why texts carry their own quotes
    // and a variable operand is written as an object.
    struct Case {
        std::string variable;
        std::string compare;
        std::string value;
        bool taken;
    };
    // These rest on the declared values. In the last case the operand is the variable path, so 2
    // is compared with 0 and the branch is not taken.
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
        // The doubled braces are how fmt writes a single one; only the three plain pairs are
        // filled in.
        Flowchart& chart = Load(fmt::format(
            R"({{"name": "Start", "commands": [{{"type": "If", "variable": "{}", "compare": "{}", "value": {}}},
               {{"type": "SetVariable", "variable": "path", "value": 1}}, {{"type": "End"}}]}})",
            c.variable, c.compare, c.value));
        chart.ExecuteBlock("Start");
        // The only command inside the If sets path to 1, so path tells whether the branch was
        // taken.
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
    // Each command fragment works on a declared value: 2 + 3 is 5, 2 - 5 is -3, and adding n to
    // itself gives 4, so the operand is read before the variable is written. Operators have a sign
    // and a word form, as "!" and "toggle" show.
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
        // Substitution turns a variable of whichever type into text, so one comparison serves
        // integers, floats, texts and bools alike.
        EXPECT_EQ(chart.SubstituteVariables("{$" + c.key + "}"), c.expected);
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

// Integer sums stop at the ends of the range instead of wrapping round.
TEST_F(Execution, IntegerSumsStopAtTheEndsOfTheRange) {
    // The third case guards the way subtraction is done. The lowest integer has no positive
    // counterpart, so negating the operand first and capping it at 2147483647 would give -1
    // instead of 0. The last case doubles 2147483000, which passes the upper end and stops there.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type": "SetVariable", "variable": "n", "value": 2147483647},
            {"type": "SetVariable", "variable": "n", "op": "+=", "value": 1})",
         "2147483647"},
        {R"({"type": "SetVariable", "variable": "n", "value": -2147483647},
            {"type": "SetVariable", "variable": "n", "op": "-=", "value": 5})",
         "-2147483648"},
        {R"({"type": "SetVariable", "variable": "n", "value": -2147483648},
            {"type": "SetVariable", "variable": "n", "op": "-=", "value": -2147483648})",
         "0"},
        {R"({"type": "SetVariable", "variable": "n", "value": 2147483000},
            {"type": "SetVariable", "variable": "n", "op": "+=", "value": {"variable": "n"}})",
         "2147483647"},
    };
    for (const auto& [commands, expected] : cases) {
        SCOPED_TRACE(commands);
        Flowchart& chart = Load(R"({"name": "Start", "commands": [)" + commands + "]}");
        chart.ExecuteBlock("Start");
        EXPECT_EQ(chart.SubstituteVariables("{$n}"), expected);
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

// A set-variable command with a problem is reported where it stands and, when played, leaves
// its variable as it was: no default is written in place of a value that could not be read.
TEST_F(Execution, SetVariableCommandsWithAProblemChangeNothing) {
    struct Case {
        std::string command;
        std::string key;
        std::string problem;
    };
    // Each problem names the chapter, the block, the index of the command and its type, then the
    // reason. The comparison below is with the whole list, so one mistake must give exactly one
    // line, with no follow-on problems.
    const std::vector<Case> cases = {
        {R"("variable": "n", "op": "*=", "value": 3)", "n",
         R"(c.json:Start:0 SetVariable: op "*=" should be =, +=, -= or ! (assign, add, subtract, toggle))"},
        {R"("variable": "n", "value": "many")", "n",
         R"(c.json:Start:0 SetVariable: field "value" should be an integer, not "many")"},
        {R"("variable": "n", "value": 3000000000)", "n",
         R"(c.json:Start:0 SetVariable: field "value" holds 3000000000, outside the integers' range (a whole number from -2147483648 to 2147483647))"},
        {R"("variable": "n", "op": "+=", "value": {"variable": "s"})", "n",
         R"(c.json:Start:0 SetVariable: field "value" needs an integer variable, but s is a text)"},
        {R"("variable": "s", "op": "+=", "value": "x")", "s",
         R"(c.json:Start:0 SetVariable: s is a text: only integers and floats can be added to or subtracted from)"},
        {R"("variable": "n", "op": "!")", "n",
         R"(c.json:Start:0 SetVariable: n is an integer: only bools can be toggled)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Load is no use here, because it expects a clean report.
        Flowchart& chart = engine().CreateRoot("chapter").AddComponent<Flowchart>();
        chart.autoStart = false;
        auto report =
            chart.LoadText(Chapter(R"({"name": "Start", "commands": [{"type": "SetVariable", )" +
                                   c.command + "}]}"),
                           "c.json");
        EXPECT_EQ(report.Lines("c.json"), std::vector<std::string>{c.problem});
        // The value is read after loading and again after the run, so the test does not depend on
        // what the chapter declares.
        std::string before = chart.SubstituteVariables("{$" + c.key + "}");
        chart.ExecuteBlock("Start");
        EXPECT_EQ(chart.SubstituteVariables("{$" + c.key + "}"), before);
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

// Whole numbers an integer cannot hold are refused where they are written, never cut short.
TEST(ChapterIntegers, WholeNumbersOutsideTheRangeAreProblemsNotWrappedValues) {
    // The numbers are chosen so that cutting them to 32 bits would give plausible values:
    // 4294967297 would become 1, a format that is accepted, and -2147483649 would become
    // 2147483647.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"variables": [{"key": "x", "type": "integer", "value": 3000000000}], "blocks": []})",
         "c.json: variable x holds 3000000000, outside the integers' range (a whole number from "
         "-2147483648 to 2147483647)"},
        {R"({"variables": [{"key": "x", "type": "integer", "value": -2147483649}], "blocks": []})",
         "c.json: variable x holds -2147483649, outside the integers' range (a whole number from "
         "-2147483648 to 2147483647)"},
        {R"({"format": 4294967297, "blocks": []})",
         "c.json: chapter format 4294967297 is not one this build reads (up to 1)"},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        // A bare flowchart without a node or an engine is enough, as these tests load chapters but
        // run no block.
        Flowchart flowchart;
        auto report = flowchart.LoadText(text, "c.json");
        EXPECT_EQ(report.Lines("c.json"), std::vector<std::string>{line});
        // The variable is looked up with care because the chapter in the format case declares
        // none. Where x does exist, it holds 0 rather than a wrapped number.
        if (const Variable* x = flowchart.FindVariable("x")) {
            EXPECT_EQ(x->AsInt(), 0);
        }
    }
    // Both ends of the range are themselves valid and must load without a problem.
    Flowchart flowchart;
    ASSERT_TRUE(
        flowchart
            .LoadText(R"({"variables": [{"key": "lo", "type": "integer", "value": -2147483648},
                        {"key": "hi", "type": "integer", "value": 2147483647}], "blocks": []})",
                      "c.json")
            .Clean());
    // The literal is wider than an int, since 2147483648 does not fit in one; the comparison
    // widens the variable's value, so it is still exact.
    EXPECT_EQ(flowchart.GetIntegerVariable("lo"), -2147483648);
    EXPECT_EQ(flowchart.GetIntegerVariable("hi"), 2147483647);
}

// Blocks that go round without ever waiting are stopped at the flowchart's limit, named, and
// leave the rest of the chapter playable; a loop that ends below the limit runs to its end.
TEST_F(Execution, LoopsThatNeverWaitAreStoppedAndNamed) {
    // The path field picks the checks: above 0, the chapter must end by itself with that value; at
    // 0, it must be stopped. An empty runaway beside a path of 0 means that the name is not pinned
    // down, as either block of the loop may be the one running when the limit is reached.
    struct Case {
        std::string blocks;
        std::string runaway;  // empty when the chapter ends by itself
        int path;
    };
    const std::vector<Case> cases = {
        {R"({"name": "Start", "commands": [{"type": "Jump", "targetBlock": "Start"}]})", "Start",
         0},
        {R"({"name": "Start", "commands": [{"type": "Jump", "targetBlock": "B"}]},
            {"name": "B", "commands": [{"type": "SetVariable", "variable": "path", "op": "+=", "value": 1},
                                       {"type": "Jump", "targetBlock": "Start"}]})",
         "", 0},
        {R"({"name": "Start", "commands": [{"type": "Call", "targetBlock": "B", "mode": "continue"},
                                           {"type": "Jump", "targetBlock": "Start"}]},
            {"name": "B", "commands": []})",
         "", 0},
        // Counts to 100 and stops: 300 commands, under the limit.
        {R"({"name": "Start", "commands": [
              {"type": "SetVariable", "variable": "path", "op": "+=", "value": 1},
              {"type": "If", "variable": "path", "compare": "<", "value": 100},
                {"type": "Jump", "targetBlock": "Start"},
              {"type": "End"}]})",
         "", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        Flowchart& chart = Load(c.blocks);
        // A low limit keeps the endless cases short, yet leaves room for the counting loop that
        // ends by itself.
        chart.runawayLimit = 1000;
        chart.ExecuteBlock("Start");
        EXPECT_FALSE(chart.HasExecutingBlocks());
        // In the stopped cases path is not compared: the loop through B has raised it by however
        // many rounds fitted under the limit.
        if (c.path > 0) {
            EXPECT_EQ(chart.RunawayBlock(), "");
            EXPECT_EQ(chart.GetIntegerVariable("path"), c.path);
        } else {
            EXPECT_FALSE(chart.RunawayBlock().empty());
            if (!c.runaway.empty()) {
                EXPECT_EQ(chart.RunawayBlock(), c.runaway);
            }
            // The chapter is stopped, not broken: a reset forgets it and a block runs again.
            chart.Reset(Flowchart::ResetVariables::ToDeclared);
            EXPECT_EQ(chart.RunawayBlock(), "");
        }
        engine().Destroy(chart.GetNode());
        Advance(0.04);
    }
}

// The headless player reports such a loop instead of playing it for ever; what was said before
// the loop is kept.
TEST_F(Execution, TheHeadlessPlayerReportsALoopThatNeverWaits) {
    ScriptedPlayer player(engine().CreateRoot("played"));
    ASSERT_TRUE(player.GetFlowchart()
                    .LoadText(R"({"blocks": [{"name": "Start", "commands": [
                        {"type": "Say", "text": "Once."}, {"type": "Jump", "targetBlock": "Loop"}]},
                        {"name": "Loop", "commands": [{"type": "Jump", "targetBlock": "Loop"}]}]})",
                              "c.json")
                    .Clean());
    // Set before Begin, so that the limit already holds when the loop starts.
    player.GetFlowchart().runawayLimit = 10'000;
    Advance(0.04);
    ASSERT_TRUE(player.Begin());
    // Run moves the engine on through the function it is given and returns when the player reaches
    // an end state. Without one for loops, this call might never return.
    EXPECT_EQ(player.Run([&] { Advance(0.04); }), ScriptedPlayer::State::Looping);
    // The name is that of the block going round, not of Start, which only jumped into it.
    EXPECT_EQ(player.GetFlowchart().RunawayBlock(), "Loop");
    EXPECT_EQ(player.Lines(), std::vector<std::string>{"Once."});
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
    // All modes start Callee at once, and it always lifts n from 2 to 12. They differ in the
    // caller: "continue" sets path straight away, "wait" sets it after Callee has ended, and
    // "stop" ends the caller, so path stays 0.
    for (const Case& c :
         std::vector<Case>{{"continue", 1, 1, 12}, {"wait", 0, 1, 12}, {"stop", 0, 0, 12}}) {
        SCOPED_TRACE(c.mode);
        Flowchart& chart = Load(
            R"({"name": "Start", "commands": [{"type": "Call", "targetBlock": "Callee", "mode": ")" +
            c.mode + R"("}, {"type": "SetVariable", "variable": "path", "value": 1}]}, )" + callee);
        chart.ExecuteBlock("Start");
        EXPECT_EQ(chart.GetIntegerVariable("path"), c.pathAtOnce);
        EXPECT_TRUE(chart.FindBlock("Callee")->IsExecuting());
        // A little more than Callee's one second, so its wait is over and a waiting caller has
        // gone on.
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
    // This run uses the flowchart's default runaway limit, so that default has to leave room for
    // 20,000 passes of several commands each.
    ASSERT_TRUE(chart.ExecuteBlock("Start"));
    EXPECT_FALSE(chart.HasExecutingBlocks());
    // On the pass that brings path to 20000 the If fails, the jump is skipped and the command
    // after End sets b. Each jump back counts as an execution of its own, hence the same number
    // for the block.
    EXPECT_EQ(chart.GetIntegerVariable("path"), 20000);
    EXPECT_TRUE(chart.GetBooleanVariable("b"));
    EXPECT_EQ(chart.FindBlock("Start")->ExecutionCount(), 20000);
}

TEST_F(Execution, WaitHoldsTheBlockForGameTime) {
    Flowchart& chart =
        Load(R"({"name": "Start", "commands": [{"type": "Wait", "duration": {"variable": "f"}},
        {"type": "SetVariable", "variable": "path", "value": 1}]})");
    // Changed after loading, so the wait must read f when the command is played. With the declared
    // 0.5, path would already be set at the first check, 0.9 seconds in.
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
    // Start's wait ends at 0.5 seconds and its Stop command then ends Slow too, which still had
    // most of its 2 seconds to go.
    Advance(0.6);
    EXPECT_FALSE(chart.HasExecutingBlocks());
    // This goes past the moment when Slow's wait would have run out. As n is still 2, the stopped
    // wait did not wake its block, and path at 0 shows that nothing ran after Stop.
    Advance(2.0);
    EXPECT_EQ(chart.GetIntegerVariable("n"), 2);
    EXPECT_EQ(chart.GetIntegerVariable("path"), 0);
}

TEST_F(Execution, StoppingEveryBlockGoesInChapterOrderOverWhatTheStopsStart) {
    // Stopping Middle starts Start and Late: Late comes after it in the chapter and is stopped
    // too; Start comes before it and runs on, as a walk over the blocks in order would leave it.
    const std::string wait = R"({"type": "Wait", "duration": 5.0})";
    Flowchart& chart = Load(R"({"name": "Start", "commands": [)" + wait +
                            R"(]}, {"name": "Middle", "commands": [)" + wait +
                            R"(]}, {"name": "Late", "commands": [)" + wait + "]}");
    Block& early = *chart.FindBlock("Start");
    Block& middle = *chart.FindBlock("Middle");
    Block& late = *chart.FindBlock("Late");
    int lateStops = 0;
    // A block's completion callback is also called when the block is stopped, and this is what
    // starts the other two blocks in the middle of StopAllBlocks. No time is advanced, so none of
    // the waits can end by itself.
    ASSERT_TRUE(chart.ExecuteBlock(middle, 0, [&] {
        chart.ExecuteBlock(late, 0, [&] { ++lateStops; });
        chart.ExecuteBlock(early);
    }));
    chart.StopAllBlocks();
    EXPECT_FALSE(middle.IsExecuting());
    EXPECT_FALSE(late.IsExecuting());
    // Late was both started and stopped within the one call, and its own callback ran exactly
    // once.
    EXPECT_EQ(lateStops, 1);
    EXPECT_TRUE(early.IsExecuting());
    EXPECT_TRUE(chart.HasExecutingBlocks());
    // Start is now running when the walk begins, so a second call ends it. A caller that needs
    // everything quiet cannot count on one call when callbacks start blocks.
    chart.StopAllBlocks();
    EXPECT_FALSE(chart.HasExecutingBlocks());
}

TEST_F(Execution, ABlockAlreadyRunningIsNotStartedTwice) {
    Flowchart& chart =
        Load(R"({"name": "Start", "commands": [{"type": "Wait", "duration": 1.0}]})");
    EXPECT_TRUE(chart.ExecuteBlock("Start"));
    // The refusal shows in three ways: the call returns false, the execution count stays at 1 and
    // the log names the reason.
    EXPECT_FALSE(chart.ExecuteBlock("Start"));
    EXPECT_EQ(chart.FindBlock("Start")->ExecutionCount(), 1);
    EXPECT_NE(harness.LogText().find("already executing"), std::string::npos);
}

TEST_F(Execution, TheStartBlockRunsWhenTheFlowchartStarts) {
    // Load is passed over here because it turns automatic start off, the very thing under test.
    auto& chart = engine().CreateRoot("auto").AddComponent<Flowchart>();
    ASSERT_TRUE(
        chart
            .LoadText(
                Chapter(
                    R"({"name": "Start", "commands": [{"type": "SetVariable", "variable": "path", "value": 4}]})"),
                "c.json")
            .Clean());
    // Loading alone runs nothing. The start block is played in the first step after it, and only
    // once.
    EXPECT_EQ(chart.GetIntegerVariable("path"), 0);
    Advance(0.04);
    EXPECT_EQ(chart.GetIntegerVariable("path"), 4);
    EXPECT_EQ(chart.StartBlock()->ExecutionCount(), 1);
}

}  // namespace
}  // namespace engine::flow
