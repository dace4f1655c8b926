// The progress store without an account: everything in the preference store.
#include "tests/game/data/progress/ProgressFixture.h"

namespace {

using progress_test::History;
using progress_test::ProgressTest;
using talebound::DataType;
using talebound::StoryData;
using Ids = std::vector<std::string>;

// No account is signed up, so loads finish inside the call and tests can assert at once without
// waiting for frames. Only the callbacks of a restart need the clock moved. Values are often
// written straight into preferences to stand for an earlier run, or deleted there to show whether
// the store writes them again.
class LocalProgressTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        BootWithStory();
    }
};

// Each part reports itself loaded even though it found nothing, and the values are the defaults:
// series 0, not unlocked, empty lists.
TEST_F(LocalProgressTest, LoadingAStoryWithNothingStoredCompletesInsideTheCallAndWritesNothing) {
    store->LoadAll();
    EXPECT_TRUE(store->IsLoaded());
    EXPECT_TRUE(store->IsLoadedSeriesNum() && store->IsLoadedSeriesUnlocked() &&
                store->IsLoadedSeriesData() && store->IsLoadedSeriesSelectedMenus() &&
                store->IsLoadedSelectedItems() && store->IsLoadedSeriesAwailableItems());
    EXPECT_EQ(store->Series(), 0);
    EXPECT_FALSE(store->SeriesUnlocked());
    EXPECT_TRUE(store->SelectedItemsID().empty());
    EXPECT_TRUE(store->SelectedMenus().empty());
    EXPECT_TRUE(store->AwailableStoryItemsID().empty());
    EXPECT_TRUE(store->FirstLoad());
    // The loaded number equals the one the store already had, so no change is raised.
    EXPECT_TRUE(raised.empty());
    // Loading must not save its defaults, so an absent key goes on meaning that nothing was
    // stored.
    for (const char* key : {"s1_series", "s1_is_unlocked", "s1_awailable_items",
                            "s1_selected_items", "s1_0_selected_menus"}) {
        EXPECT_FALSE(preferences->HasKey(key)) << key;
    }
    EXPECT_TRUE(Logged("[DataHandler]: LOAD LOCAL SeriesNum 0"));
    EXPECT_TRUE(Logged("[DataHandler]: LOAD LOCAL awailable False"));
}

TEST_F(LocalProgressTest, KeysOfTheSaveHistoryNameTheModeTheStoryAndTheSeries) {
    // The story and the series form the common part, s1_3, and the mode goes in front of it,
    // giving locs1_3 here.
    EXPECT_EQ(store->GetSeriesSaveKey(3), "s1_3");
    EXPECT_EQ(store->GetSaveHistoryKey(3), "locs1_3");
    EXPECT_EQ(store->SaveHistoryKey(), "locs1_0");
}

TEST_F(LocalProgressTest, ANewSeriesNumberIsSavedRaisedAndBringsThatSeriesHistoryAndChoices) {
    // The history and the choices of series 2 are stored before the switch, so the test can see
    // SetSeries load both.
    Saves().StoreSavedHistory("locs1_2", History(2));
    ASSERT_TRUE(preferences->SetString("s1_2_selected_menus", "gown\tboat"));
    // Setting the number the store already has is no change: it is neither raised nor written.
    store->SetSeries(0);
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(preferences->HasKey("s1_series"));

    store->SetSeries(2);
    EXPECT_EQ(raised, std::vector<int>{2});
    // The default -1 cannot be a saved series, so an absent key would not pass for a stored value.
    // The flag checks below use it the same way.
    EXPECT_EQ(preferences->GetInt("s1_series", -1), 2);
    EXPECT_EQ(store->CurrentSaveHistory(), History(2));
    EXPECT_FALSE(store->FirstLoad());
    EXPECT_EQ(store->SelectedMenus(), (Ids{"gown", "boat"}));
    EXPECT_TRUE(Logged("SAVE LOCAL SeriesNum 2"));

    store->SetSeriesUnlocked(true);
    EXPECT_EQ(preferences->GetInt("s1_is_unlocked", -1), 1);
    store->SetSeriesUnlocked(false);
    EXPECT_EQ(preferences->GetInt("s1_is_unlocked", -1), 0);
    EXPECT_TRUE(Logged("SAVE LOCAL awailable False"));

    // Everything comes back on the next start.
    ASSERT_TRUE(preferences->SetInt("s1_is_unlocked", 1));
    // SetSeries(0) saves 0, so it has to come before s1_series is put back to 2 by hand. With 0 in
    // memory and 2 stored, LoadAll sees a change and raises 2 once.
    store->SetSeries(0);
    raised.clear();
    ASSERT_TRUE(preferences->SetInt("s1_series", 2));
    store->LoadAll();
    EXPECT_EQ(raised, std::vector<int>{2});
    EXPECT_EQ(store->Series(), 2);
    EXPECT_TRUE(store->SeriesUnlocked());
    EXPECT_EQ(store->CurrentSaveHistory(), History(2));
}

