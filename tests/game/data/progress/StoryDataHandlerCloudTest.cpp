// The progress store signed in: values in the account's cloud tree, save histories kept locally
// under the signed-in key and uploaded, and failed reads that never let a fallback overwrite the
// cloud's copy.
#include <nlohmann/json.hpp>

#include "tests/game/data/progress/ProgressFixture.h"

namespace {

using progress_test::History;
using progress_test::ProgressTest;
using talebound::DataType;
using talebound::StoryData;
using Ids = std::vector<std::string>;

// Every test runs as a freshly signed-up account, so the short paths given to Cloud and PutCloud
// stand for users/<uid>/s1/ plus the path. Tests cut the connection with readsFail or writesFail
// and restore it later. The helpers do the waiting that has to come before the cloud's contents
// can be judged.
class CloudProgressTest : public ProgressTest {
protected:
    // The story is booted before the sign-up, so the store has to load again for the new account,
    // and the wait for IsLoaded covers that. Series numbers raised on the way are cleared because
    // tests compare the whole list. A fatal failure here makes googletest skip the test body, so
    // no test runs on a half-prepared account.
    void SetUp() override {
        ProgressTest::SetUp();
        BootWithStory();
        uid = SignUp(email);
        ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
        raised.clear();
    }
    // What the cloud holds while the store's reads are cut off.
    std::string CloudBehindCut(const std::string& path) {
        // Reads are cut again on the way out whatever the flag was before, so this may be called
        // only while they are already cut. The store gets no frames between the two assignments
        // here.
        cloud->network->readsFail = false;
        std::string value = Cloud(uid, path);
        cloud->network->readsFail = true;
        return value;
    }
    // Waits until no write of this user is pending. Tests call it before reading the cloud and
    // before cutting the network, so that a write still queued is not taken for a result. The
    // returned flag has to be asserted, because a wait that ran out looks like any other return.
    bool Settled() {
        return FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; });
    }
    bool SignIn() {
        std::optional<talebound::AuthMessageData> answer;
        // Counted before the request goes out, so an announcement made during the call still
        // counts as new and an older one cannot end the wait early.
        const size_t before = announcements.size();
        Auth().SignInEmailUser(email, "secret-1",
                               [&](const talebound::AuthMessageData& a) { answer = a; });
        // The answer alone is not enough: the store must also have reloaded for the account. The
        // && order matters too, since answer is dereferenced only once the wait has confirmed that
        // it holds a value.
        return FramesUntil([&] {
                   return answer.has_value() && announcements.size() > before && Db().IsLoaded();
               }) &&
               answer->Success;
    }
    // Initialised per fixture object, and googletest builds one for each test, so tests do not
    // share an account. It is kept so that SignIn can return to the same account after signing
    // out.
    std::string email = cloud_test::NewEmail();
    std::string uid;
};

