/*
 * Drives the story preview page through its states: a chapter to buy, one already open, a restart,
 * a finished story and a failed load. Each test places a story at a series with OpenAt(), acts
 * through the page's buttons or methods, then compares the visible texts, the card count, the
 * stored series and the number of starts raised. Card counts have to be set by the test itself, as
 * OpenAt() leaves them alone.
 */
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

class PreviewTest : public MenuTest {
protected:
    // Puts the story at a series, as its progress store would hold it, and opens its page.
    void OpenAt(const std::string& id, int series, bool unlocked = false) {
        // Series and unlocked state are both written before Show(), so the page opens on the new
        // values. Writing `unlocked` each time also keeps an earlier purchase from leaking into
        // the next case.
        auto story = Story(id);
        story->GetStoryDataHandler()->SetSeries(series);
        story->SetUnlocked(unlocked);
        Page().Show(story);
        Frames(1);
    }
    int Selections() const { return _selections; }

    // The base set-up has to run first, because Page() dereferences the menu that the boot
    // creates.
    void SetUp() override {
        MenuTest::SetUp();
        _subscription = Page().OnSelectStory.Subscribe(
            [this](const std::shared_ptr<talebound::StoryDataInfo>&) { ++_selections; });
    }

private:
    int _selections = 0;
    // Declared after the counter and therefore destroyed before it; the callback writes to the
    // counter through `this`.
    engine::Subscription _subscription;
};

TEST_F(PreviewTest, ThePageShowsTheStoryAndWhereThePlayerIsInIt) {
    struct Case {
        std::string story;
        int series;
        std::string season;
        std::string chapter;
    };
    // A series is a zero-based index that runs on across seasons. The lighthouse has 2 chapters in
    // season 1 and 5 in season 2, so series 4 is 4 - 2 = 2 within season 2, shown as chapter 3 of
    // 5.
    const std::vector<Case> cases = {
        {"lighthouse", 0, "Season 1", "· Chapter 1 of 2"},
        {"lighthouse", 1, "Season 1", "· Chapter 2 of 2"},
        {"lighthouse", 4, "Season 2", "· Chapter 3 of 5"},
        {"orchard", 0, "Season 1", "· Chapter 1 of 1"},
    };
    for (const auto& c : cases) {
        OpenAt(c.story, c.series);
        EXPECT_EQ(TextOf(Page().seasonNum), c.season) << c.story << " " << c.series;
        EXPECT_EQ(TextOf(Page().seriaNum), c.chapter) << c.story << " " << c.series;
    }
    // The loop ended on the orchard, so the lighthouse is opened again for the remaining checks.
    OpenAt("lighthouse", 0);
    EXPECT_EQ(TextOf(Page().storyTitle), "The Lighthouse");
    EXPECT_EQ(TextOf(Page().storySummary), "About The Lighthouse.");
    EXPECT_EQ(Page().storyName->sprite, "art/lighthouse/header.svg");
    EXPECT_EQ(Page().background->sprite, "art/lighthouse/preview.svg");
    EXPECT_FALSE(Shown(Page().restartWindow));
    EXPECT_FALSE(Shown(Page().loadingBlock));
}

TEST_F(PreviewTest, BuyingAChapterSpendsOneCardAndStartsTheStoryOnce) {
    // Set before the subscription below, so that filling the counter is not recorded as a charge.
    Cards().SetValue(1);
    OpenAt("lighthouse", 0);
    EXPECT_TRUE(Shown(Page().cardPlayButton));
    EXPECT_FALSE(Shown(Page().freePlayButton));
    // The chapter is stored as open before its card is taken, so that a game killed between the
    // two writes never charges a second card for it.
    std::vector<bool> openWhenCharged;
    auto charged = Cards().OnChangeValue.Subscribe(
        [&](int) { openWhenCharged.push_back(Story("lighthouse")->Unlocked()); });

    Page().cardPlayButton->Press();
    // One entry means the count changed once; its value, true, means the chapter was already open
    // at that moment.
    EXPECT_EQ(openWhenCharged, std::vector<bool>{true});
    EXPECT_EQ(Cards().Value(), 0);
    EXPECT_TRUE(Story("lighthouse")->Unlocked());
    EXPECT_EQ(Selections(), 1);
    EXPECT_TRUE(Shown(Page().freePlayButton)) << "the free button replaces the card one at once";
    EXPECT_FALSE(Shown(Page().cardPlayButton));

    // The card button has already raised the start, so pressing the button that took its place
    // must not raise a second one.
    Page().freePlayButton->Press();
    EXPECT_EQ(Selections(), 1) << "the start was raised already";
    EXPECT_EQ(Cards().Value(), 0);
}

