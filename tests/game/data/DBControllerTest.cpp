/*
 * Checks where the database controller reads and writes the player's values: in the preference
 * store without an account, under users/<uid>/data when signed in. A login announcement or
 * UpdateUserData starts a load, and IsLoaded turns true once the values and every registered story
 * are done. Tests compare three places: the handlers' values in memory, the preference store, and
 * the cloud tree read straight from the service. Switches on the fixture's network make reads
 * fail, tokens be refused or writes be rejected. Changes made over a failed read are followed
 * until they are merged into the cloud value. Because cloud writes finish later, tests wait for
 * PendingCount to reach zero before they rely on what is stored.
 */
#include <nlohmann/json.hpp>

#include "cloud/CloudCore.h"
#include "tests/game/data/CloudControllersFixture.h"

namespace {

using data_test::CloudControllersTest;
using Json = nlohmann::json;

// A story's progress store whose loading the test finishes by hand.
class ManualStory final : public talebound::StoryProgress {
public:
    // Inside the initializers, access names the parameter and not the member of the same name, so
    // the move takes from the argument.
    ManualStory(std::string storyID, talebound::StoryDataAccess access)
        : id(std::move(storyID)), access(std::move(access)) {}
    // Clearing the flag means every new load has to be finished by the test again, and the counter
    // shows how often a load was started or restarted.
    void LoadAll() override {
        ++loads;
        loaded = false;
    }
    bool IsLoaded() const override { return loaded; }

    std::string id;
    // Kept so that the test can ask for paths and the login mode later, after the account state
    // has changed.
    talebound::StoryDataAccess access;
    int loads = 0;
    bool loaded = false;
};

TEST_F(CloudControllersTest,
       FirstStartWithoutAnAccountGivesTheDefaultsAndWritesNothingUntilAChange) {
    Boot();
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    EXPECT_EQ(Db().DiamondHandler().Value(), 100);
    EXPECT_EQ(Db().CardHandler().Value(), 2);
    EXPECT_EQ(Db().LastBonusRewardHandler().Value(), 0);
    EXPECT_EQ(Db().LastRewardTimeHandler().Value(), "");
    // The defaults live in memory only. A load must not store them, or a default could no longer
    // be told from a value the player really had.
    for (const char* key : {"diamonds", "cards", "bonus_rew", "bonus_rew_t", "rew", "rew_t"}) {
        EXPECT_FALSE(preferences->HasKey(key)) << key;
    }
    Db().CardHandler().SetValue(1);
    Db().LastRewardTimeHandler().SetValue("638712345678901234");
    // The fallback of -1 tells a missing key from a stored one.
    EXPECT_EQ(preferences->GetInt("cards", -1), 1);
    EXPECT_EQ(preferences->GetString("rew_t"), "638712345678901234");
    // Only the changed values are written; the others still have no key.
    EXPECT_FALSE(preferences->HasKey("diamonds"));
}

TEST_F(CloudControllersTest, ChangesRaiseDirectionThenValueWhileLoadsRaiseOnlyTheValue) {
    Boot();
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    auto& diamonds = Db().DiamondHandler();
    // Sets a known starting point before anyone subscribes, so this change is not recorded.
    diamonds.SetValue(5);
    std::vector<std::string> raised;
    auto a = diamonds.OnChangeValueDirection.Subscribe([&](int v, int d) {
        raised.push_back("direction " + std::to_string(v) + " " + std::to_string(d));
    });
    auto b = diamonds.OnChangeValue.Subscribe(
        [&](int v) { raised.push_back("value " + std::to_string(v)); });

    // With the key removed, a needless rewrite of the same value would show up as the key coming
    // back.
    ASSERT_TRUE(preferences->DeleteKey("diamonds"));
    diamonds.SetValue(5);
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(preferences->HasKey("diamonds"));  // an unchanged value is not written again

    diamonds.SetValue(8);
    // The second number is the signed difference: 8 - 5 gives 3, and the step from 8 to 2 below
    // gives -6.
    EXPECT_EQ(raised, (std::vector<std::string>{"direction 8 3", "value 8"}));
    diamonds.SetValue(2);
    EXPECT_EQ(raised.back(), "value 2");
    // Four entries by now: the change to 8 filled indexes 0 and 1, the change to 2 filled 2 and 3,
    // with the direction first each time.
    EXPECT_EQ(raised[2], "direction 2 -6");

    raised.clear();
    // Written past the handler, which still holds 2, so the load below finds a new value that the
    // player did not earn through it.
    ASSERT_TRUE(preferences->SetInt("diamonds", 8));
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    EXPECT_EQ(raised, (std::vector<std::string>{"value 8"}));
}

TEST_F(CloudControllersTest, ANewAccountGetsTheStartingValuesWrittenIntoItsTree) {
    Boot();
    harness.Frames(2);
    const std::string uid = SignUp(cloud_test::NewEmail());
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // The account has its values in memory before they are stored, so the tree is read only after
    // the queued writes have gone out.
    ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));
    auto read = CloudRead("users/" + uid + "/data");
    ASSERT_FALSE(read.IsFaulted) << read.Error;
    EXPECT_EQ(
        read.Snapshot.Json(),
        Json::parse(
            R"({"diamonds":100,"cards":2,"bonus_rew":0,"bonus_rew_t":"","rew":0,"rew_t":""})"));
    // Signed in, changes go to the cloud and leave the preference store alone.
    Db().DiamondHandler().SetValue(120);
    // The write happens in the background, so the cloud is read again each frame until the new
    // value shows.
    ASSERT_TRUE(FramesUntil([&] {
        auto now = CloudRead("users/" + uid + "/data/diamonds");
        return now.Snapshot.ValueText() == "120";
    }));
    EXPECT_FALSE(preferences->HasKey("diamonds"));
}

