/*
 * Plays the whole game headless for the tests. The constructors install the engine's services and,
 * for a signed-in run, a cloud, and then Build attaches a driver that reads and taps the UI. After
 * Start has loaded the first scene, game time moves through Frame: the waiting and reading helpers
 * run it in loops, checking the screen or the game's state between frames. Sign-up, sign-in and
 * the daily reward are settled the same way, since their answers arrive while frames run.
 */
#include "tests/game/loop/GameRun.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/driver/UiDriverTarget.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/GameScenes.h"
#include "game/data/AuthController.h"
#include "game/data/DBController.h"
#include "game/data/FirebaseController.h"
#include "game/data/progress/StoryDataHandler.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/DailyRewards.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"

namespace loop_test {

namespace {

// A line is tapped on once it has had this long to type out and settle, as a reader would.
constexpr double ReadingSeconds = 2.5;

}  // namespace

// The harness is built in the initializer list because Engine() reaches through it. An Autonomic
// run provides no CloudServices and leaves _cloud null.
GameRun::GameRun(const std::filesystem::path& dataDir, Account account)
    : _account(account), _harness(std::make_unique<testing_support::EngineHarness>(dataDir)) {
    _harness->InstallStandardServices();
    if (_account == Account::SignedIn) {
        // The cloud keeps its store and the remembered account in the data directory, so the
        // next run on it finds both.
        _cloud =
            std::make_unique<cloud_test::EmbeddedCloud>(dataDir / "client", Engine().MainQueue());
        Engine().Provide(std::make_unique<services::CloudServices>(
            services::CloudServices{_cloud->auth, _cloud->database}));
    }
    Build();
}

// Here the engine owns the cloud client and _cloud stays null. A client that cannot be made is
// recorded as a test failure, but construction goes on to Build without CloudServices.
GameRun::GameRun(const std::filesystem::path& dataDir, const std::string& cloudUrl,
                 const std::filesystem::path& content)
    : _account(Account::SignedIn),
      _harness(content.empty()
                   ? std::make_unique<testing_support::EngineHarness>(dataDir)
                   : std::make_unique<testing_support::EngineHarness>(dataDir, content)) {
    _harness->InstallStandardServices();
    auto cloud = services::MakeCloudServices(cloudUrl, dataDir, Engine().MainQueue());
    EXPECT_TRUE(cloud.Ok()) << cloud.Message();
    if (cloud.Ok()) {
        Engine().Provide(std::make_unique<services::CloudServices>(std::move(cloud.Value())));
    }
    Build();
}

// The language is pinned to "en" so that the labels looked up by text don't depend on the
// machine's locale. The driver's frame callback captures this, so the driver must not outlive the
// run.
void GameRun::Build() {
    auto& ui = engine::ui::UiSystem::Install(Engine());
    talebound::UILocalizationManager::SystemLanguage() = [] { return std::string("en"); };
    _driver = std::make_unique<engine::UiDriverTarget>(
        Engine(), ui, [this] { Frame(); }, [](engine::Ticks) {},
        [](const std::filesystem::path&, std::string& error) {
            error = "no renderer in this run";
            return false;
        });
}

GameRun::~GameRun() {
    // The driver refers to the engine and its UI, so it goes before the harness that holds them.
    _driver.reset();
    // The engine goes first: its controllers still hold the cloud's services.
    _harness.reset();
    _cloud.reset();
    // The language hook is shared by all runs in the process. Destroying one run clears it for any
    // other, so the old run has to be gone before the next is constructed.
    talebound::UILocalizationManager::SystemLanguage() = {};
}

talebound::GameManager& GameRun::Manager() {
    auto* manager = talebound::GameManager::Inst();
    EXPECT_NE(manager, nullptr);
    return *manager;
}

talebound::AuthController& GameRun::Auth() {
    return *Manager().FirebaseController()->Auth;
}

talebound::DBController& GameRun::Db() {
    return *Manager().FirebaseController()->DataBase;
}

talebound::StoryDataHandler& GameRun::Progress(const std::string& storyID) {
    for (const auto& story : Manager().StoriesList()->StoryInfos()) {
        if (story->StoryID() == storyID) {
            return *story->GetStoryDataHandler();
        }
    }
    // A reference has to be returned, so an unknown ID ends the whole test process after recording
    // the failure.
    ADD_FAILURE() << "no story " << storyID;
    std::abort();
}

void GameRun::Start() {
    talebound::RegisterGameScenes(Engine());
    Engine().LoadSceneNow(talebound::StartSceneIndex);
}

bool GameRun::StartToMenu(const std::string& heading) {
    Start();
    // Manager() dereferences the instance, so a missing one is reported as false before anything
    // uses it.
    if (talebound::GameManager::Inst() == nullptr) {
        return false;
    }
    if (!WaitFor(heading, 60)) {
        return false;
    }
    // The transition uncovers the menu and the lists settle.
    Advance(3);
    return Manager().IsLoaded();
}

bool GameRun::SignUp(const std::string& email) {
    std::optional<talebound::AuthMessageData> answer;
    // The callback writes into a local that AwaitAccount watches while it runs frames. The
    // password must match the one in SignIn, or an account made here could not be entered again.
    Auth().CreateEmailUser(email, "secret-1",
                           [&](const talebound::AuthMessageData& a) { answer = a; });
    return AwaitAccount(answer);
}

bool GameRun::SignIn(const std::string& email) {
    std::optional<talebound::AuthMessageData> answer;
    Auth().SignInEmailUser(email, "secret-1",
                           [&](const talebound::AuthMessageData& a) { answer = a; });
    return AwaitAccount(answer);
}

bool GameRun::SettleAccount() {
    auto* rewards = Manager().GetNode().GetComponentInChildren<talebound::DailyRewardController>();
    if (rewards == nullptr) {
        ADD_FAILURE() << "the game has no daily rewards";
        return false;
    }
    // The rewards start once the account's own data is in; then the day's reward, when due,
    // pops up over whatever the player is doing.
    if (!cloud_test::StepUntil([this] { Frame(); },
                               [rewards] {
                                   return rewards->Started() && rewards->dailyRewards &&
                                          rewards->dailyRewards->IsInitialized();
                               })) {
        return false;
    }
    // The reward may pop up some frames after the controller is ready, so a single look could miss
    // it. The wait ends either with the popup on screen or with time still left until the next
    // reward.
    if (!cloud_test::StepUntil([this] { Frame(); },
                               [this, rewards] {
                                   return Visible("Daily reward") ||
                                          rewards->dailyRewards->DailySecondsLeft() > 0;
                               })) {
        return false;
    }
    if (Visible("Daily reward")) {
        if (!Tap("Collect")) {
            return false;
        }
        Advance(1);
    }
    return !Visible("Daily reward");
}

// A refusal alone does not end the wait, because the condition also needs a logged-in user with
// loaded data. If the wait gives up, the answer may still be empty, so settled is tested before it
// is read.
bool GameRun::AwaitAccount(const std::optional<talebound::AuthMessageData>& answer) {
    // The account has settled once the controller has announced its user (the data then reloads).
    bool settled = cloud_test::StepUntil(
        [this] { Frame(); },
        [&] {
            return answer.has_value() && Auth().IsLoggin() &&
                   Auth().AuthUserData.ID == Auth().CurrentUserId() && Db().IsLoaded();
        });
    return settled && answer->Success;
}

void GameRun::Frame() {
    _harness->Frames(1);
    // Worker threads read the files; give them a moment while the game waits on them.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Rounds to the nearest frame: 0.3 s is 9 frames and 0.5 s is 15.
void GameRun::Advance(double seconds) {
    for (int i = 0; i < std::lround(seconds * 30); ++i) {
        Frame();
    }
}

bool GameRun::Visible(const std::string& text) {
    auto elements = _driver->Elements();
    return engine::ScriptDriver::FindElement(elements, text) != nullptr;
}

std::string GameRun::TextAt(const std::string& path) {
    for (const auto& element : _driver->Elements()) {
        // The added slash makes a partial path match whole segments only: "Count" fits
        // "DiamondPill/Count" but not "DiamondPill/OldCount". The first match wins.
        if (element.path == path || element.path.ends_with("/" + path)) {
            return element.label;
        }
    }
    return {};
}

// Looks before each frame, so text already showing costs no game time, and once more after the
// last frame.
bool GameRun::WaitFor(const std::string& text, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
        if (Visible(text)) {
            return true;
        }
        Frame();
    }
    return Visible(text);
}

// A missing element is a quiet false, which lets ReadUntil probe for several things. An element
// that is found but refuses the tap fails the test.
bool GameRun::TapOnce(const std::vector<engine::DriverElement>& elements, const std::string& text) {
    const auto* element = engine::ScriptDriver::FindElement(elements, text);
    if (element == nullptr) {
        return false;
    }
    std::string error;
    bool tapped = _driver->Tap(*element, error);
    EXPECT_TRUE(tapped) << text << ": " << error;
    return tapped;
}

bool GameRun::Tap(const std::string& text) {
    bool tapped = TapOnce(_driver->Elements(), text);
    EXPECT_TRUE(tapped) << "nothing to tap by \"" << text << "\" on:\n" << Screen();
    Frame();
    return tapped;
}

void GameRun::Type(const std::string& text) {
    _driver->Type(text);
}

void GameRun::Key(const std::string& name) {
    _driver->Key(name);
}

std::string GameRun::Screen() {
    auto* ui = engine::ui::UiSystem::Find();
    return ui != nullptr ? engine::ui::Accessibility::Dump(engine::ui::Accessibility::Tree(*ui))
                         : std::string();
}

bool GameRun::ReadUntil(const std::string& text, const std::vector<std::string>& choices,
                        double seconds) {
    // One frame budget covers every round. The default 400 s gives 12000 frames, and a full
    // reading pause takes 75, so there are at most 160 rounds.
    int framesLeft = static_cast<int>(seconds * 30);
    auto readFor = [&](double s) {
        for (int i = 0; i < static_cast<int>(s * 30) && framesLeft > 0; ++i, --framesLeft) {
            if (Visible(text)) {
                return true;
            }
            Frame();
        }
        return Visible(text);
    };
    while (framesLeft > 0) {
        if (readFor(ReadingSeconds)) {
            return true;
        }
        // One snapshot serves all the probes below, and their order is the priority: the caller's
        // choices come before the item screen's default, the name field and the plain tap. Each
        // round makes at most one of these moves, then pauses to read again.
        auto elements = _driver->Elements();
        bool chose = false;
        for (const auto& choice : choices) {
            if (TapOnce(elements, choice)) {
                chose = true;
                break;
            }
        }
        if (chose) {
            continue;
        }
        // An item screen: she keeps the look it opens on.
        if (TapOnce(elements, "SelectItem/Panel/Select")) {
            continue;
        }
        if (TapOnce(elements, "Your name")) {
            // Lets the game handle the tap on the field before the typing starts.
            Frame();
            Type(name);
            Key("Return");
            continue;
        }
        // The result is ignored: with nothing to tap, the next round just waits longer.
        TapOnce(elements, "ClickArea");
    }
    return false;
}

}  // namespace loop_test
