// The real game, headless, plays a small chapter with save points, paid options and an item to
// buy, and is SIGKILLed at random moments; each time it is started again on the same data
// directory. After every kill: every store file passes SQLite's integrity check and none is moved
// aside, the diamonds, the bought item and the chosen paid options whose writes returned are read
// back, and the chapter resumes at the last save point whose write returned. When the chapter is
// over, the diamonds charged are the prices of the distinct purchases, each once.
//
// TB_CRASH_RUNS (8) killed or finished runs in all, over TB_CRASH_JOBS (4) data directories
// played side by side; TB_CRASH_SEED picks the kill moments (printed, so a failure can be
// replayed). Rounds alternate between playing without an account and signed in with the
// embedded cloud.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "services/clouddb/CloudServices.h"
#include "tests/crash/GameProcess.h"
#include "tests/crash/PlayLog.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using crash_test::GameProcess;
using crash_test::PlayLog;
namespace fs = std::filesystem;

// The fixture chapter (tests/crash/content/stories/gala): the fitting, then four save points;
// each of the first three offers one paid option, which the player always takes.
struct Scene {
    std::string savePoint;  // empty for the fitting, which comes before any
    std::string text;       // what is on screen when the chapter resumes here
    std::string option;     // the paid option taken here
    std::string menuID;     // how the game remembers it
    int price = 0;
};
const std::vector<Scene> kScenes = {
    {"", "Choose your look", "", "", 0},
    {"arrival", "The doors open on a hall of candles.", "Dance with him", "Dance20Dwh", 20},
    {"dance", "We dance until the band stops.", "Follow him outside", "Garden15Fho", 15},
    {"garden", "The garden is cold and very quiet.", "Kiss him", "Ending10Kh", 10},
    {"ending", "The clock strikes one and the night is ours.", "", "", 0},
};
const std::string kItem = "item_Dress_jumpsuit";
constexpr int kItemPrice = 35;
constexpr int kStartDiamonds = 100;
constexpr int kAllPrices = kItemPrice + 20 + 15 + 10;
constexpr int kCompletionBonus = 3;
// A run that writes nothing for this long has hung (a safety net, not a measure: a loaded
// machine draws a headless frame in a tenth of a second, and a script waits up to 600 frames).
constexpr int kQuietSeconds = 900;

int SceneOf(const std::string& savePoint) {
    for (std::size_t i = 1; i < kScenes.size(); ++i) {
        if (kScenes[i].savePoint == savePoint) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::set<std::string> Split(const std::string& text, char separator) {
    std::set<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) {
        if (!part.empty()) {
            parts.insert(part);
        }
    }
    return parts;
}

bool HasItem(const std::string& itemsText) {
    // "0:skin_sun,item_Dress_sundress,..." with the series before each list.
    return itemsText.find(kItem) != std::string::npos;
}

// The script of a run that opens the story and plays it from `scene` to the end.
std::string PlayScript(int scene, bool itemOwned) {
    std::ostringstream s;
    s << "wait-for Spicy 30\nadvance 2\ntap Tile_gala\nadvance 1\ntap Play\n";
    const int resumedScene = scene;
    if (scene == 0) {
        s << "wait-for Choose your look 20\nadvance 5\ntap ✓\n"
          << "wait-for What will you wear tonight? 10\nadvance 1\ntap ›\nadvance 1\n"
          << "expect Linen jumpsuit\n"
          << (itemOwned ? "tap ✓\n" : "tap SelectItem/Panel/Buy\n");
        scene = 1;
    }
    for (std::size_t i = static_cast<std::size_t>(scene); i < kScenes.size(); ++i) {
        // A restored line comes in behind the loading screen: it takes longer to finish typing.
        const bool restored = static_cast<int>(i) == resumedScene;
        s << "wait-for " << kScenes[i].text << " 20\nadvance " << (restored ? "5" : "2.5")
          << "\ntap ClickArea\n";
        if (!kScenes[i].option.empty()) {
            s << "wait-for " << kScenes[i].option << " 5\nadvance 1\ntap " << kScenes[i].option
              << "\n";
        }
    }
    s << "advance 3\ntap →\nwait-for Spicy 20\nadvance 2\nquit\n";
    return s.str();
}

// Opens the menu and stays there: the harness ends the run once the start has read every value
// back (from the cloud, when signed in, which answers on its own thread and in its own time).
const char* const kStartScript = "wait-for Spicy 30\nwait-for (never shown) 120\n";

// "ok", or what SQLite says is wrong with the file.
std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return message;
    }
    std::string result;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    } else {
        result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result;
}