TEST_F(CloudControllersTest, StoredValuesAreReadAsIntegersWhereTheyAreWholeNumbersOnly) {
    Boot();
    harness.Frames(2);
    const std::string uid = SignUp(cloud_test::NewEmail());
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    const std::string path = "users/" + uid + "/data/diamonds";
    struct Case {
        const char* stored;
        int expected;
        bool complaint;  // not a whole number: one error line, the default in memory
    };
    // Surrounding spaces and a plus sign are accepted, 5.0 counts as whole, and a number too large
    // for an int is cut to 2147483647. Text with trailing letters, an empty string, a lone sign, a
    // fraction, a boolean or an object gives the default of 100 and one complaint.
    const Case cases[] = {
        {R"("250")", 250, false}, {"7", 7, false},           {"99999999999", 2147483647, false},
        {R"(" 5")", 5, false},    {R"("+5")", 5, false},     {R"("-12 ")", -12, false},
        {"5.0", 5, false},        {R"("lots")", 100, true},  {R"("12abc")", 100, true},
        {R"("")", 100, true},     {R"("+")", 100, true},     {"5.5", 100, true},
        {"true", 100, true},      {R"({"a":1})", 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(
            cloud_test::WriteNow(Engine().MainQueue(), *cloud->database, path, c.stored).Stored());
        // The raw text is kept because parsed values could hide a rewrite, such as the string
        // "250" becoming the number 250.
        const std::string before = CloudRead(path).Snapshot.GetRawJsonValue();
        // Capturing starts afresh for each case, so the count below covers this one load.
        engine::Log::StartCapture();
        Db().UpdateUserData();
        ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
        EXPECT_EQ(Db().DiamondHandler().Value(), c.expected);
        std::string log = engine::Log::Captured();
        size_t complaints = 0;
        for (size_t at = log.find("is not a whole number"); at != std::string::npos;
             at = log.find("is not a whole number", at + 1)) {
            ++complaints;
        }
        EXPECT_EQ(complaints, c.complaint ? 1u : 0u) << log;
        ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));
        EXPECT_EQ(CloudRead(path).Snapshot.GetRawJsonValue(), before)
            << "what the cloud holds is left alone";
    }
    // Until the player changes the value: then the change is written as usual.
    Db().DiamondHandler().SetValue(Db().DiamondHandler().Value() + 1);
    // The last case left the default of 100 in memory, so one more makes 101, and this replaces
    // the unreadable object in the cloud.
    ASSERT_TRUE(FramesUntil([&] { return CloudRead(path).Snapshot.GetRawJsonValue() == "101"; }));
}

