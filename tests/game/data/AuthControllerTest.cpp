/*
 * Drives the account controller frame by frame against an embedded backend and checks what the
 * request's callback gets, what OnCompleteLogin subscribers get, and in which order. Boot creates
 * the controllers and starts recording announcements, so a test that needs a clean record runs a
 * few frames and clears the list first. Backend answers come from other threads, so tests wait for
 * a condition with FramesUntil and use fixed frame counts to show that nothing more arrives. Two
 * tests do without the fixture: one maps service failures to player messages, the other runs the
 * controllers with no cloud services provided.
 */
#include <fstream>
#include <sstream>

#include "tests/game/data/CloudControllersFixture.h"

namespace {

using data_test::CloudControllersTest;
using talebound::AuthController;
using talebound::AuthMessageData;
using talebound::AuthUserData;

// Success is false here although playing without an account is a normal outcome, so tests compare
// the whole value and not just the flag.
const AuthMessageData kAutonomic{"No login Data. Autonomic mode", false};

TEST_F(CloudControllersTest,
       WithoutARememberedUserItIsLoadedAtOnceAndAnnouncesAutonomicModeOneFrameLater) {
    Boot();
    EXPECT_TRUE(Auth().IsLoaded());
    EXPECT_FALSE(Auth().IsLoggin());
    EXPECT_TRUE(announcements.empty());
    // Boot subscribes after Init has run and still catches the announcement, because it is raised
    // in a later frame. The second frame shows that it is not repeated.
    harness.Frames(1);
    harness.Frames(1);
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].message, kAutonomic);
    EXPECT_FALSE(announcements[0].user.has_value());
    // Fields stay unset until a sign-in completes.
    EXPECT_EQ(Auth().AuthUserData, AuthUserData{});
}

TEST_F(CloudControllersTest, ASignUpCallsBackFirstAndAnnouncesTheAccountOnceItsTokenHasArrived) {
    Boot();
    harness.Frames(2);
    announcements.clear();
    // Both the callback and the subscriber append here, so the vector records which of them ran
    // first.
    std::vector<std::string> order;
    std::optional<AuthMessageData> answer;
    auto sub = Auth().OnCompleteLogin.Subscribe(
        [&](const AuthMessageData&, const std::optional<AuthUserData>&) {
            order.push_back("announced");
        });
    Auth().CreateEmailUser(cloud_test::NewEmail(), "secret-1", [&](const AuthMessageData& a) {
        answer = a;
        order.push_back("callback");
    });
    ASSERT_TRUE(FramesUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "announced"}));
    EXPECT_EQ(*answer, (AuthMessageData{"Аккаунт создан", true}));

    ASSERT_EQ(announcements.size(), 1u);
    // The ID comes from the service itself, so the checks below do not compare the controller's
    // data with itself.
    const std::string uid = cloud->auth->CurrentUser()->UserId();
    // The two messages differ: the callback hears that the account was created, the announcement
    // that this user has signed in.
    EXPECT_EQ(announcements[0].message, (AuthMessageData{"Успешно зашёл " + uid, true}));
    ASSERT_TRUE(announcements[0].user.has_value());
    // A sign-up passes only an email and a password, so a new account is announced with this name.
    EXPECT_EQ(announcements[0].user->Name, "no name");
    EXPECT_EQ(announcements[0].user->ID, uid);
    EXPECT_FALSE(announcements[0].user->Token.empty());
    EXPECT_EQ(Auth().AuthUserData, *announcements[0].user);
    EXPECT_TRUE(Auth().IsLoggin());
    EXPECT_TRUE(Auth().IsLoaded());

    const std::string log = harness.LogText();
    EXPECT_NE(log.find("Begin sign in"), std::string::npos);
    EXPECT_NE(log.find("Аккаунт создан:  (" + uid + ")"), std::string::npos);
    EXPECT_NE(log.find("Sign in Аккаунт создан"), std::string::npos);
    // The token must never reach the log. An empty token would be found at position 0 and fail
    // here, so this cannot pass for lack of a token.
    EXPECT_EQ(log.find(Auth().AuthUserData.Token), std::string::npos);
}

