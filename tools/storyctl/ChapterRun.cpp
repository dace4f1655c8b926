/*
 * Plays a chapter in an engine of its own, on a virtual clock that moves by one fixed step per
 * frame. After a load and an optional Seed, the caller takes turns between Advance, which runs to
 * the next menu or the end, and Choose. The lines said, the frames and the commands started are
 * noted in a PlayWatch, whose limits end a chapter that would run for ever; a loop inside one
 * frame is left by an exception that Advance and Choose catch. Rewind and Restart make the same
 * engine ready for another play.
 */
#include "tools/storyctl/ChapterRun.h"

#include <fmt/format.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/flow/Block.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/ScriptedPlayer.h"
#include "engine/json/SimdJson.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/character/presenter/Stat.h"
#include "game/narrative/commands/CharacterCommands.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/narrative/commands/StoryTerminal.h"

namespace storyctl {
namespace {

// Raised from the trace hook to leave a loop that never yields a frame; the watch keeps where.
struct LoopWithoutWaiting {};

// One frame at thirty a second in whole microseconds: 1,000,000 / 30 = 33,333. The step does not
// depend on real time, so equal choices meet equal timings.
constexpr int FrameMicroseconds = 33'333;

}  // namespace

std::string FormatCarried(const Carried& carried) {
    std::string text;
    for (const auto& value : carried) {
        text += fmt::format("{}{}={}", text.empty() ? "" : ", ", value.name,
                            engine::flow::FormatValue(value.value));
    }
    return text.empty() ? "nothing" : text;
}

// The line terminal of the terminal player, noting what the run needs to know: the stats last
// shown and whether the end screen came.
class ChapterRun::Terminal final : public talebound::StoryTerminal {
public:
    Terminal(std::function<void(const std::string&)> write,
             std::function<std::string(const std::string&)> read)
        : _lines(std::move(write), std::move(read)) {}

    void ShowMessage(const std::string& text) override { _lines.ShowMessage(text); }
    void ShowStats(const std::vector<talebound::Stat>& stats) override {
        // Each call replaces the list before it, so CarriedOut sees only the stats shown last.
        this->stats = stats;
        _lines.ShowStats(stats);
    }
    std::string ReadText(const std::string& placeholder) override {
        return _lines.ReadText(placeholder);
    }
    void ShowEmotion(const std::string& emotion) override { _lines.ShowEmotion(emotion); }
    void ShowUnlocked(const std::vector<std::string>& ids) override { _lines.ShowUnlocked(ids); }
    void ShowEndScreen() override {
        endScreenShown = true;
        _lines.ShowEndScreen();
    }