bool IsSqliteFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == 16 && std::string(header, 15) == "SQLite format 3";
}

std::string Tail(const fs::path& file, std::size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    std::string out;
    for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
        out += all[i] + "\n";
    }
    return out;
}

struct Totals {
    std::atomic<int> runs{0}, kills{0}, rounds{0}, signedInRounds{0}, resumes{0}, storeChecks{0},
        inFlight{0}, uncharged{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    int lostWrites = 0, doubleCharges = 0, corruptStores = 0;
    int planned = 0;

    // A line every 50 runs, so that a long run shows it is moving and how it fares.
    void CountRun() {
        const int done = ++runs;
        if (done % 50 != 0) {
            return;
        }
        std::lock_guard lock(mutex);
        std::cout << "played " << done << " of " << planned << " runs (" << kills.load()
                  << " killed, " << failures.size() << " failures)" << std::endl;
    }

    void Fail(const std::string& what, int* counter = nullptr) {
        std::lock_guard lock(mutex);
        failures.push_back(what);
        if (counter != nullptr) {
            ++*counter;
        }
    }
};

// One data directory played from a new player to the end of the chapter, through kills.
class Round {
public:
    Round(Totals& totals, unsigned seed, bool signedIn)
        : _totals(totals), _random(seed), _seed(seed), _signedIn(signedIn) {}

    void Play() {
        if (_signedIn && !SignUp()) {
            Fail("cannot sign up in the embedded cloud");
            return;
        }
        if (_signedIn && !LetTheDailyRewardBy()) {
            return;
        }
        for (int attempt = 0; attempt < 60 && _failed == 0; ++attempt) {
            CheckStores();
            if (!Start() || _complete) {
                break;
            }
            PlayOnce();
        }
        if (_failed == 0 && !_complete) {
            Fail("the chapter was not over after 60 runs");
        }
        if (_complete && _failed == 0) {
            CheckAccounts();
        }
    }

private:
    void Fail(const std::string& what, int* counter = nullptr) {
        std::string kept;
        if (_failed++ == 0) {
            // The data directory goes with the round; a copy is kept to look into.
            const fs::path copy = fs::temp_directory_path() / "talebound-crash-failures" /
                                  (std::to_string(_seed) + "-run-" + std::to_string(_run));
            std::error_code ec;
            fs::create_directories(copy.parent_path(), ec);
            fs::copy(_data.Path(), copy, fs::copy_options::recursive, ec);
            kept = ec ? std::string() : " (data directory kept in " + copy.string() + ")";
        }
        _totals.Fail(Where() + what + kept, counter);
    }
    std::string Where() const {
        return "[round seed " + std::to_string(_seed) +
               (_signedIn ? ", signed in" : ", no account") + ", run " + std::to_string(_run) +
               ", data " + _data.Path().string() + "] ";
    }

    bool SignUp() {
        engine::MainThreadQueue queue;
        auto made = services::MakeCloudServices("embedded", _data.Path(), queue);
        if (!made.Ok()) {
            return false;
        }
        auto task = made.Value().auth->CreateUserWithEmailAndPasswordAsync(cloud_test::NewEmail(),
                                                                           "secret-1");
        return cloud_test::Wait(queue, task) && !task.IsFaulted();
    }

