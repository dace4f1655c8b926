/*
 * Drives the sign-in window as a player would, typing into its fields and pressing its buttons,
 * then checks the label, whether the window is open, the account state and the diamonds. The whole
 * suite runs once against an in-process cloud and once against a server process. SetUp puts the
 * cloud services in place first, then the localisation, the account controller and finally the
 * window built from its prefab. Answers arrive over later frames, so the helpers run frames until
 * a visible condition holds, and a counter of login announcements tells a new answer from an old
 * one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/data/FirebaseController.h"
#include "game/menu/MenuPrefabTypes.h"
#include "game/ui/localization/LocalizationPrefabTypes.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/signin/SignInPrefabTypes.h"
#include "game/ui/signin/SignInWindow.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/EngineHarness.h"

namespace signin_test {
namespace {

using talebound::SignInWindow;

enum class Cloud { Embedded, Server };

// The localisation manager is given the table's content and not its path, hence the read here.
std::string ProjectTable() {
    std::ifstream in(std::string(TB_SOURCE_DIR) + "/assets/localization.csv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window built from its prefab over the game's account and database controllers, the real
// preference store and the project's table, against the embedded cloud or a talebound-cloud
// process on 127.0.0.1.
class SignInWindowTest : public ::testing::TestWithParam<Cloud> {
protected:
    // A failed ASSERT leaves SetUp early; the test body is then skipped but TearDown still runs,
    // which is why it checks firebase for null.
    void SetUp() override {
        harness.InstallStandardServices();
        auto& engine = harness.Engine();
        if (GetParam() == Cloud::Server) {
            server = std::make_unique<cloud_test::CloudServerProcess>(serverDir.Path());
            // The server has to be running before the client services are made for its address.
            ASSERT_TRUE(server->Start());
            auto made = services::MakeCloudServices(server->Url(), harness.DataDir() / "client",
                                                    engine.MainQueue());
            ASSERT_TRUE(made.Ok()) << made.Message();
            engine.Provide(std::make_unique<services::CloudServices>(made.Value()));
        } else {
            embedded = std::make_unique<cloud_test::EmbeddedCloud>(harness.DataDir() / "client",
                                                                   engine.MainQueue());
            engine.Provide(std::make_unique<services::CloudServices>(
                services::CloudServices{embedded->auth, embedded->database}));
        }
        // Pins the language before the manager is activated, so the expected texts don't depend on
        // the machine. The hook is shared beyond this fixture, so TearDown clears it.
        talebound::UILocalizationManager::SystemLanguage() = [] { return std::string("en"); };
        auto& localization = engine.CreateRoot("Localization");
        // The node is off while the component is added, so csvFile is already set when activation
        // comes.
        localization.SetActive(false);
        localization.AddComponent<talebound::UILocalizationManager>().csvFile = ProjectTable();
        localization.SetActive(true);

        auto& node = engine.CreateRoot("FirebaseController");
        firebase = &node.AddComponent<talebound::FirebaseController>();
        firebase->Init();
        // Counts announcements whatever they carry, successes and failures alike. The subscription
        // is held in a member so that it lasts as long as the fixture.
        announcementCount = Auth().OnCompleteLogin.Subscribe(
            [this](const talebound::AuthMessageData&,
                   const std::optional<talebound::AuthUserData>&) { ++announcements; });
        // The tests read and write diamonds, so they start only after the stored values have been
        // loaded.
        ASSERT_TRUE(FramesUntil([this] { return firebase->DataBase->IsLoaded(); }));

        engine::ui::UiSystem::Install(engine);
        auto& loader = engine::ui::PrefabLoader::Of(engine);
        // The prefab refers to component types by name, so these are registered before it is
        // instantiated.
        talebound::RegisterLocalizationPrefabTypes(loader);
        talebound::RegisterMenuPrefabTypes(loader);
        talebound::RegisterSignInPrefabTypes(loader);
        auto& canvas = engine.CreateRoot("Canvas");
        canvas.Rect().Stretch();
        auto built = loader.Instantiate("ui/signin/SignInWindow.json", canvas);
        ASSERT_TRUE(built.Ok()) << built.Message();
        window = (*built)->GetComponent<SignInWindow>();
        ASSERT_NE(window, nullptr);
        window->Init(*firebase);
        window->ShowMenu();
        harness.Frames(1);
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "log:\n" << harness.LogText() << "\n";
        }
        talebound::UILocalizationManager::SystemLanguage() = {};
        if (firebase != nullptr) {
            // The controller goes while the harness and the cloud objects still exist; the
            // fixture's members are destroyed only after TearDown.
            harness.Engine().Destroy(firebase->GetNode());
            harness.Frames(1);
        }
    }

    // Runs one frame at a time until done holds. Callers check the result, so a wait that ends
    // without the condition fails the test.
    bool FramesUntil(const std::function<bool()>& done) {
        return cloud_test::StepUntil([this] { harness.Frames(1); }, done);
    }
    talebound::AuthController& Auth() { return *firebase->Auth; }
    talebound::IntegerHandler& Diamonds() { return firebase->DataBase->DiamondHandler(); }
    // Goes through the same manager as the window, so expectations follow the table and needn't
    // repeat its wording.
    static std::string Text(const std::string& key) {
        return talebound::UILocalizationManager::Instance()->Get(key);
    }
    std::string Label() const { return window->errorMessage->GetText(); }

    void Type(const std::string& email, const std::string& password) {
        window->email->SetText(email);
        window->password->SetText(password);
    }
    // Presses a button and runs frames until the label shows an answer, or the account state has
    // settled and every value has been read from the account's store.
    void PressAndWait(engine::ui::Button& button) {
        // Taken before the press, so an answer that arrives inside Press already counts as new.
        size_t before = announcements;
        button.Press();
        EXPECT_TRUE(FramesUntil([&] {
            // A non-empty label ends the wait at once. With an earlier message still showing, this
            // helper therefore works only if the press itself empties the label.
            return !Label().empty() || (announcements > before && firebase->DataBase->IsLoaded());
        }));
        // Two more frames give work left over from the answer a chance to run before the caller's
        // checks.
        harness.Frames(2);
    }
    void SignOut() {
        size_t before = announcements;
        Auth().SighOut();
        EXPECT_TRUE(FramesUntil([&] {
            // A new announcement alone is not enough: the account must be out and the device's own
            // values loaded again before diamonds are read.
            return announcements > before && !Auth().IsLoggin() && firebase->DataBase->IsLoaded();
        }));
        harness.Frames(2);
    }

    // Members are destroyed in reverse order: the subscription first, the server process before
    // its directory, and the harness last.
    testing_support::EngineHarness harness;
    testing_support::TempDir serverDir;
    std::unique_ptr<cloud_test::CloudServerProcess> server;
    std::unique_ptr<cloud_test::EmbeddedCloud> embedded;
    // Both pointers refer to components on engine nodes and own nothing. They stay null if SetUp
    // stops early.
    talebound::FirebaseController* firebase = nullptr;
    SignInWindow* window = nullptr;
    size_t announcements = 0;
    engine::Subscription announcementCount;
};

TEST_P(SignInWindowTest, InvalidInputIsAnsweredLocallyWithTheFirstFailingCheck) {
    struct Case {
        const char* email;
        const char* password;
        const char* expectedKey;  // nullptr: the input passes
    };
    // "five5" has five characters and is refused, while "шесть!" has six, in eleven bytes, and
    // passes. Among the addresses, a domain name of one letter (m) or fifteen (averylongdomain) is
    // refused and one of four (mail) passes.
    const Case cases[] = {
        {"", "secret-1", "auth_fill_all"},
        {"reader@mail.com", "", "auth_fill_all"},
        // The length is checked before the address.
        {"reader@mail.com", "five5", "auth_pass_len"},
        {"not an address", "five5", "auth_pass_len"},
        {"reader@mail.com", "шесть!", nullptr},
        {"not an address", "secret-1", "auth_email_bad"},
        // The pattern is searched anywhere: the part after the dot reads as an address.
        {"first.last@mail.com", "secret-1", nullptr},
        {"reader@m.com", "secret-1", "auth_email_bad"},
        {"reader@mail.co.uk", "secret-1", nullptr},
        {"reader@averylongdomain.com", "secret-1", "auth_email_bad"},
        {"читатель@почта.рф", "secret-1", "auth_email_bad"},
        {"  reader@mail.com  ", "secret-1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        // A marker text: valid input must leave it alone, and invalid input must replace it.
        window->errorMessage->SetText("earlier");
        Type(c.email, c.password);
        bool valid = window->ValidateInput();
        EXPECT_EQ(valid, c.expectedKey == nullptr);
        EXPECT_EQ(Label(), c.expectedKey != nullptr ? Text(c.expectedKey) : "earlier");
        // If the look-up merely returned the key, both sides of the check above would agree; this
        // one would still fail.
        EXPECT_NE(Label(), c.expectedKey != nullptr ? std::string(c.expectedKey) : "")
            << "the player sees the table's text, not the key";
    }

    // Invalid input never reaches the service: pressing both buttons leaves the player out.
    Type(cloud_test::NewEmail(), "five5");
    window->registrationButton->Press();
    window->signInButton->Press();
    // Ten frames leave time for a request to show itself, had one been sent.
    harness.Frames(10);
    EXPECT_EQ(Label(), Text("auth_pass_len"));
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(Auth().IsLoggin());
    EXPECT_EQ(harness.LogText().find("Begin sign in"), std::string::npos);
}

TEST_P(SignInWindowTest, TheServicesAnswerIsShownAsItIsAndKeepsTheWindowOpen) {
    std::string email = cloud_test::NewEmail();
    Type(email, "secret-1");
    PressAndWait(*window->registrationButton);
    ASSERT_TRUE(Auth().IsLoggin()) << Label();
    EXPECT_FALSE(window->IsShown()) << "a successful answer closes the window";
    SignOut();

    window->ShowMenu();
    Type(email, "wrong-password");
    PressAndWait(*window->signInButton);
    // The expected text is Russian although the language is pinned to English: the service's
    // message is shown unchanged and not looked up in the table.
    EXPECT_EQ(Label(), "Неверный пароль");
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(Auth().IsLoggin());

    // Registering the same address again: the service's text; the earlier one stays meanwhile.
    Type(email, "secret-1");
    // Pressed directly, because PressAndWait would return at once on the message still in the
    // label.
    window->registrationButton->Press();
    // The embedded service may already have answered by now: either text, but never an empty one.
    EXPECT_TRUE(Label() == "Неверный пароль" ||
                Label() == "Учетная запись с таким адресом электронной почты уже существует")
        << "registration does not empty the label first: " << Label();
    EXPECT_TRUE(FramesUntil([&] { return Label() != "Неверный пароль"; }));
    EXPECT_EQ(Label(), "Учетная запись с таким адресом электронной почты уже существует");

    // Signing in with the right password closes the window without showing its message.
    PressAndWait(*window->signInButton);
    EXPECT_TRUE(Auth().IsLoggin());
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(Label(), "");
    window->ShowMenu();
    EXPECT_EQ(Label(), "") << "opening the window empties the label";
    EXPECT_EQ(window->email->GetText(), email) << "the fields keep their text";
}

TEST_P(SignInWindowTest, EachSideKeepsItsOwnProgressAcrossSigningInAndOut) {
    // The diamonds go 41 on the device, 7 on the account, back to 41, changed to 42, then 7 and 42
    // again. Different numbers on each side show which store a value was read from.
    Diamonds().SetValue(41);
    std::string email = cloud_test::NewEmail();
    Type(email, "secret-1");
    PressAndWait(*window->registrationButton);
    ASSERT_TRUE(Auth().IsLoggin()) << Label();
    int accountStart = Diamonds().Value();
    EXPECT_NE(accountStart, 41) << "a new account starts from its own values";
    Diamonds().SetValue(7);
    // Leaves a few frames between the change and the sign-out.
    harness.Frames(5);

    SignOut();
    EXPECT_EQ(Diamonds().Value(), 41) << "the device's progress comes back";
    // Changed from 41, so the last check proves that the newest device value returns and not the
    // first one.
    Diamonds().SetValue(42);

    window->ShowMenu();
    // Nothing is typed again; the fields kept their text from the registration.
    PressAndWait(*window->signInButton);
    ASSERT_TRUE(Auth().IsLoggin()) << Label();
    EXPECT_EQ(Diamonds().Value(), 7) << "the account's progress is read from the account";

    SignOut();
    EXPECT_EQ(Diamonds().Value(), 42);
}

// The account must still finish signing in when the window that asked for it no longer exists.
TEST_P(SignInWindowTest, AnAnswerAfterTheWindowHasGoneIsDropped) {
    Type(cloud_test::NewEmail(), "secret-1");
    window->registrationButton->Press();
    harness.Engine().Destroy(window->GetNode());
    // The pointer is dead after Destroy. From here on Label and PressAndWait can't be used, since
    // both read the window.
    window = nullptr;
    EXPECT_TRUE(FramesUntil([&] { return Auth().IsLoggin() && firebase->DataBase->IsLoaded(); }));
}

// Gives the two runs readable endings, /Embedded and /Server, instead of index numbers.
INSTANTIATE_TEST_SUITE_P(Clouds, SignInWindowTest,
                         ::testing::Values(Cloud::Embedded, Cloud::Server), [](const auto& info) {
                             return info.param == Cloud::Server ? "Server" : "Embedded";
                         });

}  // namespace
}  // namespace signin_test