// Saves one value of each kind in series 1 and checks its path and its JSON type: a number, a
// boolean or a text.
TEST_F(CloudProgressTest, EveryValueGoesToItsPathWithItsType) {
    EXPECT_EQ(store->GetSaveHistoryKey(3), "rems1_3");
    store->SetSeries(1);
    store->SetSeriesUnlocked(true);
    store->SetSelectedItems({"skin_a", "item_Hair_2"});
    store->SelectedMenus().push_back("gown");
    store->SaveSelectedMenus();
    store->SaveSeriesVariables({{"courage", "3", DataType::Int}});
    store->SaveSeriesSelectedItems({"skin_a"});
    // The key must name the current series: SaveSeriesDataToServer uploads the history held
    // locally for that series, here rems1_1 for series 1.
    Saves().StoreSavedHistory("rems1_1", History(2));
    store->SaveSeriesDataToServer();
    ASSERT_TRUE(Settled());

    EXPECT_EQ(Cloud(uid, "data/last_series_num"), "1");
    EXPECT_EQ(Cloud(uid, "data/is_unlocked"), "true");
    // Cloud returns JSON text, so the tab between the items appears as a backslash and a t, which
    // the raw string spells out. The same holds for the other tab-separated lists below.
    EXPECT_EQ(Cloud(uid, "data/selected_items"), R"("skin_a\titem_Hair_2")");
    // SetAwailableItems was not called. Wearing the items recorded them as owned, under series 1,
    // which was current at the time.
    EXPECT_EQ(Cloud(uid, "data/awailable_items"), R"("1:skin_a,item_Hair_2")");
    EXPECT_EQ(Cloud(uid, "s1/const/selected_menus"), R"("gown")");
    EXPECT_EQ(Cloud(uid, "s1/data/variables"), R"("courage:3:0")");
    EXPECT_EQ(Cloud(uid, "s1/data/selected_items"), R"("skin_a")");
    // In this full path the first s1 is the story and the second is series 1. The history is
    // itself JSON stored as a text, so it is compared through ValueText, which gives it without
    // the outer quotes and escapes.
    EXPECT_EQ(CloudRead("users/" + uid + "/s1/s1/data/json_data").Snapshot.ValueText(), History(2));
    EXPECT_TRUE(Logged("SAVE REMOTE s1/1 data ("));
    // Nothing of it went to the preference store.
    for (const char* key : {"s1_series", "s1_is_unlocked", "s1_selected_items", "s1/1/data"}) {
        EXPECT_FALSE(preferences->HasKey(key)) << key;
    }

    // Variables come back from the cloud through the callback.
    std::optional<std::vector<StoryData>> vars;
    store->LoadSeriesVariables(1, [&](std::vector<StoryData> v) { vars = std::move(v); });
    ASSERT_TRUE(FramesUntil([&] { return vars.has_value(); }));
    EXPECT_EQ(*vars, (std::vector<StoryData>{{"courage", "3", DataType::Int}}));
}

TEST_F(CloudProgressTest, ALoadedSeriesNumberMovesTheStoryWithoutWritingItBack) {
    // The number and the flag arrive as texts here, "4" and "TRUE", and both must still be
    // understood.
    PutCloud(uid, "data", R"({"last_series_num": "4", "is_unlocked": "TRUE",
                              "awailable_items": "0:a\t4:b", "selected_items": "skin_a"})");
    PutCloud(uid, "s4",
             R"({"data": {"json_data": )" + nlohmann::json(History(1)).dump() +
                 R"(}, "const": {"selected_menus": "gown"}})");
    Reload();
    EXPECT_EQ(raised, std::vector<int>{4});
    EXPECT_EQ(store->Series(), 4);
    EXPECT_TRUE(store->SeriesUnlocked());
    // Items of series 0 up to the current one are joined. With the store at series 4, both 0:a and
    // 4:b count.
    EXPECT_EQ(store->GetCurrentAwailableItems(), (Ids{"a", "b"}));
    EXPECT_EQ(store->SelectedItemsID(), Ids{"skin_a"});
    EXPECT_EQ(store->CurrentSaveHistory(), History(1));
    EXPECT_EQ(store->SelectedMenus(), Ids{"gown"});
    // The cloud's history is now kept locally under the signed-in key; nothing was written back.
    EXPECT_EQ(Saves().GetSavedHistory("rems1_4"), History(1));
    EXPECT_FALSE(Saves().SaveExists("locs1_4"));
    ASSERT_TRUE(Settled());
    // The quotes are the proof: the store writes this value as a bare number, so a write-back
    // would have turned "4" into 4.
    EXPECT_EQ(Cloud(uid, "data/last_series_num"), R"("4")");
    EXPECT_TRUE(Logged("LOAD REMOTE SeriesNum 4"));
    EXPECT_TRUE(Logged("LOAD REMOTE s1/4 data ("));
}

