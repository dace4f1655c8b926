#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace talebound {

struct Stat;

// Where the story commands act when a chapter plays without the game around it (the authoring
// tool's terminal player): no story controller, no scene interface. Messages and stats are shown
// as lines, text input is read from the player. Installed per engine.
class StoryTerminal {
public:
    virtual ~StoryTerminal() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowStats(const std::vector<Stat>& stats) = 0;
    virtual std::string ReadText(const std::string& placeholder) = 0;
    virtual void ShowEmotion(const std::string& emotion) = 0;
    virtual void ShowUnlocked(const std::vector<std::string>& ids) = 0;
    virtual void ShowEndScreen() = 0;
    // The item screen: the player picks one of `names`; the index picked. Without a player of
    // its own the terminal lists them and takes the first.
    virtual int ChooseEntry(const std::string& message, const std::vector<std::string>& names);

    static void Install(engine::Engine& engine, std::unique_ptr<StoryTerminal> terminal);
    // The engine's terminal, or nullptr when the game runs.
    static StoryTerminal* Find(engine::Engine& engine);
};

// A terminal that writes every line through `write` and answers text input with `read`.
class LineStoryTerminal final : public StoryTerminal {
public:
    LineStoryTerminal(std::function<void(const std::string&)> write,
                      std::function<std::string(const std::string& placeholder)> read)
        : _write(std::move(write)), _read(std::move(read)) {}

    void ShowMessage(const std::string& text) override;
    void ShowStats(const std::vector<Stat>& stats) override;
    std::string ReadText(const std::string& placeholder) override;
    void ShowEmotion(const std::string& emotion) override;
    void ShowUnlocked(const std::vector<std::string>& ids) override;
    void ShowEndScreen() override;

private:
    std::function<void(const std::string&)> _write;
    std::function<std::string(const std::string&)> _read;
};

}  // namespace talebound
