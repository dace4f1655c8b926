#include <chrono>
#include <memory>
#include <regex>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "game/narrative/choices/PaidOption.h"
#include "tools/storyctl/ChapterRun.h"
#include "tools/storyctl/ContentRoot.h"
#include "tools/storyctl/ExitCode.h"
#include "tools/storyctl/PlayOutput.h"
#include "tools/storyctl/StoryCommands.h"

namespace storyctl {
namespace {

// Reads a choice; 0 for anything that is not a number.
int ParseChoice(const std::string& line) {
    try {
        return std::stoi(line);
    } catch (const std::exception&) {
        return 0;
    }
}

// Reads the next line of the player's input. What was said goes out first when the line is not
// there yet, so that whoever types (or a program that answers what it reads) sees the options;
// input that is already waiting, from a file or a pipe, is read without a write per choice.
bool ReadLine(std::istream& in, std::ostream& out, std::string& line) {
    if (in.rdbuf()->in_avail() <= 0) {
        out.flush();
    }
    return static_cast<bool>(std::getline(in, line));
}

bool IsYes(const std::string& line) {
    return line == "y" || line == "Y" || line == "yes" || line == "Yes";
}

// The player's diamonds and the paid options bought with them this chapter, which are free from
// then on, as the game's menu has them.
class DiamondWallet {
public:
    explicit DiamondWallet(int balance) : _balance(balance) {}

    int Balance() const { return _balance; }
    bool Bought(const std::string& identifier) const { return _bought.count(identifier) > 0; }
    bool Spend(const std::string& identifier, int price) {
        if (price > _balance) {
            return false;
        }
        _balance -= price;
        _bought.insert(identifier);
        return true;
    }

private:
    int _balance;
    std::set<std::string> _bought;
};

// The price of a shown option and what it is bought as; none for a free option.
struct PaidChoice {
    int price = 0;
    std::string text;
    std::string identifier;
};
std::optional<PaidChoice> PaidChoiceOf(const engine::flow::MenuOption& option) {
    auto paid = talebound::DecodePaidOption(option.text);
    if (!paid) {
        return std::nullopt;
    }
    std::string block = option.targetBlock != nullptr ? option.targetBlock->Name() : "";
    return PaidChoice{paid->price, paid->text,
                      talebound::MenuIdentifier(block, paid->price, paid->text)};
}

// Owns the run for the length of a play; without teardown it lets go of it instead of taking it
// apart, for the process's exit to take back.
class RunHolder {
public:
    RunHolder(std::unique_ptr<ChapterRun> run, bool teardown)
        : _run(std::move(run)), _teardown(teardown) {}
    ~RunHolder() {
        if (!_teardown) {
            static_cast<void>(_run.release());
        }
    }
    RunHolder(const RunHolder&) = delete;
    RunHolder& operator=(const RunHolder&) = delete;

    ChapterRun& Run() const { return *_run; }

private:
    std::unique_ptr<ChapterRun> _run;
    bool _teardown;
};

// How long the engine took to set up, the chapter to load and the play to run, written when the
// play ends however it ends. The play's time counts the flush of what it said, not the teardown.
class PlayTimings {
public:
    using Clock = std::chrono::steady_clock;

    PlayTimings(bool enabled, Clock::time_point setupStart, std::ostream& out, std::ostream& err)
        : _enabled(enabled), _out(out), _err(err), _marks{setupStart, Clock::now()} {}
    ~PlayTimings() {
        if (!_enabled) {
            return;
        }
        _out.flush();
        if (_playing) {
            _marks.push_back(Clock::now());
        }
        static constexpr const char* Phases[] = {"setup", "load", "play"};
        std::string line = "storyctl: timings:";
        for (size_t i = 1; i < _marks.size(); ++i) {
            line += fmt::format(
                "{} {} {:.3f} ms", i > 1 ? "," : "", Phases[i - 1],
                std::chrono::duration<double, std::milli>(_marks[i] - _marks[i - 1]).count());
        }
        _err << line << '\n';
    }
    PlayTimings(const PlayTimings&) = delete;
    PlayTimings& operator=(const PlayTimings&) = delete;