TEST_F(CloudProgressTest, TheLocalHistoryOfASeriesWinsOverTheCloudsCopy) {
    PutCloud(uid, "s0/data/json_data", nlohmann::json(History(5, "cloud")).dump());
    // Stored before Reload, so the load finds a local history under rems1_0 and keeps its one save
    // point, even though the cloud's copy has five.
    Saves().StoreSavedHistory("rems1_0", History(1, "local"));
    Reload();
    EXPECT_EQ(store->CurrentSaveHistory(), History(1, "local"));
    // With reads cut off, the story's values fail but the history is not even asked for.
    cloud->network->readsFail = true;
    Reload();
    EXPECT_EQ(store->CurrentSaveHistory(), History(1, "local"));
    // A read that failed leaves a key with this prefix in the preference store. The series number
    // has one and the history has none, which shows that the history was not requested while a
    // local copy existed.
    const std::string kept = "unconfirmed/users/" + uid + "/s1/";
    EXPECT_TRUE(preferences->HasKey(kept + "data/last_series_num"));
    EXPECT_FALSE(preferences->HasKey(kept + "s0/data/json_data"));
    cloud->network->readsFail = false;
    // An empty history is never uploaded.
    Saves().Delete("rems1_0");
    store->SaveSeriesDataToServer();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(CloudRead("users/" + uid + "/s1/s0/data/json_data").Snapshot.ValueText(),
              History(5, "cloud"));
}

TEST_F(CloudProgressTest, CloudValuesThatBreakTheirFormatAreSkippedWithTheirPath) {
    // Each value is wrong in its own way: a word for a number, a number for a flag, one bad entry
    // in a list, and a number for a text. A bad single value falls back to its default, while the
    // list loses only the entry "bad" and keeps 0:a and 1:b.
    PutCloud(uid, "data", R"({"last_series_num": "four", "is_unlocked": 7,
                              "awailable_items": "0:a\tbad\t1:b", "selected_items": 12})");
    Reload();
    EXPECT_EQ(store->Series(), 0);
    EXPECT_FALSE(store->SeriesUnlocked());
    EXPECT_EQ(store->AwailableStoryItemsID(),
              (talebound::AwailableItemsMap{{0, {"a"}}, {1, {"b"}}}));
    EXPECT_TRUE(store->SelectedItemsID().empty());
    const std::string base = "users/" + uid + "/s1/data/";
    for (const std::string& line :
         {base + "last_series_num is not an integer", base + "is_unlocked is not True or False",
          base + "awailable_items: skipped the entry \"bad\"",
          base + "selected_items is not a text"}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
}

// Follows one failed load from start to end: fallbacks are loaded, play goes on over them, uploads
// are held, and once reads work again the held values are merged with the cloud's and written.
TEST_F(CloudProgressTest, AFailedReadLeavesFallbacksThatNeverOverwriteTheCloudAndMergesLater) {
    PutCloud(uid, "data", R"({"last_series_num": 3, "is_unlocked": true,
                              "awailable_items": "0:a", "selected_items": "skin_x"})");
    PutCloud(uid, "s0/const/selected_menus", R"("old")");
    ASSERT_TRUE(Settled());

    cloud->network->readsFail = true;
    Reload();
    // A failed read still completes the load, so the game can go on. HasUnconfirmedValues is what
    // tells these fallbacks from values that were really read.
    EXPECT_TRUE(store->IsLoaded());
    EXPECT_EQ(store->Series(), 0);
    EXPECT_TRUE(store->HasUnconfirmedValues());
    EXPECT_TRUE(Logged("Не получилось прочитать данные истории"));

    // The player goes on playing on top of the fallbacks.
    store->SelectedMenus().push_back("new");
    store->SaveSelectedMenus();
    store->SetSeries(1);
    store->SetAwailableItems({"b"});
    store->SetSelectedItems({"skin_y"});
    // Gives an upload time to be queued, so that the zero below means the writes were held and not
    // merely that no frame had run yet.
    harness.Advance(1);
    EXPECT_EQ(cloud->database->PendingCount(uid), 0);  // nothing was written over the real values
    EXPECT_EQ(CloudBehindCut("data/last_series_num"), "3");
    EXPECT_EQ(CloudBehindCut("data/awailable_items"), R"("0:a")");
    EXPECT_EQ(CloudBehindCut("data/selected_items"), R"("skin_x")");
    EXPECT_EQ(CloudBehindCut("s0/const/selected_menus"), R"("old")");

    cloud->network->readsFail = false;
    // No call from the test starts the merge. The store repeats its reads by itself once they
    // work, and the flag drops when the values have been confirmed.
    ASSERT_TRUE(FramesUntil([&] { return !store->HasUnconfirmedValues(); }));
    // The furthest series, every unlocked item and paid choice, and the latest outfit.
    EXPECT_EQ(store->Series(), 3);
    // The 1 comes from SetSeries and the 3 from the merge, where the cloud's series 3 beats the
    // played 1. The fallback 0 raised nothing.
    EXPECT_EQ(raised, (std::vector<int>{1, 3}));
    EXPECT_TRUE(store->SeriesUnlocked());
    // The cloud gave 0:a. Series 1 added b, and skin_y because it was worn. The cloud's outfit
    // skin_x was replaced and had not been listed as owned, so it does not appear.
    EXPECT_EQ(store->GetCurrentAwailableItems(), (Ids{"a", "b", "skin_y"}));
    EXPECT_EQ(store->SelectedItemsID(), Ids{"skin_y"});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Cloud(uid, "data/last_series_num"), "3");
    EXPECT_EQ(Cloud(uid, "data/is_unlocked"), "true");
    EXPECT_EQ(Cloud(uid, "data/awailable_items"), R"("0:a\t1:b,skin_y")");
    EXPECT_EQ(Cloud(uid, "data/selected_items"), R"("skin_y")");
    // Both lists are kept, the cloud's choices first and the locally made ones after them.
    EXPECT_EQ(Cloud(uid, "s0/const/selected_menus"), R"("old\tnew")");
}

