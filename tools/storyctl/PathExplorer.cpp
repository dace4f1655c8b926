/*
 * Plays a chapter through its choices, up to a limit on states, and reports its paths, endings and
 * faults. The stops form a graph: a node is a choice state, an ending or a dead end, and an edge
 * is one option taken. Explore works on the newest pending choice, plays each option with Take,
 * and has Settle run to the next stop, where Classify finds the known node or adds one. Nodes keep
 * their route, so a choice whose run was given up is reached again by replay. FindTraps, Count and
 * Route then read the graph.
 */
#include "tools/storyctl/PathExplorer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/ChapterLoader.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"
#include "engine/json/SimdJson.h"
#include "game/narrative/choices/PaidOption.h"

namespace storyctl {
namespace {

using engine::flow::MenuOption;

// The runs kept standing at a choice to play their next option on without a replay from the
// start; the older ones are replayed when their turn comes.
constexpr size_t LiveRuns = 16;
// Counted in runs, replays included, so a long search that finds few new states still reports.
constexpr int ProgressEvery = 200;

// A choice state's key, digested to 128 bits: the full key of a large chapter (every block's
// visited flag) would cost more than its state graph.
struct Digest {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};
struct DigestHash {
    // The hash only picks the bucket; equality compares both halves. The full key is not kept, so
    // states with equal digests count as one.
    size_t operator()(const Digest& digest) const { return digest.a ^ (digest.b * 31); }
};
Digest DigestOf(const std::string& key) {
    std::uint64_t fnv = 1469598103934665603ull;
    for (unsigned char c : key) {
        fnv = (fnv ^ c) * 1099511628211ull;
    }
    // std::hash may give other values in another execution of the program, so a digest is of use
    // only within this process.
    return {std::hash<std::string>{}(key), fnv};
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b, bool& saturated) {
    // Tested before adding, since an unsigned sum would wrap round to a small number: with b = 1,
    // only an `a` at the maximum saturates. The flag is set but never cleared here, so one flag
    // can serve a whole series of sums.
    if (a > std::numeric_limits<std::uint64_t>::max() - b) {
        saturated = true;
        return std::numeric_limits<std::uint64_t>::max();
    }
    return a + b;
}

// The player's side of a run: the paid options bought on the way.
struct Playthrough {
    std::unique_ptr<ChapterRun> run;
    // Belongs to this one run: Take adds to it, StateKey makes it part of the state, and Replay
    // builds it up again from the route.
    std::set<std::string> bought;
};

struct PaidOption {
    int price = 0;
    std::string identifier;
};
std::optional<PaidOption> PaidOf(const MenuOption& option) {
    auto paid = talebound::DecodePaidOption(option.text);
    if (!paid) {
        return std::nullopt;
    }
    // The identifier is built from the target block's name, the price and the text; an option
    // without a target passes an empty name.
    std::string block = option.targetBlock != nullptr ? option.targetBlock->Name() : "";
    return PaidOption{paid->price, talebound::MenuIdentifier(block, paid->price, paid->text)};
}

std::string OptionText(const MenuOption& option) {
    auto paid = talebound::DecodePaidOption(option.text);
    return engine::flow::TagsToPlainText(paid ? paid->text : option.text);
}

// The blocks whose options hide once they ran: whether such a block ran changes what later menus
// offer. No other command reads how often a block ran.
std::set<std::string, std::less<>> HiddenOnceVisited(const std::string& text) {
    std::set<std::string, std::less<>> targets;
    auto document = engine::json::Document::Parse(text, engine::flow::ChapterLoader::MaxNesting);
    simdjson::dom::array blocks;
    // Parsing is checked first, because the root may be read only from a document that parsed. A
    // chapter without a readable list of blocks gives an empty set, so no visits enter the state
    // key.
    if (!document.Ok() || document->Root()["blocks"].get_array().get(blocks) != simdjson::SUCCESS) {
        return targets;
    }
    for (auto block : blocks) {
        simdjson::dom::array commands;
        if (block["commands"].get_array().get(commands) != simdjson::SUCCESS) {
            continue;
        }
        for (auto command : commands) {
            bool hide = false;
            std::string_view target;
            if (command["hideIfVisited"].get_bool().get(hide) == simdjson::SUCCESS && hide &&
                command["targetBlock"].get_string().get(target) == simdjson::SUCCESS) {
                targets.emplace(target);
            }
        }
    }
    return targets;
}

enum class NodeKind { Choice, Ending, DeadEnd };

struct Edge {
    int to = 0;
    int price = 0;  // diamonds the option spends
};

// A stop of the story, kept once for each distinct key. Other code refers to it by its index in
// _nodes, because the vector moves its elements as it grows: a pointer or reference to a node
// holds only until the next AddNode.
struct Node {
    NodeKind kind = NodeKind::Choice;
    Digest key;
    int start = 0;               // the start it was first reached from
    std::vector<int> route;      // the shown options chosen to reach it
    std::vector<int> choosable;  // Choice: the shown options that can be chosen
    std::vector<Edge> edges;
    std::string block;
};

class Explorer {
public:
    Explorer(const std::string& file, const std::string& text, std::vector<Carried> starts,
             const ExploreLimits& limits,
             const std::function<void(const ExploreProgress&)>& progress)
        : _file(file),
          _text(text),
          _starts(std::move(starts)),
          _limits(limits),
          _progress(progress),
          _chapter(engine::json::Document::Parse(text, engine::flow::ChapterLoader::MaxNesting)) {}

