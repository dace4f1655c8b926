#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/flow/Variable.h"

namespace testing_support {
class EngineHarness;
}

namespace talebound::content_test {

// What one play of a chapter along given choices showed.
struct ChapterRun {
    bool loaded = false;
    bool ended = false;      // reached its end screen
    bool stuck = false;      // neither ended nor waiting for a choice
    int optionsOffered = 0;  // interactable options of the menu it stopped at, when it stopped
    std::vector<std::string> lines;  // said lines and choices, as the scripted player writes them
    std::vector<std::string> game;   // what the game's commands showed on the terminal
    std::vector<engine::flow::Variable> variables;  // every variable when it stopped
    std::vector<std::string> blocksRun;             // the blocks that ran at least once
};

// Plays the chapter `text` headless with the game's commands on the terminal stand-in: the name
// window answers `name`, and the i-th menu takes the choices[i]-th interactable option. `carried`
// variables are set before it starts, as the story controller carries them into a later series.
ChapterRun PlayChapter(testing_support::EngineHarness& harness, const std::string& text,
                       const std::vector<int>& choices,
                       const std::vector<engine::flow::Variable>& carried = {},
                       const std::string& name = "Ada");

// Every sequence of choices that finishes the chapter or stops it (visits each path once, up to
// `limit` paths), with the run of each.
std::vector<std::pair<std::vector<int>, ChapterRun>> PlayEveryPath(
    testing_support::EngineHarness& harness, const std::string& text,
    const std::vector<engine::flow::Variable>& carried = {}, size_t limit = 256);

}  // namespace talebound::content_test