TEST_F(CloudControllersTest, AFailedCloudReadNeverLetsAPlaceholderOverwriteTheRealValue) {
    Boot();
    harness.Frames(2);
    const std::string uid = SignUp(cloud_test::NewEmail());
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    Db().CardHandler().SetValue(5);
    Db().LastRewardTimeHandler().SetValue("100");
    // The real values must be in the cloud before reads start to fail; the merge below builds on
    // them.
    ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));

    cloud->network->readsFail = true;
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // A placeholder is 0 or empty text, not the default of 2 cards, so that what the player gains
    // on top can be told apart.
    EXPECT_EQ(Db().CardHandler().Value(), 0);
    EXPECT_EQ(Db().LastRewardTimeHandler().Value(), "");
    EXPECT_NE(harness.LogText().find("Не получилось прочитать данные"), std::string::npos);

    // The player earns a card and claims a reward on top of the placeholders.
    Db().CardHandler().SetValue(Db().CardHandler().Value() + 1);
    Db().LastRewardTimeHandler().SetValue("200");
    harness.Advance(1);
    // A write here would store 1 over the real 5.
    EXPECT_EQ(cloud->database->PendingCount(uid), 0);  // nothing was written over the real values

    cloud->network->readsFail = false;
    // The number is merged as a difference: the placeholder went from 0 to 1, so the stored 5
    // becomes 6. The text has no difference to add, so the newer "200" replaces "100".
    ASSERT_TRUE(FramesUntil([&] { return Db().CardHandler().Value() == 6; }));
    EXPECT_EQ(Db().LastRewardTimeHandler().Value(), "200");
    ASSERT_TRUE(FramesUntil([&] {
        return CloudRead("users/" + uid + "/data/cards").Snapshot.ValueText() == "6" &&
               CloudRead("users/" + uid + "/data/rew_t").Snapshot.ValueText() == "200";
    }));
    EXPECT_FALSE(Db().CardHandler().IsPlaceholder());
}

TEST_F(CloudControllersTest, SigningInAndOutSwitchesStoresWithoutCopying) {
    // 40 differs from the default of 100, so each check shows which store the value came from.
    ASSERT_TRUE(preferences->SetInt("diamonds", 40));
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() == 1 && Db().IsLoaded(); }));
    EXPECT_EQ(Db().DiamondHandler().Value(), 40);

    SignUp(cloud_test::NewEmail());
    // IsLoaded may still be true from the load before the sign-in, so the wait also asks for the
    // new account's 100.
    ASSERT_TRUE(
        FramesUntil([&] { return Db().IsLoaded() && Db().DiamondHandler().Value() == 100; }));
    Db().DiamondHandler().SetValue(70);
    EXPECT_EQ(preferences->GetInt("diamonds"), 40);

    Auth().SighOut();
    // Three announcements: start-up, sign-up and sign-out.
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() == 3 && Db().IsLoaded(); }));
    // The account's 70 stays in the cloud and is not carried over to the device.
    EXPECT_EQ(Db().DiamondHandler().Value(), 40);
}

TEST_F(CloudControllersTest, DeletingDataWithoutAnAccountClearsTheWholePreferenceStore) {
    // This key is not one of the player values, which shows that the whole store is cleared and
    // not just the controller's own keys.
    ASSERT_TRUE(preferences->SetString("language_code", "RU"));
    ASSERT_TRUE(preferences->SetInt("cards", 9));
    Boot();
    harness.Frames(2);
    Db().DeleteData();
    EXPECT_FALSE(preferences->HasKey("language_code"));
    EXPECT_FALSE(preferences->HasKey("cards"));
}

