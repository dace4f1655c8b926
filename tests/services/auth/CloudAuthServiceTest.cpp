/*
 * Takes the account service through sign-up, sign-in, token refresh, restart, sign-out and
 * deletion, once over the in-process core and once over a server process. The fixture's Open()
 * builds the client on a data directory that outlives it, so a second call plays the next start of
 * the game with whatever the remember file holds. StateChanged notifications arrive through the
 * fixture's queue, so a test has to pump it before it can count them. Two tests at the end do
 * without the fixture: one signs in to a stopped server, the other checks which backend values the
 * factory accepts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using cloud_test::PumpUntil;
using cloud_test::Wait;
using services::AuthErrorCode;

// The test parameter. It decides whether SetUp starts a server, which value the factory gets and
// which remember file is looked at.
enum class Kind { Embedded, Http };

// A missing file reads as an empty string, which json::parse then rejects by throwing, so a test
// that expects a remember file fails when there is none.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Follows two inner links and takes the number found there. A shorter chain gives nullopt, which
// equals no int, so the caller's EXPECT_EQ fails instead of following a null pointer.
std::optional<int> ServiceCode(const services::Failure& failure) {
    if (failure.inner && failure.inner->inner) {
        return failure.inner->inner->errorCode;
    }
    return std::nullopt;
}

// The account service as the game builds it, over the in-process core or a real server process.
class CloudAuthServiceTest : public ::testing::TestWithParam<Kind> {
protected:
    // The server has to be up before Open(), because CloudValue() asks it for its URL. Log capture
    // starts before both, so that it also covers what they write.
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
        if (GetParam() == Kind::Http) {
            server = std::make_unique<cloud_test::CloudServerProcess>(serverDir.Path());
            ASSERT_TRUE(server->Start());
        }
        Open();
    }
    void TearDown() override {
        // Lets the client go while the server and the queue still exist and the log is still being
        // captured.
        cloudServices = {};
        engine::Log::StopCapture();
    }

    std::string CloudValue() const { return GetParam() == Kind::Http ? server->Url() : "embedded"; }
    // Has to name the same file as the service does: the tests read it, put it back and expect it
    // to disappear.
    std::filesystem::path RememberFile() const {
        return dataDir /
               (GetParam() == Kind::Http ? "account-remote.json" : "account-embedded.json");
    }

    // (Re)starts the client side, as a new run of the game would.
    void Open() {
        // Drops the old client before the new one is built, so that two of them do not work on the
        // same data directory at once.
        cloudServices = {};
        auto made = services::MakeCloudServices(CloudValue(), dataDir.Path(), queue);
        ASSERT_TRUE(made.Ok()) << made.Message();
        cloudServices = made.Value();
        // Reset here so that the count belongs to the new client alone. Subscribing after the
        // restore is early enough, because its notification waits in the queue until a test pumps
        // it.
        stateChanges = 0;
        subscription = cloudServices.auth->StateChanged.Subscribe([this] { ++stateChanges; });
    }

    services::AuthService& Auth() { return *cloudServices.auth; }

    // Uses EXPECT because ASSERT needs a function that returns void. The task comes back even when
    // it faulted, so each caller checks IsFaulted() before it uses the result.
    services::Task<services::SignInResult> SignUp(const std::string& email,
                                                  const std::string& password = "secret-1") {
        auto task = Auth().CreateUserWithEmailAndPasswordAsync(email, password);
        EXPECT_TRUE(Wait(queue, task));
        return task;
    }

    // Members are destroyed from the bottom up: the subscription and the services go before the
    // queue, then the server, and the directories last.
    testing_support::TempDir dataDir;
    testing_support::TempDir serverDir;
    std::unique_ptr<cloud_test::CloudServerProcess> server;
    engine::MainThreadQueue queue;
    services::CloudServices cloudServices;
    engine::Subscription subscription;
    int stateChanges = 0;
};

TEST_P(CloudAuthServiceTest, SignUpSignsInRemembersPrivatelyAndNeverLogsSecrets) {
    auto task = SignUp(cloud_test::NewEmail());
    ASSERT_FALSE(task.IsFaulted()) << task.Exception().FullDescription();
    auto user = task.Result().User;
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->UserId().empty());
    EXPECT_FALSE(user->DisplayName().has_value());
    EXPECT_TRUE(user->IsValid());
    EXPECT_EQ(Auth().CurrentUser(), user);

    // The notification comes through the main thread's queue.
    ASSERT_TRUE(PumpUntil(queue, [&] { return stateChanges == 1; }));

    // Forces a refresh, so the log searched below covers a token exchange as well as the sign-up,
    // and the file read below holds the token that came out of it.
    auto token = user->TokenAsync(true);
    ASSERT_TRUE(Wait(queue, token));
    ASSERT_FALSE(token.IsFaulted()) << token.Exception().FullDescription();
    EXPECT_FALSE(token.Result().empty());

    struct stat info {};
    ASSERT_EQ(::stat(RememberFile().c_str(), &info), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives nobody else
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    auto remembered = nlohmann::json::parse(ReadFile(RememberFile()));
    EXPECT_EQ(remembered["uid"], user->UserId());
    std::string refreshToken = remembered["refreshToken"];
    EXPECT_FALSE(refreshToken.empty());

    std::string log = engine::Log::Captured();
    EXPECT_EQ(log.find(refreshToken), std::string::npos);
    EXPECT_EQ(log.find(token.Result()), std::string::npos);
}

TEST_P(CloudAuthServiceTest, FailuresCarryTheServiceErrorNumberTwoLevelsDown) {
    const std::string taken = cloud_test::NewEmail();
    // Creates the account that the "address taken" and "wrong password" cases rely on. The
    // sign-out after it is needed for the check in the loop that there is no current user.
    ASSERT_FALSE(SignUp(taken).IsFaulted());
    Auth().SignOut();

    struct Case {
        const char* what;
        // True tries a sign-up, false a sign-in.
        bool create;
        std::string email;
        std::string password;
        AuthErrorCode expected;
    };
    const Case cases[] = {
        {"address taken", true, taken, "another-1", AuthErrorCode::EmailAlreadyInUse},
        {"wrong password", false, taken, "not-the-password", AuthErrorCode::WrongPassword},
        {"unknown account", false, cloud_test::NewEmail(), "secret-1", AuthErrorCode::UserNotFound},
        {"weak password", true, cloud_test::NewEmail(), "123", AuthErrorCode::WeakPassword},
        {"invalid address", true, "not-an-address", "secret-1", AuthErrorCode::InvalidEmail},
        {"no address", true, "", "secret-1", AuthErrorCode::MissingEmail},
        {"no password", false, taken, "", AuthErrorCode::MissingPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto task = c.create ? Auth().CreateUserWithEmailAndPasswordAsync(c.email, c.password)
                             : Auth().SignInWithEmailAndPasswordAsync(c.email, c.password);
        ASSERT_TRUE(Wait(queue, task));
        ASSERT_TRUE(task.IsFaulted());
        EXPECT_EQ(ServiceCode(task.Exception()), static_cast<int>(c.expected))
            << task.Exception().FullDescription();
        // A failed attempt must not leave anyone signed in, and the next case starts from that
        // state.
        EXPECT_EQ(Auth().CurrentUser(), nullptr);
    }
}

TEST_P(CloudAuthServiceTest, TheRememberedUserIsRestoredAtTheNextStartUntilSignOut) {
    auto signedUp = SignUp(cloud_test::NewEmail());
    ASSERT_FALSE(signedUp.IsFaulted());
    const std::string uid = signedUp.Result().User->UserId();
    // Read before Open(), because the forced refresh further down replaces the token in the file.
    const std::string firstRefresh =
        nlohmann::json::parse(ReadFile(RememberFile()))["refreshToken"];

    Open();
    auto restored = Auth().CurrentUser();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->UserId(), uid);
    // The user is there as soon as Open() returns, but the notification is still queued: the count
    // is 0 here and reaches 1 once the queue is pumped.
    EXPECT_EQ(stateChanges, 0);
    ASSERT_TRUE(PumpUntil(queue, [&] { return stateChanges == 1; }));

    auto token = restored->TokenAsync(true);
    ASSERT_TRUE(Wait(queue, token));
    ASSERT_FALSE(token.IsFaulted()) << token.Exception().FullDescription();
    // Refresh tokens are single-use: the file now holds the new one.
    EXPECT_NE(nlohmann::json::parse(ReadFile(RememberFile()))["refreshToken"], firstRefresh);

    // The cleared user, the invalid handle and the removed file are all checked before the queue
    // is pumped, so sign-out must do these at once. Only the notification comes later.
    Auth().SignOut();
    EXPECT_EQ(Auth().CurrentUser(), nullptr);
    EXPECT_FALSE(restored->IsValid());
    EXPECT_FALSE(std::filesystem::exists(RememberFile()));
    // Two since Open(): one for the restored user and one for the sign-out.
    ASSERT_TRUE(PumpUntil(queue, [&] { return stateChanges == 2; }));

    Open();
    EXPECT_EQ(Auth().CurrentUser(), nullptr);
}

TEST_P(CloudAuthServiceTest, DeletionSignsOutAtOnceAndRemovesTheAccountWithItsTree) {
    const std::string email = cloud_test::NewEmail();
    auto signedUp = SignUp(email);
    ASSERT_FALSE(signedUp.IsFaulted());
    auto user = signedUp.Result().User;
    auto& database = *cloudServices.database;
    ASSERT_TRUE(
        cloud_test::WriteNow(queue, database, "users/" + user->UserId() + "/data/diamonds", "5")
            .Stored());

    // The checks up to Wait run without pumping the queue, so the local sign-out may not depend on
    // the backend's answer being delivered.
    auto deletion = user->DeleteAsync();
    EXPECT_EQ(Auth().CurrentUser(), nullptr);
    EXPECT_FALSE(user->IsValid());
    ASSERT_TRUE(Wait(queue, deletion));
    ASSERT_FALSE(deletion.IsFaulted()) << deletion.Exception().FullDescription();

    // "secret-1" is SignUp's default password and so was the right one for this account. Only the
    // missing account can explain the failure.
    auto again = Auth().SignInWithEmailAndPasswordAsync(email, "secret-1");
    ASSERT_TRUE(Wait(queue, again));
    ASSERT_TRUE(again.IsFaulted());
    EXPECT_EQ(ServiceCode(again.Exception()), static_cast<int>(AuthErrorCode::UserNotFound));

    // A new account with the same address starts with an empty tree.
    auto fresh = SignUp(email);
    ASSERT_FALSE(fresh.IsFaulted());
    auto read = cloud_test::ReadNow(queue, database, "users/" + fresh.Result().User->UserId());
    ASSERT_FALSE(read.IsFaulted) << read.Error;
    EXPECT_FALSE(read.Snapshot.Exists());
}

TEST_P(CloudAuthServiceTest, ARememberedSessionThatTheBackendRejectsSignsOut) {
    auto signedUp = SignUp(cloud_test::NewEmail());
    ASSERT_FALSE(signedUp.IsFaulted());
    // Kept as raw text before the deletion, so that the very same session can be put back
    // afterwards.
    const std::string stale = ReadFile(RememberFile());
    auto deletion = signedUp.Result().User->DeleteAsync();
    ASSERT_TRUE(Wait(queue, deletion));
    ASSERT_FALSE(deletion.IsFaulted());

    // The next start finds the file of an account that no longer exists.
    std::ofstream(RememberFile()) << stale;
    Open();
    // A remembered user is taken from the file without a check by the backend, so it is present
    // here even though the account is gone. The forced refresh brings the rejection, which must
    // sign the user out and remove the file.
    auto restored = Auth().CurrentUser();
    ASSERT_TRUE(restored);
    auto token = restored->TokenAsync(true);
    ASSERT_TRUE(Wait(queue, token));
    EXPECT_TRUE(token.IsFaulted());
    EXPECT_EQ(Auth().CurrentUser(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(RememberFile()));
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudAuthServiceTest,
                         ::testing::Values(Kind::Embedded, Kind::Http), [](const auto& info) {
                             // Becomes the last part of the test name, so a run can be filtered by
                             // "/Http" or "/Embedded".
                             return info.param == Kind::Http ? "Http" : "Embedded";
                         });

TEST(CloudAuthServiceHttp, AServerThatIsDownGivesANetworkFailure) {
    testing_support::TempDir dataDir;
    testing_support::TempDir serverDir;
    engine::MainThreadQueue queue;
    cloud_test::CloudServerProcess server(serverDir.Path());
    ASSERT_TRUE(server.Start());
    std::string url = server.Url();
    // Starting and then stopping a real server leaves a well-formed URL whose port no longer
    // answers, so the failure comes from the connection and not from the address.
    server.Stop();
    auto made = services::MakeCloudServices(url, dataDir.Path(), queue);
    ASSERT_TRUE(made.Ok());
    auto task =
        made.Value().auth->SignInWithEmailAndPasswordAsync(cloud_test::NewEmail(), "secret-1");
    ASSERT_TRUE(Wait(queue, task));
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(ServiceCode(task.Exception()), static_cast<int>(AuthErrorCode::NetworkRequestFailed));
}

TEST(CloudServicesFactory, OffGivesNoServicesAndAnUnknownValueIsAnError) {
    testing_support::TempDir dataDir;
    engine::MainThreadQueue queue;
    // "off" is a valid choice: the result is Ok and holds services that report themselves as not
    // enabled, unlike the errors below.
    auto off = services::MakeCloudServices("off", dataDir.Path(), queue);
    ASSERT_TRUE(off.Ok());
    EXPECT_FALSE(off.Value().Enabled());
    // Unknown words, other schemes and an http or https URL without a host are refused when the
    // services are made, not at the first request.
    for (const char* bad : {"", "cloud", "ftp://example.com", "http://", "https://"}) {
        EXPECT_FALSE(services::MakeCloudServices(bad, dataDir.Path(), queue).Ok()) << bad;
    }
}

}  // namespace