// The flag belongs to a series, so it follows whichever series number wins the merge. With equal
// numbers it is true if either side had it true.
TEST_F(CloudProgressTest, TheOpenedFlagMergedIsTheFlagOfTheSeriesThatWon) {
    struct Case {
        int cloudSeries;
        bool cloudFlag;
        int playedSeries;
        bool playedFlag;
        int series;
        bool flag;
    };
    const std::vector<Case> cases = {
        {2, false, 2, true, 2, true},   // a card spent on the fallback is not lost
        {2, true, 2, false, 2, true},   // nor one spent before
        {4, true, 1, false, 4, true},   // the cloud went further: its flag
        {1, true, 3, false, 3, false},  // the player went further: the player's flag
    };
    for (const auto& c : cases) {
        PutCloud(uid, "data",
                 nlohmann::json({{"last_series_num", c.cloudSeries}, {"is_unlocked", c.cloudFlag}})
                     .dump());
        // All cases run on the same account, so the values of this case must have settled before
        // reads are cut, or writes of the previous one could mix in.
        ASSERT_TRUE(Settled());
        cloud->network->readsFail = true;
        Reload();
        store->SetSeries(c.playedSeries);
        // Setting the opposite first makes the next call a real change in every case, including a
        // played false over a fallback that is false already.
        store->SetSeriesUnlocked(!c.playedFlag);
        store->SetSeriesUnlocked(c.playedFlag);
        cloud->network->readsFail = false;
        ASSERT_TRUE(FramesUntil([&] { return !store->HasUnconfirmedValues(); }));
        EXPECT_EQ(store->Series(), c.series) << c.cloudSeries << " " << c.playedSeries;
        EXPECT_EQ(store->SeriesUnlocked(), c.flag) << c.cloudSeries << " " << c.playedSeries;
        ASSERT_TRUE(Settled());
        EXPECT_EQ(Cloud(uid, "data/last_series_num"), std::to_string(c.series));
        EXPECT_EQ(Cloud(uid, "data/is_unlocked"), c.flag ? "true" : "false");
    }
}