TEST_F(CloudControllersTest, TheLoadWaitsForEveryStoryAndARestartAbandonsTheRunningOne) {
    Boot();
    // Both stories are registered before the first frame, so the load started by the start-up
    // announcement already includes them.
    auto& first = Db().AddStoryDataHandler<ManualStory>("story_a");
    auto& second = Db().AddStoryDataHandler<ManualStory>("story_b");
    harness.Frames(2);  // the autonomic announcement starts a load
    ASSERT_EQ(first.loads, 1);
    Db().UpdateUserData();
    Db().UpdateUserData();
    // One load from the announcement and two from the calls. Each call restarts the stories at
    // once, even though the previous load has not finished.
    EXPECT_EQ(first.loads, 3);
    harness.Frames(3);
    EXPECT_FALSE(Db().IsLoaded());
    // Finishing the later story first must not complete the load while the earlier one is still
    // open.
    second.loaded = true;
    harness.Frames(3);
    EXPECT_FALSE(Db().IsLoaded());  // stores are waited for in order, and all of them
    first.loaded = true;
    harness.Frames(1);
    EXPECT_TRUE(Db().IsLoaded());

    // The stores build their paths through the controller.
    EXPECT_FALSE(first.access.IsLogginMode());
    const std::string uid = SignUp(cloud_test::NewEmail());
    // The same access object answers differently after the sign-up: it asks the controller each
    // time and keeps no copy of the state.
    EXPECT_TRUE(first.access.IsLogginMode());
    EXPECT_EQ(first.access.GetStoryDataReference("story_a").Path(), "users/" + uid + "/story_a");
    // A series is stored under its number with an "s" in front, so 12 becomes "s12".
    EXPECT_EQ(first.access.GetSeriesDataReference("story_a", 12).Path(),
              "users/" + uid + "/story_a/s12");
    EXPECT_EQ(Db().GetUserDataReference().Path(), "users/" + uid + "/data");
}

// The service ends the session while the resources are being read (the account was deleted on
// another device, so its refresh token is refused): the reads already started still answer, and
// the load finishes.
TEST_F(CloudControllersTest, ALoadFinishesWhenTheServiceEndsTheSessionMidLoad) {
    Boot();
    harness.Frames(2);
    SignUp(cloud_test::NewEmail());
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // The account is removed in the backend itself, so neither the client nor the controller is
    // told; they find out when the token is refused.
    ASSERT_TRUE(cloud->core->DeleteAccount(Auth().AuthUserData.Token).Ok());
    cloud->network->tokensRefused = true;

    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return !Auth().IsLoggin(); })) << "the refused session has ended";
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // The preference store has no "diamonds" key, so reading from it gives the default.
    EXPECT_EQ(Db().DiamondHandler().Value(), 100) << "read again from the preference store";
}

// Progress the player earned on top of a failed read is kept on the device, per account, until it
// is merged into the cloud value: neither signing out nor quitting first loses it.
TEST_F(CloudControllersTest, ChangesMadeOverAFailedReadSurviveSignOutAndRestart) {
    Boot();
    harness.Frames(2);
    const std::string email = cloud_test::NewEmail();
    const std::string uid = SignUp(email);
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    Db().CardHandler().SetValue(5);
    Db().LastRewardTimeHandler().SetValue("100");
    // 5 cards and "100" are the cloud's real values, on which both merges below build.
    ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));

    // Signing out before the cloud answers again.
    cloud->network->readsFail = true;
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // The placeholder is 0, so this records a gain of 2.
    Db().CardHandler().SetValue(Db().CardHandler().Value() + 2);
    Db().LastRewardTimeHandler().SetValue("200");
    // The expected count is taken before the sign-out, so the wait cannot be satisfied by an
    // earlier announcement.
    size_t signedOut = announcements.size() + 1;
    Auth().SighOut();
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() == signedOut && Db().IsLoaded(); }));
    // No cards were stored on the device, so this is the default of 2. It matches the gain above
    // only by number; the gain itself is kept apart.
    EXPECT_EQ(Db().CardHandler().Value(), 2) << "the preference store's cards";
    cloud->network->readsFail = false;
    std::optional<talebound::AuthMessageData> answer;
    size_t announced = announcements.size();
    Auth().SignInEmailUser(email, "secret-1",
                           [&](const talebound::AuthMessageData& a) { answer = a; });
    // The callback comes first, then the announcement and the load, so all of them are awaited
    // before the merged values are checked.
    ASSERT_TRUE(FramesUntil([&] {
        return answer && announcements.size() > announced && Auth().IsLoggin() && Db().IsLoaded();
    }));
    // The stored 5 plus the gain of 2.
    EXPECT_EQ(Db().CardHandler().Value(), 7);
    EXPECT_EQ(Db().LastRewardTimeHandler().Value(), "200");
    ASSERT_TRUE(FramesUntil([&] {
        return CloudRead("users/" + uid + "/data/cards").Snapshot.ValueText() == "7" &&
               CloudRead("users/" + uid + "/data/rew_t").Snapshot.ValueText() == "200";
    }));

    // Quitting before the cloud answers again: the next start merges.
    cloud->network->readsFail = true;
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    Db().CardHandler().SetValue(Db().CardHandler().Value() + 3);
    Db().LastRewardTimeHandler().SetValue("300");
    // Destroying the node stands for quitting the game, and the frame after it lets the removal
    // take place. The firebase pointer must not be used again until Boot sets it anew.
    Engine().Destroy(firebase->GetNode());
    harness.Frames(1);
    cloud->network->readsFail = false;
    // Without this the wait after Boot would be satisfied at once by announcements of the previous
    // run.
    announcements.clear();
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return !announcements.empty() && Db().IsLoaded(); }));
    ASSERT_TRUE(Auth().IsLoggin());
    // The stored 7 plus the gain of 3. The wait is on the value itself, since a load can count as
    // finished before the merge is done.
    ASSERT_TRUE(FramesUntil([&] { return Db().CardHandler().Value() == 10; }))
        << Db().CardHandler().Value();
    EXPECT_EQ(Db().LastRewardTimeHandler().Value(), "300");
    ASSERT_TRUE(FramesUntil(
        [&] { return CloudRead("users/" + uid + "/data/cards").Snapshot.ValueText() == "10"; }));

    // Once merged, nothing is applied twice.
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // A gain applied a second time would give 13.
    EXPECT_EQ(Db().CardHandler().Value(), 10);
}

