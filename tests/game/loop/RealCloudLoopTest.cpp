#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "game/data/AuthController.h"
#include "game/data/DBController.h"
#include "game/data/IntegerHandler.h"
#include "game/data/progress/StoryDataHandler.h"
#include "services/clouddb/CloudDatabase.h"
#include "services/clouddb/CloudServices.h"
#include "tests/game/loop/GameRun.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace loop_test {
namespace {

constexpr const char* NightArchive = "night-archive";

// The choices a player makes through the first two chapters of The Night Archive (the harness
// confirms the item screens' looks itself).
const std::vector<std::string> FirstNightChoices = {
    "Knock again, firmly", "Look at the book it came from", "Show Ilian what you found",
    "Say goodnight and go home"};
const std::vector<std::string> SecondNightChoices = {"Ask him who buys the pages",
                                                     "Mend the torn pages"};

// The real game program, headless, on a data directory, against the server: its exit code and
// what it printed.
std::pair<int, std::string> RunGameProcess(const std::filesystem::path& data,
                                           const std::string& cloudUrl,
                                           const std::filesystem::path& script) {
    std::string command = std::string("SDL_AUDIODRIVER=dummy ") + TB_TALEBOUND_BINARY +
                          " --headless --data-dir '" + data.string() + "' --cloud " + cloudUrl +
                          " --script '" + script.string() + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, output};
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The whole game signed in to a real talebound-cloud on 127.0.0.1, on two devices of one player.
class RealCloudLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << "talebound-cloud did not start"; }
    void TearDown() override {
        if (HasFailure() && run) {
            std::cerr << "screen:\n" << run->Screen() << "\nlog:\n" << run->Harness().LogText();
        }
        run.reset();
    }

    void StartToMenu(const std::filesystem::path& device, const std::filesystem::path& content = {},
                     const std::string& heading = "Ongoing") {
        run.reset();
        run = std::make_unique<GameRun>(device, server.Url(), content);
        ASSERT_TRUE(run->StartToMenu(heading));
    }
    // The account's values arrive from the server on its own threads after the sign-in.
    bool Arrives(const std::function<bool()>& condition) {
        return cloud_test::StepUntil([this] { run->Frame(); }, condition);
    }
    // Reads the chapter open on the menu's story page to its end screen and back to the menu.
    void ReadChapter(const std::string& play, const std::string& opening,
                     const std::vector<std::string>& choices) {
        ASSERT_TRUE(run->Tap("Tile_night-archive"));
        run->Advance(1);
        ASSERT_TRUE(run->Tap(play));
        ASSERT_TRUE(run->WaitFor(opening, 30));
        ASSERT_TRUE(run->ReadUntil("→", choices));
        run->Advance(1);
        ASSERT_TRUE(run->Tap("→"));
        ASSERT_TRUE(run->WaitFor("Ongoing", 30));
        run->Advance(2);
    }
    int Diamonds() { return run->Db().DiamondHandler().Value(); }

    testing_support::TempDir serverData;
    cloud_test::CloudServerProcess server{serverData.Path()};
    testing_support::TempDir phone;
    testing_support::TempDir tablet;
    std::unique_ptr<GameRun> run;
};

