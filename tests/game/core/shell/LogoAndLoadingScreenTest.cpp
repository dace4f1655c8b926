/*
 * Drives the logo screen, the story loading screen and the UI controller's transition frame by
 * frame, and reads texts, fill amounts, colours and offsets back from the UI components. The two
 * screens are assembled by hand on the fixture's engine, without booting the game; the transition
 * test alone boots to the menu. Game time moves only when a test calls Frames, at 30 frames a
 * second, so a frame count stands for a duration: 30 is one second, 45 a second and a half.
 */
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/Text.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/LogoLoad.h"
#include "game/core/shell/StoryTransitionScreen.h"
#include "game/core/shell/UIController.h"
#include "tests/game/core/shell/ShellFixture.h"

namespace shell_test {
namespace {

using talebound::LogoLoad;
using talebound::StoryTransitionScreen;

class ScreensTest : public ShellTest {
protected:
    // Builds the logo on a node switched off beforehand, so the screen stays hidden until
    // StartScreen. The fixed seed makes the random sequence the same on each run.
    LogoLoad& MakeLogo() {
        auto& node = Engine().CreateRoot("Logo");
        node.SetActive(false);
        auto& logo = node.AddComponent<LogoLoad>();
        logo.baseFilling = &node.AddChild("Base").AddComponent<engine::ui::Image>();
        logo.fill = &node.AddChild("Fill").AddComponent<engine::ui::Image>();
        logo.loading = &node.AddChild("Text").AddComponent<engine::ui::Text>();
        logo.Random().seed(7);
        return logo;
    }
    // Init comes last, after the child images, texts and banner callback are assigned. The caller
    // gets a screen that is still hidden and needs Show. The content is stretched over its parent
    // first, so its lower offset starts at 0.
    StoryTransitionScreen& MakeStoryScreen() {
        auto& node = Engine().CreateRoot("StoryLoading");
        auto& screen = node.AddComponent<StoryTransitionScreen>();
        auto& content = node.AddChild("Content");
        content.Rect().Stretch();
        screen.baseContent = &content;
        screen.background1 = &node.AddChild("Background1").AddComponent<engine::ui::Image>();
        screen.background2 = &node.AddChild("Background2").AddComponent<engine::ui::Image>();
        screen.storyName = &node.AddChild("Header").AddComponent<engine::ui::Image>();
        screen.chapterName = &node.AddChild("Chapter").AddComponent<engine::ui::Text>();
        screen.loadingProgress = &node.AddChild("Progress").AddComponent<engine::ui::Text>();
        // Reads the member at each call rather than copying it, so a test can change the banner
        // height between two frames.
        screen.bannerHeight = [this] { return banner; };
        screen.Random().seed(3);
        screen.Init();
        return screen;
    }
    talebound::StoryLoadingLook Look(std::vector<std::string> backgrounds) {
        talebound::StoryLoadingLook look;
        look.header = "art/header.svg";
        look.chapterName = "Chapter 3";
        // Counted from zero: 1 is shown as "Season 2".
        look.currentSeason = 1;
        look.loadingBackgrounds = std::move(backgrounds);
        look.changeInterval = 1.0;
        look.fadeTime = 0.5;
        return look;
    }
    float banner = 0;
};

TEST_F(ScreensTest, TheStandAloneLogoProgressCountsUpToAHundredInPercentSteps) {
    auto& logo = MakeLogo();
    logo.StartScreen(true);
    EXPECT_TRUE(logo.IsShown());
    EXPECT_EQ(logo.loading->GetText(), "0 %");
    std::vector<int> seen;
    const std::regex percent(R"((\d+) %)");
    for (int frame = 0; frame < 30 * 10; ++frame) {
        Frames(1);
        std::smatch m;
        // The match results point into this string, so it needs a name and must live as long as
        // they are read.
        const std::string text = logo.loading->GetText();
        ASSERT_TRUE(std::regex_match(text, m, percent)) << text;
        int value = std::stoi(m[1]);
        if (seen.empty() || seen.back() != value) {
            // The counter may skip numbers, but a step up by more than 14 fails: 20 to 34 passes,
            // 20 to 35 does not.
            ASSERT_TRUE(seen.empty() || value - seen.back() <= 14) << value;
            seen.push_back(value);
        }
        // The two images share one bar. At 37 % the fill is 0.37, the base 0.63, and the base is
        // shifted by 37 units.
        EXPECT_NEAR(logo.fill->fillAmount + logo.baseFilling->fillAmount, 1.0f, 1e-6);
        EXPECT_NEAR(logo.fill->fillAmount, value / 100.0f, 1e-6);
        // The rest of the bar starts where the filled part ends.
        EXPECT_NEAR(logo.baseFilling->GetNode().Rect().anchoredPosition.x, value, 1e-3);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);

    logo.StartScreen(false);
    EXPECT_FALSE(logo.IsShown());
}

TEST_F(ScreensTest, TheLogoRunsTheLoadingRoutineItIsGiven) {
    auto& logo = MakeLogo();
    // Leaves the bar partly filled, so the empty bar seen inside the routine proves that
    // StartScreen reset it.
    logo.SetFill(0.3f);
    bool started = false;
    // The captured references are used only before the first wait. What runs after it touches just
    // the parameter tb, which the coroutine keeps in its own frame.
    logo.StartScreen(
        [&](engine::Handle<engine::ui::Text> tb, talebound::FillSetter setFill) -> engine::Routine {
            started = true;
            EXPECT_EQ(logo.fill->fillAmount, 0.0f) << "the bar starts empty";
            EXPECT_EQ(logo.baseFilling->fillAmount, 1.0f);
            tb->SetText("step 1");
            setFill(0.25f);
            co_await engine::WaitForSeconds(1.0);
            tb->SetText("step 2");
        });
    EXPECT_TRUE(started) << "the routine runs at once up to its first wait";
    EXPECT_EQ(logo.loading->GetText(), "step 1");
    EXPECT_FLOAT_EQ(logo.fill->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(logo.baseFilling->fillAmount, 0.75f);
    // The wait of one second takes 30 frames; the extra one lets the routine resume.
    Frames(31);
    EXPECT_EQ(logo.loading->GetText(), "step 2");
}

TEST_F(ScreensTest, TheStoryLoadingScreenNamesTheChapterAndCountsUntilReplaced) {
    auto& screen = MakeStoryScreen();
    EXPECT_FALSE(screen.GetNode().ActiveSelf());
    screen.Show(Look({"art/a.svg"}));
    EXPECT_TRUE(screen.IsShown());
    EXPECT_EQ(screen.chapterName->GetText(), "Chapter 3 · Season 2");
    EXPECT_EQ(screen.storyName->sprite, "art/header.svg");
    EXPECT_EQ(screen.loadingProgress->GetText(), "0 %");
    Frames(30 * 5);
    EXPECT_EQ(screen.loadingProgress->GetText(), "100 %") << "it holds 100 % until stopped";

    // The co_return is what makes this lambda a coroutine, although it never waits.
    screen.SetLoad([](engine::Handle<engine::ui::Text> tb) -> engine::Routine {
        tb->SetText("Creating an Environment...");
        co_return;
    });
    // Ten more frames show that the percent counter has stopped; otherwise it would write over
    // this text.
    Frames(10);
    EXPECT_EQ(screen.loadingProgress->GetText(), "Creating an Environment...");

    screen.Hide();
    EXPECT_FALSE(screen.IsShown());
    EXPECT_FALSE(screen.IsChanging());
}

// The expected lists wrap round: three backgrounds a, b, c give b, c, a after three cycles, and a
// single one follows itself.
TEST_F(ScreensTest, LoadingBackgroundsCrossFadeInTurnAndASingleOneStillFades) {
    struct Case {
        std::vector<std::string> backgrounds;
        std::vector<std::string> shownAfterEachCycle;
    };
    const std::vector<Case> cases = {
        {{"art/a.svg", "art/b.svg", "art/c.svg"}, {"art/b.svg", "art/c.svg", "art/a.svg"}},
        {{"art/only.svg"}, {"art/only.svg", "art/only.svg"}},
    };
    for (const auto& c : cases) {
        auto& screen = MakeStoryScreen();
        screen.Show(Look(c.backgrounds));
        EXPECT_EQ(screen.background1->sprite, c.backgrounds[0]);
        EXPECT_FLOAT_EQ(screen.background1->color.a, 1.0f);
        EXPECT_FLOAT_EQ(screen.background2->color.a, 0.0f);
        // Each cycle: changeInterval (1 s) shown, then a fade of 0.5 s.
        Frames(30 + 15 + 2);
        for (const auto& expected : c.shownAfterEachCycle) {
            engine::ui::Image* front = &*screen.background1;
            engine::ui::Image* back = &*screen.background2;
            // Either image may hold the current picture, so the one with the higher sibling index,
            // which is drawn on top, is taken as the front.
            if (back->GetNode().SiblingIndex() > front->GetNode().SiblingIndex()) {
                std::swap(front, back);
            }
            EXPECT_EQ(front->sprite, expected);
            EXPECT_NEAR(front->color.a, 1.0f, 0.01f);
            EXPECT_NEAR(back->color.a, 0.0f, 0.01f);
            Frames(45);
        }
        // The frame after the destroy call lets the old screen go before the next case creates
        // another root with the same name.
        Engine().Destroy(screen.GetNode());
        Frames(1);
    }
}

TEST_F(ScreensTest, TheContentSitsAboveTheBannerInTheFrameItChanges) {
    auto& screen = MakeStoryScreen();
    screen.Show(Look({"art/a.svg"}));
    Frames(1);
    EXPECT_FLOAT_EQ(screen.baseContent->Rect().OffsetMin().y, 0.0f);
    banner = 150;
    Frames(1);
    EXPECT_FLOAT_EQ(screen.baseContent->Rect().OffsetMin().y, 150.0f);
    banner = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(screen.baseContent->Rect().OffsetMin().y, 0.0f);
}

// The second request comes before any frame has run, so the first is still under way. Refusal
// means a false result and neither callback called, even after two seconds.
TEST_F(ScreensTest, ATransitionAskedForWhileOneRunsIsRefused) {
    BootToMenu();
    auto& ui = *Manager().UIController();
    std::vector<std::string> ran;
    EXPECT_TRUE(ui.Transition([&] { ran.push_back("first cut"); },
                              [&] { ran.push_back("first done"); }, 0.1));
    EXPECT_FALSE(ui.Transition([&] { ran.push_back("second cut"); },
                               [&] { ran.push_back("second done"); }, 0.1));
    Frames(60);
    EXPECT_EQ(ran, (std::vector<std::string>{"first cut", "first done"}));
}

}  // namespace
}  // namespace shell_test
