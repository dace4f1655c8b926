#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "game/core/shell/GameManager.h"
#include "game/data/AuthController.h"
#include "game/data/DBController.h"
#include "game/data/IntegerHandler.h"
#include "game/data/progress/StoryData.h"
#include "game/data/progress/StoryDataHandler.h"
#include "tests/game/loop/GameRun.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace loop_test {
namespace {

constexpr const char* NightArchive = "night-archive";
constexpr const char* SummerContract = "summer-contract";
// A finished story of a single chapter.
constexpr const char* SummerPostcard = "summer-postcard";

// The choices a player makes through the first chapter of The Night Archive; the item screen's
// confirm button (Panel/Select) takes the look she is given at the door and the hall's makeup.
const std::vector<std::string> FirstNightChoices = {
    "Knock again, firmly", "Look at the book it came from", "Show Ilian what you found",
    "Say goodnight and go home", "Panel/Select"};

// The whole game, played as a player plays it, from a fresh device, with or without an account.
// Runs follow one another on the same data directory: a test that quits starts the next run on
// what the last one left.
class StoryLoopTest : public ::testing::TestWithParam<Account> {
protected:
    void TearDown() override {
        if (HasFailure() && run) {
            std::cerr << "screen:\n" << run->Screen() << "\nlog:\n" << run->Harness().LogText();
        }
        run.reset();
    }

    bool SignedIn() const { return GetParam() == Account::SignedIn; }

    // A new run on the device's data. The first signed-in run signs up; later ones find the
    // remembered account.
    void NewRun() {
        run.reset();
        run = std::make_unique<GameRun>(data.Path(), GetParam());
    }
    void StartToMenu() {
        NewRun();
        ASSERT_TRUE(run->StartToMenu());
        if (!SignedIn()) {
            EXPECT_FALSE(run->Auth().IsLoggin());
            return;
        }
        if (userID.empty()) {
            ASSERT_TRUE(run->SignUp(cloud_test::NewEmail()));
            userID = run->Auth().CurrentUserId();
            // A new account's first day brings the daily reward, over the menu.
            ASSERT_TRUE(run->WaitFor("Reward for day 1", 30));
            ASSERT_TRUE(run->Tap("Collect"));
            run->Advance(0.5);
        }
        EXPECT_TRUE(run->Auth().IsLoggin());
        EXPECT_EQ(run->Auth().CurrentUserId(), userID);
        ASSERT_TRUE(run->SettleAccount());
    }

    // From the menu: the story's page, then its chapter.
    void OpenChapter(const std::string& storyID, const std::string& play) {
        ASSERT_TRUE(run->Tap("Tile_" + storyID));
        run->Advance(1);
        ASSERT_TRUE(run->Tap(play));
    }

    // Reads the first chapter of The Night Archive to its end screen and goes back to the menu.
    void FinishFirstNight() {
        OpenChapter(NightArchive, "Play · 1 card");
        ASSERT_TRUE(run->WaitFor("every other window goes out.", 30));
        ASSERT_TRUE(run->ReadUntil("→", FirstNightChoices));
        run->Advance(1);
        EXPECT_TRUE(run->Visible("Ilian's trust")) << "the stats show what the chapter carries";
        ASSERT_TRUE(run->Tap("→"));
        ASSERT_TRUE(run->WaitFor("Ongoing", 30));
        run->Advance(2);
    }

    // The variables the store holds as carried out of `series`.
    std::map<std::string, std::string> CarriedOutOf(const std::string& storyID, int series) {
        std::optional<std::vector<talebound::StoryData>> loaded;
        run->Progress(storyID).LoadSeriesVariables(
            series, [&](std::vector<talebound::StoryData> vars) { loaded = std::move(vars); });
        EXPECT_TRUE(
            cloud_test::StepUntil([this] { run->Frame(); }, [&] { return loaded.has_value(); }));
        std::map<std::string, std::string> values;
        for (const auto& v : loaded.value_or(std::vector<talebound::StoryData>{})) {
            values[v.Name] = v.Value;
        }
        return values;
    }