    // A signed-in player's first start of the day shows the daily reward over the menu until it
    // is collected; it is collected in a run that is not killed, so that it covers no later run.
    // The screen that ends the loading still takes taps for a few seconds after it shows.
    bool LetTheDailyRewardBy() {
        ++_run;
        const fs::path script = _data / "reward.script";
        std::ofstream(script) << "wait-for Spicy 30\nwait-for Reward for day 1 30\nadvance 4\n"
                                 "tap Collect\nadvance 1\nexpect-not Reward for day 1\nquit\n";
        PlayLog log;
        const int code = RunGame(script, -1, log);
        std::vector<int> seen;
        Observe(log.diamonds, seen);
        if (code != 0 || seen.empty() || seen.front() != kStartDiamonds) {
            Fail("a new signed-in player did not start with " + std::to_string(kStartDiamonds) +
                 " diamonds and the daily reward (exit " + std::to_string(code) + "):\n" +
                 Tail(_data / "out.txt", 4));
            return false;
        }
        Observe(log.cards, _cardHistory);
        _start = seen.back();
        _diamonds = _start;
        _diamondHistory = {_start};
        return true;
    }

    std::vector<std::string> Args(const fs::path& script) const {
        return {"--headless",     "--data-dir",    _data.Path().string(),          "--content",
                TB_CRASH_CONTENT, "--cloud",       _signedIn ? "embedded" : "off", "--script",
                script.string(),  "--screenshots", (_data / "shots").string()};
    }

    // Every SQLite file of the data directory (preferences, cloud, journal) is whole.
    void CheckStores() {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(_data.Path(), ec)) {
            if (!entry.is_regular_file() || !IsSqliteFile(entry.path())) {
                continue;
            }
            ++_totals.storeChecks;
            if (auto result = IntegrityOf(entry.path()); result != "ok") {
                Fail("store " + entry.path().string() + " is damaged: " + result,
                     &_totals.corruptStores);
            }
        }
    }

    // The values a run read back, from the lines of the account kind this round plays with.
    static std::optional<int> LastLoaded(const std::vector<PlayLog::Balance>& values, bool remote) {
        std::optional<int> last;
        for (const auto& b : values) {
            if (!b.save && b.remote == remote) {
                last = b.value;
            }
        }
        return last;
    }
    void Observe(const std::vector<PlayLog::Balance>& values, std::vector<int>& into) const {
        for (const auto& b : values) {
            if (b.remote == _signedIn) {
                into.push_back(b.value);
            }
        }
    }

    // Starts the game to the menu and checks what it read back against what had returned.
    bool Start() {
        ++_run;
        const fs::path script = _data / "start.script";
        std::ofstream(script) << kStartScript;
        PlayLog log;
        const bool remote = _signedIn;
        auto everythingRead = [remote](const PlayLog& live) {
            const bool finished = live.seriesLoaded.value_or(0) >= 1;
            return LastLoaded(live.diamonds, remote) && live.itemsLoaded &&
                   live.itemsLoadedRemote == remote && live.seriesLoaded &&
                   live.seriesLoadedRemote == remote &&
                   (finished || (live.menusLoaded && live.menusLoadedRemote == remote));
        };
        int code = RunGame(script, -1, log, everythingRead);
        // The kills come after what every start writes.
        _startLines = log.lines;
        if (code != -1 || !_killed) {
            Fail(std::string("the start did not read every value back from the ") +
                 (_signedIn ? "cloud: not signed in?" : "preference store") + " (exit " +
                 std::to_string(code) + "):\n" + Tail(_data / "out.txt", 5));
            return false;
        }
        for (const auto& line : log.damage) {
            Fail("a store was damaged: " + line, &_totals.corruptStores);
        }
        auto diamonds = LastLoaded(log.diamonds, _signedIn);
        if (!diamonds) {
            Fail(std::string("no diamonds were read back from the ") +
                 (_signedIn ? "cloud: not signed in?" : "preference store"));
            return false;
        }
        if (*diamonds != _diamonds) {
            // The write in flight when the game died may have been kept: one more charge or
            // reward than the last one that returned, never an older value.
            bool possible = _previousKilled &&
                            (*diamonds == _diamonds + kCompletionBonus || *diamonds < _diamonds);
            if (!possible) {
                Fail("diamonds read back " + std::to_string(*diamonds) + ", the last write " +
                         "that returned was " + std::to_string(_diamonds),
                     &_totals.lostWrites);
            } else {
                ++_totals.inFlight;
            }
        }
        Observe(log.diamonds, _diamondHistory);
        Observe(log.cards, _cardHistory);
        _diamonds = *diamonds;
        const bool itemNow = log.itemsLoaded && HasItem(*log.itemsLoaded);
        if (_itemReturned && !itemNow) {
            Fail("the bought item is gone: " + log.itemsLoaded.value_or("(nothing read)"),
                 &_totals.lostWrites);
        }
        // A purchase stored as bought whose line the kill cut off: it may go uncharged.
        if (itemNow && !_itemReturned && _previousKilled) {
            _itemReturned = true;
            _mayGoUncharged += kItemPrice;
            ++_totals.inFlight;
        }
        _itemOwned = itemNow;
        const int series = log.seriesLoaded.value_or(0);
        if (_seriesReturned > series) {
            Fail("the finished chapter is unfinished again", &_totals.lostWrites);
        }
        _complete = series >= 1;
        if (!_complete) {
            auto menus = Split(log.menusLoaded.value_or(""), '\t');
            for (const auto& id : _menusReturned) {
                if (menus.count(id) == 0) {
                    Fail("the paid option " + id + " is forgotten", &_totals.lostWrites);
                }
            }
            for (const auto& id : menus) {
                if (_previousKilled && _menusReturned.insert(id).second) {
                    for (const auto& scene : kScenes) {
                        _mayGoUncharged += scene.menuID == id ? scene.price : 0;
                    }
                    ++_totals.inFlight;
                }
            }
        }
        return true;
    }