// Outfits are compared as sets, so another order is no change. Ownership is handled in the same
// call: worn items not yet owned are recorded under the current series.
TEST_F(LocalProgressTest, SelectedItemsAreStoredOnlyWhenTheSetChangesAndCountAsUnlocked) {
    store->SetSelectedItems({"skin_a", "item_Dress_1"});
    EXPECT_EQ(preferences->GetString("s1_selected_items"), "skin_a\titem_Dress_1");
    EXPECT_EQ(preferences->GetString("s1_awailable_items"), "0:skin_a,item_Dress_1");

    // The key is deleted so that a second save would show. It stays absent because the same two
    // items came in another order.
    ASSERT_TRUE(preferences->DeleteKey("s1_selected_items"));
    store->SetSelectedItems({"item_Dress_1", "skin_a"});
    EXPECT_FALSE(preferences->HasKey("s1_selected_items"));
    EXPECT_TRUE(Logged(
        "Не вижу изменений во внешноти  [skin_a | item_Dress_1]    (item_Dress_1 | skin_a)"));

    store->SetSeries(1);
    store->SetSelectedItems({"item_Dress_1", "skin_a", "item_Hair_2"});
    // Once an item is added the set differs, and the whole outfit is stored in the order just
    // given, not the earlier one.
    EXPECT_EQ(store->SelectedItemsID(), (Ids{"item_Dress_1", "skin_a", "item_Hair_2"}));
    EXPECT_EQ(preferences->GetString("s1_selected_items"), "item_Dress_1\tskin_a\titem_Hair_2");
    EXPECT_TRUE(Logged("Изменены выбранные предметы - item_Hair_2 (skin_a, item_Dress_1)"));
    // Only the new identifier is unlocked, in the current series.
    EXPECT_EQ(preferences->GetString("s1_awailable_items"), "0:skin_a,item_Dress_1\t1:item_Hair_2");
}

TEST_F(LocalProgressTest, AWornItemNeverRecordedAsOwnedIsRecordedWhenTheSameOutfitIsChosen) {
    // What a game killed between saving the outfit and recording its items as bought leaves.
    ASSERT_TRUE(preferences->SetString("s1_selected_items", "skin_a\titem_Dress_1"));
    ASSERT_TRUE(preferences->SetString("s1_awailable_items", "0:skin_a"));
    store->LoadAll();
    ASSERT_EQ(store->SelectedItemsID(), (Ids{"skin_a", "item_Dress_1"}));

    store->SetSelectedItems({"item_Dress_1", "skin_a"});
    // Ownership is checked even when the outfit has not changed, which lets choosing the same
    // items repair the record. The outfit keeps its stored order, so it was not written again.
    EXPECT_EQ(preferences->GetString("s1_awailable_items"), "0:skin_a,item_Dress_1");
    EXPECT_EQ(preferences->GetString("s1_selected_items"), "skin_a\titem_Dress_1");
}