    std::vector<talebound::Stat> stats;
    bool endScreenShown = false;

private:
    talebound::LineStoryTerminal _lines;
};

ChapterRun::ChapterRun(const RunLimits& limits, Write write, ReadText readText,
                       const std::filesystem::path& contentRoot)
    : _limits(limits),
      _watch(limits.commandsPerFrameLimit, limits.silentFrameLimit),
      _write(std::move(write)) {
    auto clock = std::make_unique<engine::VirtualClock>();
    // Taken before the engine becomes the owner, because Step moves the clock itself.
    _clock = clock.get();
    engine::Engine::Options options;
    options.contentDir = contentRoot;
    _engine = std::make_unique<engine::Engine>(std::move(clock), options);
    if (!contentRoot.empty()) {
        // Chapters read their collections at once; the one worker is never asked for anything.
        _engine->Provide(
            std::make_unique<engine::AssetLoader>(contentRoot, _engine->MainQueue(), 1));
    }
    // Preferences are kept in memory, so a play neither finds nor leaves any on disk.
    auto store = engine::PreferenceStore::OpenInMemory();
    if (!store) {
        throw std::runtime_error("cannot open a preference store: " + store.Message());
    }
    _engine->Provide(std::move(store.Value()));
    talebound::RegisterStoryCommands(engine::flow::CommandRegistry::For(*_engine));

    // Lines from the terminal count for the watch just as the player's do; without this a chapter
    // that speaks only through the terminal would look silent. The watch is told even when there
    // is no `_write`.
    auto noted = [this](const std::string& line) {
        if (_write) {
            _write(line);
        }
        _watch.NoteLine();
    };
    auto terminal = std::make_unique<Terminal>(noted, std::move(readText));
    // Taken before ownership moves on: the stats and the end screen are read and cleared through
    // this pointer, and Restart keeps the same terminal.
    _terminal = terminal.get();
    talebound::StoryTerminal::Install(*_engine, std::move(terminal));
    NewPlayer();
}

// Builds a root, a player on it and the hooks that feed the watch. The hooks look up `_write` and
// `_trace` when they are called, so a trace set once goes on working after Restart, and one set
// after this is heard too.
void ChapterRun::NewPlayer() {
    _root = &_engine->CreateRoot("Chapter");
    _player = std::make_unique<engine::flow::ScriptedPlayer>(*_root, _limits.writingSpeed);
    _player->onLine = [this](const std::string& line) {
        if (_write) {
            _write(line);
        }
        _watch.NoteLine();
    };
    GetFlowchart().SetTrace([this](const engine::flow::Block& block,
                                   const engine::flow::Command& command) {
        // Only a pointer to the block's own name is kept, to avoid a copy for each command. It
        // must be dropped before the blocks can go, which is why the loads and Restart set it to
        // null.
        _lastBlock = &block.Name();
        if (_trace) {
            _trace(block.Name(), command.CommandIndex(), command.TypeName(), command.GetSummary());
        }
        if (!_watch.NoteCommand(block.Name(), command.CommandIndex(), command.TypeName())) {
            // Nothing else would end the loop: it runs inside one frame.
            GetFlowchart().StopAllBlocks();
            throw LoopWithoutWaiting{};
        }
    });
}

bool ChapterRun::Rewind() {
    // A variable count that differs from the one noted at the load shows that the run holds
    // variables the chapter does not declare.
    if (!_stoppedCleanly || GetFlowchart().Variables().size() != _loadedVariables) {
        return false;
    }
    GetFlowchart().Reset(engine::flow::Flowchart::ResetVariables::ToDeclared);
    // The run may have stopped at a choice, with its options still in the dialog.
    _player->GetMenuDialog().Clear();
    engine::flow::SaveManager::For(*_engine).ClearHistory();
    _terminal->stats.clear();
    _terminal->endScreenShown = false;
    _watch = PlayWatch(_limits.commandsPerFrameLimit, _limits.silentFrameLimit);
    _lastBlock = nullptr;
    _begun = false;
    _endScreenShown = false;
    // A second Rewind without an Advance in between therefore returns false.
    _stoppedCleanly = false;
    return true;
}

// The player goes before the root it was built on. The frame that follows is the engine's own
// Step, not this class's, so the clock stands still and the watch does not count it; only then are
// the notes cleared and a new player made. The caller must load a chapter again before Advance.
void ChapterRun::Restart() {
    _player.reset();
    _engine->Destroy(*_root);
    // The frame that takes the old chapter away.
    _engine->Step();
    engine::flow::SaveManager::For(*_engine).ClearHistory();
    _terminal->stats.clear();
    _terminal->endScreenShown = false;
    _watch = PlayWatch(_limits.commandsPerFrameLimit, _limits.silentFrameLimit);
    _lastBlock = nullptr;
    _begun = false;
    _endScreenShown = false;
    _stoppedCleanly = false;
    NewPlayer();
}

ChapterRun::~ChapterRun() {
    // The player's dialogs and flowchart live under the engine's root: the player goes first.
    _player.reset();
    _engine.reset();
}

engine::flow::Flowchart& ChapterRun::GetFlowchart() const {
    return _player->GetFlowchart();
}

const std::string& ChapterRun::LastBlock() const {
    // Gives the returned reference something to refer to before any command has started.
    static const std::string None;
    return _lastBlock != nullptr ? *_lastBlock : None;
}

engine::flow::LoadReport ChapterRun::LoadFile(const std::string& path) {
    _lastBlock = nullptr;
    auto report = GetFlowchart().LoadFile(path);
    // Counted right after the load, before Seed or a play can change anything, so that Rewind
    // compares with the chapter's own variables.
    _loadedVariables = GetFlowchart().Variables().size();
    return report;
}

engine::flow::LoadReport ChapterRun::LoadParsed(
    const engine::Expected<engine::json::Document, engine::json::ParseFailure>& chapter,
    const std::string& source) {
    _lastBlock = nullptr;
    auto report = GetFlowchart().LoadParsed(chapter, source);
    _loadedVariables = GetFlowchart().Variables().size();
    return report;
}

engine::flow::LoadReport ChapterRun::LoadText(const std::string& text, const std::string& source) {
    _lastBlock = nullptr;
    auto report = GetFlowchart().LoadText(text, source);
    _loadedVariables = GetFlowchart().Variables().size();
    return report;
}

// The kind of value held picks the setter, and a setter that returns false puts the name on the
// refused list while the rest are still set. The last branch takes whatever is not an int, a float
// or a string, so a new kind of value would end up in the boolean setter.
std::vector<std::string> ChapterRun::Seed(const Carried& carried) {
    std::vector<std::string> refused;
    auto& flowchart = GetFlowchart();
    for (const auto& value : carried) {
        bool set = std::visit(
            [&](const auto& held) {
                using T = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<T, int>) {
                    return flowchart.SetIntegerVariable(value.name, held);
                } else if constexpr (std::is_same_v<T, float>) {
                    return flowchart.SetFloatVariable(value.name, held);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return flowchart.SetStringVariable(value.name, held);
                } else {
                    return flowchart.SetBooleanVariable(value.name, held);
                }
            },
            value.value);
        if (!set) {
            refused.push_back(value.name);
        }
    }
    return refused;
}

