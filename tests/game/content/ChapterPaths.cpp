/*
 * Plays a chapter's text along a given list of menu picks, records what it showed, and finds every
 * path by replaying from the start with longer and longer lists. A play cannot be resumed at a
 * menu, so PlayEveryPath reads optionsOffered from a run that stopped at one and queues one longer
 * list per option. Each play has its own root node and player, while the engine and its installed
 * terminal are shared through the harness, so plays must follow one another.
 */
#include "tests/game/content/ChapterPaths.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/ScriptedPlayer.h"
#include "game/narrative/commands/StoryTerminal.h"
#include "tests/support/EngineHarness.h"

namespace talebound::content_test {
namespace {

// A pick counts only the interactable options, while the player takes indices into all shown ones.
// If options 0 and 2 of three are interactable, this gives {0, 2}, and pick 1 chooses option 2.
std::vector<int> InteractableIndices(const engine::flow::ScriptedPlayer& player) {
    std::vector<int> indices;
    auto options = player.ShownOptions();
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].interactable) {
            indices.push_back(static_cast<int>(i));
        }
    }
    return indices;
}

void Carry(engine::flow::Flowchart& chart, const engine::flow::Variable& variable) {
    switch (variable.type) {
        case engine::flow::VariableType::Integer:
            chart.SetIntegerVariable(variable.key, variable.AsInt());
            break;
        case engine::flow::VariableType::Float:
            chart.SetFloatVariable(variable.key, variable.AsFloat());
            break;
        case engine::flow::VariableType::Text:
            chart.SetStringVariable(variable.key, variable.AsText());
            break;
        case engine::flow::VariableType::Bool:
            chart.SetBooleanVariable(variable.key, variable.AsBool());
            break;
    }
}

}  // namespace

ChapterRun PlayChapter(testing_support::EngineHarness& harness, const std::string& text,
                       const std::vector<int>& choices,
                       const std::vector<engine::flow::Variable>& carried,
                       const std::string& name) {
    ChapterRun run;
    engine::Engine& engine = harness.Engine();
    // The line callback holds a reference to the local run, so this terminal must be taken out
    // again before the function returns.
    StoryTerminal::Install(engine,
                           std::make_unique<LineStoryTerminal>(
                               [&run](const std::string& line) { run.game.push_back(line); },
                               [name](const std::string&) { return name; }));
    engine::Node& root = engine.CreateRoot("content-player");
    {
        engine::flow::ScriptedPlayer player(root);
        engine::flow::Flowchart& chart = player.GetFlowchart();
        run.loaded = chart.LoadText(text, "chapter").Clean();
        // Set after the text is loaded and before Begin, so the chapter's first block already runs
        // with the carried values.
        for (const auto& variable : carried) {
            Carry(chart, variable);
        }
        if (run.loaded && player.Begin()) {
            auto step = [&harness] { harness.Frames(1); };
            size_t made = 0;
            for (;;) {
                auto state = player.Run(step);
                if (state == engine::flow::ScriptedPlayer::State::Ended) {
                    run.ended = true;
                    break;
                }
                if (state == engine::flow::ScriptedPlayer::State::Stuck) {
                    run.stuck = true;
                    break;
                }
                auto indices = InteractableIndices(player);
                // Running out of picks is tested before choices[made++] reads one. A menu with
                // nothing interactable also stops here, leaving optionsOffered at 0 with neither
                // ended nor stuck set.
                if (made == choices.size() || indices.empty()) {
                    run.optionsOffered = static_cast<int>(indices.size());
                    break;
                }
                int pick = choices[made++];
                if (pick < 0 || pick >= static_cast<int>(indices.size()) ||
                    !player.Choose(indices[static_cast<size_t>(pick)])) {
                    run.stuck = true;
                    break;
                }
            }
        }
        // The results are copied out while the player and its chart still exist; a chapter that
        // failed to load passes through here too.
        run.lines = player.Lines();
        for (const auto& variable : chart.Variables()) {
            run.variables.push_back(*variable);
        }
        for (const auto& block : chart.Blocks()) {
            if (block->ExecutionCount() > 0) {
                run.blocksRun.push_back(block->Name());
            }
        }
    }
    engine.Destroy(root);
    StoryTerminal::Install(engine, nullptr);
    return run;
}

// Searches depth first. If the only menu has two options, the empty list stops with 2 offered,
// then {0} and {1} are played to their ends: three plays for two paths. The limit counts finished
// paths, so a result of that size may be partial.
std::vector<std::pair<std::vector<int>, ChapterRun>> PlayEveryPath(
    testing_support::EngineHarness& harness, const std::string& text,
    const std::vector<engine::flow::Variable>& carried, size_t limit) {
    std::vector<std::pair<std::vector<int>, ChapterRun>> finished;
    std::vector<std::vector<int>> pending{{}};
    while (!pending.empty() && finished.size() < limit) {
        std::vector<int> choices = std::move(pending.back());
        pending.pop_back();
        ChapterRun run = PlayChapter(harness, text, choices, carried);
        if (run.ended || run.stuck || run.optionsOffered == 0) {
            finished.emplace_back(std::move(choices), std::move(run));
            continue;
        }
        // Pushed from last to first because pending is taken from the back, so option 0 is
        // explored first.
        for (int option = run.optionsOffered - 1; option >= 0; --option) {
            auto next = choices;
            next.push_back(option);
            pending.push_back(std::move(next));
        }
    }
    return finished;
}

}  // namespace talebound::content_test
