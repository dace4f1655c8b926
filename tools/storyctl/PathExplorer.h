#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/storyctl/ChapterRun.h"

namespace storyctl {

struct ExploreLimits {
    RunLimits run{0, 1'000'000, 20'000};
    // Distinct choice states past which the exploration stops (a loop that keeps changing a
    // variable never runs out of new states).
    int maxStates = 20'000;
};

// Where an exploration is, for a progress line.
struct ExploreProgress {
    int runs = 0;
    int states = 0;
    int pending = 0;
    int endings = 0;
};

// What playing every path of a chapter found.
struct ChapterPaths {
    // Paths from a start to an end screen that never come back to a choice state they stood at
    // before; saturates at the largest count it holds.
    std::uint64_t paths = 0;
    bool pathsSaturated = false;
    // Distinct endings: the block that showed the end screen with the values carried out.
    int endings = 0;
    int states = 0;  // distinct choice states
    int runs = 0;    // plays from the start
    int starts = 0;  // distinct starting values
    // The most diamonds one path to an end screen spends.
    long long mostDiamonds = 0;
    // The distinct values the chapter's endings carry into the next chapter.
    std::vector<Carried> carriedOut;
    // One line per finding: "file:block: message".
    std::vector<std::string> findings;
};

// Plays every path of the chapter `text` from each of `starts` (values carried in; one empty
// start plays it with its declared values): every shown option that can be chosen, each paid
// one bought (a bought option is free from then on), and checks at every menu that a player
// without diamonds can go on. Two runs that stand at the same choice with the same variables,
// the same visited blocks and the same bought options go on alike, so each such state is played
// on from once and the paths are counted over the graph of states, never run one by one.
// Finds dead ends (stops without the end screen, waits for ever, loops without waiting, every
// option locked), loops of choices with no way out, and blocks no path reaches.
ChapterPaths ExplorePaths(const std::string& file, const std::string& text,
                          const std::vector<Carried>& starts, const ExploreLimits& limits,
                          const std::function<void(const ExploreProgress&)>& progress);

}  // namespace storyctl