    testing_support::TempDir data;
    std::unique_ptr<GameRun> run;
    std::string userID;
};

TEST_P(StoryLoopTest, ACatalogueEntryThatFailsOnceCountsDownAndTheMenuOpensOnTheRetry) {
    if (SignedIn()) {
        // The account is made on an earlier start; this one restores it.
        StartToMenu();
    }
    NewRun();
    run->Engine().Service<engine::AssetLoader>().FailAddress(
        "stories/summer-contract/story.EN.json", 1);
    run->Start();
    for (int i = 5; i >= 0; --i) {
        ASSERT_TRUE(
            run->WaitFor("Error connecting to server!\nReconnect in " + std::to_string(i), 6))
            << i;
    }
    ASSERT_TRUE(run->WaitFor("Ongoing", 30));
    run->Advance(1);
    EXPECT_NE(run->Harness().LogText().find("Error loading history data 1"), std::string::npos);
    EXPECT_FALSE(run->Visible("Reconnect in"));
    EXPECT_TRUE(run->Visible("The Night Archive"));
    EXPECT_TRUE(run->Visible("The Summer Contract")) << "the entry that failed is listed";
    EXPECT_EQ(run->Auth().IsLoggin(), SignedIn());
    if (SignedIn()) {
        EXPECT_EQ(run->Auth().CurrentUserId(), userID);
    }
    // The story that failed once is bound to its progress like the others.
    EXPECT_EQ(run->Progress(SummerContract).Series(), 0);
}

TEST_P(StoryLoopTest, AFinishedChapterAdvancesAndTheNextReadsWhatItCarried) {
    StartToMenu();
    ASSERT_NO_FATAL_FAILURE(FinishFirstNight());
    EXPECT_EQ(run->Progress(NightArchive).Series(), 1);
    auto carried = CarriedOutOf(NightArchive, 0);
    EXPECT_EQ(carried["trust"], "2");
    EXPECT_EQ(carried["keptKey"], "0");
    EXPECT_EQ(carried["courage"], "1");
    EXPECT_EQ(carried["heroName"], "Mira");

    ASSERT_TRUE(run->Tap("Tile_night-archive"));
    run->Advance(1);
    EXPECT_TRUE(run->Visible("· Chapter 2 of 3"));
    ASSERT_TRUE(run->Tap("Play · 1 card"));
    // She showed Ilian the key in the first chapter, so the second remembers she does not have it.
    ASSERT_TRUE(run->ReadUntil("He did not look like a man who would.", {}, 60));
    EXPECT_FALSE(run->Visible("You wear it on a ribbon"));
    ASSERT_TRUE(run->ReadUntil("Let me earn it.", {"Ask him who buys the pages"}));
}

TEST_P(StoryLoopTest, QuittingMidChapterResumesAtTheLastSavePointOnTheNextStart) {
    StartToMenu();
    OpenChapter(NightArchive, "Play · 1 card");
    ASSERT_TRUE(run->ReadUntil("ought to shine a little.",
                               {"Slip in through the side door", "Panel/Select"}));
    // The player quits: the engine goes down with the chapter open.
    run.reset();

    StartToMenu();
    EXPECT_EQ(run->Progress(NightArchive).Series(), 0);
    ASSERT_TRUE(run->Tap("Tile_night-archive"));
    run->Advance(1);
    EXPECT_FALSE(run->Visible("Play · 1 card")) << "the opened chapter costs no second card";
    ASSERT_TRUE(run->Tap("Play"));
    // The great hall is the last save point she passed: the chapter starts again there.
    ASSERT_TRUE(run->WaitFor("The great hall rises higher", 30));
    EXPECT_FALSE(run->Visible("The city goes to bed early"));
    ASSERT_TRUE(run->ReadUntil("Did the stacks eat you?", {"Chase the page", "Panel/Select"}));
    EXPECT_TRUE(run->Visible("Mira? You've gone very quiet.")) << "the name she wrote is kept";
}

TEST_P(StoryLoopTest, ASeasonRestartTakesTheStoryBackToTheSeasonsFirstChapter) {
    StartToMenu();
    ASSERT_NO_FATAL_FAILURE(FinishFirstNight());
    ASSERT_EQ(run->Progress(NightArchive).Series(), 1);
    int cards = run->Db().CardHandler().Value();
    ASSERT_GE(cards, 1);

    ASSERT_TRUE(run->Tap("Tile_night-archive"));
    run->Advance(1);
    ASSERT_TRUE(run->Tap("Restart..."));
    run->Advance(0.3);
    ASSERT_TRUE(run->Tap("Season"));
    ASSERT_TRUE(run->WaitFor("Restart the season?", 2));
    ASSERT_TRUE(run->Tap("Yes"));
    ASSERT_TRUE(run->WaitFor("· Chapter 1 of 3", 10));
    EXPECT_EQ(run->Progress(NightArchive).Series(), 0);
    EXPECT_EQ(run->Db().CardHandler().Value(), cards - 1);

    // The restart holds on the next start too.
    run.reset();
    StartToMenu();
    EXPECT_EQ(run->Progress(NightArchive).Series(), 0);
    ASSERT_TRUE(run->Tap("Tile_night-archive"));
    run->Advance(1);
    EXPECT_TRUE(run->Visible("· Chapter 1 of 3"));
}

TEST_P(StoryLoopTest, AFinishedStoryShowsItsEndOnItsPage) {
    StartToMenu();
    OpenChapter(SummerPostcard, "Play · 1 card");
    ASSERT_TRUE(run->ReadUntil("→", {"Name her “Coral”"}));
    ASSERT_TRUE(run->Tap("→"));
    ASSERT_TRUE(run->WaitFor("Ongoing", 30));
    run->Advance(2);
    EXPECT_EQ(run->Progress(SummerPostcard).Series(), 1);

    ASSERT_TRUE(run->Tap("Tile_summer-postcard"));
    run->Advance(1);
    EXPECT_TRUE(run->Visible("The end. You have read every chapter."));
    EXPECT_FALSE(run->Visible("Play · 1 card"));
    EXPECT_FALSE(run->Visible("New chapters are coming"));
}

INSTANTIATE_TEST_SUITE_P(BothAccounts, StoryLoopTest,
                         ::testing::Values(Account::Autonomic, Account::SignedIn),
                         [](const auto& info) {
                             return info.param == Account::Autonomic ? "Autonomic" : "SignedIn";
                         });

}  // namespace
}  // namespace loop_test