TEST_F(RealCloudLoopTest, ProgressAndDiamondsComeBackFromTheServerAfterARestartAndOnAnotherDevice) {
    const std::string email = cloud_test::NewEmail();
    // The phone: a new account, the first chapter read to its end.
    ASSERT_NO_FATAL_FAILURE(StartToMenu(phone.Path()));
    ASSERT_TRUE(run->SignUp(email));
    ASSERT_TRUE(run->SettleAccount());
    const std::string userID = run->Auth().CurrentUserId();
    ASSERT_NO_FATAL_FAILURE(
        ReadChapter("Play · 1 card", "every other window goes out.", FirstNightChoices));
    ASSERT_EQ(run->Progress(NightArchive).Series(), 1);
    const int afterFirst = Diamonds();
    EXPECT_GT(afterFirst, 100) << "the end screen's diamonds were collected";

    // The tablet: nothing of the phone's files, the same account signed in.
    ASSERT_NO_FATAL_FAILURE(StartToMenu(tablet.Path()));
    EXPECT_FALSE(run->Auth().IsLoggin());
    ASSERT_TRUE(run->SignIn(email));
    EXPECT_EQ(run->Auth().CurrentUserId(), userID);
    ASSERT_TRUE(Arrives([&] {
        return run->Progress(NightArchive).Series() == 1 && Diamonds() == afterFirst;
    })) << "series "
        << run->Progress(NightArchive).Series() << ", diamonds " << Diamonds();
    ASSERT_TRUE(run->SettleAccount());
    const int beforeSecond = Diamonds();
    // The second chapter reads what the first carried: she showed Ilian the key.
    ASSERT_NO_FATAL_FAILURE(ReadChapter("Play", "hold the lamps upside down.", SecondNightChoices));
    EXPECT_FALSE(run->Visible("You wear it on a ribbon"));
    ASSERT_EQ(run->Progress(NightArchive).Series(), 2);
    const int afterSecond = Diamonds();
    EXPECT_GT(afterSecond, beforeSecond);
    // Where the story's page says the player is now: the third chapter.
    ASSERT_TRUE(run->Tap("Tile_night-archive"));
    run->Advance(1);
    const std::string season = run->TextAt("Progress/SeasonNum");
    const std::string chapter = run->TextAt("Progress/SeriaNum");
    ASSERT_FALSE(season.empty());
    ASSERT_NE(chapter.find("Chapter 3"), std::string::npos) << chapter;
    run.reset();

    // The phone's game process starts again: it still has the first chapter's state on file, and
    // shows what the server holds now.
    testing_support::TempDir scripts;
    const auto script = scripts.Path() / "phone.script";
    std::ofstream(script) << "wait-for Ongoing 60\n"
                             "advance 3\n"
                             "expect-at DiamondPill/Count = "
                          << afterSecond
                          << "\n"
                             "wait-for Daily reward 20\n"
                             "tap Collect\n"
                             "advance 1\n"
                             "tap Tile_night-archive\n"
                             "advance 1\n"
                             "expect-at Progress/SeasonNum = "
                          << season << "\nexpect-at Progress/SeriaNum = " << chapter << "\nquit\n";
    auto [code, output] = RunGameProcess(phone.Path(), server.Url(), script);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("script passed"), std::string::npos) << output;
}

// A paid choice bought while the server cannot be reached is spent once on the device, and when
// the server is back it arrives there once: another device sees the balance and the choice free.
TEST_F(RealCloudLoopTest, APurchaseWhileTheServerIsDownIsSpentOnceAndDeliveredOnce) {
    const std::filesystem::path content =
        testing_support::SourceDir() / "tests/game/narrative/content";
    const std::string email = cloud_test::NewEmail();
    ASSERT_NO_FATAL_FAILURE(StartToMenu(phone.Path(), content, "Spicy"));
    ASSERT_TRUE(run->SignUp(email));
    ASSERT_TRUE(run->SettleAccount());
    const int balance = Diamonds();
    ASSERT_GE(balance, 100);
    ASSERT_TRUE(run->Tap("Tile_boutique"));
    run->Advance(1);
    ASSERT_TRUE(run->Tap("Play · 1 card"));
    ASSERT_TRUE(run->ReadUntil("Buy the silver ring", {}, 60));
    run->Advance(1);

    const int port = server.Port();
    server.Stop();
    ASSERT_TRUE(run->Tap("Buy the silver ring"));
    EXPECT_EQ(Diamonds(), balance - 100);
    ASSERT_TRUE(run->WaitFor("The ring fits as if it were made for me.", 10));
    run->Advance(3);
    EXPECT_EQ(Diamonds(), balance - 100) << "spent once";
    auto* database = dynamic_cast<services::CloudDatabase*>(
        run->Engine().Find<services::CloudServices>()->database.get());
    ASSERT_NE(database, nullptr);
    const std::string userID = run->Auth().CurrentUserId();
    EXPECT_GT(database->PendingCount(userID), 0) << "the purchase waits in the outbox";

    ASSERT_TRUE(server.Start(port));
    // The outbox delivers what waited once the server answers again.
    ASSERT_TRUE(cloud_test::StepUntil([this] { run->Frame(); },
                                      [&] { return database->PendingCount(userID) == 0; }));
    run.reset();

    ASSERT_NO_FATAL_FAILURE(StartToMenu(tablet.Path(), content, "Spicy"));
    ASSERT_TRUE(run->SignIn(email));
    auto bought = [this] {
        const auto& menus = std::as_const(run->Progress("boutique")).SelectedMenus();
        return std::count(menus.begin(), menus.end(), "Ring100Btsr");
    };
    // Before this device's own daily reward, if one pops up, is collected.
    ASSERT_TRUE(Arrives([&] { return bought() > 0 && Diamonds() == balance - 100; }))
        << "diamonds " << Diamonds();
    run->Advance(2);
    EXPECT_EQ(Diamonds(), balance - 100) << "delivered once, not twice, and not lost";
    EXPECT_EQ(bought(), 1);
}

}  // namespace
}  // namespace loop_test