// The search resumes one character after each match, so overlapping matches count too.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Failed reads are retried every few seconds while signed in; each value's failure is logged once
// however often it is retried, and signing out stops the retries.
TEST_F(CloudControllersTest, FailedReadsAreRetriedWithOneErrorLinePerValueUntilSignOut) {
    Boot();
    harness.Frames(2);
    SignUp(cloud_test::NewEmail());
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    cloud->network->readsFail = true;
    engine::Log::StartCapture();
    // The counter runs on across the whole test, so all checks below use the difference from this
    // point.
    int before = cloud->network->reads;
    Db().UpdateUserData();
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // One read for each of the six player values.
    ASSERT_EQ(cloud->network->reads - before, 6);
    for (int round = 1; round <= 6; ++round) {
        // The extra tenth of a second takes the clock just past the retry interval.
        harness.Advance(talebound::DBController::RetryReadSeconds + 0.1);
        // The first load made six reads and each round adds six more: at least 12 after the first
        // round and 42 after the sixth.
        ASSERT_TRUE(FramesUntil([&] { return cloud->network->reads - before >= 6 * (round + 1); }))
            << "retry round " << round;
    }
    harness.Frames(2);
    const std::string log = engine::Log::Captured();
    // Over 42 failed reads, each value may complain only once, which leaves six lines.
    EXPECT_EQ(Occurrences(log, "Не получилось прочитать данные"), 6u) << log;

    size_t announced = announcements.size();
    Auth().SighOut();
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() > announced && Db().IsLoaded(); }));
    harness.Frames(3);  // answers still on their way arrive
    int afterSignOut = cloud->network->reads;
    // Six whole intervals pass, so a retry timer that survived the sign-out would show up as new
    // reads.
    harness.Advance(6 * talebound::DBController::RetryReadSeconds);
    EXPECT_EQ(cloud->network->reads, afterSignOut) << "no read after signing out";
}

// A write the cloud refuses for good is logged once, with its path and the reason.
TEST_F(CloudControllersTest, AWriteTheCloudRefusesIsLoggedOnceWithItsPathAndReason) {
    Boot();
    harness.Frames(2);
    const std::string uid = SignUp(cloud_test::NewEmail());
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // The new account's starting values must be stored first; if they were refused as well, they
    // would add lines of their own to the log.
    ASSERT_TRUE(FramesUntil([&] { return cloud->database->PendingCount(uid) == 0; }));
    cloud->network->writesRefused = true;
    engine::Log::StartCapture();
    Db().CardHandler().SetValue(9);
    // The refused write has to leave the queue as well as be logged: a write kept for another try
    // would hold the pending count above zero.
    ASSERT_TRUE(FramesUntil([&] {
        return cloud->database->PendingCount(uid) == 0 &&
               Occurrences(engine::Log::Captured(), "refused") > 0;
    }));
    // Two more frames give a repeated line the chance to appear before the lines are counted.
    harness.Frames(2);
    const std::string log = engine::Log::Captured();
    EXPECT_EQ(Occurrences(log, "refused"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "users/" + uid + "/data/cards"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "over its quota"), 1u) << log;
}

}  // namespace
