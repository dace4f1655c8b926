/*
 * Plays every path through each named chapter, prints one summary line per chapter with its
 * findings below, and turns the outcome into an exit code. The values a chapter starts from come
 * from the endings of the chapter before it in its series, so exploring one chapter first explores
 * its predecessors, back to the first. Results are kept per file for the whole command, so a
 * chapter reached both as a predecessor and by name is played through once. Content checks and
 * translation comparisons are added to the same list of findings as the exploration's own.
 */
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

// Holds the results of one command. It keeps references to the options and the error stream, so
// both must outlive it.
class PathsRun {
public:
    PathsRun(const PathsOptions& options, std::ostream& err)
        : _options(options), _err(err), _content(options.contentRoot) {
        // The first value of `run`, which Play fills with the writing speed, keeps the 0 that
        // ExploreLimits gives it.
        _limits.run.commandsPerFrameLimit = options.commandsPerFrameLimit;
        _limits.run.silentFrameLimit = options.silentFrameLimit;
        _limits.maxStates = options.maxStates;
    }

    struct Explored {
        ChapterPaths paths;
        std::string startsFrom;  // where the starting values came from
        bool loaded = false;
        std::string error;  // why it could not be played, when not loaded
    };

    // Explores the chapter once, after the one before it in its story. Not loaded (with the
    // error) when it cannot be read or is not a chapter.
    const Explored& Explore(const std::string& file) {
        std::error_code error;
        // The canonical path makes different spellings of one file share an entry, and
        // weakly_canonical also takes a path that does not exist.
        std::string key = fs::weakly_canonical(fs::absolute(file), error).string();
        if (auto done = _explored.find(key); done != _explored.end()) {
            return done->second;
        }
        // The entry goes in before any work, so a failure is remembered too, and a call that comes
        // back to the same file gets this entry instead of recursing again. The recursion below
        // adds entries while this reference is in use; std::map keeps references to its elements
        // valid through that.
        Explored& explored = _explored[key];
        auto text = ReadTextFile(file);
        if (!text) {
            explored.error = fmt::format("{}: cannot be read", file);
            return explored;
        }
        // What loading finds is a finding too: an unknown command plays as nothing.
        std::vector<std::string> loadProblems;
        {
            // This run only loads the text, to collect its problems, and is gone before the
            // exploration starts.
            ChapterRun check(_limits.run, nullptr, nullptr);
            auto report = check.LoadText(*text, file);
            if (!report.Loaded()) {
                explored.error = report.FatalLine(file);
                return explored;
            }
            loadProblems = report.Lines(file);
        }
        explored.loaded = true;

        fs::path root =
            _options.contentRoot.empty() ? FindContentRoot(file) : fs::path(_options.contentRoot);
        std::vector<Carried> starts;
        std::vector<std::string> before;
        explored.startsFrom = "the chapter's declared values";
        // The first chapter has index 0 and nothing before it, so the test also keeps index - 1 in
        // range. For index 2 this explores chapters[1], which first explores chapters[0]; the
        // carried values then flow forward from 0 to 1 to 2.
        if (auto series = SeriesOf(root, AddressUnder(root, file)); series && series->index > 0) {
            const std::string& address = series->chapters[series->index - 1];
            const Explored& previous = Explore((root / address).string());
            if (!previous.loaded) {
                // Kept aside for now, because the assignment of explored.paths below replaces the
                // whole list of findings.
                before.push_back(
                    fmt::format("{}: the chapter before it in {} cannot be played, "
                                "so it plays from its declared values: {}",
                                file, series->storyInfo, previous.error));
                explored.startsFrom = "the chapter's declared values";
            } else if (!previous.paths.carriedOut.empty()) {
                starts = previous.paths.carriedOut;
                explored.startsFrom = fmt::format("the endings of {}", address);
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
                // Flushed at once, so that the line shows while a long exploration is still
                // running.
                _err.flush();
            }
        };
        explored.paths = ExplorePaths(file, *text, starts, _limits, progress);

        auto& findings = explored.paths.findings;
        // Both inserts go to the front, so the later one ends up first: load problems, then the
        // note about the previous chapter, then what the exploration found. Content checks and
        // translation differences follow at the end.
        findings.insert(findings.begin(), before.begin(), before.end());
        findings.insert(findings.begin(), loadProblems.begin(), loadProblems.end());
        for (auto& line : _content.CheckChapter(file, *text)) {
            findings.push_back(std::move(line));
        }
        for (const auto& translation : TranslationsOf(file)) {
            // The smaller path goes first, so "a.json" with "b.json" gives the same key as
            // "b.json" with "a.json". A pair is compared once, and its differences are listed
            // under the chapter explored first.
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
        return explored;
    }

private:
    const PathsOptions& _options;
    std::ostream& _err;
    ExploreLimits _limits;
    ContentLint _content;
    // Nothing is erased from here, so a reference that Explore returns stays good as long as this
    // object lives.
    std::map<std::string, Explored> _explored;
    std::set<std::string> _comparedPairs;
};

// The chapters to explore: files as given, and every chapter under a folder (its other content,
// story infos and item collections, skipped), in name order.
std::vector<std::string> ChapterFiles(const std::vector<std::string>& paths, std::ostream& err,
                                      bool& badInput) {
    std::vector<std::string> chapters;
    for (const auto& path : paths) {
        auto isJson = [](const fs::path& file) { return file.extension() == ".json"; };
        // Remembered to tell whether this path added a chapter.
        std::size_t before = chapters.size();
        for (auto& file : FilesNamed({path}, isJson, err, badInput)) {
            // A file named directly is taken without being read or classified; if it is no
            // chapter, Explore reports that. Only files found in a folder are filtered by their
            // content.
            auto text = file.named ? std::nullopt : ReadTextFile(file.path);
            if (file.named || (text && ClassifyContent(file.path, *text) == ContentKind::Chapter)) {
                chapters.push_back(std::move(file.path));
            }
        }
        std::error_code error;
        // The overload with an error code gives false for a path that cannot be examined, where
        // the other would throw.
        if (chapters.size() == before && fs::is_directory(path, error)) {
            ReportError(err, fmt::format("{}: a folder without chapters", path));
            badInput = true;
        }
    }
    return chapters;
}

std::string CountText(const ChapterPaths& paths) {
    return paths.pathsSaturated ? fmt::format("more than {}", paths.paths)
                                : std::to_string(paths.paths);
}

}  // namespace

// One chapter that cannot be loaded does not stop the rest. With three files of which the second
// is unreadable, the first and third are still explored and printed, and the result is BadInput.
int Paths(const std::vector<std::string>& chapters, const PathsOptions& options, std::ostream& out,
          std::ostream& err) {
    PathsRun run(options, err);
    bool badInput = false;
    bool findings = false;
    for (const auto& file : ChapterFiles(chapters, err, badInput)) {
        // A predecessor explored along the way is not printed, and its findings do not count
        // towards the exit code, unless it is among the chapters listed.
        const auto* explored = &run.Explore(file);
        if (!explored->loaded) {
            ReportError(err, explored->error);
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
    // Bad input outranks findings, so Findings means that every listed chapter could be played.
    if (badInput) {
        return exit_code::BadInput;
    }
    return findings ? exit_code::Findings : exit_code::Ok;
}

}  // namespace storyctl