TEST_F(CloudControllersTest, FailedSignInsReachOnlyTheCallbackWithThePlayersMessage) {
    const std::string email = cloud_test::NewEmail();
    Boot();
    harness.Frames(2);
    // The account has to exist with the password "secret-1"; otherwise the first case below would
    // report a missing account instead of a wrong password.
    SignUp(email);
    Auth().SighOut();
    // Lets the sign-out's own announcement arrive before the list is cleared, so the final
    // emptiness check concerns the failures alone.
    harness.Frames(2);
    announcements.clear();

    struct Case {
        std::string email;
        std::string password;
        std::string message;
    };
    const Case cases[] = {
        {email, "wrong-password", "Неверный пароль"},
        {cloud_test::NewEmail(), "secret-1", "Не найден аккаунт"},
        {"", "secret-1", "Отсутствует электронная почта"},
        {email, "", "Отсутствует пароль"},
        {"no-at-sign", "secret-1", "Неверная почта"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::optional<AuthMessageData> answer;
        Auth().SignInEmailUser(c.email, c.password, [&](const AuthMessageData& a) { answer = a; });
        // Each answer is awaited before the next request is made, because a newer sign-in silences
        // the callback of one still running.
        ASSERT_TRUE(FramesUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, (AuthMessageData{c.message, false}));
        EXPECT_FALSE(Auth().IsLoggin());
    }
    // Sign-ups fail by the same route: this email was registered above, and the next password has
    // five characters where the accepted "secret-1" has eight.
    std::optional<AuthMessageData> taken;
    Auth().CreateEmailUser(email, "secret-1", [&](const AuthMessageData& a) { taken = a; });
    ASSERT_TRUE(FramesUntil([&] { return taken.has_value(); }));
    EXPECT_EQ(taken->Message, "Учетная запись с таким адресом электронной почты уже существует");
    std::optional<AuthMessageData> weak;
    Auth().CreateEmailUser(cloud_test::NewEmail(), "12345",
                           [&](const AuthMessageData& a) { weak = a; });
    ASSERT_TRUE(FramesUntil([&] { return weak.has_value(); }));
    EXPECT_EQ(weak->Message, "Слабый пароль");

    // A few extra frames give a late announcement time to show up. The list was cleared before the
    // first case, so it covers all seven failures.
    harness.Frames(3);
    EXPECT_TRUE(announcements.empty());
}

TEST_F(CloudControllersTest, OfTwoQuickSignInsOnlyTheSecondCallsBack) {
    const std::string email = cloud_test::NewEmail();
    Boot();
    harness.Frames(2);
    SignUp(email);
    Auth().SighOut();
    harness.Frames(2);

    int firstCalls = 0;
    std::optional<AuthMessageData> second;
    // No frame runs between the two calls, so the first request is still open when the second
    // replaces it. Its password is wrong, so a mixed-up answer would also show in the success
    // check below.
    Auth().SignInEmailUser(email, "wrong-password", [&](const AuthMessageData&) { ++firstCalls; });
    Auth().SignInEmailUser(email, "secret-1", [&](const AuthMessageData& a) { second = a; });
    // The callback comes before the sign-in is announced, so having the answer alone does not mean
    // that the account state has settled.
    ASSERT_TRUE(FramesUntil([&] { return second.has_value() && Auth().IsLoggin(); }));
    // Gives the replaced request time to answer late; its callback must stay silent even then.
    harness.Frames(5);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_TRUE(second->Success);
}

TEST_F(CloudControllersTest, ARememberedUserIsRestoredBeforeTheControllerCountsAsLoaded) {
    // The account is made through the service directly, before any controller exists, which leaves
    // a signed-in user for Boot to find.
    auto task =
        cloud->auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(), "secret-1");
    ASSERT_TRUE(cloud_test::Wait(Engine().MainQueue(), task));
    const std::string uid = task.Result().User->UserId();
    // Nothing has drained the queue yet: the restored user's notification is still to come.
    Boot();
    EXPECT_FALSE(Auth().IsLoaded());
    EXPECT_FALSE(Auth().IsLoggin());
    ASSERT_TRUE(FramesUntil([&] { return Auth().IsLoaded(); }));
    // Exactly one announcement, and a successful one: autonomic mode is not announced first while
    // the user is being restored.
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_TRUE(announcements[0].message.Success);
    EXPECT_EQ(Auth().AuthUserData.ID, uid);
    EXPECT_TRUE(Auth().IsLoggin());
}