void ChapterRun::SetTrace(
    std::function<void(const std::string&, int, const std::string&, const std::string&)> trace) {
    _trace = std::move(trace);
}

void ChapterRun::Step() {
    // The clock moves first, so the frame already runs at its new time.
    _clock->Advance(FrameMicroseconds);
    _engine->Step();
    _watch.NoteFrame();
}

ChapterRun::Stop ChapterRun::Advance() {
    // Cleared first and set again only at a choice or an end, so that after a stuck run or a
    // missing start block Rewind refuses.
    _stoppedCleanly = false;
    auto step = [this] { Step(); };
    try {
        if (!_begun) {
            _begun = true;
            // The first frame starts the engine's components (the stage, the dialogs).
            Step();
            if (!_player->Begin()) {
                return Stop::NoStart;
            }
        }
        while (true) {
            // The player gets a limited number of frames at a time, so the watch can be asked in
            // between. Its verdict comes before the state: a chapter found stuck is reported as
            // stuck whatever state the run returned.
            auto state = _player->Run(step, PlayWatch::FramesPerRun);
            if (_watch.Stuck()) {
                return Stop::Stuck;
            }
            if (state == engine::flow::ScriptedPlayer::State::Ended) {
                // Copied only at the end, so EndScreenShown stays false at a choice even if the
                // screen has already come.
                _endScreenShown = _terminal->endScreenShown;
                _stoppedCleanly = true;
                return Stop::Ended;
            }
            if (state == engine::flow::ScriptedPlayer::State::Choosing) {
                _stoppedCleanly = true;
                return Stop::Choosing;
            }
            // A long chapter runs on: only frames with nothing said or offered count.
        }
    } catch (const LoopWithoutWaiting&) {
        return Stop::Stuck;
    }
}

std::vector<engine::flow::MenuOption> ChapterRun::ShownOptions() const {
    return _player->ShownOptions();
}

int ChapterRun::ShownOptionCount() const {
    return _player->ShownOptionCount();
}

const engine::flow::MenuOption* ChapterRun::ShownOption(int shownIndex) const {
    return _player->ShownOption(shownIndex);
}

bool ChapterRun::Choose(int shownIndex) {
    // The run is on the move again, so Rewind is refused until an Advance stops cleanly.
    _stoppedCleanly = false;
    try {
        return _player->Choose(shownIndex);
    } catch (const LoopWithoutWaiting&) {
        // The loop started by the choice itself; the next Advance reports it.
        return true;
    }
}

Carried ChapterRun::CarriedOut() const {
    Carried carried;
    for (const auto& stat : _terminal->stats) {
        if (!stat.SendToNextStory()) {
            continue;
        }
        const engine::flow::Variable* variable = stat.Value().BoundVariable();
        // A stat bound to a variable goes under the variable's key, since Seed looks values up by
        // variable name. A variable that is not an integer replaces the stat's value with its own,
        // kind included: one holding the decimal 2.5 is carried as 2.5, and Seed then picks the
        // setter for that kind.
        CarriedValue value{variable != nullptr ? variable->key : stat.Name(), stat.Value().Get()};
        if (variable != nullptr && variable->type != engine::flow::VariableType::Integer) {
            value.value = variable->value;
        }
        carried.push_back(std::move(value));
    }
    // The name: the text variable the stats command names the heroine by.
    for (const auto& block : GetFlowchart().Blocks()) {
        for (const auto& command : block->Commands()) {
            const auto* stats = dynamic_cast<const talebound::SetStatsCommand*>(command.get());
            // A stats command in a block that has not run in this play has named nobody yet.
            if (stats == nullptr || block->ExecutionCount() == 0) {
                continue;
            }
            for (const auto& variable : GetFlowchart().Variables()) {
                if (variable->type == engine::flow::VariableType::Text &&
                    stats->HasReference(*variable)) {
                    carried.push_back({variable->key, variable->value});
                }
            }
        }
    }
    // Two stats commands can refer to the same variable. Sorting puts equal entries side by side
    // for unique, so heroName=Vera found twice is carried once; it also gives equal results the
    // same order, so they compare equal.
    std::sort(carried.begin(), carried.end());
    carried.erase(std::unique(carried.begin(), carried.end()), carried.end());
    return carried;
}

}  // namespace storyctl
