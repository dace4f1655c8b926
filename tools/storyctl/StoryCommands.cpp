#include "tools/storyctl/StoryCommands.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/flow/Block.h"
#include "engine/flow/ChapterLint.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/ScriptedPlayer.h"
#include "engine/prefs/PreferenceStore.h"

namespace storyctl {
namespace fs = std::filesystem;
using engine::flow::Flowchart;

namespace {

std::vector<std::string> ChapterFiles(const std::vector<std::string>& paths, std::ostream& out,
                                      bool& missing) {
    std::vector<std::string> files;
    for (const auto& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<std::string> found;
            for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file() && entry.path().extension() == ".json") {
                    found.push_back(entry.path().string());
                }
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path, error)) {
            files.push_back(path);
        } else {
            out << fmt::format("{}: no such chapter file or folder\n", path);
            missing = true;
        }
    }
    return files;
}

// An engine of the tool's own for reading chapters: its command registry is the one chapters
// load with.
struct ChapterEngine {
    ChapterEngine() : engine(std::make_unique<engine::VirtualClock>(), {}) {}

    // A flowchart that does not start by itself, on a root of its own.
    Flowchart& NewFlowchart() {
        auto& flowchart = engine.CreateRoot("Chapter").AddComponent<Flowchart>();
        flowchart.autoStart = false;
        return flowchart;
    }
    // Destroys a chapter no longer needed; one frame runs for it.
    void Discard(Flowchart& flowchart) {
        engine.Destroy(flowchart.GetNode());
        engine.Step();
    }

    engine::Engine engine;
};

// Loads a chapter for printing; prints its fatal problem and gives nullptr when it does not load.
Flowchart* LoadForPrinting(ChapterEngine& chapters, const std::string& path, std::ostream& out) {
    Flowchart& flowchart = chapters.NewFlowchart();
    auto report = flowchart.LoadFile(path);
    if (!report.Loaded()) {
        for (const auto& line : report.Lines(path)) {
            out << line << '\n';
        }
        return nullptr;
    }
    return &flowchart;
}

std::string DotQuote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

int Lint(const std::vector<std::string>& paths, std::ostream& out) {
    bool failed = false;
    ChapterEngine chapters;
    for (const auto& file : ChapterFiles(paths, out, failed)) {
        Flowchart& flowchart = chapters.NewFlowchart();
        auto report = flowchart.LoadFile(file);
        auto lines = report.Lines(file);
        if (report.Loaded()) {
            for (const auto& problem : engine::flow::LintChapter(flowchart)) {
                lines.push_back(problem.Format(file));
            }
        }
        if (lines.empty()) {
            out << fmt::format("{}: ok\n", file);
        }
        for (const auto& line : lines) {
            out << line << '\n';
        }
        failed = failed || !lines.empty();
        chapters.Discard(flowchart);
    }
    return failed ? 1 : 0;
}

int Summary(const std::string& path, std::ostream& out) {
    ChapterEngine chapters;
    auto* flowchart = LoadForPrinting(chapters, path, out);
    if (!flowchart) {
        return 1;
    }
    out << fmt::format(
        "chapter {} (start block {})\n", flowchart->Name(),
        flowchart->StartBlock() != nullptr ? flowchart->StartBlock()->Name() : "none");
    for (const auto& variable : flowchart->Variables()) {
        out << fmt::format("  variable {} : {} = {}\n", variable->key,
                           engine::flow::VariableTypeName(variable->type),
                           engine::flow::FormatValue(variable->value));
    }
    for (const auto& character : flowchart->Characters()) {
        std::string portraits;
        for (const auto& [name, image] : character->portraits) {
            portraits += (portraits.empty() ? "" : ", ") + name;
        }
        out << fmt::format("  character {} \"{}\" ({})\n", character->id, character->nameText,
                           portraits);
    }
    for (const auto& block : flowchart->Blocks()) {
        out << '\n' << block->Name();
        if (!block->Description().empty()) {
            out << " — " << block->Description();
        }
        out << '\n';
        int indent = 0;
        for (const auto& command : block->Commands()) {
            auto role = command->Role();
            if (role == engine::flow::ConditionalRole::End ||
                role == engine::flow::ConditionalRole::Else ||
                role == engine::flow::ConditionalRole::ElseIf) {
                indent = std::max(0, indent - 1);
            }
            out << fmt::format("  {:>3} {}{:<18} {}\n", command->CommandIndex(),
                               std::string(static_cast<size_t>(indent) * 2, ' '),
                               command->Info().displayName, command->GetSummary());
            if (role == engine::flow::ConditionalRole::If ||
                role == engine::flow::ConditionalRole::Else ||
                role == engine::flow::ConditionalRole::ElseIf) {
                ++indent;
            }
        }
    }
    return 0;
}

