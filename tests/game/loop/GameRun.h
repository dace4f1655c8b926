#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/driver/ScriptDriver.h"
#include "game/data/AuthMessageData.h"
#include "tests/support/EngineHarness.h"

namespace engine {
class UiDriverTarget;
}
namespace cloud_test {
struct EmbeddedCloud;
}
namespace talebound {
class AuthController;
class DBController;
class GameManager;
class StoryDataHandler;
}  // namespace talebound

namespace loop_test {

enum class Account { Autonomic, SignedIn };

// One run of the whole game on a data directory that outlives it, the way a player's device keeps
// its files between two starts: the real services, the project's content, the embedded cloud
// (kept in the data directory too), the start scene, and a player's hands on the UI through the
// driver the headless game uses. Destroying the run tears the engine down, as quitting does.
class GameRun {
public:
    GameRun(const std::filesystem::path& dataDir, Account account);
    // A signed-in run against the talebound-cloud server at `cloudUrl`, the way `--cloud URL`
    // runs the game: its client keeps the remembered account and the durable outbox in the data
    // directory itself, as the program does. `content` replaces the project's assets when given.
    GameRun(const std::filesystem::path& dataDir, const std::string& cloudUrl,
            const std::filesystem::path& content = {});
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    testing_support::EngineHarness& Harness() { return *_harness; }
    engine::Engine& Engine() { return _harness->Engine(); }
    talebound::GameManager& Manager();
    talebound::AuthController& Auth();
    talebound::DBController& Db();
    talebound::StoryDataHandler& Progress(const std::string& storyID);

    // Builds the start scene, as the program does once its services are up.
    void Start();
    // Starts and runs until the main menu has come out from under the logo, showing `heading`.
    bool StartToMenu(const std::string& heading = "Ongoing");
    // Signs a new account up through the account controller and waits until its data is loaded.
    bool SignUp(const std::string& email);
    // Signs in to an account made earlier and waits until its data is loaded.
    bool SignIn(const std::string& email);
    // Once a signed-in account's data is in, the day's reward pops up over the menu (when one is
    // due): the player collects it before doing anything else. Waits for the account first.
    bool SettleAccount();

    // One frame of 1/30 s; real time passes too, since files load on worker threads.
    void Frame();
    void Advance(double seconds);
    bool Visible(const std::string& text);
    // The text of the element at `path` (or whose path ends with it); empty when none is shown.
    std::string TextAt(const std::string& path);
    // Runs frames until `text` is on screen; false after `seconds` of game time.
    bool WaitFor(const std::string& text, double seconds = 20);
    bool Tap(const std::string& text);
    void Type(const std::string& text);
    void Key(const std::string& name);
    std::string Screen();

    // Reads on as a player does until `text` shows: lets each line finish typing, taps on, picks
    // the first of `choices` that a menu offers, confirms an item screen's first entry and writes
    // `name` into a name field. False if
    // `text` has not shown after `seconds` of game time.
    bool ReadUntil(const std::string& text, const std::vector<std::string>& choices,
                   double seconds = 400);

    std::string name = "Mira";

private:
    void Build();
    bool AwaitAccount(const std::optional<talebound::AuthMessageData>& answer);
    bool TapOnce(const std::vector<engine::DriverElement>& elements, const std::string& text);

    Account _account;
    std::unique_ptr<testing_support::EngineHarness> _harness;
    std::unique_ptr<cloud_test::EmbeddedCloud> _cloud;
    std::unique_ptr<engine::UiDriverTarget> _driver;
};

}  // namespace loop_test
