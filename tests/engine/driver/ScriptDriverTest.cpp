/*
 * Checks the script parser and the driver that plays its commands on a screen. ParseScript turns a
 * text into commands that remember their line, or into an error that names the line.
 * ScriptDriver::Run carries the commands out in order and returns 0, or stops at the first
 * failure, writes one line about it and returns 1. CountingScreen is the target here: its frame
 * count is its only clock, and it records taps, typed text and clock moves, so a test can tell
 * which commands took effect.
 */
#include "engine/driver/ScriptDriver.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

using engine::ScriptCommand;

TEST(ScriptParser, ReadsEveryCommandAndNamesTheLineOfAnError) {
    auto parsed = engine::ParseScript(
        "# a comment\n"
        "advance 1.5\n"
        "wait-for Continue reading 5\n"
        "wait-for \"Chapter 2\"\n"
        "tap Menu/Play\n"
        "type Anna\n"
        "key Return\n"
        "expect Diamonds: 100\n"
        "expect-not Error\n"
        "screenshot menu.png\n"
        "dump\n"
        "clock +1d2h\n"
        "quit\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Message();
    auto& c = parsed.Value();
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Advance);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    // The number at the end is the time-out and not part of the text; the quotes around "Chapter
    // 2" below keep its 2 in the text.
    EXPECT_EQ(c[1].text, "Continue reading");
    EXPECT_DOUBLE_EQ(c[1].seconds, 5);
    EXPECT_EQ(c[2].text, "Chapter 2");
    EXPECT_LT(c[2].seconds, 0) << "no time-out given: the default applies";
    EXPECT_EQ(c[3].text, "Menu/Play");
    // For expect, a number at the end stays in the text.
    EXPECT_EQ(c[6].text, "Diamonds: 100");
    // 1d2h is 24 + 2 = 26 hours. The LL keeps such products out of 32-bit arithmetic, which the
    // 36500 days below, over 3 billion seconds, would overflow.
    EXPECT_EQ(c[10].ticks, 26LL * 3600 * engine::TicksPerSecond);
    EXPECT_EQ(c[10].line, 12);
    // The limits themselves are accepted.
    auto edges = engine::ParseScript(
        "advance 3600\nwait-for Done 3600\nclock -36500d\nscreenshot menus/first.png\n");
    ASSERT_TRUE(edges.Ok()) << edges.Message();
    EXPECT_EQ(edges.Value()[2].ticks, -36500LL * 86400 * engine::TicksPerSecond);

    struct Bad {
        const char* script;
        const char* message;
    };
    for (auto bad :
         {Bad{"advance soon", "line 1: advance"},
          Bad{"\n\nfly away", "line 3: unknown command 'fly'"}, Bad{"tap", "line 1: tap takes"},
          Bad{"clock 3d", "line 1: clock offset '3d' must start"},
          Bad{"clock +3y", "unknown unit 'y'"}, Bad{"advance -1", "line 1"},
          // Values that once passed the check and then aborted, hung or did nothing.
          Bad{"clock +99999999999999999999d", "more than 36500 days"},
          Bad{"clock +9223372036854775807s", "more than 36500 days"},
          Bad{"clock -36501d", "more than 36500 days"},
          Bad{"clock +1d\nclock +20000d20000d", "line 2: clock offset"},
          Bad{"wait-for X 1e9", "line 1: wait-for waits from 0 to 3600 seconds"},
          Bad{"wait-for X -2", "line 1: wait-for waits"},
          Bad{"advance 1e300", "line 1: advance takes a number of seconds from 0 to 3600"},
          Bad{"advance 3600.5", "line 1: advance"}, Bad{"advance inf", "line 1: advance"},
          Bad{"advance nan", "line 1: advance"},
          // Screenshots stay inside their folder.
          Bad{"screenshot ../../x.png", "must be a file name inside the screenshot folder"},
          Bad{"screenshot shots/../../x.png", "inside the screenshot folder"},
          Bad{"screenshot /tmp/x.png", "inside the screenshot folder"}}) {
        auto r = engine::ParseScript(bad.script);
        ASSERT_FALSE(r.Ok()) << bad.script;
        EXPECT_NE(r.Message().find(bad.message), std::string::npos) << r.Message();
    }
}

// A screen whose "Ready" label appears after a number of frames, with one button.
class CountingScreen : public engine::DriverTarget {
public:
    int frames = 0;
    // The scripts below depend on this number: 45 frames must take longer than the 1.4 s (0.5 +
    // 0.9) of the wait that fails, and no longer than the 2 s of the ones that pass.
    int readyAt = 45;
    int taps = 0;
    std::string typed;
    engine::Ticks utcMoved = 0;