    void PlayOnce() {
        const fs::path script = _data / "play.script";
        std::ofstream(script) << PlayScript(_scene, _itemOwned);
        // A moment among the lines a whole run writes (see RunGame).
        // One run in four plays on to its end, so that every chapter ends after a few kills.
        const int killAt =
            std::bernoulli_distribution(0.25)(_random)
                ? -1
                : std::uniform_int_distribution<int>(
                      _startLines + 1, std::max(_startLines + 2, _fullRunLines + 4))(_random);
        PlayLog log;
        int code = RunGame(script, killAt, log);
        if (_killed) {
            ++_totals.kills;
        }
        _totals.CountRun();
        if (!_killed) {
            _fullRunLines = std::max(log.lines, 10);
        }

        bool excused = false;
        // Where the chapter went on from.
        if (log.resumedAt || log.savedBeforeResuming) {
            ++_totals.resumes;
            const int at = log.resumedAt ? SceneOf(*log.resumedAt) : 0;
            const bool inFlight = _previousKilled && at == _scene + 1;
            if (at != _scene && !inFlight) {
                Fail("the chapter went on from " +
                         (at == 0 ? std::string("its start") : kScenes[at].savePoint) +
                         ", the last save point that returned was " +
                         (_scene == 0 ? std::string("none") : kScenes[_scene].savePoint),
                     &_totals.lostWrites);
            }
            if (inFlight) {
                ++_totals.inFlight;
                _scene = at;
                // The script was written for the save point before: it stops where that one's
                // text never shows.
                excused = true;
            }
        }
        for (const auto& point : log.savePointsSaved) {
            _scene = SceneOf(point);
        }
        Observe(log.diamonds, _diamondHistory);
        Observe(log.cards, _cardHistory);
        for (const auto& b : log.diamonds) {
            if (b.save && b.remote == _signedIn) {
                _diamonds = b.value;
            }
        }
        // A purchase is stored as bought before its diamonds are taken; a kill between the two
        // leaves it free. Such a purchase may go uncharged, never charged twice.
        const bool itemBefore = _itemReturned;
        if (log.itemsSaved && HasItem(*log.itemsSaved)) {
            _itemReturned = true;
        }
        if (_killed && !itemBefore && _itemReturned && log.lastPurchaseWrite == "items") {
            _mayGoUncharged += kItemPrice;
        }
        // The chapter is stored as open before its card is taken: a kill between the two opens
        // it free.
        if (_killed && log.lastOpeningWrite == "unlocked") {
            _mayOpenFree = true;
        }
        if (log.menusSaved) {
            for (const auto& id : Split(*log.menusSaved, '\t')) {
                if (_menusReturned.insert(id).second && _killed &&
                    log.lastPurchaseWrite == "menus") {
                    for (const auto& scene : kScenes) {
                        _mayGoUncharged += scene.menuID == id ? scene.price : 0;
                    }
                }
            }
        }
        if (log.seriesSaved) {
            _seriesReturned = std::max(_seriesReturned, *log.seriesSaved);
        }
        // The completion bonus is paid just before the chapter is stored as finished; a kill
        // between the two shows the end screen again, which pays again.
        if (_killed && !log.seriesSaved) {
            for (std::size_t i = 1; i < log.diamonds.size(); ++i) {
                const auto& b = log.diamonds[i];
                if (b.save && b.value - log.diamonds[i - 1].value == kCompletionBonus) {
                    _mayBePaidTwice += kCompletionBonus;
                }
            }
        }
        for (const auto& line : log.damage) {
            Fail("a store was damaged: " + line, &_totals.corruptStores);
        }
        if (!_killed && code != 0 && !excused) {
            Fail("the play script failed (exit " + std::to_string(code) + "):\n" +
                 Tail(_data / "out.txt", 4));
        }
        _previousKilled = _killed;
    }