TEST_F(CloudControllersTest, ARememberedUserIsRestoredWhenItsNotificationCameBeforeTheController) {
    auto task =
        cloud->auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(), "secret-1");
    ASSERT_TRUE(cloud_test::Wait(Engine().MainQueue(), task));
    // Let every notification of the service be delivered to nobody before the controller exists.
    harness.Advance(0.5);
    Boot();
    // No notification is left to wait for, so the controller has to notice the signed-in user by
    // itself and still count as not loaded until the restore is done.
    EXPECT_FALSE(Auth().IsLoaded());
    ASSERT_TRUE(FramesUntil([&] { return Auth().IsLoaded(); }));
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_TRUE(announcements[0].message.Success);
    EXPECT_TRUE(Auth().IsLoggin());
}

TEST_F(CloudControllersTest, ASessionTheBackendNoLongerKnowsEndsSignedInWithoutDataThenAutonomic) {
    auto task =
        cloud->auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(), "secret-1");
    ASSERT_TRUE(cloud_test::Wait(Engine().MainQueue(), task));
    const auto file = harness.DataDir() / "client" / "account.json";
    std::stringstream remembered;
    // The session file is copied while the account still exists, so that it can be put back after
    // the deletion.
    remembered << std::ifstream(file).rdbuf();
    auto deletion = task.Result().User->DeleteAsync();
    ASSERT_TRUE(cloud_test::Wait(Engine().MainQueue(), deletion));
    // The next start of the game finds a session whose account is gone.
    auto* provided = Engine().Find<services::CloudServices>();
    // The engine's CloudServices holds its own references to both services. They are released
    // before the cloud is reset, or the old client would live on beside the new one.
    provided->auth.reset();
    provided->database.reset();
    cloud.reset();
    std::ofstream(file) << remembered.str();
    // The client directory is the same, so the new client starts from the file just restored. The
    // temporary stream was closed at the end of its statement, so the content is already on disk.
    cloud = std::make_unique<cloud_test::EmbeddedCloud>(harness.DataDir() / "client",
                                                        Engine().MainQueue());
    Engine().Provide(std::make_unique<services::CloudServices>(
        services::CloudServices{cloud->auth, cloud->database}));

    Boot();
    EXPECT_FALSE(Auth().IsLoaded());
    ASSERT_TRUE(FramesUntil([&] { return Auth().IsLoaded(); }));
    ASSERT_EQ(announcements.size(), 1u);
    // By the time the controller counts as loaded, only the failed restore has been announced,
    // without user data.
    EXPECT_EQ(announcements[0].message,
              (AuthMessageData{"Не удалось войти в аккаунт (возможно удален)", false}));
    EXPECT_FALSE(announcements[0].user.has_value());
    EXPECT_FALSE(Auth().IsLoggin());
    // The database controller reloads from the preference store.
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    // No "diamonds" key was ever stored, so the preference store yields the default of 100.
    EXPECT_EQ(Db().DiamondHandler().Value(), 100);
}

TEST_F(CloudControllersTest, SignOutEmptiesTheUserDataAndAnnouncesAutonomicModeNextFrame) {
    Boot();
    harness.Frames(2);
    const std::string uid = SignUp(cloud_test::NewEmail());
    announcements.clear();
    Auth().SighOut();
    // No frame has run since the sign-out: the data is emptied within the call, while the
    // announcement waits for a later frame.
    EXPECT_EQ(Auth().AuthUserData, AuthUserData::Empty());
    // "none" marks the absence of a user, unlike the "no name" of a signed-in account.
    EXPECT_EQ(Auth().AuthUserData.Name, "none");
    EXPECT_FALSE(Auth().IsLoggin());
    EXPECT_TRUE(announcements.empty());
    harness.Frames(2);
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].message, kAutonomic);
    EXPECT_NE(harness.LogText().find("Signed out " + uid), std::string::npos);
}

