/*
 * Runs one set of tests of the cloud database client against two backends: a store inside the
 * process and a server process reached over HTTP. Each test begins with a new account signed in
 * and works mostly on paths below `users/<uid>`. Calls are asynchronous: an answer waits in the
 * main thread queue until the test pumps it, so a callback's result is checked only after a pump.
 * The tests cover typed values read back as text and JSON, absent paths, subtree removal, refused
 * access and the thread on which callbacks run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using cloud_test::PumpUntil;
using cloud_test::ReadNow;
using cloud_test::Wait;
using cloud_test::WriteNow;
using services::WriteAnswer;
using Json = nlohmann::json;

// The test parameter: it decides whether SetUp starts a server process and which address the
// client is made with.
enum class Kind { Embedded, Http };

class CloudDatabaseTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
        // The server has to be up before the client is made, because the client is given the
        // server's Url.
        if (GetParam() == Kind::Http) {
            server = std::make_unique<cloud_test::CloudServerProcess>(serverDir.Path());
            ASSERT_TRUE(server->Start());
        }
        auto made = services::MakeCloudServices(
            GetParam() == Kind::Http ? server->Url() : "embedded", dataDir.Path(), queue);
        ASSERT_TRUE(made.Ok()) << made.Message();
        cloudServices = made.Value();
        // Signing up also signs the account in; the later reads and writes below `root` are
        // accepted only because of that session.
        auto task = cloudServices.auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(),
                                                                            "secret-1");
        ASSERT_TRUE(Wait(queue, task));
        ASSERT_FALSE(task.IsFaulted()) << task.Exception().FullDescription();
        uid = task.Result().User->UserId();
        root = "users/" + uid;
    }
    void TearDown() override {
        // The services go first, while the queue and the server process they were made with still
        // exist and the log is still captured.
        cloudServices = {};
        engine::Log::StopCapture();
    }
    services::RealtimeDatabase& Db() { return *cloudServices.database; }

    // Members are destroyed in reverse order, so the directories outlive the server that works in
    // them, and the queue outlives the services made with it.
    testing_support::TempDir dataDir;
    testing_support::TempDir serverDir;
    // Stays null in the embedded runs.
    std::unique_ptr<cloud_test::CloudServerProcess> server;
    engine::MainThreadQueue queue;
    services::CloudServices cloudServices;
    std::string uid;
    std::string root;
};

TEST_P(CloudDatabaseTest, ValuesOfEveryKindReadBackAsTheGameExpectsThem) {
    // `write` calls the typed setter under test, `text` is the expected ValueText, and `json` is
    // the expected raw JSON, or null to leave the raw form unchecked.
    struct Case {
        const char* path;
        std::function<void(const services::DatabaseReference&, services::WriteCallback)> write;
        std::string text;
        const char* json;
    };
    // Text and raw JSON differ by type: `true` reads as "True" but is stored as `true`, while a
    // string reads without the quotes its JSON has. The 18-digit `rew_t` is written as a string
    // and must come back as one, not as a number.
    const Case cases[] = {
        {"data/diamonds", [](auto& r, auto done) { r.SetValueAsync(137, done); }, "137", "137"},
        {"data/negative", [](auto& r, auto done) { r.SetValueAsync(-4, done); }, "-4", "-4"},
        {"data/rew_t",
         [](auto& r, auto done) { r.SetValueAsync(std::string("638712345678901234"), done); },
         "638712345678901234", "\"638712345678901234\""},
        {"s1/data/is_unlocked", [](auto& r, auto done) { r.SetValueAsync(true, done); }, "True",
         "true"},
        {"s1/data/closed", [](auto& r, auto done) { r.SetValueAsync(false, done); }, "False",
         "false"},
        {"s1/data/variables",
         [](auto& r, auto done) { r.SetValueAsync(std::string("имя:Аня:2\tx:3:0"), done); },
         "имя:Аня:2\tx:3:0", nullptr},
    };
    auto base = Db().GetReference(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<WriteAnswer> written;
        c.write(base.Child(c.path), [&](const WriteAnswer& a) { written = a; });
        // The callback fills `written` during this pump; until then the optional is empty, which
        // tells "no answer yet" from a refusal.
        ASSERT_TRUE(PumpUntil(queue, [&] { return written.has_value(); }));
        ASSERT_TRUE(written->Stored()) << written->Error;
        auto read = ReadNow(queue, Db(), root + "/" + c.path);
        ASSERT_FALSE(read.IsFaulted) << read.Error;
        ASSERT_TRUE(read.Snapshot.Exists());
        EXPECT_EQ(read.Snapshot.ValueText(), c.text);
        if (c.json) {
            EXPECT_EQ(read.Snapshot.GetRawJsonValue(), c.json);
        }
    }
    // The parent holds them all as one subtree.
    auto whole = ReadNow(queue, Db(), root);
    ASSERT_FALSE(whole.IsFaulted);
    // Child accepts a path of several segments, so one read of the root is enough to reach values
    // written separately.
    EXPECT_EQ(whole.Snapshot.Child("data/diamonds").ValueText(), "137");
    EXPECT_EQ(whole.Snapshot.Child("s1/data/is_unlocked").ValueText(), "True");
}

TEST_P(CloudDatabaseTest, AbsentPathsReadAsNothingAndRemovalTakesTheWholeSubtree) {
    // An absent path is a successful read with an empty snapshot: IsFaulted is kept for reads that
    // could not be answered.
    auto absent = ReadNow(queue, Db(), root + "/story/data/last_series_num");
    ASSERT_FALSE(absent.IsFaulted) << absent.Error;
    EXPECT_FALSE(absent.Snapshot.Exists());

    // Two branches are stored under `s2`, so that removing `data` can be shown to leave `const`
    // beside it alone.
    ASSERT_TRUE(
        WriteNow(queue, Db(), root + "/story/s2/data", R"({"json_data":"h","variables":"v"})")
            .Stored());
    ASSERT_TRUE(WriteNow(queue, Db(), root + "/story/s2/const/selected_menus", R"("m1")").Stored());
    std::optional<WriteAnswer> removed;
    Db().GetReference(root + "/story/s2/data").RemoveValueAsync([&](const WriteAnswer& a) {
        removed = a;
    });
    ASSERT_TRUE(PumpUntil(queue, [&] { return removed.has_value(); }));
    EXPECT_TRUE(removed->Stored());

    auto series = ReadNow(queue, Db(), root + "/story/s2");
    ASSERT_FALSE(series.IsFaulted);
    EXPECT_FALSE(series.Snapshot.HasChild("data"));
    EXPECT_EQ(series.Snapshot.Child("const/selected_menus").ValueText(), "m1");
}

TEST_P(CloudDatabaseTest, AnotherAccountsTreeIsRefusedForReadsAndWrites) {
    // The path lies outside `users/<uid>` of the signed-in account, which is what makes both calls
    // below fail.
    const std::string foreign = "users/someone-else/data/diamonds";
    auto written = WriteNow(queue, Db(), foreign, "100000");
    EXPECT_EQ(written.state, WriteAnswer::State::Rejected);
    auto read = ReadNow(queue, Db(), foreign);
    EXPECT_TRUE(read.IsFaulted);
    // A refused write is dropped, not retried: it does not hold up the account's later writes.
    auto& database = static_cast<services::CloudDatabase&>(Db());
    EXPECT_EQ(database.PendingCount(uid), 0);
    EXPECT_TRUE(WriteNow(queue, Db(), root + "/data/cards", "3").Stored());
}

TEST_P(CloudDatabaseTest, AnswersArriveOnlyThroughTheMainThreadQueue) {
    const auto mainThread = std::this_thread::get_id();
    // An empty optional means the callback has not run, so these record both whether and on which
    // thread it ran.
    std::optional<std::thread::id> readOn;
    std::optional<std::thread::id> writeOn;
    // Neither call is pumped here; both callbacks only store the id of the thread that runs them.
    Db().GetReference(root + "/data/cards").SetValueAsync(2, [&](const WriteAnswer&) {
        writeOn = std::this_thread::get_id();
    });
    Db().GetReference(root + "/data/cards").GetValueAsync([&](const services::ReadAnswer&) {
        readOn = std::this_thread::get_id();
    });
    // The worker answers while nobody drains: the answers wait in the queue.
    ASSERT_TRUE(
        cloud_test::StepUntil([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                              [&] { return !queue.Empty(); }));
    // The queue is known to hold an answer by now, so empty ids show that it was not delivered
    // from the worker thread.
    EXPECT_FALSE(readOn.has_value());
    EXPECT_FALSE(writeOn.has_value());
    ASSERT_TRUE(PumpUntil(queue, [&] { return readOn.has_value() && writeOn.has_value(); }));
    EXPECT_EQ(*readOn, mainThread);
    EXPECT_EQ(*writeOn, mainThread);
}

TEST_P(CloudDatabaseTest, NobodySignedInMeansReadsFailAndWritesAreRefused) {
    // `root` still names the account that was signed in, so the refusals below come from the
    // missing session and not from a foreign path.
    cloudServices.auth->SignOut();
    auto read = ReadNow(queue, Db(), root + "/data/diamonds");
    EXPECT_TRUE(read.IsFaulted);
    EXPECT_EQ(WriteNow(queue, Db(), root + "/data/diamonds", "1").state,
              WriteAnswer::State::Rejected);
}

// Each TEST_P above runs once per kind. The lambda supplies the last part of the test name, which
// must be unique, as in `Backends/CloudDatabaseTest.<test>/Http`.
INSTANTIATE_TEST_SUITE_P(Backends, CloudDatabaseTest, ::testing::Values(Kind::Embedded, Kind::Http),
                         [](const auto& info) {
                             return info.param == Kind::Http ? "Http" : "Embedded";
                         });

}  // namespace