// Histories are compared by how far they went, not by which is newer. First the cloud has two save
// points against one local, then the local copy has four against two.
TEST_F(CloudProgressTest, AHistoryPlayedOnAFailedReadIsUploadedOnlyWhenItWentFurther) {
    PutCloud(uid, "s0/data/json_data", nlohmann::json(History(2, "cloud")).dump());
    ASSERT_TRUE(Settled());
    cloud->network->readsFail = true;
    Reload();
    // No local history exists and the cloud's could not be read, so the series looks as if it had
    // not been played.
    EXPECT_TRUE(store->FirstLoad());

    // One save point played locally, then the chapter is left: the upload is held.
    Saves().StoreSavedHistory("rems1_0", History(1, "local"));
    store->SaveSeriesDataToServer();
    harness.Advance(1);
    EXPECT_EQ(cloud->database->PendingCount(uid), 0);

    cloud->network->readsFail = false;
    ASSERT_TRUE(FramesUntil([&] { return !store->HasUnconfirmedValues(); }));
    // The cloud's copy went further: it replaces the local one and stays in the cloud.
    EXPECT_EQ(Saves().GetSavedHistory("rems1_0"), History(2, "cloud"));
    EXPECT_EQ(store->CurrentSaveHistory(), History(2, "cloud"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(CloudRead("users/" + uid + "/s1/s0/data/json_data").Snapshot.ValueText(),
              History(2, "cloud"));

    // Another round where the local play went further is uploaded after the read.
    Saves().Delete("rems1_0");
    cloud->network->readsFail = true;
    Reload();
    Saves().StoreSavedHistory("rems1_0", History(4, "local"));
    store->SaveSeriesDataToServer();
    // Reads come back straight after the save, so the upload still has to wait for the cloud's
    // copy. Four save points beat two, and the local history goes up.
    cloud->network->readsFail = false;
    ASSERT_TRUE(FramesUntil([&] {
        return CloudRead("users/" + uid + "/s1/s0/data/json_data").Snapshot.ValueText() ==
               History(4, "local");
    }));
}

// What was held must outlive the session. It is kept in the preference store under the account's
// path and merged by the next load that can read the cloud.
TEST_F(CloudProgressTest, PlayOnAFailedReadIsStillMergedAfterSigningOutAndBackIn) {
    PutCloud(uid, "data/awailable_items", R"("0:a")");
    PutCloud(uid, "s0",
             R"({"data": {"json_data": )" + nlohmann::json(History(2, "cloud")).dump() +
                 R"(}, "const": {"selected_menus": "old"}})");
    ASSERT_TRUE(Settled());
    cloud->network->readsFail = true;
    Reload();
    store->SetAwailableItems({"b"});
    store->SelectedMenus().push_back("new");
    store->SaveSelectedMenus();
    Saves().StoreSavedHistory("rems1_0", History(4, "local"));
    store->SaveSeriesDataToServer();
    EXPECT_TRUE(preferences->HasKey("unconfirmed/users/" + uid + "/s1/data/awailable_items"));

    // What was held survives the session: nothing of it is in memory once signed out.
    size_t before = announcements.size();
    Auth().SighOut();
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() > before && Db().IsLoaded(); }));
    // Memory is empty after signing out, so anything merged later must come from the preference
    // store. Reads are restored only after this point, which keeps the merge out of the first
    // session.
    EXPECT_TRUE(store->AwailableStoryItemsID().empty());
    cloud->network->readsFail = false;
    ASSERT_TRUE(SignIn());

    EXPECT_EQ(store->GetCurrentAwailableItems(), (Ids{"a", "b"}));
    EXPECT_EQ(store->SelectedMenus(), (Ids{"old", "new"}));
    EXPECT_EQ(store->CurrentSaveHistory(), History(4, "local"));
    ASSERT_TRUE(FramesUntil([&] {
        return CloudRead("users/" + uid + "/s1/s0/data/json_data").Snapshot.ValueText() ==
               History(4, "local");
    }));
    ASSERT_TRUE(Settled());
    // Both a and b belong to series 0, the cloud's from the start and the other because it was
    // unlocked while the fallback series was 0.
    EXPECT_EQ(Cloud(uid, "data/awailable_items"), R"("0:a,b")");
    EXPECT_EQ(Cloud(uid, "s0/const/selected_menus"), R"("old\tnew")");
    EXPECT_FALSE(store->HasUnconfirmedValues());
    // The merge must remove the held copies, or a later load would find them and merge them a
    // second time.
    for (const char* path :
         {"data/awailable_items", "s0/const/selected_menus", "s0/data/json_data"}) {
        EXPECT_FALSE(preferences->HasKey("unconfirmed/users/" + uid + "/s1/" + path)) << path;
    }
}