    ChapterPaths Explore();

private:
    struct Pending {
        int node = 0;
        Playthrough play;  // standing at the node's choice, or empty: replayed
    };

    Playthrough NewPlay(int start);
    // Plays the node's route again, to stand at its choice; empty when the chapter plays
    // differently this time.
    Playthrough Replay(const Node& node);
    int Take(Playthrough& play, int shownIndex);
    // Runs on to the next stop and gives its node, adding it (and its work) when new.
    int Settle(Playthrough play, int start, std::vector<int> route);
    int Classify(Playthrough& play, int start, std::vector<int> route);
    int AddNode(Node node);
    void Finding(const std::string& block, const std::string& message, const Node* at);
    std::string Route(int start, const std::vector<int>& route) const;
    void Count(ChapterPaths& result) const;
    void FindTraps(ChapterPaths& result);

    const std::string& _file;
    const std::string& _text;
    std::vector<Carried> _starts;
    const ExploreLimits& _limits;
    const std::function<void(const ExploreProgress&)>& _progress;

    // The chapter parsed once for every run, and the runs done with, to play again.
    engine::Expected<engine::json::Document, engine::json::ParseFailure> _chapter;
    std::vector<std::unique_ptr<ChapterRun>> _idle;
    // Moves the run out, so retiring a playthrough that is empty or has already been retired does
    // nothing.
    void Retire(Playthrough& play) {
        if (play.run) {
            _idle.push_back(std::move(play.run));
        }
    }

