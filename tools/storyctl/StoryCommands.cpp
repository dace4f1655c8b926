/*
 * Lints, summarises and graphs chapter files. Each run builds an engine of its own and loads
 * chapters into flowcharts that do not start by themselves, so blocks and commands are read
 * without being played. Linting picks a checker by a file's extension and, for JSON, by its
 * content, then prints the lines that checker returns; the other two jobs load a single chapter
 * and print it. Input that cannot be read, or a chapter that does not load for printing, ends in
 * BadInput.
 */
#include "tools/storyctl/StoryCommands.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/flow/Block.h"
#include "engine/flow/ChapterLint.h"
#include "engine/flow/ChapterLoader.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/Flowchart.h"
#include "engine/json/SimdJson.h"
#include "game/narrative/commands/StoryCommands.h"
#include "tools/storyctl/ContentLint.h"
#include "tools/storyctl/ContentRoot.h"
#include "tools/storyctl/ExitCode.h"
#include "tools/storyctl/NoProgressLoops.h"
#include "tools/storyctl/TextFile.h"

namespace storyctl {
namespace fs = std::filesystem;
using engine::flow::Flowchart;

namespace {

bool IsLintedExtension(const fs::path& file) {
    auto extension = file.extension();
    return extension == ".json" || extension == ".cpp" || extension == ".h";
}

// An engine of the tool's own for reading chapters: its command registry is the one chapters
// load with.
struct ChapterEngine {
    ChapterEngine() : engine(std::make_unique<engine::VirtualClock>(), {}) {
        // Has to come before the first load: the registry is looked up for this one engine, so
        // each new engine needs its own registration.
        talebound::RegisterStoryCommands(engine::flow::CommandRegistry::For(engine));
    }

