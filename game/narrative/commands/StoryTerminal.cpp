/*
 * Gives story commands a text-only place to act, one per engine. Install puts a terminal in the
 * engine's slot and Find hands out a plain pointer to it, which the engine still owns.
 * LineStoryTerminal turns each call into one bracketed line for its write function.
 */
#include "game/narrative/commands/StoryTerminal.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "game/character/presenter/Stat.h"

namespace talebound {
namespace {

// The engine keeps services by type; the slot is the type it knows the terminal by.
struct TerminalSlot {
    std::unique_ptr<StoryTerminal> terminal;
};

}  // namespace

void StoryTerminal::Install(engine::Engine& engine, std::unique_ptr<StoryTerminal> terminal) {
    // Installing again destroys the previous terminal, so pointers from an earlier Find must not
    // be kept.
    engine.Get<TerminalSlot>().terminal = std::move(terminal);
}

StoryTerminal* StoryTerminal::Find(engine::Engine& engine) {
    auto* slot = engine.Find<TerminalSlot>();
    return slot != nullptr ? slot->terminal.get() : nullptr;
}

int StoryTerminal::ChooseEntry(const std::string& message, const std::vector<std::string>& names) {
    // "Take" with "hat" and "ring" shows "Take: hat | ring". The result is 0 even for an empty
    // list, so the caller must make sure there is an entry.
    ShowMessage(fmt::format("{}: {}", message, fmt::join(names, " | ")));
    return 0;
}

void LineStoryTerminal::ShowMessage(const std::string& text) {
    _write("[" + text + "]");
}

void LineStoryTerminal::ShowStats(const std::vector<Stat>& stats) {
    std::string line = "[stats:";
    for (const Stat& stat : stats) {
        line += fmt::format(" {} {}{}", stat.Name(), stat.Value().Get(),
                            stat.IsVisible() ? "" : " (hidden)");
        // Compares addresses, not values, so two equal stats still get a comma between them:
        // "[stats: Wit 2, Luck 1 (hidden)]".
        if (&stat != &stats.back()) {
            line += ",";
        }
    }
    _write(line + "]");
}

std::string LineStoryTerminal::ReadText(const std::string& placeholder) {
    // A missing reader counts as an empty answer, and both give the placeholder.
    std::string typed = _read ? _read(placeholder) : std::string();
    return typed.empty() ? placeholder : typed;
}

void LineStoryTerminal::ShowEmotion(const std::string& emotion) {
    _write("[emotion: " + emotion + "]");
}

void LineStoryTerminal::ShowUnlocked(const std::vector<std::string>& ids) {
    _write(fmt::format("[unlocked: {}]", fmt::join(ids, ", ")));
}

void LineStoryTerminal::ShowEndScreen() {
    _write("[end of chapter]");
}

}  // namespace talebound
