#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>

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

// The game against a real server process that goes away and comes back.
class PendingDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
        server = std::make_unique<cloud_test::CloudServerProcess>(serverDir.Path());
        ASSERT_TRUE(server->Start());
        port = server->Port();
        OpenClient();
        email = cloud_test::NewEmail();
        auto task = cloudServices.auth->CreateUserWithEmailAndPasswordAsync(email, "secret-1");
        ASSERT_TRUE(Wait(queue, task));
        ASSERT_FALSE(task.IsFaulted()) << task.Exception().FullDescription();
        uid = task.Result().User->UserId();
        root = "users/" + uid;
    }
    void TearDown() override {
        cloudServices = {};
        if (HasFailure()) {
            std::cerr << "log:\n" << engine::Log::Captured() << "\n";
        }
        engine::Log::StopCapture();
    }
    void OpenClient() {
        cloudServices = {};
        auto made = services::MakeCloudServices(server->Url(), dataDir.Path(), queue);
        ASSERT_TRUE(made.Ok()) << made.Message();
        cloudServices = made.Value();
    }
    services::CloudDatabase& Db() {
        return static_cast<services::CloudDatabase&>(*cloudServices.database);
    }
    // What the server holds, read by a second client that has no pending writes of its own.
    Json ServerTree() {
        testing_support::TempDir otherDir;
        auto other = services::MakeCloudServices(server->Url(), otherDir.Path(), queue);
        EXPECT_TRUE(other.Ok());
        auto signIn = other.Value().auth->SignInWithEmailAndPasswordAsync(email, "secret-1");
        EXPECT_TRUE(Wait(queue, signIn));
        EXPECT_FALSE(signIn.IsFaulted());
        auto read = ReadNow(queue, *other.Value().database, root);
        EXPECT_FALSE(read.IsFaulted) << read.Error;
        return read.Snapshot.Json();
    }

    testing_support::TempDir dataDir;
    testing_support::TempDir serverDir;
    std::unique_ptr<cloud_test::CloudServerProcess> server;
    int port = 0;
    engine::MainThreadQueue queue;
    services::CloudServices cloudServices;
    std::string email;
    std::string uid;
    std::string root;
};

TEST_F(PendingDeliveryTest, WritesMadeWhileTheServerIsDownArriveInOrderOnceItIsBack) {
    ASSERT_TRUE(WriteNow(queue, Db(), root + "/q/z", "9").Stored());
    ASSERT_TRUE(WriteNow(queue, Db(), root + "/keep", "1").Stored());
    server->Stop();

    const std::pair<const char*, const char*> writes[] = {
        {"/x", R"({"c":2})"}, {"/x/b", "1"},               // order matters: b must survive
        {"/p", "1"},          {"/p", "2"},   {"/p", "3"},  // the last one stays
        {"/q/a", "1"},        {"/q/b", "2"},               // removed below
    };
    for (const auto& [path, json] : writes) {
        EXPECT_EQ(WriteNow(queue, Db(), root + path, json).state, WriteAnswer::State::Pending)
            << path;
    }
    std::optional<WriteAnswer> removal;
    Db().GetReference(root + "/q").RemoveValueAsync([&](const WriteAnswer& a) { removal = a; });
    ASSERT_TRUE(PumpUntil(queue, [&] { return removal.has_value(); }));
    EXPECT_EQ(removal->state, WriteAnswer::State::Pending);
    // Each waits: a later write supersedes earlier ones only once the database has taken it.
    EXPECT_EQ(Db().PendingCount(uid), 8);

    ASSERT_TRUE(server->Start(port));
    ASSERT_TRUE(PumpUntil(queue, [&] { return Db().PendingCount(uid) == 0; }));
    Json tree = ServerTree();
    EXPECT_EQ(tree["x"], Json::parse(R"({"b":1,"c":2})"));
    EXPECT_EQ(tree["p"], 3);
    EXPECT_FALSE(tree.contains("q"));
    EXPECT_EQ(tree["keep"], 1);
}

TEST_F(PendingDeliveryTest, PendingWritesSurviveARestartOfTheGame) {
    server->Stop();
    EXPECT_EQ(WriteNow(queue, Db(), root + "/data/diamonds", "250").state,
              WriteAnswer::State::Pending);
    EXPECT_EQ(WriteNow(queue, Db(), root + "/st/data/last_series_num", "3").state,
              WriteAnswer::State::Pending);

    // The game quits while the server is away; the next start finds the writes and the account.
    OpenClient();
    ASSERT_TRUE(server->Start(port));
    ASSERT_TRUE(PumpUntil(queue, [&] { return Db().PendingCount(uid) == 0; }));
    Json tree = ServerTree();
    EXPECT_EQ(tree["data"]["diamonds"], 250);
    EXPECT_EQ(tree["st"]["data"]["last_series_num"], 3);
}

