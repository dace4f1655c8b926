/*
 * Checks how a catalogue entry turns one stored series number into a season, a number within that
 * season and a completion flag, and how next and the resets move that number. The fixture builds a
 * story of nine series in seasons of 3, 4 and 2, binds it to the database controller with Init and
 * waits for account and database to load. The tests then write the series number through the
 * progress store and read the derived position back from the entry.
 */
#include <string>
#include <vector>

#include "game/data/progress/StoryDataHandler.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "tests/game/data/CloudControllersFixture.h"

namespace {

using talebound::Season;
using talebound::SeriesInfo;
using talebound::StoryDataInfo;

// A story whose seasons hold these numbers of series, named "s{season}e{n}".
void AddSeasons(StoryDataInfo& story, const std::vector<int>& counts) {
    for (size_t s = 0; s < counts.size(); ++s) {
        Season season;
        for (int n = 0; n < counts[s]; ++n) {
            // The loops count from 0 and the names from 1, so s = 1, n = 0 gives "s2e1".
            auto name = "s" + std::to_string(s + 1) + "e" + std::to_string(n + 1);
            season.seriesInfo.emplace_back(name, "chapters/" + name + ".json");
        }
        story.seasons.push_back(std::move(season));
    }
}

// Catalogue entries bound to real progress stores of the database controller, without an account.
class StoryDataInfoTest : public data_test::CloudControllersTest {
protected:
    void SetUp() override {
        CloudControllersTest::SetUp();
        Boot();
        story.storyID = "nine";
        AddSeasons(story, {3, 4, 2});
        story.Init(Db());
        // Loading takes frames. If it does not finish, this fatal check keeps the test body from
        // running on an unloaded store.
        ASSERT_TRUE(FramesUntil([&] { return Auth().IsLoaded() && Db().IsLoaded(); }));
    }
    talebound::StoryDataHandler& Store() { return *story.GetStoryDataHandler(); }

    StoryDataInfo story;
};

TEST_F(StoryDataInfoTest, InitCreatesTheStoresProgressInTheDatabaseController) {
    ASSERT_EQ(Db().StoryDataHandlers().size(), 1u);
    EXPECT_EQ(Db().StoryDataHandlers()[0].get(), story.GetStoryDataHandler());
    EXPECT_EQ(Store().StoryID(), "nine");
    EXPECT_EQ(story.TotalSeriesCount(), 9);
    EXPECT_EQ(story.AllSeries().size(), 9u);
    // The flat list runs through the seasons in order: indices 0 to 2 are season one, so index 3
    // opens season two.
    EXPECT_EQ(story.AllSeries()[3]->ChapterName(), "s2e1");
}

TEST_F(StoryDataInfoTest, ThePositionIsDerivedFromOneSeriesNumberAcrossTheSeasons) {
    struct Row {
        int series;
        int season;
        int number;
        int seasonCount;
        bool complete;
        const char* chapter;
    };
    // Seasons start at series 0, 3 and 7. Series 9 equals the total, so the story is complete
    // while the position stays on the last series, "s3e2". Numbers outside the range read as the
    // nearest end: -1 as the first series, 40 as complete.
    const std::vector<Row> rows = {
        {0, 0, 0, 3, false, "s1e1"},  {2, 0, 2, 3, false, "s1e3"}, {3, 1, 0, 4, false, "s2e1"},
        {7, 2, 0, 2, false, "s3e1"},  {8, 2, 1, 2, false, "s3e2"}, {9, 2, 1, 2, true, "s3e2"},
        {-1, 0, 0, 3, false, "s1e1"}, {40, 2, 1, 2, true, "s3e2"},
    };
    for (const auto& row : rows) {
        Store().SetSeries(row.series);
        EXPECT_EQ(story.CurrentSeason(), row.season) << row.series;
        EXPECT_EQ(story.SeriesNumber(), row.number) << row.series;
        EXPECT_EQ(story.SeasonSeriesCount(), row.seasonCount) << row.series;
        EXPECT_EQ(story.CompleteStory(), row.complete) << row.series;
        EXPECT_EQ(story.CurrentSeriesInfo().ChapterName(), row.chapter) << row.series;
    }
}

TEST_F(StoryDataInfoTest, AStoryOfOneSeriesBecomesCompleteAndNextAlwaysLocks) {
    StoryDataInfo single;
    single.storyID = "single";
    AddSeasons(single, {1});
    single.Init(Db());
    auto& store = *single.GetStoryDataHandler();
    store.LoadAll();
    EXPECT_EQ(single.CurrentSeason(), 0);
    EXPECT_EQ(single.SeriesNumber(), 0);
    EXPECT_EQ(single.SeasonSeriesCount(), 1);
    EXPECT_FALSE(single.CompleteStory());

    single.SetUnlocked(true);
    EXPECT_TRUE(single.Unlocked());
    EXPECT_EQ(preferences->GetInt("single_is_unlocked", -1), 1);
    single.NextStory();
    EXPECT_EQ(store.Series(), 1);
    EXPECT_TRUE(single.CompleteStory());
    EXPECT_FALSE(single.Unlocked());  // also when the story is complete
    EXPECT_EQ(single.CurrentSeriesInfo().ChapterName(), "s1e1");
    EXPECT_EQ(preferences->GetInt("single_series", -1), 1);
}

TEST_F(StoryDataInfoTest, RestartsGoBackToTheStoryTheSeasonOrTheSeriesStart) {
    struct Case {
        int series;
        void (StoryDataInfo::*reset)(std::function<void()>);
        int after;
    };
    // A season reset goes back to the start of the season it is in: 5 lies in 3 to 6 and lands on
    // 3, 8 lies in 7 to 8 and lands on 7.
    const std::vector<Case> cases = {
        {5, &StoryDataInfo::ResetSeason, 3},
        {2, &StoryDataInfo::ResetSeason, 0},
        {8, &StoryDataInfo::ResetSeason, 7},
        {5, &StoryDataInfo::ResetStory, 0},
        {5, &StoryDataInfo::ResetSeries, 5},
        // A complete story restarts its last series through the season reset.
        {9, &StoryDataInfo::ResetSeries, 8},
    };
    for (const auto& c : cases) {
        Store().SetSeries(c.series);
        bool done = false;
        (story.*c.reset)([&] { done = true; });
        // The number has to be changed when the reset returns, while the callback may come later.
        // Waiting for it also keeps the captured flag alive until it is set.
        EXPECT_EQ(Store().Series(), c.after) << c.series;
        ASSERT_TRUE(harness.AdvanceUntil([&] { return done; }, 2.0)) << c.series;
    }
}

}  // namespace