TEST_F(LocalProgressTest, UnlockingWhatSomeSeriesHasAlreadyAddsNothing) {
    store->SetAwailableItems({"a"});
    store->SetSeries(2);
    // The repeated b is stored once, which gives 2:b,c beside 0:a.
    store->SetAwailableItems({"b", "c", "b"});
    EXPECT_EQ(preferences->GetString("s1_awailable_items"), "0:a\t2:b,c");
    ASSERT_TRUE(preferences->DeleteKey("s1_awailable_items"));
    // c is owned since series 2 and a since series 0, so nothing is new. The deleted key staying
    // absent shows that nothing was written.
    store->SetAwailableItems({"c", "a"});
    EXPECT_FALSE(preferences->HasKey("s1_awailable_items"));
    EXPECT_TRUE(Logged("Ничего нового не добавилось НА СЕРИЮ"));
    EXPECT_TRUE(Logged("Добавлены новые предметы НА СЕРИЮ - b, c"));

    store->SetSeries(1);
    // Items unlocked in a later series do not count in an earlier one: at series 1 only a is
    // listed, while b and c appear again at series 2.
    EXPECT_EQ(store->GetCurrentAwailableItems(), (Ids{"a"}));
    store->SetSeries(2);
    EXPECT_EQ(store->GetCurrentAwailableItems(), (Ids{"a", "b", "c"}));
}

TEST_F(LocalProgressTest, PremiumChoicesAreSavedPerSeriesAndNotAtAllWhenNoneWasTaken) {
    // The log is compared whole, so an empty list must be skipped without even a line about
    // saving.
    const std::string before = harness.LogText();
    store->SaveSelectedMenus();
    EXPECT_FALSE(preferences->HasKey("s1_0_selected_menus"));
    EXPECT_EQ(harness.LogText(), before);

    // SelectedMenus gives access to the store's own list. Adding to it changes memory only, and
    // SaveSelectedMenus is what stores it for the current series.
    store->SelectedMenus().push_back("gown");
    store->SelectedMenus().push_back("boat");
    store->SaveSelectedMenus();
    EXPECT_EQ(preferences->GetString("s1_0_selected_menus"), "gown\tboat");
    EXPECT_TRUE(Logged("SAVE LOCAL s1/0 SelectedMenu gown\tboat"));
    // Changing the series replaces the list in memory with the stored one, so choices not saved
    // before the switch would not come back here.
    store->SetSeries(1);
    EXPECT_TRUE(store->SelectedMenus().empty());
    store->SetSeries(0);
    EXPECT_EQ(store->SelectedMenus(), (Ids{"gown", "boat"}));
}

TEST_F(LocalProgressTest, VariablesAndTheLastOutfitOfASeriesAreKeptUnderTheSeries) {
    store->SetSeries(1);
    std::vector<StoryData> vars{{"courage", "3", DataType::Int},
                                {"name", "Mi:ra", DataType::String}};
    store->SaveSeriesVariables(vars);
    store->SaveSeriesSelectedItems({"skin_a", "item_Hair_2"});
    // An entry is name, value and type joined by colons, and entries are joined by tabs. The colon
    // inside Mi:ra is therefore written as %3A, or the entry would split into four parts. Int is
    // stored as 0 and String as 2.
    EXPECT_EQ(preferences->GetString("s1/1/data"), "courage:3:0\tname:Mi%3Ara:2");
    EXPECT_EQ(preferences->GetString("s1_1_story_selected_items"), "skin_a\titem_Hair_2");
    // Unlike the premium choices, an empty outfit is written, so a series that ended with nothing
    // worn replaces what it had saved earlier.
    store->SaveSeriesSelectedItems({});
    EXPECT_TRUE(preferences->HasKey("s1_1_story_selected_items"));  // saved even when empty

    std::optional<std::vector<StoryData>> loaded;
    store->LoadSeriesVariables(1, [&](std::vector<StoryData> v) { loaded = std::move(v); });
    ASSERT_TRUE(loaded.has_value());  // at once, without an account
    EXPECT_EQ(*loaded, vars);
    // Cleared so that the next check proves a second callback. A series with nothing saved still
    // calls back, with an empty list.
    loaded.reset();
    store->LoadSeriesVariables(0, [&](std::vector<StoryData> v) { loaded = std::move(v); });
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->empty());
    EXPECT_TRUE(Logged("LOAD LOCAL s1/1 variables"));
}