TEST_F(PendingDeliveryTest, AReadSeesTheAccountsOwnPendingWrites) {
    ASSERT_TRUE(WriteNow(queue, Db(), root + "/data", R"({"diamonds":10,"cards":2})").Stored());
    server->Stop();
    EXPECT_EQ(WriteNow(queue, Db(), root + "/data/diamonds", "11").state,
              WriteAnswer::State::Pending);
    // A read that fails says so; it never answers with a stale value as if it were current.
    EXPECT_TRUE(ReadNow(queue, Db(), root + "/data/diamonds").IsFaulted);

    ASSERT_TRUE(server->Start(port));
    auto read = ReadNow(queue, Db(), root + "/data");
    ASSERT_FALSE(read.IsFaulted) << read.Error;
    EXPECT_EQ(read.Snapshot.Child("diamonds").ValueText(), "11");
    EXPECT_EQ(read.Snapshot.Child("cards").ValueText(), "2");
}

TEST_F(PendingDeliveryTest, AnIdTokenTheServerStoppedAcceptingIsRefreshedAndTheWriteGoesThrough) {
    ASSERT_TRUE(WriteNow(queue, Db(), root + "/data/cards", "1").Stored());
    // The server comes back with a new signing key: the client's id token is now refused, while
    // its refresh token, kept in the store, still works.
    server->Stop();
    ASSERT_TRUE(std::filesystem::remove(serverDir / "token-secret"));
    ASSERT_TRUE(server->Start(port));
    EXPECT_TRUE(WriteNow(queue, Db(), root + "/data/cards", "2").Stored());
    auto read = ReadNow(queue, Db(), root + "/data/cards");
    ASSERT_FALSE(read.IsFaulted) << read.Error;
    EXPECT_EQ(read.Snapshot.ValueText(), "2");
}

// With the database cut off but the accounts reachable, as when one request of several fails.
TEST(PendingWritesOfAnAccount, BelongToItAndGoWhenItIsDeleted) {
    engine::Log::SetTerminalOutput(false);
    testing_support::TempDir dir;
    engine::MainThreadQueue queue;
    cloud_test::EmbeddedCloud cloud(dir.Path(), queue);
    const std::string firstEmail = cloud_test::NewEmail();
    auto first = cloud.auth->CreateUserWithEmailAndPasswordAsync(firstEmail, "secret-1");
    ASSERT_TRUE(Wait(queue, first));
    const std::string firstUid = first.Result().User->UserId();
    const std::string firstRoot = "users/" + firstUid;

    cloud.network->writesFail = true;
    EXPECT_EQ(WriteNow(queue, *cloud.database, firstRoot + "/data/cards", "7").state,
              WriteAnswer::State::Pending);
    // Reads still work: the account's own pending write is laid over what is stored.
    auto read = ReadNow(queue, *cloud.database, firstRoot + "/data");
    ASSERT_FALSE(read.IsFaulted) << read.Error;
    EXPECT_EQ(read.Snapshot.Child("cards").ValueText(), "7");

    // Another account signs in: the first one's write waits, and is not sent as the second.
    cloud.auth->SignOut();
    auto second =
        cloud.auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(), "secret-1");
    ASSERT_TRUE(Wait(queue, second));
    cloud.network->writesFail = false;
    const std::string secondRoot = "users/" + second.Result().User->UserId();
    EXPECT_NE(WriteNow(queue, *cloud.database, secondRoot + "/data/cards", "1").state,
              WriteAnswer::State::Rejected);
    const std::string secondUid = second.Result().User->UserId();
    ASSERT_TRUE(PumpUntil(queue, [&] { return cloud.database->PendingCount(secondUid) == 0; }));
    EXPECT_EQ(cloud.database->PendingCount(firstUid), 1);

    // The first account comes back while writes still fail, and is deleted: its write goes too.
    cloud.auth->SignOut();
    cloud.network->writesFail = true;
    auto again = cloud.auth->SignInWithEmailAndPasswordAsync(firstEmail, "secret-1");
    ASSERT_TRUE(Wait(queue, again));
    ASSERT_FALSE(again.IsFaulted());
    EXPECT_EQ(cloud.database->PendingCount(firstUid), 1);
    auto deletion = again.Result().User->DeleteAsync();
    ASSERT_TRUE(Wait(queue, deletion));
    ASSERT_FALSE(deletion.IsFaulted()) << deletion.Exception().FullDescription();
    EXPECT_EQ(cloud.database->PendingCount(firstUid), 0);
}

}  // namespace