TEST_F(PreviewTest, AnOpenedChapterPlaysForFree) {
    Cards().SetValue(2);
    OpenAt("lighthouse", 1, /*unlocked=*/true);
    EXPECT_TRUE(Shown(Page().freePlayButton));
    EXPECT_FALSE(Shown(Page().cardPlayButton));
    Page().freePlayButton->Press();
    EXPECT_EQ(Selections(), 1);
    // Both cards are left: an unlocked chapter takes the free path and the counter is not touched.
    EXPECT_EQ(Cards().Value(), 2);
}

TEST_F(PreviewTest, WithoutCardsEveryCardActionOnlyExplains) {
    Cards().SetValue(0);
    OpenAt("lighthouse", 1);
    using Action = void (talebound::StoryPreViewPage::*)();
    // The actions are called directly as member functions, so the check for cards has to sit in
    // each action and not only in the state of its button.
    for (Action action :
         {&talebound::StoryPreViewPage::BuySeria, &talebound::StoryPreViewPage::StoryRestart,
          &talebound::StoryPreViewPage::SeasonRestart,
          &talebound::StoryPreViewPage::SeriesRestart}) {
        (Page().*action)();
        Frames(1);
        EXPECT_EQ(DialogTitle(), "Not enough cards");
        // Only the fixed part of the sentence is compared, since the waiting time that follows it
        // varies.
        EXPECT_NE(DialogBody().find("The next card arrives in"), std::string::npos);
        PressDialogButton("OK");
        EXPECT_TRUE(Dialogs().empty());
    }
    // Checked after all four attempts: neither the purchase nor a restart may change anything
    // before a card is available.
    EXPECT_EQ(Cards().Value(), 0);
    EXPECT_EQ(Selections(), 0);
    EXPECT_FALSE(Story("lighthouse")->Unlocked());
    EXPECT_EQ(Story("lighthouse")->GetStoryDataHandler()->Series(), 1);
}

TEST_F(PreviewTest, EachRestartAsksCostsACardAndShowsTheNewPosition) {
    struct Case {
        void (talebound::StoryPreViewPage::*action)();
        int series;
        std::string title;
        int seriesAfter;
        std::string chapterAfter;
        std::string seasonAfter;
    };
    // Season 2 starts at series 2. Restarting the season from series 3 goes back to 2, the story
    // from 4 to 0, while restarting the chapter at 5 stays at 5, shown as 5 - 2 + 1 = chapter 4.
    // Series 7 is one past the last chapter, so it steps back to 6.
    const std::vector<Case> cases = {
        {&talebound::StoryPreViewPage::SeasonRestart, 3, "Restart the season?", 2,
         "· Chapter 1 of 5", "Season 2"},
        {&talebound::StoryPreViewPage::StoryRestart, 4, "Restart the story?", 0, "· Chapter 1 of 2",
         "Season 1"},
        {&talebound::StoryPreViewPage::SeriesRestart, 5, "Restart the chapter?", 5,
         "· Chapter 4 of 5", "Season 2"},
        {&talebound::StoryPreViewPage::SeriesRestart, 7, "Restart the chapter?", 6,
         "· Chapter 5 of 5", "Season 2"},  // a finished story restarts its last chapter
    };
    for (const auto& c : cases) {
        // Refilled for each case, so that "No" must leave 2 cards and "Yes" must leave 1, whatever
        // the case before it spent.
        Cards().SetValue(2);
        OpenAt("lighthouse", c.series);
        (Page().*c.action)();
        Frames(1);
        EXPECT_EQ(DialogTitle(), c.title);
        EXPECT_EQ(DialogBody(), "This costs one card. Your progress from that point on is lost.");
        PressDialogButton("No");
        EXPECT_EQ(Cards().Value(), 2) << "no only closes";
        EXPECT_EQ(Story("lighthouse")->GetStoryDataHandler()->Series(), c.series);

        (Page().*c.action)();
        Frames(1);
        PressDialogButton("Yes");
        EXPECT_EQ(Cards().Value(), 1);
        // The card is gone one frame after the answer, but the reset itself finishes later. The
        // loading block hides when it is done, and only then can the series and the texts be
        // compared.
        ASSERT_TRUE(FramesUntil([&] { return !Shown(Page().loadingBlock); }, 10))
            << "the reset never completed";
        EXPECT_EQ(Story("lighthouse")->GetStoryDataHandler()->Series(), c.seriesAfter) << c.title;
        EXPECT_EQ(TextOf(Page().seriaNum), c.chapterAfter) << c.title;
        EXPECT_EQ(TextOf(Page().seasonNum), c.seasonAfter) << c.title;
        EXPECT_TRUE(Page().IsShown());
    }
}