TEST_F(LocalProgressTest, StoredValuesThatBreakTheirFormatAreSkippedWithTheirKeyAndTheRestKept) {
    ASSERT_TRUE(preferences->SetString("s1_series", "three"));
    ASSERT_TRUE(preferences->SetString("s1_is_unlocked", "yes"));
    ASSERT_TRUE(preferences->SetString("s1_awailable_items", "0:a\tjunk\t1:b"));
    // Two of the four entries are good. "broken" has no parts, and y has 9 in the place of the
    // type, so x and z remain and z moves to index 1.
    ASSERT_TRUE(preferences->SetString("s1/0/data", "x:1:0\tbroken\ty:2:9\tz:3:0"));
    store->LoadAll();
    // Bad values do not stop the load. Single values fall back to 0 and false, and each skipped
    // piece is logged with the key it came from.
    EXPECT_TRUE(store->IsLoaded());
    EXPECT_EQ(store->Series(), 0);
    EXPECT_FALSE(store->SeriesUnlocked());
    EXPECT_EQ(store->AwailableStoryItemsID(),
              (talebound::AwailableItemsMap{{0, {"a"}}, {1, {"b"}}}));
    std::vector<StoryData> vars;
    store->LoadSeriesVariables(0, [&](std::vector<StoryData> v) { vars = std::move(v); });
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[1].Name, "z");
    for (const char* line : {"s1_series is not an integer", "s1_is_unlocked is not an integer",
                             "s1_awailable_items: skipped the entry \"junk\"",
                             "s1/0/data: skipped the variable \"broken\"",
                             "s1/0/data: skipped the variable \"y:2:9\""}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
}