    // A flowchart that does not start by itself, on a root of its own.
    Flowchart& NewFlowchart() {
        auto& flowchart = engine.CreateRoot("Chapter").AddComponent<Flowchart>();
        // Discard steps this engine, and chapters here are only read, so none may begin to play in
        // such a step.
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

// Loads a chapter for printing; reports its fatal problem and gives nullptr when it does not load.
Flowchart* LoadForPrinting(ChapterEngine& chapters, const std::string& path, std::ostream& err) {
    Flowchart& flowchart = chapters.NewFlowchart();
    auto report = flowchart.LoadFile(path);
    if (!report.Loaded()) {
        // The flowchart is left in the engine on this path; both callers return at once and the
        // engine goes with them.
        ReportError(err, report.FatalLine(path));
        return nullptr;
    }
    return &flowchart;
}

using ParsedFile = engine::Expected<engine::json::Document, engine::json::ParseFailure>;

// The chapter's own problems, then those across files. The chapter is parsed once, its text and
// its parse freed before its loaded form is checked: a chapter of hundreds of megabytes is held
// once, not three times.
std::vector<std::string> LintChapterFile(ChapterEngine& chapters, ContentLint& content,
                                         const std::string& file,
                                         std::optional<ParsedFile> parsed) {
    // Gathered while the parsed document still exists, but added to the result only if the chapter
    // loads.
    std::vector<std::string> across;
    if (parsed->Ok()) {
        across = content.CheckChapter(file, (*parsed)->Root());
    }
    Flowchart& flowchart = chapters.NewFlowchart();
    auto report = flowchart.LoadParsed(*parsed, file);
    // Taking the document as an optional lets it go here instead of at the end of the function;
    // nothing below may use it.
    parsed.reset();
    // Load problems are returned whether or not the chapter loaded, while the checks below need a
    // loaded flowchart.
    auto lines = report.Lines(file);
    if (report.Loaded()) {
        for (const auto& problem : engine::flow::LintChapter(flowchart)) {
            lines.push_back(problem.Format(file));
        }
        for (const auto& problem : FindNoProgressLoops(flowchart)) {
            lines.push_back(problem.Format(file));
        }
        lines.insert(lines.end(), across.begin(), across.end());
    }
    // Without this, each linted chapter would stay in the shared engine until the whole run ends.
    chapters.Discard(flowchart);
    return lines;
}

// Wraps a text as a quoted dot string, putting a backslash before quotes and backslashes: a"b
// becomes "a\"b". An unescaped quote would end the string early and break the graph.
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

// Takes the files in one pass, with one engine and one ContentLint shared by all of them. A file
// that cannot be read is reported and skipped, and the rest are still checked. Bad input outranks
// findings: with one file unreadable and two findings in another, both files are reported and the
// exit code is BadInput.
int Lint(const std::vector<std::string>& paths, const LintOptions& options, std::ostream& out,
         std::ostream& err) {
    bool missing = false;
    bool failed = false;
    ChapterEngine chapters;
    ContentLint content(options.contentRoot);
    for (const auto& file : FilesNamed(paths, IsLintedExtension, err, missing)) {
        std::vector<std::string> lines;
        // Reports the failure and sets `missing` itself, so a caller only has to skip the file
        // when nothing comes back.
        auto read = [&]() {
            auto text = ReadTextFile(file.path);
            if (!text) {
                ReportError(err, fmt::format("{}: cannot be read", file.path));
                missing = true;
            }
            return text;
        };
        auto extension = fs::path(file.path).extension();
        if (extension == ".cpp" || extension == ".h") {
            auto text = read();
            if (!text) {
                continue;
            }
            lines = content.CheckCode(file.path, *text);
            // Code without findings is not listed: a folder of sources would drown the rest.
            if (lines.empty()) {
                continue;
            }
        } else {
            // Uses the chapter loader's own nesting limit because this same parse is handed on to
            // load a chapter. The other kinds are read again as text further down.
            ParsedFile parsed = engine::json::Document::ParseFile(
                file.path, engine::flow::ChapterLoader::MaxNesting);
            // Only an unreadable file counts as bad input here; one that was read but does not
            // parse goes on to the loader.
            if (!parsed.Ok() &&
                parsed.GetError().kind == engine::json::ParseFailure::Kind::Unreadable) {
                ReportError(err, fmt::format("{}: cannot be read", file.path));
                missing = true;
                continue;
            }
            // What is not JSON at all is taken for a chapter: its loader says what is wrong.
            ContentKind kind = parsed.Ok() ? ClassifyContent(parsed->Root()) : ContentKind::Chapter;
            if (kind == ContentKind::Other && !file.named) {
                continue;  // a configuration file found in a folder is not content
            }
            // `Other` gets this far only for a file that was named outright, which is then checked
            // as a chapter instead of being passed over.
            if (kind == ContentKind::Chapter || kind == ContentKind::Other) {
                // The parse is given away in this call, so `parsed` must not be read after it.
                lines = LintChapterFile(chapters, content, file.path, std::move(parsed));
            } else {
                auto text = read();
                if (!text) {
                    continue;
                }
                switch (kind) {
                    case ContentKind::StoryInfo:
                        lines = content.CheckStoryInfo(file.path, *text);
                        break;
                    case ContentKind::ItemCollection:
                        lines = content.CheckItemCollection(file.path, *text);
                        break;
                    case ContentKind::Catalogue:
                        lines = content.CheckCatalogue(file.path, *text);
                        break;
                    // Chapter and Other were taken by the branch above, so whatever kind is left
                    // goes to the prefab check.
                    default:
                        lines = content.CheckPrefab(file.path, *text);
                        break;
                }
            }
        }
        // Only content gets an ok line, as code without findings has already moved on to the next
        // file.
        if (lines.empty()) {
            out << fmt::format("{}: ok\n", file.path);
        }
        for (const auto& line : lines) {
            out << line << '\n';
        }
        failed = failed || !lines.empty();
    }
    if (missing) {
        return exit_code::BadInput;
    }
    return failed ? exit_code::Findings : exit_code::Ok;
}

// Prints the chapter's head, its variables and characters, then each block with its commands
// indented by their conditional nesting.
int Summary(const std::string& path, std::ostream& out, std::ostream& err) {
    ChapterEngine chapters;
    auto* flowchart = LoadForPrinting(chapters, path, err);
    if (!flowchart) {
        return exit_code::BadInput;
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
            // The separator goes before each name but the first, so portraits a and b give "a, b".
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
        // Starts again for each block, so an If left open in one does not shift the next.
        int indent = 0;
        for (const auto& command : block->Commands()) {
            auto role = command->Role();
            // Closing roles step back before printing and opening ones step in afterwards. An If
            // at depth 0 prints there and raises the depth to 1; its Else drops to 0, prints level
            // with the If and raises it again; the End drops back to 0.
            if (role == engine::flow::ConditionalRole::End ||
                role == engine::flow::ConditionalRole::Else ||
                role == engine::flow::ConditionalRole::ElseIf) {
                // An End without an If would take the depth to -1, which the cast to size_t below
                // would turn into an enormous string length.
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
    return exit_code::Ok;
}

// Declares the blocks as nodes first, so that those without connections appear too, and then
// writes one edge for each connected block.
int Graph(const std::string& path, std::ostream& out, std::ostream& err) {
    ChapterEngine chapters;
    auto* flowchart = LoadForPrinting(chapters, path, err);
    if (!flowchart) {
        return exit_code::BadInput;
    }
    out << "digraph " << DotQuote(flowchart->Name()) << " {\n  node [shape=box];\n";
    for (const auto& block : flowchart->Blocks()) {
        // Compared by address, so a chapter without a start block simply has no highlighted node.
        bool start = block.get() == flowchart->StartBlock();
        out << "  " << DotQuote(block->Name()) << (start ? " [style=bold, peripheries=2]" : "")
            << ";\n";
    }
    for (const auto& block : flowchart->Blocks()) {
        for (auto* next : block->ConnectedBlocks()) {
            // Dot identifies nodes by name, so both ends must be quoted exactly as in the
            // declarations above.
            out << "  " << DotQuote(block->Name()) << " -> " << DotQuote(next->Name()) << ";\n";
        }
    }
    out << "}\n";
    return exit_code::Ok;
}

}  // namespace storyctl