TEST_F(PreviewTest, AFinishedStoryEndsOrAnnouncesMoreChapters) {
    // The orchard has a single chapter, series 0, so series 1 is past its end.
    OpenAt("orchard", 1);  // Completed group: the story has ended
    EXPECT_TRUE(Shown(Page().storyEndedLabel));
    EXPECT_FALSE(Shown(Page().commingSoonButton));
    EXPECT_FALSE(Shown(Page().freePlayButton));
    EXPECT_FALSE(Shown(Page().cardPlayButton));

    // 2 + 5 chapters make 6 the last series, so 7 is past the end here too. The stories differ in
    // whether more is to come, which decides between the label and the button.
    OpenAt("lighthouse", 7);  // still in writing
    EXPECT_FALSE(Shown(Page().storyEndedLabel));
    ASSERT_TRUE(Shown(Page().commingSoonButton));
    EXPECT_FALSE(Shown(Page().freePlayButton));
    EXPECT_FALSE(Shown(Page().cardPlayButton));
    Page().commingSoonButton->Press();
    Frames(1);
    EXPECT_EQ(DialogTitle(), "Still in writing");
    PressDialogButton("OK");
    // The button for coming chapters opens an explanation and must not start the story.
    EXPECT_EQ(Selections(), 0);
}

TEST_F(PreviewTest, AStoryThatCannotLoadReturnsToItsPage) {
    Cards().SetValue(1);
    OpenAt("lighthouse", 0, /*unlocked=*/true);
    Page().freePlayButton->Press();
    auto& ui = *Manager().UIController();
    // The waits follow the order of the failure: the screen appears, reports the error, hides, and
    // then the logo hides. The message is visible only for a short time, so it has to be caught
    // before waiting for the screen to go away.
    ASSERT_TRUE(FramesUntil([&] { return ui.storyTransitionScreen->IsShown(); }, 5));
    // The fixture has no item collection: the load fails, the screen says so for a second.
    ASSERT_TRUE(FramesUntil(
        [&] {
            return TextOf(ui.storyTransitionScreen->loadingProgress) ==
                   "Error connecting to server!";
        },
        10));
    ASSERT_TRUE(FramesUntil([&] { return !ui.storyTransitionScreen->IsShown(); }, 10));
    ASSERT_TRUE(FramesUntil([&] { return !ui.transitionLogo->IsShown(); }, 10));
    EXPECT_TRUE(ui.baseUI->ActiveSelf());
    EXPECT_TRUE(Page().IsShown()) << "the last story's page is open again";
    EXPECT_EQ(Page().CurrentStory(), Story("lighthouse"));
    // A failed load must not count as progress.
    EXPECT_EQ(Story("lighthouse")->GetStoryDataHandler()->Series(), 0);
}

}  // namespace
}  // namespace menu_test