    // Runs the game on `script`; with `killAt` > 0 it is SIGKILLed after that many lines of its
    // log, or once the lines so far satisfy `enough`. The lines it wrote are read back from its
    // log file, where each is flushed as written.
    int RunGame(const fs::path& script, int killAt, PlayLog& log,
                const std::function<bool(const PlayLog&)>& enough = {}) {
        const fs::path logFile = _data / "logs" / "talebound.log";
        std::error_code ec;
        const auto before = fs::exists(logFile, ec) ? fs::file_size(logFile, ec) : 0;
        _killed = false;
        int code = -1;
        {
            GameProcess game(TB_TALEBOUND_BINARY, Args(script), _data / "out.txt");
            if (!game.Started()) {
                Fail("cannot start the game");
                return -1;
            }
            std::string line;
            bool quiet = false;
            int seen = 0;
            PlayLog live;  // what standard error says, for `enough`
            while (game.NextLine(line, kQuietSeconds, quiet)) {
                if (enough) {
                    live.Read(line);
                    if (enough(live)) {
                        game.Kill();
                        _killed = true;
                        break;
                    }
                }
                if (killAt > 0 && ++seen == killAt) {
                    // Half the kills land just after a line, where a write has just returned;
                    // the others anywhere in the second and a half that may follow.
                    const int most = std::bernoulli_distribution(0.5)(_random) ? 2'000 : 1'500'000;
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        std::uniform_int_distribution<int>(0, most)(_random)));
                    game.Kill();
                    _killed = true;
                    break;
                }
            }
            if (quiet) {
                Fail("the game wrote nothing for " + std::to_string(kQuietSeconds) + " s: hung?\n" +
                     Tail(_data / "out.txt", 4));
                game.Kill();
                return -1;
            }
            code = game.Wait();
        }
        std::ifstream in(logFile);
        in.seekg(static_cast<std::streamoff>(before));
        for (std::string line; std::getline(in, line);) {
            log.Read(line);
        }
        return code;
    }

    // Every diamond taken was the price of a distinct purchase, taken once.
    void CheckAccounts() {
        int charged = 0;
        int rewarded = 0;
        for (std::size_t i = 1; i < _diamondHistory.size(); ++i) {
            const int change = _diamondHistory[i] - _diamondHistory[i - 1];
            (change < 0 ? charged : rewarded) += change < 0 ? -change : change;
        }
        if (!_diamondHistory.empty() && _diamondHistory.front() != _start) {
            Fail("a new player started with " + std::to_string(_diamondHistory.front()) +
                 " diamonds, not " + std::to_string(_start));
        }
        if (charged > kAllPrices) {
            Fail("the purchases cost " + std::to_string(kAllPrices) + " diamonds, " +
                     std::to_string(charged) + " were taken",
                 &_totals.doubleCharges);
        } else if (charged < kAllPrices - _mayGoUncharged) {
            Fail("the purchases cost " + std::to_string(kAllPrices) + " diamonds, only " +
                 std::to_string(charged) + " were taken, and a kill between a purchase and " +
                 "its charge explains " + std::to_string(_mayGoUncharged));
        }
        if (charged < kAllPrices) {
            ++_totals.uncharged;
        }
        // The only reward on this path is the end screen's completion bonus, paid once.
        if (rewarded < kCompletionBonus || rewarded > kCompletionBonus + _mayBePaidTwice) {
            Fail("the rewards came to " + std::to_string(rewarded) + " diamonds, the chapter's " +
                     "completion pays " + std::to_string(kCompletionBonus) + " once",
                 &_totals.doubleCharges);
        }
        if (_diamonds != _start - charged + rewarded) {
            Fail("the balance is " + std::to_string(_diamonds) + ", not start - charges + " +
                 "rewards = " + std::to_string(_start - charged + rewarded));
        }
        int cardsTaken = 0;
        for (std::size_t i = 1; i < _cardHistory.size(); ++i) {
            cardsTaken += std::max(0, _cardHistory[i - 1] - _cardHistory[i]);
        }
        if (cardsTaken == 0 && _mayOpenFree) {
            ++_totals.uncharged;
        } else if (cardsTaken != 1) {
            Fail("opening the chapter took " + std::to_string(cardsTaken) + " cards",
                 &_totals.doubleCharges);
        }
        ++_totals.rounds;
        if (_signedIn) {
            ++_totals.signedInRounds;
        }
    }

    Totals& _totals;
    std::mt19937 _random;
    unsigned _seed;
    bool _signedIn;
    testing_support::TempDir _data;
    int _run = 0;
    int _failed = 0;
    int _fullRunLines = 50;  // then the lines of the last run that was not killed
    int _startLines = 0;     // the lines of the last start to the menu
    bool _killed = false;
    bool _previousKilled = false;
    // What had returned when the game died, and what the player owns.
    int _scene = 0;
    int _start = kStartDiamonds;  // the balance the accounts start from
    int _diamonds = kStartDiamonds;
    bool _itemReturned = false;
    bool _itemOwned = false;
    std::set<std::string> _menusReturned;
    int _seriesReturned = 0;
    int _mayGoUncharged = 0;
    bool _mayOpenFree = false;
    int _mayBePaidTwice = 0;
    bool _complete = false;
    std::vector<int> _diamondHistory;
    std::vector<int> _cardHistory;
};