TEST_F(CloudProgressTest, ARestartCompletesWhenTheCloudCannotBeReachedOnceTheRemovalIsQueued) {
    store->SetSeries(2);
    store->SaveSeriesVariables({{"x", "1", DataType::Int}});
    store->SelectedMenus().push_back("gown");
    store->SaveSelectedMenus();
    Saves().StoreSavedHistory("rems1_2", History(1));
    store->SaveSeriesDataToServer();
    ASSERT_TRUE(Settled());
    // Proves there is something to remove. Without it the "null" expected at the end would hold
    // even if the restart did nothing.
    ASSERT_NE(Cloud(uid, "s2/data"), "null");

    cloud->network->writesFail = true;
    bool done = false;
    store->ResetSeriesData([&] { done = true; });
    EXPECT_FALSE(Saves().SaveExists("rems1_2"));
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    // The callback came while the removal was still waiting to be written, so a restart does not
    // depend on the cloud's confirmation.
    EXPECT_GT(cloud->database->PendingCount(uid), 0);
    EXPECT_TRUE(Logged("Clear REMOTE s1/2 data"));

    cloud->network->writesFail = false;
    ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));
    EXPECT_EQ(Cloud(uid, "s2/data"), "null");
    // Choices lie under s2/const, outside the removed s2/data, so removing that whole node cannot
    // touch them.
    EXPECT_EQ(Cloud(uid, "s2/const/selected_menus"), R"("gown")");  // paid choices stay paid
}

TEST_F(CloudProgressTest, ARestartWhoseOutfitCannotBeReadKeepsTheOutfit) {
    store->SetSeries(3);
    store->SetSelectedItems({"skin_now"});
    // Series 3 starts in the outfit saved at the end of series 2, so this is the value a restart
    // of series 3 has to read.
    PutCloud(uid, "s2/data/selected_items", R"("skin_before")");
    ASSERT_TRUE(Settled());
    cloud->network->readsFail = true;
    bool done = false;
    store->ResetSeriesData([&] { done = true; });
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    // A failed read is not treated as an empty outfit, which would undress the character and save
    // that to the cloud.
    EXPECT_EQ(store->SelectedItemsID(), Ids{"skin_now"});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(CloudBehindCut("data/selected_items"), R"("skin_now")");
    EXPECT_TRUE(Logged("could not be read; the outfit is kept"));

    // The same restart with reads working finds skin_before and puts it on, which shows that only
    // the failed read had kept skin_now.
    cloud->network->readsFail = false;
    done = false;
    store->ResetSeriesData([&] { done = true; });
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    EXPECT_EQ(store->SelectedItemsID(), Ids{"skin_before"});
}

TEST_F(CloudProgressTest, SignedInAndAutonomicPlayKeepTheirOwnProgress) {
    store->SetSeries(2);
    // The key is rems1_2 at this moment. It has to be asked for after SetSeries, since it follows
    // the current series.
    Saves().StoreSavedHistory(store->SaveHistoryKey(), History(1));
    ASSERT_TRUE(Settled());
    const size_t before = announcements.size();
    Auth().SighOut();
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() > before && Db().IsLoaded(); }));
    EXPECT_FALSE(Auth().IsLoggin());
    EXPECT_EQ(store->Series(), 0);
    EXPECT_EQ(store->SaveHistoryKey(), "locs1_0");
    EXPECT_TRUE(store->FirstLoad());
    // Signed in again, the account's progress comes back.
    ASSERT_TRUE(SignIn());
    EXPECT_EQ(store->Series(), 2);
    // StoreSavedHistory wrote this locally under rems1_2. Signed out, the store looked under
    // locs1_0, so neither kind of play saw or replaced the other's history.
    EXPECT_EQ(store->CurrentSaveHistory(), History(1));
}

}  // namespace
