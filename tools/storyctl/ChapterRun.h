#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/flow/LoadReport.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/Variable.h"
#include "tools/storyctl/PlayWatch.h"

namespace engine {
class Engine;
class VirtualClock;
}  // namespace engine

namespace engine {
class Node;
}

namespace engine::flow {
class Flowchart;
class ScriptedPlayer;
}  // namespace engine::flow

namespace engine::json {
class Document;
struct ParseFailure;
}  // namespace engine::json

namespace storyctl {

// One value a chapter hands to the next: a stat sent to the next story (under its variable's key,
// or its name when no variable holds it) or the heroine's name variable, as the game carries them.
struct CarriedValue {
    std::string name;
    engine::flow::VariableValue value;
    friend bool operator==(const CarriedValue&, const CarriedValue&) = default;
    friend auto operator<=>(const CarriedValue& a, const CarriedValue& b) {
        return std::tie(a.name, a.value) <=> std::tie(b.name, b.value);
    }
};
using Carried = std::vector<CarriedValue>;
// "courage=2, heroName=Vera".
std::string FormatCarried(const Carried& carried);

struct RunLimits {
    double writingSpeed = 0;
    // Past these the chapter counts as stuck (PlayWatch.h).
    int commandsPerFrameLimit = 1'000'000;
    int silentFrameLimit = 100'000;
};

// One play of a chapter in an engine of its own, on a virtual clock, with the story commands
// acting on a terminal stand-in: said lines go to `write`, a text the chapter asks for is
// answered by `readText`, the item screen takes its first entry. Plays the same way every time
// it is given the same choices.
class ChapterRun {
public:
    using Write = std::function<void(const std::string&)>;
    using ReadText = std::function<std::string(const std::string& placeholder)>;

    // With a content root, the item screens offer the entries of the collections their chapter
    // names under it (and its load checks their identifiers), as in the game.
    ChapterRun(const RunLimits& limits, Write write, ReadText readText,
               const std::filesystem::path& contentRoot = {});
    ~ChapterRun();
    ChapterRun(const ChapterRun&) = delete;
    ChapterRun& operator=(const ChapterRun&) = delete;

    // The chapter from a file, or from its text (`source` names it in messages).
    engine::flow::LoadReport LoadFile(const std::string& path);
    engine::flow::LoadReport LoadText(const std::string& text, const std::string& source);
    engine::flow::LoadReport LoadParsed(
        const engine::Expected<engine::json::Document, engine::json::ParseFailure>& chapter,
        const std::string& source);
    // Starts over for another play in the same engine: a new player with nothing loaded, the save
    // history, the terminal's notes and the watch cleared. Cheaper than a new run (no store to
    // open, no commands to register), and plays as a new one does.
    void Restart();
    // Takes the chapter loaded back to its start, with its declared values, for another play:
    // cheaper still than Restart and a new load. False (nothing done) when the run did not stop
    // cleanly at a choice or an end, or holds variables the chapter does not declare: then it
    // needs Restart.
    bool Rewind();
    // Sets the variables a previous chapter carried, as the game does before the start block
    // runs; the names the chapter has no variable of the same kind for.
    std::vector<std::string> Seed(const Carried& carried);
    // Called with every command that starts.
    void SetTrace(std::function<void(const std::string& block, int index, const std::string& type,
                                     const std::string& summary)>
                      trace);

    enum class Stop {
        Choosing,  // a menu is shown
        Ended,     // nothing runs any more; EndScreenShown tells an end from a stop
        Stuck,     // waits for ever, or loops without waiting (Verdict says which)
        NoStart,   // the chapter has no start block
    };
    // Runs until the player must choose, the chapter ends or it is stuck.
    Stop Advance();
    std::string Verdict() const { return _watch.Verdict(); }

    std::vector<engine::flow::MenuOption> ShownOptions() const;
    // Without copies: how many options are shown, and one by its shown index (null past the
    // end), valid until the next Choose or Advance.
    int ShownOptionCount() const;
    const engine::flow::MenuOption* ShownOption(int shownIndex) const;
    bool Choose(int shownIndex);

    bool EndScreenShown() const { return _endScreenShown; }
    // The block of the command that started last; empty before any.
    const std::string& LastBlock() const;
    // What the chapter would hand to the next one now: the last stats shown that go to the next
    // story, with their values now, and the name variable.
    Carried CarriedOut() const;

    engine::flow::Flowchart& GetFlowchart() const;

private:
    class Terminal;

    void Step();
    void NewPlayer();

    engine::VirtualClock* _clock = nullptr;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::flow::ScriptedPlayer> _player;
    Terminal* _terminal = nullptr;
    engine::Node* _root = nullptr;
    RunLimits _limits;
    PlayWatch _watch;
    Write _write;
    std::function<void(const std::string&, int, const std::string&, const std::string&)> _trace;
    const std::string* _lastBlock = nullptr;
    size_t _loadedVariables = 0;
    bool _stoppedCleanly = false;
    bool _begun = false;
    bool _endScreenShown = false;
};

}  // namespace storyctl