    void AdvanceFrame() override { ++frames; }
    std::vector<engine::DriverElement> Elements() override {
        // Built anew from the frame count at each call. Both labels and both paths begin alike, so
        // a loose match could pick the wrong button.
        std::vector<engine::DriverElement> e{
            {"Menu/PlayButton", "button", "Play", {0, 0, 100, 50}},
            {"Menu/PlayAgain", "button", "Play again", {0, 60, 100, 50}}};
        if (frames >= readyAt) {
            e.push_back({"Menu/Status", "text", "Ready", {0, 0, 10, 10}});
        }
        return e;
    }
    bool Tap(const engine::DriverElement& element, std::string&) override {
        // A tap on the wrong button adds 100, so a total of 1 proves a single tap that reached
        // "Play".
        taps += element.label == "Play" ? 1 : 100;
        return true;
    }
    void Type(const std::string& text) override { typed += text; }
    void Key(const std::string&) override {}
    bool Screenshot(const std::filesystem::path& file, std::string& error) override {
        // Fails each time with a text of its own, which the driver has to carry into its report.
        error = "no renderer for " + file.string();
        return false;
    }
    void MoveUtcClock(engine::Ticks delta) override { utcMoved += delta; }
    bool QuitRequested() override { return false; }
};

int RunScript(CountingScreen& screen, const std::string& script, std::string& output) {
    auto parsed = engine::ParseScript(script);
    EXPECT_TRUE(parsed.Ok()) << parsed.Message();
    std::ostringstream out;
    // The name given here is what failure lines begin with, as in "test.script:2:".
    engine::ScriptDriver driver(screen, "test.script", out);
    int code = driver.Run(parsed.Value());
    output = out.str();
    return code;
}

TEST(ScriptDriver, WaitsFrameByFrameAndTapsTheExactLabelFirst) {
    CountingScreen screen;
    std::string out;
    EXPECT_EQ(
        RunScript(screen, "wait-for Ready 2\ntap Play\ntype Anna\nclock +3d\nexpect Ready\n", out),
        0)
        << out;
    // 45 frames until "Ready" shows, then 3 more while the four commands after wait-for run.
    EXPECT_EQ(screen.frames, 45 + 3) << "wait-for stops at the frame the text appears";
    EXPECT_EQ(screen.taps, 1);
    EXPECT_EQ(screen.typed, "Anna");
    EXPECT_EQ(screen.utcMoved, 3LL * 86400 * engine::TicksPerSecond);
}

// A text that shows in more than one place is checked where it is meant to be.
TEST(ScriptDriver, ExpectAtChecksTheTextOfOneElement) {
    auto parsed = engine::ParseScript(
        "expect-at Menu/PlayButton = Play\n"
        "expect-at PlayAgain = \"Play again\"\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Message();
    // A path may be just the last part of an element's path: PlayAgain finds Menu/PlayAgain.
    EXPECT_EQ(parsed.Value()[1].path, "PlayAgain");
    EXPECT_EQ(parsed.Value()[1].text, "Play again");
    // A missing "=", an empty path and an empty text are refused with the same message.
    for (const char* bad : {"expect-at Menu/Play", "expect-at = Play", "expect-at Menu = "}) {
        auto r = engine::ParseScript(bad);
        EXPECT_FALSE(r.Ok()) << bad;
        if (!r.Ok()) {
            EXPECT_NE(r.Message().find("expect-at takes a path"), std::string::npos) << bad;
        }
    }
    CountingScreen screen;
    std::string out;
    EXPECT_EQ(RunScript(screen,
                        "expect-at Menu/PlayButton = Play\nexpect-at PlayAgain = Play again\n"
                        "advance 2\nexpect-at Status = Ready\n",
                        out),
              0)
        << out;
}

TEST(ScriptDriver, StopsAtTheFirstFailureAndReportsItsLine) {
    struct Case {
        std::string script;
        std::string failure;
    };
    // A failure line holds the script's name, the line, the command as written and the reason.
    // "Again" finds nothing although "PlayAgain" ends with it, as a short path has to match a
    // whole part between slashes. Menu/Status is missing because no frame has passed yet.
    std::vector<Case> cases = {
        {"advance 0.5\nwait-for Ready 0.9\ntap Play\n",
         "test.script:2: wait-for Ready 0.9: 'Ready' did not appear within 0.9 s"},
        {"expect-not Play again\n",
         "test.script:1: expect-not Play again: 'Play again' is on screen at Menu/PlayAgain"},
        {"tap Settings\ntap Play\n",
         "test.script:1: tap Settings: nothing labelled 'Settings' is on screen"},
        {"\nscreenshot a.png\n", "test.script:2: screenshot a.png: no renderer for a.png"},
        {"expect Ready\n", "test.script:1: expect Ready: 'Ready' is not on screen"},
        {"expect-at PlayAgain = Play\n",
         "test.script:1: expect-at PlayAgain = Play: 'Menu/PlayAgain' shows 'Play again', not "
         "'Play'"},
        {"expect-at Menu/Status = Ready\n",
         "test.script:1: expect-at Menu/Status = Ready: nothing is on screen at 'Menu/Status'"},
        {"expect-at Again = Play again\n",
         "test.script:1: expect-at Again = Play again: nothing is on screen at 'Again'"},
    };
    for (auto& c : cases) {
        // A new screen for each case, so frames and taps start at 0.
        CountingScreen screen;
        std::string out;
        EXPECT_EQ(RunScript(screen, c.script, out), 1) << c.script;
        // The whole output is compared, so a failing run may write nothing besides this line.
        EXPECT_EQ(out, c.failure + "\n");
        EXPECT_EQ(screen.taps, 0) << "nothing after the failing line runs";
    }
}

}  // namespace