TEST_F(CloudControllersTest, DeletingTheAccountRemovesItsTreeFirstThenTheAccount) {
    Boot();
    harness.Frames(2);
    int deletions = 0;
    auto onDelete = Auth().OnDeleteAccount.Subscribe([&] { ++deletions; });
    // Without an account nothing happens.
    Auth().DeleteAccount();
    harness.Frames(3);
    EXPECT_EQ(deletions, 0);
    // The one announcement is the start-up one; the refused deletion added nothing.
    EXPECT_EQ(announcements.size(), 1u);

    const std::string email = cloud_test::NewEmail();
    const std::string uid = SignUp(email);
    ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    announcements.clear();
    // Sampled inside the handler, since after DeleteAccount returns the user data is already empty
    // and the order could no longer be seen.
    bool signedInWhenAsked = false;
    auto whileSignedIn =
        Auth().OnDeleteAccount.Subscribe([&] { signedInWhenAsked = Auth().IsLoggin(); });
    Auth().DeleteAccount();
    // The event is raised within the call, before any frame runs.
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(signedInWhenAsked);
    EXPECT_EQ(Auth().AuthUserData, AuthUserData::Empty());
    ASSERT_TRUE(FramesUntil([&] { return announcements.size() == 1; }));
    EXPECT_EQ(announcements[0].message, kAutonomic);

    // Signing in with the right password tells a deleted account from one that was merely signed
    // out.
    std::optional<AuthMessageData> again;
    Auth().SignInEmailUser(email, "secret-1", [&](const AuthMessageData& a) { again = a; });
    ASSERT_TRUE(FramesUntil([&] { return again.has_value(); }));
    EXPECT_EQ(again->Message, "Не найден аккаунт");
}

TEST(AuthControllerMessages, AFailureWithoutAServiceErrorNumberGivesItsFullDescription) {
    // Wrap places the given failure below two outer levels, and the description joins all three
    // from the outside in.
    services::Failure plain =
        services::Failure::Wrap("Sign-in failed", {"connection reset", std::nullopt, {}});
    EXPECT_EQ(AuthController::GetErrorMessage(plain),
              "One or more errors occurred. ---> Sign-in failed ---> connection reset");
    services::Failure coded = services::Failure::Wrap("Sign-in failed", {"bad password", 12, {}});
    EXPECT_EQ(AuthController::GetErrorMessage(coded), "Неверный пароль");
    // A number one level too high is not the service's own error.
    services::Failure shallow{"outer", 12, {}};
    EXPECT_EQ(AuthController::GetErrorMessage(shallow), "outer (error 12)");
    EXPECT_EQ(AuthController::GetErrorMessage(6),
              "Учетная запись уже существует с другими учетными данными");
    // 7 and 13 directly follow the known numbers 6 and 12, so the fallback is checked right beside
    // real entries.
    for (int unknown : {0, 1, 2, 7, 13, 99}) {
        EXPECT_EQ(AuthController::GetErrorMessage(unknown), "Ошибка") << unknown;
    }
}

}  // namespace

namespace {

// With --cloud off the engine has no cloud services: the player always plays autonomic.
TEST(FirebaseControllerWithoutCloud, PlaysAutonomicAndRefusesSignInWithAMessage) {
    testing_support::EngineHarness harness;
    // Only the preference store is provided. With no CloudServices in the engine, Init has to
    // build both controllers without a cloud.
    auto store = engine::PreferenceStore::Open(harness.DataDir());
    ASSERT_TRUE(store.Ok());
    auto& preferences = harness.Engine().Provide(std::move(store).Value());
    ASSERT_TRUE(preferences.SetInt("cards", 4));
    auto& node = harness.Engine().CreateRoot("FirebaseController");
    auto& firebase = node.AddComponent<talebound::FirebaseController>();
    firebase.Init();
    EXPECT_TRUE(node.SurvivesSceneLoad());
    int announced = 0;
    auto sub = firebase.Auth->OnCompleteLogin.Subscribe(
        [&](const AuthMessageData& m, const std::optional<AuthUserData>&) {
            // The comparison adds one for an autonomic announcement and zero for anything else.
            announced += m == kAutonomic;
        });
    EXPECT_TRUE(firebase.Auth->IsLoaded());
    ASSERT_TRUE(harness.AdvanceUntil([&] { return firebase.DataBase->IsLoaded(); }, 1.0));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(firebase.DataBase->CardHandler().Value(), 4);

    std::optional<AuthMessageData> answer;
    firebase.Auth->SignInEmailUser("player@example.com", "secret-1",
                                   [&](const AuthMessageData& a) { answer = a; });
    // No frame has run since the request: without a cloud the callback is called before
    // SignInEmailUser returns.
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->Success);
    EXPECT_NE(answer->Message.find("The cloud is switched off"), std::string::npos);
    firebase.Auth->DeleteAccount();
    firebase.Auth->SighOut();
    harness.Frames(2);
    // One from start-up and one from the sign-out; DeleteAccount without an account announces
    // nothing.
    EXPECT_EQ(announced, 2);  // sign-out still announces autonomic mode
    // DeleteAccount without an account also leaves the stored values alone.
    EXPECT_EQ(preferences.GetInt("cards"), 4);
}

}  // namespace