// No series comes before the first, so there is no earlier outfit to put back and the restart
// leaves nothing worn. History and variables go, but paid choices stay.
TEST_F(LocalProgressTest, RestartingTheFirstSeriesTakesOffTheOutfitAndKeepsPaidChoices) {
    store->SetSelectedItems({"skin_a"});
    store->SelectedMenus().push_back("gown");
    store->SaveSelectedMenus();
    store->SaveSeriesVariables({{"x", "1", DataType::Int}});
    Saves().StoreSavedHistory("locs1_0", History(3));
    // The history was put into the save storage without the store knowing. Loading again makes
    // FirstLoad false, so the restart has something to change.
    store->LoadSeriesData();
    ASSERT_FALSE(store->FirstLoad());

    bool done = false;
    store->ResetSeriesData([&] { done = true; });
    EXPECT_TRUE(store->FirstLoad());
    EXPECT_TRUE(store->SelectedItemsID().empty());
    // The default "unset" tells a stored empty text from an absent key: the empty outfit has to be
    // written, not just dropped.
    EXPECT_EQ(preferences->GetString("s1_selected_items", "unset"), "");
    EXPECT_FALSE(Saves().SaveExists("locs1_0"));
    EXPECT_FALSE(preferences->HasKey("s1/0/data"));
    EXPECT_EQ(preferences->GetString("s1_0_selected_menus"), "gown");
    EXPECT_TRUE(Logged("Clear LOCAL s1/0 data"));
    // The page is told a second after the clearing, not before.
    harness.Advance(0.9);
    EXPECT_FALSE(done);
    harness.Advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(LocalProgressTest, RestartingALaterSeriesPutsBackTheOutfitItStartedWith) {
    store->SetSeries(2);
    // Saved as the last outfit of series 2, which is the one series 3 starts with. Restarting
    // series 3 therefore drops skin_c and puts this one on, in memory and in the preference store.
    store->SaveSeriesSelectedItems({"skin_b", "item_Hair_1"});
    store->SetSeries(3);
    store->SetSelectedItems({"skin_c"});
    bool done = false;
    store->ResetSeriesData([&] { done = true; });
    EXPECT_EQ(store->SelectedItemsID(), (Ids{"skin_b", "item_Hair_1"}));
    EXPECT_EQ(preferences->GetString("s1_selected_items"), "skin_b\titem_Hair_1");
    EXPECT_EQ(store->Series(), 3);
    ASSERT_TRUE(harness.AdvanceUntil([&] { return done; }, 2.0));

    // Nothing was saved at the end of series 3: restarting series 4 takes everything off.
    store->SetSeries(4);
    // An empty callback is accepted. The outfit looked up is that of series 3, which was not
    // saved, so nothing is worn afterwards.
    store->ResetSeriesData({});
    EXPECT_TRUE(store->SelectedItemsID().empty());
}

TEST_F(LocalProgressTest, RestartingFromAnEarlierSeriesClearsEverySeriesDownToIt) {
    store->SetSeries(1);
    store->SaveSeriesSelectedItems({"skin_s1"});
    // Every series gets variables, a last outfit, a paid choice and a history, each marked with
    // its number, so the checks can tell which series a value came from.
    for (int series = 2; series <= 5; ++series) {
        store->SetSeries(series);
        store->SaveSeriesVariables({{"x", std::to_string(series), DataType::Int}});
        store->SaveSeriesSelectedItems({"skin_end" + std::to_string(series)});
        // SetSeries has just loaded this series' own empty list, so each series ends up with its
        // single choice, paid2 to paid5.
        store->SelectedMenus().push_back("paid" + std::to_string(series));
        store->SaveSelectedMenus();
        Saves().StoreSavedHistory(store->SaveHistoryKey(), History(series));
    }
    store->SaveSeriesVariables({{"x", "1", DataType::Int}});
    store->SetSelectedItems({"skin_now"});
    // The loop raised numbers of its own, and they are dropped so that only the one raised by the
    // restart remains.
    raised.clear();

    bool done = false;
    store->ResetSeasonData(2, [&] { done = true; });
    // Series 2 itself and all later ones up to 5 lose history, variables and last outfit, while
    // their paid choices stay.
    for (int series = 2; series <= 5; ++series) {
        auto n = std::to_string(series);
        EXPECT_FALSE(Saves().SaveExists("locs1_" + n)) << n;
        EXPECT_FALSE(preferences->HasKey("s1/" + n + "/data")) << n;
        EXPECT_FALSE(preferences->HasKey("s1_" + n + "_story_selected_items")) << n;
        EXPECT_EQ(preferences->GetString("s1_" + n + "_selected_menus"), "paid" + n) << n;
    }
    // Series 1 lies before the restart point and keeps its last outfit, because that is what
    // series 2 starts with. It becomes the current outfit in place of skin_now.
    EXPECT_EQ(preferences->GetString("s1_1_story_selected_items"), "skin_s1");
    EXPECT_EQ(store->SelectedItemsID(), Ids{"skin_s1"});
    EXPECT_EQ(store->Series(), 2);
    EXPECT_EQ(preferences->GetInt("s1_series", -1), 2);
    // The number goes from 5 to 2 in one step. Series 4 and 3 are cleared without being raised, so
    // listeners hear of a single change.
    EXPECT_EQ(raised, std::vector<int>{2});
    EXPECT_EQ(store->SelectedMenus(), Ids{"paid2"});
    EXPECT_TRUE(store->FirstLoad());
    harness.Advance(0.9);
    EXPECT_FALSE(done);
    harness.Advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(LocalProgressTest, RestartingTheWholeStoryTakesOffTheOutfitAndCallsBackASecondLater) {
    store->SetSeries(3);
    store->SetSelectedItems({"skin_a"});
    bool done = false;
    // Starting from 0 leaves no earlier series to take an outfit from, so skin_a comes off. The
    // number drops from 3 to 0 inside the call, and only the callback waits for the second to
    // pass.
    store->ResetSeasonData(0, [&] { done = true; });
    EXPECT_EQ(store->Series(), 0);
    EXPECT_TRUE(store->SelectedItemsID().empty());
    harness.Advance(0.9);
    EXPECT_FALSE(done);
    harness.Advance(0.2);
    EXPECT_TRUE(done);
}

}  // namespace