TEST(PlayKillTest, AGameKilledAtRandomMomentsKeepsEveryWriteThatReturnedAndChargesOnce) {
    engine::Log::SetTerminalOutput(false);
    const int runs = EnvInt("TB_CRASH_RUNS", 8);
    const int jobs = std::max(1, EnvInt("TB_CRASH_JOBS", 4));
    const unsigned seed = static_cast<unsigned>(EnvInt("TB_CRASH_SEED", 20261224));
    std::cout << "crash harness: seed " << seed << ", " << runs << " runs over " << jobs
              << " data directories\n";
    const auto started = std::chrono::steady_clock::now();
    Totals totals;
    totals.planned = runs;
    std::atomic<int> nextRound{0};
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back([&] {
            while (totals.runs.load() < runs) {
                const int round = nextRound++;
                Round(totals, seed + static_cast<unsigned>(round) * 7919u, round % 2 == 1).Play();
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    std::cout << "crash harness: " << totals.runs << " runs, " << totals.kills << " kills, "
              << totals.rounds << " chapters played to the end (" << totals.signedInRounds
              << " signed in), " << totals.resumes << " resumes checked, " << totals.inFlight
              << " writes in flight at a kill, " << totals.uncharged
              << " purchases left free by a kill before their charge, " << totals.storeChecks
              << " store checks; " << totals.lostWrites << " lost writes, " << totals.doubleCharges
              << " double charges, " << totals.corruptStores << " corrupt stores, "
              << totals.failures.size() << " failures, in "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  started)
                     .count()
              << " s\n";
    for (const auto& failure : totals.failures) {
        ADD_FAILURE() << failure;
    }
    EXPECT_GT(totals.kills.load(), 0);
    EXPECT_GT(totals.rounds.load(), 0);
}

}  // namespace
