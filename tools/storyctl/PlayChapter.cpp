#include <memory>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/flow/Block.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/ScriptedPlayer.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/narrative/commands/StoryCommands.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "tools/storyctl/ExitCode.h"
#include "tools/storyctl/PlayWatch.h"
#include "tools/storyctl/StoryCommands.h"

namespace storyctl {
namespace {

// Raised from the trace hook to leave a loop that never yields a frame; the watch keeps where.
struct LoopWithoutWaiting {};

constexpr int FrameMicroseconds = 33'333;

// Reads a choice; 0 for anything that is not a number.
int ParseChoice(const std::string& line) {
    try {
        return std::stoi(line);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

int Play(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
         const PlayOptions& options) {
    auto clockOwner = std::make_unique<engine::VirtualClock>();
    engine::VirtualClock& clock = *clockOwner;
    engine::Engine engine(std::move(clockOwner), {});
    auto store = engine::PreferenceStore::OpenInMemory();
    if (!store) {
        ReportError(err, "cannot open a preference store: " + store.Message());
        return exit_code::Runtime;
    }
    engine.Provide(std::move(store.Value()));
    talebound::RegisterStoryCommands(engine::flow::CommandRegistry::For(engine));

    PlayWatch watch(options.commandsPerFrameLimit, options.silentFrameLimit);
    // Buffered: reading a choice from a terminal flushes what was said before it (cin is tied).
    auto write = [&out, &watch](const std::string& line) {
        out << line << '\n';
        watch.NoteLine();
    };
    auto readText = [&in, &write](const std::string& placeholder) {
        write(fmt::format("[type a text; an empty line gives \"{}\"]", placeholder));
        std::string line;
        if (!std::getline(in, line)) {
            line.clear();
        }
        if (!line.empty()) {
            write("> " + line);
        }
        return line;
    };
    talebound::StoryTerminal::Install(
        engine, std::make_unique<talebound::LineStoryTerminal>(write, readText));

    engine::flow::ScriptedPlayer player(engine.CreateRoot("Chapter"), options.writingSpeed);
    player.onLine = write;
    engine::flow::Flowchart& flowchart = player.GetFlowchart();
    auto report = flowchart.LoadFile(path);
    if (!report.Loaded()) {
        ReportError(err, fmt::format("{}: {}", path, report.fatal));
        return exit_code::BadInput;
    }
    for (const auto& problem : report.problems) {
        err << "storyctl: warning: " << problem.Format(path) << '\n';
    }
    flowchart.SetTrace([&](const engine::flow::Block& block, const engine::flow::Command& command) {
        if (options.trace) {
            out << fmt::format("  · {}:{} {} {}\n", block.Name(), command.CommandIndex(),
                               command.TypeName(), command.GetSummary());
        }
        if (!watch.NoteCommand(block.Name(), command.CommandIndex(), command.TypeName())) {
            // Nothing else would end the loop: it runs inside one frame.
            flowchart.StopAllBlocks();
            throw LoopWithoutWaiting{};
        }
    });
    auto step = [&] {
        clock.Advance(FrameMicroseconds);
        engine.Step();
        watch.NoteFrame();
    };
    auto stuck = [&] {
        out << "[stuck: " << watch.Verdict() << "]\n";
        return exit_code::Findings;
    };

    try {
        // The first frame starts the engine's components (the stage, the dialogs).
        step();
        if (!player.Begin()) {
            ReportError(err, path + ": the chapter has no start block");
            return exit_code::BadInput;
        }
        while (true) {
            auto state = player.Run(step, PlayWatch::FramesPerRun);
            if (watch.Stuck()) {
                return stuck();
            }
            if (state == engine::flow::ScriptedPlayer::State::Ended) {
                out << "[end]\n";
                return exit_code::Ok;
            }
            if (state == engine::flow::ScriptedPlayer::State::Stuck) {
                // A long chapter runs on: only frames with nothing said or offered count.
                continue;
            }
            auto shown = player.ShownOptions();
            int count = static_cast<int>(shown.size());
            bool anyChoosable = false;
            for (const auto& option : shown) {
                anyChoosable = anyChoosable || option.interactable;
            }
            if (!anyChoosable) {
                out << "[stuck: every option is locked]\n";
                return exit_code::Findings;
            }
            while (true) {
                std::string line;
                if (!std::getline(in, line)) {
                    out << "[no more choices on standard input]\n";
                    return exit_code::InputEnded;
                }
                int choice = ParseChoice(line);
                if (choice < 1 || choice > count) {
                    out << fmt::format("choose a number from 1 to {}\n", count);
                    continue;
                }
                if (!player.Choose(choice - 1)) {
                    out << fmt::format("option {} cannot be chosen now\n", choice);
                    continue;
                }
                break;
            }
        }
    } catch (const LoopWithoutWaiting&) {
        return stuck();
    }
}

}  // namespace storyctl
