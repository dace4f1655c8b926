#include <sqlite3.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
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

// How many rows the journal file holds for `path`, read through a connection of its own.
int JournalRows(const std::filesystem::path& file, const std::string& path) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM pending WHERE path = ?1", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(query) == SQLITE_ROW) {
            rows = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return rows;
}

// The embedded backend behind a switch, with an account signed in.
class DurableWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
        cloud = std::make_unique<cloud_test::EmbeddedCloud>(dataDir.Path(), queue);
        auto task =
            cloud->auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(), "secret-1");
        ASSERT_TRUE(Wait(queue, task));
        ASSERT_FALSE(task.IsFaulted()) << task.Exception().FullDescription();
        uid = task.Result().User->UserId();
        root = "users/" + uid;
    }
    void TearDown() override {
        cloud->network->Release();
        cloud.reset();
        engine::Log::StopCapture();
    }
    services::CloudDatabase& Db() { return *cloud->database; }
    std::filesystem::path Journal() const { return dataDir / "pending.db"; }

    testing_support::TempDir dataDir;
    engine::MainThreadQueue queue;
    std::unique_ptr<cloud_test::EmbeddedCloud> cloud;
    std::string uid;
    std::string root;
};

// The backend is busy with an earlier call that does not end (a frozen server): a write made
// meanwhile is committed to the journal by the time the call that makes it returns.
TEST_F(DurableWritesTest, AWriteIsCommittedBeforeTheCallReturnsWhileTheBackendHangs) {
    cloud->network->Hold();
    std::optional<services::ReadAnswer> read;
    Db().Get(root + "/data", [&](const services::ReadAnswer& a) { read = a; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return cloud->network->reads > 0; }));
    for (int i = 0; i < 20; ++i) {
        const std::string path = root + "/data/v" + std::to_string(i);
        Db().Set(path, std::to_string(i), {});
        EXPECT_EQ(JournalRows(Journal(), path), 1) << path;
    }
    cloud->network->Release();
    ASSERT_TRUE(PumpUntil(queue, [&] { return read && Db().PendingCount(uid) == 0; }));
    EXPECT_EQ(ReadNow(queue, Db(), root + "/data/v19").Snapshot.GetRawJsonValue(), "19");
}

// A write the database would refuse is refused at once with the database's error code, and
// takes nothing with it: the earlier pending write at a path it covers still arrives.
TEST_F(DurableWritesTest, AWriteTheDatabaseWouldRefuseIsRefusedAtOnceAndSupersedesNothing) {
    std::string deep = R"({"a":)";
    std::string deepEnd = "}";
    for (int i = 0; i < 40; ++i) {
        deep += R"({"a":)";
        deepEnd += "}";
    }
    deep += "1" + deepEnd;
    struct Case {
        std::string path;
        std::string json;
        std::string code;
    };
    const Case cases[] = {
        {"/a", R"({"b c":1})", "BAD_PATH"},
        {"", R"({"b c":1})", "BAD_PATH"},
        {"/a", "\"" + std::string((1 << 20) + 1, 'x') + "\"", "TOO_LARGE"},
        {"/a", deep, "BAD_JSON"},
        {"/a b", "1", "BAD_PATH"},
        {"/../other", "1", "BAD_PATH"},
    };
    cloud->network->writesFail = true;  // the server is down: writes wait in the journal
    ASSERT_EQ(WriteNow(queue, Db(), root + "/a/b", "1").state, WriteAnswer::State::Pending);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " = " + c.json.substr(0, 40));
        auto answer = WriteNow(queue, Db(), root + c.path, c.json);
        EXPECT_EQ(answer.state, WriteAnswer::State::Rejected);
        EXPECT_EQ(answer.Code, c.code) << answer.Error;
        EXPECT_EQ(Db().PendingCount(uid), 1);
    }
    auto outside = WriteNow(queue, Db(), "users/someone-else/a", "1");
    EXPECT_EQ(outside.Code, "FORBIDDEN");
    cloud->network->writesFail = false;
    ASSERT_TRUE(PumpUntil(queue, [&] { return Db().PendingCount(uid) == 0; }));
    EXPECT_EQ(ReadNow(queue, Db(), root + "/a/b").Snapshot.GetRawJsonValue(), "1");
}

// Another connection holding the journal's write lock for a moment is waited for: no write is
// refused for contention.
TEST_F(DurableWritesTest, AnotherConnectionHoldingTheJournalIsWaitedFor) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Journal().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread holder([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto answer = WriteNow(queue, Db(), root + "/data/cards", "3");
    holder.join();
    sqlite3_close(other);
    EXPECT_TRUE(answer.Stored()) << answer.Error;
}

}  // namespace