    // The play's time runs from here when the chapter loaded.
    void LoadEnded(bool loaded) {
        _marks.push_back(Clock::now());
        _playing = loaded;
    }

private:
    bool _enabled;
    std::ostream& _out;
    std::ostream& _err;
    std::vector<Clock::time_point> _marks;
    bool _playing = false;
};

}  // namespace

int Play(const std::string& path, std::istream& in, std::ostream& terminal, std::ostream& err,
         const PlayOptions& options) {
    auto setupStart = PlayTimings::Clock::now();
    PlayOutput said(terminal);
    std::ostream out(&said);
    DiamondWallet wallet(options.diamonds);
    ChapterRun* shown = nullptr;
    // A paid option's line says its price, as the game's price pill and cover do.
    static const std::regex OptionLine(R"(^  (\d+)\. )");
    // Buffered: what was said goes out before a line of input is waited for (ReadLine).
    auto write = [&](const std::string& line) {
        // Only an option's line ("  1. ") or a choice's ("> ") can hold a price.
        bool optionOrChoice = line.rfind("  ", 0) == 0 || line.rfind("> ", 0) == 0;
        if (!optionOrChoice || line.find(talebound::PaidOptionMarker) == std::string::npos) {
            said.Line(line);
            return;
        }
        std::smatch number;
        if (shown != nullptr && std::regex_search(line, number, OptionLine)) {
            int index = std::stoi(number[1].str()) - 1;
            if (const auto* option = shown->ShownOption(index)) {
                if (auto paid = PaidChoiceOf(*option)) {
                    std::string badge = wallet.Bought(paid->identifier) ? "bought"
                                        : paid->price > wallet.Balance()
                                            ? fmt::format("{} diamonds, not enough", paid->price)
                                            : fmt::format("{} diamonds", paid->price);
                    out << fmt::format("  {}. {} [{}]{}\n", index + 1, paid->text, badge,
                                       option->interactable ? "" : " (locked)");
                    return;
                }
            }
        }
        if (line.rfind("> ", 0) == 0) {
            if (auto paid = talebound::DecodePaidOption(line.substr(2))) {
                out << "> " << paid->text << '\n';
                return;
            }
        }
        said.Line(line);
    };
    auto readText = [&in, &out, &write](const std::string& placeholder) {
        write(fmt::format("[type a text; an empty line gives \"{}\"]", placeholder));
        std::string line;
        if (!ReadLine(in, out, line)) {
            line.clear();
        }
        if (!line.empty()) {
            write("> " + line);
        }
        return line;
    };
    RunLimits limits{options.writingSpeed, options.commandsPerFrameLimit, options.silentFrameLimit};
    RunHolder holder(std::make_unique<ChapterRun>(limits, write, readText, FindContentRoot(path)),
                     options.teardown);
    ChapterRun& run = holder.Run();
    shown = &run;
    PlayTimings timings(options.timings, setupStart, out, err);
    auto report = run.LoadFile(path);
    timings.LoadEnded(report.Loaded());
    if (!report.Loaded()) {
        ReportError(err, report.FatalLine(path));
        return exit_code::BadInput;
    }
    for (const auto& problem : report.problems) {
        err << "storyctl: warning: " << problem.Format(path) << '\n';
    }
    if (options.trace) {
        run.SetTrace([&out](const std::string& block, int index, const std::string& type,
                            const std::string& summary) {
            out << fmt::format("  · {}:{} {} {}\n", block, index, type, summary);
        });
    }
    auto stuck = [&] {
        out << "[stuck: " << run.Verdict() << "]\n";
        return exit_code::Findings;
    };

    while (true) {
        switch (run.Advance()) {
            case ChapterRun::Stop::NoStart:
                ReportError(err, path + ": the chapter has no start block");
                return exit_code::BadInput;
            case ChapterRun::Stop::Stuck:
                return stuck();
            case ChapterRun::Stop::Ended:
                out << "[end]\n";
                return exit_code::Ok;
            case ChapterRun::Stop::Choosing:
                break;
        }
        int count = run.ShownOptionCount();
        bool anyChoosable = false;
        for (int i = 0; i < count; ++i) {
            anyChoosable = anyChoosable || run.ShownOption(i)->interactable;
        }
        if (!anyChoosable) {
            out << "[stuck: every option is locked]\n";
            return exit_code::Findings;
        }
        while (true) {
            std::string line;
            if (!ReadLine(in, out, line)) {
                out << "[no more choices on standard input]\n";
                return exit_code::InputEnded;
            }
            int choice = ParseChoice(line);
            if (choice < 1 || choice > count) {
                out << fmt::format("choose a number from 1 to {}\n", count);
                continue;
            }
            const auto& option = *run.ShownOption(choice - 1);
            auto paid = option.interactable ? PaidChoiceOf(option) : std::nullopt;
            if (paid && paid->price > 0 && !wallet.Bought(paid->identifier)) {
                if (paid->price > wallet.Balance()) {
                    // The game's modal: nothing is spent and the menu stays.
                    out << fmt::format("[not enough diamonds: {} needed, you have {}]\n",
                                       paid->price, wallet.Balance());
                    continue;
                }
                out << fmt::format("spend {} diamonds of your {}? [y/N]\n", paid->price,
                                   wallet.Balance());
                std::string answer;
                if (!ReadLine(in, out, answer)) {
                    out << "[no more choices on standard input]\n";
                    return exit_code::InputEnded;
                }
                if (!IsYes(answer)) {
                    out << "[nothing spent]\n";
                    continue;
                }
                wallet.Spend(paid->identifier, paid->price);
                out << fmt::format("[spent {} diamonds: {} left]\n", paid->price, wallet.Balance());
            }
            if (!run.Choose(choice - 1)) {
                out << fmt::format("option {} cannot be chosen now\n", choice);
                continue;
            }
            break;
        }
    }
}

}  // namespace storyctl