    std::vector<Node> _nodes;
    std::unordered_map<Digest, int, DigestHash> _index;
    // Choices whose options are still to be played, used as a stack with the newest at the back.
    std::vector<Pending> _pending;
    std::vector<int> _startNodes;
    // Option texts along routes, by node and shown index, for the findings' routes.
    std::map<std::pair<int, int>, std::string> _optionTexts;
    // In the flowchart's order. _reached and _remembered use the same indices, and all three are
    // filled from the first run.
    std::vector<std::string> _blockNames;
    // Indices of the blocks whose having run is part of a choice state.
    std::vector<size_t> _remembered;
    std::vector<bool> _reached;
    std::set<Carried> _carriedOut;
    std::set<std::string> _findingPlaces;
    std::vector<std::string> _findings;
    int _runs = 0;
    int _endings = 0;
    bool _truncated = false;
    bool _unsteady = false;
};

Playthrough Explorer::NewPlay(int start) {
    Playthrough play;
    // An idle run is used again before a new one is built. If it cannot be rewound, it is
    // restarted and given the parsed chapter once more. In each case Seed follows the loading,
    // because it needs the chapter's variables to be there.
    if (_idle.empty()) {
        play.run = std::make_unique<ChapterRun>(_limits.run, nullptr, nullptr);
        play.run->LoadParsed(_chapter, _file);
    } else {
        play.run = std::move(_idle.back());
        _idle.pop_back();
        if (!play.run->Rewind()) {
            play.run->Restart();
            play.run->LoadParsed(_chapter, _file);
        }
    }
    auto refused = play.run->Seed(_starts[static_cast<size_t>(start)]);
    // Replays of a start seed the same values and would be refused in the same way, so only the
    // very first run reports it.
    if (!refused.empty() && start == 0 && _runs == 0) {
        Finding("",
                fmt::format("the previous chapter carries {} in, which this chapter holds in "
                            "a variable of another kind",
                            fmt::join(refused, ", ")),
                nullptr);
    }
    if (_blockNames.empty()) {
        for (const auto& block : play.run->GetFlowchart().Blocks()) {
            _blockNames.push_back(block->Name());
        }
        _reached.assign(_blockNames.size(), false);
        auto hidden = HiddenOnceVisited(_text);
        for (size_t i = 0; i < _blockNames.size(); ++i) {
            if (hidden.count(_blockNames[i]) > 0) {
                _remembered.push_back(i);
            }
        }
    }
    ++_runs;
    if (_progress && _runs % ProgressEvery == 0) {
        _progress(
            {_runs, static_cast<int>(_nodes.size()), static_cast<int>(_pending.size()), _endings});
    }
    return play;
}

int Explorer::Take(Playthrough& play, int shownIndex) {
    auto options = play.run->ShownOptions();
    int price = 0;
    // The insert succeeds only for a purchase that is new to this playthrough, so an option at 30
    // diamonds costs 30 the first time and 0 after that. The price is worked out before Choose,
    // while the run still stands at these options.
    if (auto paid = PaidOf(options[static_cast<size_t>(shownIndex)]);
        paid && paid->price > 0 && play.bought.insert(paid->identifier).second) {
        price = paid->price;
    }
    play.run->Choose(shownIndex);
    return price;
}

Playthrough Explorer::Replay(const Node& node) {
    Playthrough play = NewPlay(node.start);
    // Each choice needs an Advance before it, to bring the run to the menu it answers, and the
    // last one needs another after it, to reach the node's own menu. A route of three choices
    // therefore takes four advances, and an empty route takes one.
    for (int choice : node.route) {
        if (play.run->Advance() != ChapterRun::Stop::Choosing) {
            Retire(play);
            return {};
        }
        Take(play, choice);
    }
    if (play.run->Advance() != ChapterRun::Stop::Choosing) {
        Retire(play);
        return {};
    }
    return play;
}

// Playthroughs with equal keys are taken to go on alike, so whatever can change what follows
// belongs in here: variables, remembered visits, the options as shown, and the purchases, which
// make an option free. Leaving one out would merge states that differ, while adding something that
// has no effect would split equal states and multiply the runs.
std::string StateKey(const Playthrough& play, const std::vector<size_t>& remembered) {
    const auto& flowchart = play.run->GetFlowchart();
    std::string key;
    for (const auto& variable : flowchart.Variables()) {
        key += variable->key;
        key += '=';
        engine::flow::AppendValue(key, variable->value);
        key += '\x1f';
    }
    key += '\x1e';
    // Menus hide visited targets: whether such a block ran matters, not how often.
    for (size_t index : remembered) {
        key += flowchart.Blocks()[index]->ExecutionCount() > 0 ? '1' : '0';
    }
    key += '\x1e';
    for (const auto& option : play.run->ShownOptions()) {
        key += option.text;
        key += option.interactable ? "\x1f+" : "\x1f-";
        key += option.targetBlock != nullptr ? option.targetBlock->Name() : "";
        key += '\x1f';
    }
    key += '\x1e';
    // The set is sorted, so the order of buying makes no difference. Without the separator,
    // purchases "ab" and "c" would read the same as "a" and "bc".
    for (const auto& bought : play.bought) {
        key += bought;
        key += '\x1f';
    }
    return key;
}

// The id is the size before the push, which is the index the node then has. List and index must
// grow together, or a later look-up would miss the state.
int Explorer::AddNode(Node node) {
    int id = static_cast<int>(_nodes.size());
    _index.emplace(node.key, id);
    _nodes.push_back(std::move(node));
    return id;
}

// Retiring after Classify covers all its ways out at once: a known state, an ending, a dead end or
// the state limit leaves the run in `play`, while a queued choice has moved it into _pending and
// leaves nothing to retire.
int Explorer::Settle(Playthrough play, int start, std::vector<int> route) {
    int id = Classify(play, start, std::move(route));
    Retire(play);  // unless it waits at its new choice
    return id;
}

int Explorer::Classify(Playthrough& play, int start, std::vector<int> route) {
    auto stop = play.run->Advance();
    const auto& blocks = play.run->GetFlowchart().Blocks();
    // Gathered before the look-up below, because a run that stops in a known state may still have
    // passed blocks that no earlier run did.
    for (size_t i = 0; i < blocks.size() && i < _reached.size(); ++i) {
        _reached[i] = _reached[i] || blocks[i]->ExecutionCount() > 0;
    }
    Node node;
    node.start = start;
    node.route = std::move(route);
    node.block = play.run->LastBlock();
    std::string key;
    switch (stop) {
        // The word at the front of each key keeps the kinds of stop apart, so a choice and an
        // ending cannot share a key.
        case ChapterRun::Stop::Choosing:
            key = "choice\x1e" + StateKey(play, _remembered);
            node.kind = NodeKind::Choice;
            break;
        case ChapterRun::Stop::Ended:
            if (play.run->EndScreenShown()) {
                Carried carried = play.run->CarriedOut();
                // Endings are told apart by their last block and by what they carry out: one final
                // block left with two different sets of values makes two endings.
                key = "end\x1e" + node.block + '\x1e' + FormatCarried(carried);
                node.kind = NodeKind::Ending;
                _carriedOut.insert(std::move(carried));
            } else {
                key = "stop\x1e" + node.block;
                node.kind = NodeKind::DeadEnd;
            }
            break;
        case ChapterRun::Stop::Stuck:
        case ChapterRun::Stop::NoStart:
            // The verdict is part of the key, so one block that gets stuck in two ways gives two
            // nodes and two findings.
            key = "stuck\x1e" + node.block + '\x1e' + play.run->Verdict();
            node.kind = NodeKind::DeadEnd;
            break;
    }
    node.key = DigestOf(key);
    // This is what brings loops in the story to an end: the caller draws its edge to the node
    // already there, and that node's options are not queued again.
    if (auto known = _index.find(node.key); known != _index.end()) {
        return known->second;
    }

    if (node.kind == NodeKind::Ending) {
        ++_endings;
        return AddNode(std::move(node));
    }
    if (node.kind == NodeKind::DeadEnd) {
        int id = AddNode(std::move(node));
        const Node& added = _nodes[static_cast<size_t>(id)];
        Finding(added.block,
                stop == ChapterRun::Stop::Ended
                    ? "dead end: the story stops here without its end screen"
                    : "dead end: stuck, " + play.run->Verdict(),
                &added);
        return id;
    }

    auto options = play.run->ShownOptions();
    int cheapest = std::numeric_limits<int>::max();
    bool freeWay = false;
    for (size_t i = 0; i < options.size(); ++i) {
        if (!options[i].interactable) {
            continue;
        }
        node.choosable.push_back(static_cast<int>(i));
        // The size of _nodes is the id this node gets from AddNode further down, so no other node
        // may be added in between.
        _optionTexts[{static_cast<int>(_nodes.size()), static_cast<int>(i)}] =
            OptionText(options[i]);
        auto paid = PaidOf(options[i]);
        // An option bought earlier in this playthrough costs nothing more, so it counts as a free
        // way on. With two options at 30 and 12 diamonds, neither of them bought, `cheapest`
        // becomes 12 and `freeWay` stays false.
        if (paid && paid->price > 0 && play.bought.count(paid->identifier) == 0) {
            cheapest = std::min(cheapest, paid->price);
        } else {
            freeWay = true;
        }
    }
    int id = AddNode(std::move(node));
    const Node& added = _nodes[static_cast<size_t>(id)];
    if (added.choosable.empty()) {
        Finding(added.block, "dead end: every option is locked", &added);
        return id;
    }
    if (!freeWay) {
        Finding(added.block,
                fmt::format("dead end for a player with fewer than {} diamonds: every option "
                            "here costs diamonds",
                            cheapest),
                &added);
    }
    // The node stays in the graph, but its options are not queued, and the flag ends the loop in
    // Explore.
    if (static_cast<int>(_nodes.size()) > _limits.maxStates) {
        _truncated = true;
        return id;
    }
    _pending.push_back({id, std::move(play)});
    // The newest choices are taken up first, so theirs are the runs worth keeping. With 17
    // waiting, index 17 - 1 - 16 = 0 gives up its run; later pushes do the same for whichever
    // entry has just dropped out of the newest 16. Its node and route remain, which is all a
    // replay needs.
    if (_pending.size() > LiveRuns) {
        Retire(_pending[_pending.size() - 1 - LiveRuns].play);
    }
    return id;
}

std::string Explorer::Route(int start, const std::vector<int>& route) const {
    std::string text;
    if (_starts.size() > 1) {
        text =
            fmt::format("starting with {}, ", FormatCarried(_starts[static_cast<size_t>(start)]));
    }
    if (route.empty()) {
        return text + "with no choice made";
    }
    // Walk the route again through the graph for the texts of its options.
    std::vector<std::string> texts;
    // A shown index means something only at its own menu, so the walk has to follow the edges from
    // the start's node. Where no edge is found, `at` becomes -1 and the remaining choices are
    // named by number: index 2 reads "option 3".
    int at = _startNodes.empty() ? -1 : _startNodes[static_cast<size_t>(start)];
    for (int choice : route) {
        auto found = _optionTexts.find({at, choice});
        texts.push_back(found != _optionTexts.end() ? "\"" + found->second + "\""
                                                    : fmt::format("option {}", choice + 1));
        int next = -1;
        if (at >= 0) {
            const Node& node = _nodes[static_cast<size_t>(at)];
            for (size_t e = 0; e < node.choosable.size() && e < node.edges.size(); ++e) {
                if (node.choosable[e] == choice) {
                    next = node.edges[e].to;
                }
            }
        }
        at = next;
    }
    return text + "choosing " + fmt::format("{}", fmt::join(texts, " > "));
}

void Explorer::Finding(const std::string& block, const std::string& message, const Node* at) {
    // One line per place and kind of fault: the same dead end reached from many paths is one.
    if (!_findingPlaces.insert(block + '\x1e' + message).second) {
        return;
    }
    std::string place = block.empty() ? _file : _file + ":" + block;
    std::string line = fmt::format("{}: {}", place, message);
    // `at` must be an element of _nodes, since its distance from the front is written behind the
    // mark as the index that Explore reads back. Without a node the line carries no mark and gets
    // no route.
    if (at != nullptr) {
        // The route is filled in once the graph is known (Explore's end).
        line += '\x1e' + std::to_string(at - _nodes.data());
    }
    _findings.push_back(std::move(line));
}

void Explorer::Count(ChapterPaths& result) const {
    // Depth first over the state graph: an option that leads back to a state on the way counts
    // no path, so every counted path is one that never stands at the same choice twice.
    enum class Mark { New, OnTheWay, Done };
    std::vector<Mark> marks(_nodes.size(), Mark::New);
    std::vector<std::uint64_t> paths(_nodes.size(), 0);
    std::vector<long long> spend(_nodes.size(), -1);
    for (int start : _startNodes) {
        // A stack of its own in place of recursion, so a deep graph cannot use up the call stack.
        // Each entry holds a node and the next edge to follow, and a node is summed up only when
        // its edges have all been followed.
        std::vector<std::pair<int, size_t>> stack;
        if (marks[static_cast<size_t>(start)] == Mark::New) {
            stack.push_back({start, 0});
            marks[static_cast<size_t>(start)] = Mark::OnTheWay;
        }
        while (!stack.empty()) {
            auto& [id, next] = stack.back();
            const Node& node = _nodes[static_cast<size_t>(id)];
            if (next < node.edges.size()) {
                // The index is raised before the push below, which may move the stack's elements
                // and leave `id` and `next` dangling.
                int to = node.edges[next++].to;
                if (marks[static_cast<size_t>(to)] == Mark::New) {
                    marks[static_cast<size_t>(to)] = Mark::OnTheWay;
                    stack.push_back({to, 0});
                }
                continue;
            }
            auto self = static_cast<size_t>(id);
            if (node.kind == NodeKind::Ending) {
                paths[self] = 1;
                spend[self] = 0;
            }
            // Say one free option leads to an ending, and one at 30 diamonds to a choice with 2
            // paths that spends at most 20. This node then has 1 + 2 = 3 paths and a spend of
            // max(0, 20 + 30) = 50. A spend of -1 marks a node with no counted way to an ending,
            // so its prices are left out.
            for (const auto& edge : node.edges) {
                auto to = static_cast<size_t>(edge.to);
                if (marks[to] != Mark::Done) {
                    continue;  // back to a state on the way
                }
                paths[self] = SaturatingAdd(paths[self], paths[to], result.pathsSaturated);
                if (spend[to] >= 0) {
                    spend[self] = std::max(spend[self], spend[to] + edge.price);
                }
            }
            marks[self] = Mark::Done;
            stack.pop_back();
        }
    }
    // Summed for each start, so two starts that settle in the same state both add its paths.
    for (int start : _startNodes) {
        result.paths =
            SaturatingAdd(result.paths, paths[static_cast<size_t>(start)], result.pathsSaturated);
        result.mostDiamonds = std::max(result.mostDiamonds, spend[static_cast<size_t>(start)]);
    }
}

void Explorer::FindTraps(ChapterPaths& result) {
    // Choice states from which no way leads to any end (an end screen or a dead end, which is
    // reported itself): the player goes round those choices for ever.
    std::vector<std::vector<int>> from(_nodes.size());
    std::vector<int> frontier;
    std::vector<bool> out(_nodes.size(), false);
    for (size_t id = 0; id < _nodes.size(); ++id) {
        for (const auto& edge : _nodes[id].edges) {
            from[static_cast<size_t>(edge.to)].push_back(static_cast<int>(id));
        }
        // The search goes backwards from the ends: a node with an edge to one that gets out gets
        // out as well, and what stays unmarked is a trap. A choice with all its options locked
        // counts as an end here, because Classify has reported it.
        if (_nodes[id].kind != NodeKind::Choice || _nodes[id].choosable.empty()) {
            out[id] = true;
            frontier.push_back(static_cast<int>(id));
        }
    }
    while (!frontier.empty()) {
        int id = frontier.back();
        frontier.pop_back();
        for (int before : from[static_cast<size_t>(id)]) {
            if (!out[static_cast<size_t>(before)]) {
                out[static_cast<size_t>(before)] = true;
                frontier.push_back(before);
            }
        }
    }
    for (size_t id = 0; id < _nodes.size(); ++id) {
        if (!out[id]) {
            Finding(_nodes[id].block,
                    "loop without a way out: every choice from here leads back to choices "
                    "already made, never to an end",
                    &_nodes[id]);
        }
    }
    (void)result;
}

ChapterPaths Explorer::Explore() {
    ChapterPaths result;
    // With no starts given, a single default one stands in, so the chapter is still played.
    if (_starts.empty()) {
        _starts.emplace_back();
    }
    // Sorting puts equal starts side by side, which unique needs, as it drops only neighbours.
    // Start indices refer to this order from here on.
    std::sort(_starts.begin(), _starts.end());
    _starts.erase(std::unique(_starts.begin(), _starts.end()), _starts.end());
    result.starts = static_cast<int>(_starts.size());

    for (size_t start = 0; start < _starts.size(); ++start) {
        _startNodes.push_back(
            Settle(NewPlay(static_cast<int>(start)), static_cast<int>(start), {}));
        while (!_pending.empty() && !_truncated) {
            Pending item = std::move(_pending.back());
            _pending.pop_back();
            // A copy, because Settle may add nodes and move the vector while this loop runs. For
            // the same reason the node is looked up by its index again before the edge is stored.
            std::vector<int> choosable = _nodes[static_cast<size_t>(item.node)].choosable;
            for (size_t k = 0; k < choosable.size(); ++k) {
                bool last = k + 1 == choosable.size();
                Playthrough play;
                // A run can go on from its choice only once, so a live one serves the last option
                // and the others are replayed: three options take two replays with a live run and
                // three without.
                if (last && item.play.run) {
                    play = std::move(item.play);
                } else {
                    play = Replay(_nodes[static_cast<size_t>(item.node)]);
                }
                if (!play.run) {
                    if (!_unsteady) {
                        _unsteady = true;
                        Finding(_nodes[static_cast<size_t>(item.node)].block,
                                "plays differently when played again with the same choices",
                                &_nodes[static_cast<size_t>(item.node)]);
                    }
                    continue;
                }
                int price = Take(play, choosable[k]);
                const Node& node = _nodes[static_cast<size_t>(item.node)];
                std::vector<int> route = node.route;
                route.push_back(choosable[k]);
                int to = Settle(std::move(play), node.start, std::move(route));
                _nodes[static_cast<size_t>(item.node)].edges.push_back({to, price});
            }
        }
    }
    if (_truncated) {
        Finding("",
                fmt::format("more than {} distinct choice states: exploration stopped (a loop "
                            "that keeps changing a variable never runs out of new states; "
                            "--max-states looks further)",
                            _limits.maxStates),
                nullptr);
    } else {
        // Both checks need the whole graph. In one cut short, a choice that was never played on
        // has no edges and would pass for a trap, and blocks beyond it would seem out of reach.
        FindTraps(result);
        for (size_t i = 0; i < _blockNames.size(); ++i) {
            if (!_reached[i]) {
                Finding(_blockNames[i], "no path reaches this block", nullptr);
            }
        }
    }
    Count(result);
    result.endings = _endings;
    result.states =
        static_cast<int>(std::count_if(_nodes.begin(), _nodes.end(), [](const Node& node) {
            return node.kind == NodeKind::Choice;
        }));
    result.runs = _runs;
    result.carriedOut.assign(_carriedOut.begin(), _carriedOut.end());
    for (auto& line : _findings) {
        auto mark = line.find('\x1e');
        // The number behind the mark is the node's index. The mark and the number are cut off and
        // replaced by the route in words.
        if (mark != std::string::npos) {
            const Node& node = _nodes[std::stoul(line.substr(mark + 1))];
            line = line.substr(0, mark) + " (" + Route(node.start, node.route) + ")";
        }
        result.findings.push_back(std::move(line));
    }
    return result;
}

}  // namespace

ChapterPaths ExplorePaths(const std::string& file, const std::string& text,
                          const std::vector<Carried>& starts, const ExploreLimits& limits,
                          const std::function<void(const ExploreProgress&)>& progress) {
    return Explorer(file, text, starts, limits, progress).Explore();
}

}  // namespace storyctl
