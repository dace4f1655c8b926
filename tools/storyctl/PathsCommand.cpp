#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>

#include "tools/storyctl/ChapterRun.h"
#include "tools/storyctl/ContentLint.h"
#include "tools/storyctl/ContentRoot.h"
#include "tools/storyctl/ExitCode.h"
#include "tools/storyctl/PathExplorer.h"
#include "tools/storyctl/StoryCommands.h"
#include "tools/storyctl/StorySeries.h"
#include "tools/storyctl/TextFile.h"
#include "tools/storyctl/TranslationPair.h"

namespace storyctl {
namespace fs = std::filesystem;

namespace {

class PathsRun {
public:
    PathsRun(const PathsOptions& options, std::ostream& err)
        : _options(options), _err(err), _content(options.contentRoot) {
        _limits.run.commandsPerFrameLimit = options.commandsPerFrameLimit;
        _limits.run.silentFrameLimit = options.silentFrameLimit;
        _limits.maxStates = options.maxStates;
    }

    struct Explored {
        ChapterPaths paths;
        std::string startsFrom;  // where the starting values came from
        bool loaded = false;
    };

    // Explores the chapter once, after the one before it in its story; nullptr (with an error)
    // when it cannot be read or is not a chapter.
    const Explored* Explore(const std::string& file) {
        std::error_code error;
        std::string key = fs::weakly_canonical(fs::absolute(file), error).string();
        if (auto done = _explored.find(key); done != _explored.end()) {
            return done->second.loaded ? &done->second : nullptr;
        }
        Explored& explored = _explored[key];
        auto text = ReadTextFile(file);
        if (!text) {
            ReportError(_err, fmt::format("{}: cannot be read", file));
            return nullptr;
        }
        // What loading finds is a finding too: an unknown command plays as nothing.
        std::vector<std::string> loadProblems;
        {
            ChapterRun check(_limits.run, nullptr, nullptr);
            auto report = check.LoadText(*text, file);
            if (!report.Loaded()) {
                ReportError(_err, report.FatalLine(file));
                return nullptr;
            }
            loadProblems = report.Lines(file);
        }
        explored.loaded = true;

        fs::path root =
            _options.contentRoot.empty() ? FindContentRoot(file) : fs::path(_options.contentRoot);
        std::vector<Carried> starts;
        explored.startsFrom = "the chapter's declared values";
        if (auto series = SeriesOf(root, AddressUnder(root, file)); series && series->index > 0) {
            std::string previous = (root / series->chapters[series->index - 1]).string();
            const Explored* before = Explore(previous);
            if (before != nullptr && !before->paths.carriedOut.empty()) {
                starts = before->paths.carriedOut;
                explored.startsFrom =
                    fmt::format("the endings of {}", series->chapters[series->index - 1]);
            } else {
                explored.startsFrom = fmt::format(
                    "the chapter's declared values: {} gives no ending to carry on from",
                    series->chapters[series->index - 1]);
            }
        }
        auto progress = [this, &file](const ExploreProgress& at) {
            if (_options.progress) {
                _err << fmt::format(
                    "storyctl: paths: {}: {} runs, {} choice states, {} to play on, {} endings\n",
                    file, at.runs, at.states, at.pending, at.endings);
                _err.flush();
            }
        };
        explored.paths = ExplorePaths(file, *text, starts, _limits, progress);

        auto& findings = explored.paths.findings;
        findings.insert(findings.begin(), loadProblems.begin(), loadProblems.end());
        for (auto& line : _content.CheckChapter(file, *text)) {
            findings.push_back(std::move(line));
        }
        for (const auto& translation : TranslationsOf(file)) {
            std::string pair = std::min(key, translation) + '\n' + std::max(key, translation);
            if (!_comparedPairs.insert(pair).second) {
                continue;
            }
            auto translated = ReadTextFile(translation);
            if (!translated) {
                findings.push_back(fmt::format(
                    "{}: the chapter has no translation: {} cannot be read", file, translation));
                continue;
            }
            for (auto& line : CompareTranslation(file, *text, translation, *translated)) {
                findings.push_back(std::move(line));
            }
        }
        return &explored;
    }

private:
    const PathsOptions& _options;
    std::ostream& _err;
    ExploreLimits _limits;
    ContentLint _content;
    std::map<std::string, Explored> _explored;
    std::set<std::string> _comparedPairs;
};

std::string CountText(const ChapterPaths& paths) {
    return paths.pathsSaturated ? fmt::format("more than {}", paths.paths)
                                : std::to_string(paths.paths);
}

}  // namespace

int Paths(const std::vector<std::string>& chapters, const PathsOptions& options, std::ostream& out,
          std::ostream& err) {
    PathsRun run(options, err);
    bool badInput = false;
    bool findings = false;
    for (const auto& file : chapters) {
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            ReportError(err, fmt::format("{}: no such file", file));
            badInput = true;
            continue;
        }
        const auto* explored = run.Explore(file);
        if (explored == nullptr) {
            badInput = true;
            continue;
        }
        const ChapterPaths& paths = explored->paths;
        out << fmt::format(
            "{}: {} paths, {} endings, {} choice states, {} runs; {} start{} from {}; at most {} "
            "diamonds spent on one path\n",
            file, CountText(paths), paths.endings, paths.states, paths.runs, paths.starts,
            paths.starts == 1 ? "" : "s", explored->startsFrom, paths.mostDiamonds);
        for (const auto& line : paths.findings) {
            out << line << '\n';
        }
        findings = findings || !paths.findings.empty();
    }
    if (badInput) {
        return exit_code::BadInput;
    }
    return findings ? exit_code::Findings : exit_code::Ok;
}

}  // namespace storyctl