int Graph(const std::string& path, std::ostream& out) {
    ChapterEngine chapters;
    auto* flowchart = LoadForPrinting(chapters, path, out);
    if (!flowchart) {
        return 1;
    }
    out << "digraph " << DotQuote(flowchart->Name()) << " {\n  node [shape=box];\n";
    for (const auto& block : flowchart->Blocks()) {
        bool start = block.get() == flowchart->StartBlock();
        out << "  " << DotQuote(block->Name()) << (start ? " [style=bold, peripheries=2]" : "")
            << ";\n";
    }
    for (const auto& block : flowchart->Blocks()) {
        for (auto* next : block->ConnectedBlocks()) {
            out << "  " << DotQuote(block->Name()) << " -> " << DotQuote(next->Name()) << ";\n";
        }
    }
    out << "}\n";
    return 0;
}

int Play(const std::string& path, std::istream& in, std::ostream& out, const PlayOptions& options) {
    auto clockOwner = std::make_unique<engine::VirtualClock>();
    engine::VirtualClock& clock = *clockOwner;
    engine::Engine engine(std::move(clockOwner), {});
    auto store = engine::PreferenceStore::OpenInMemory();
    if (!store) {
        out << "cannot open a preference store: " << store.Message() << '\n';
        return 1;
    }
    engine.Provide(std::move(store.Value()));
    engine::flow::ScriptedPlayer player(engine.CreateRoot("Chapter"), options.writingSpeed);
    // Buffered: reading a choice from a terminal flushes what was said before it (cin is tied).
    player.onLine = [&out](const std::string& line) { out << line << '\n'; };
    auto report = player.GetFlowchart().LoadFile(path);
    for (const auto& line : report.Lines(path)) {
        out << "warning: " << line << '\n';
    }
    if (!report.Loaded()) {
        return 1;
    }
    if (options.trace) {
        player.GetFlowchart().SetTrace(
            [&out](const engine::flow::Block& block, const engine::flow::Command& command) {
                out << fmt::format("  · {}:{} {} {}\n", block.Name(), command.CommandIndex(),
                                   command.TypeName(), command.GetSummary());
            });
    }
    auto step = [&] {
        clock.Advance(33'333);
        engine.Step();
    };
    // The first frame starts the engine's components (the stage, the dialogs).
    step();
    if (!player.Begin()) {
        out << "the chapter has no start block\n";
        return 1;
    }
    while (true) {
        auto state = player.Run(step);
        if (state == engine::flow::ScriptedPlayer::State::Ended) {
            out << "[end]\n";
            return 0;
        }
        if (state == engine::flow::ScriptedPlayer::State::Stuck) {
            out << "[stuck: the chapter waits on something that never comes]\n";
            return 1;
        }
        auto shown = player.ShownOptions();
        int count = static_cast<int>(shown.size());
        bool anyChoosable = false;
        for (const auto& option : shown) {
            anyChoosable = anyChoosable || option.interactable;
        }
        if (!anyChoosable) {
            out << "[stuck: every option is locked]\n";
            return 1;
        }
        while (true) {
            std::string line;
            if (!std::getline(in, line)) {
                out << "[no more choices on standard input]\n";
                return 2;
            }
            int choice = 0;
            try {
                choice = std::stoi(line);
            } catch (const std::exception&) {
                choice = 0;
            }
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
}

}  // namespace storyctl
