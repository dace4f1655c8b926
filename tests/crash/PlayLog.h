#pragma once

#include <optional>
#include <string>
#include <vector>

namespace crash_test {

// What one run of the game wrote to its log that tells which of its writes returned and what it
// read back at start: every line the game writes once a store has taken a write, or once a value
// has been read.
struct PlayLog {
    struct Balance {
        bool save = false;  // a write that returned; otherwise a value read at start
        bool remote = false;
        int value = 0;
    };
    std::vector<Balance> diamonds;
    std::vector<Balance> cards;
    // The story's available items and the paid options chosen in its first series: the last text
    // saved or loaded, each with whether it was a save.
    std::optional<std::string> itemsSaved, itemsLoaded;
    std::optional<std::string> menusSaved, menusLoaded;
    std::optional<int> seriesSaved, seriesLoaded;
    // Whether the last of each load above came from the cloud.
    bool itemsLoadedRemote = false, menusLoadedRemote = false, seriesLoadedRemote = false;
    std::vector<std::string> savePointsSaved;  // in order
    std::optional<std::string> resumedAt;      // the first save point restored
    // Whether the chapter passed a save point before it restored one: it started over.
    bool savedBeforeResuming = false;
    // The last of the writes of a purchase that returned: "diamonds", "items" or "menus".
    std::string lastPurchaseWrite;
    // The last of the writes that open a chapter for a card that returned: "unlocked" or "cards".
    std::string lastOpeningWrite;
    std::vector<std::string> damage;  // lines that say a store was damaged or moved aside
    std::vector<std::string> errors;  // every error line
    int lines = 0;

    void Read(const std::string& line);
};

// The game's colour markup (<color=#RRGGBB>…</color>) taken out.
std::string PlainText(const std::string& line);

}  // namespace crash_test
