#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/flow/LoadReport.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/SayDialog.h"

namespace engine {
class Node;
}

namespace engine::flow {

class Flowchart;
class Stage;

// Plays a chapter without a screen: it puts a flowchart, a say dialog, a menu dialog and a stage
// under a node, taps through every said line, and writes what a player would read as lines:
//   said lines as "Name: text" (or the text alone), save points as "[saved: key — description]",
//   a menu's options as "  1. text" ("(locked)" when not interactable), a choice as "> text".
// The authoring tool's terminal player and the chapter tests use it.
class ScriptedPlayer : public SayDialogView, public MenuDialogView {
public:
    // Looping: the chapter ran past its flowchart's runawayLimit without waiting on anything
    // (Flowchart::RunawayBlock names the block) and was stopped.
    enum class State { Choosing, Ended, Stuck, Looping };

    // writingSpeed as the say dialog's (0 types at once).
    ScriptedPlayer(Node& root, double writingSpeed = 0);
    ~ScriptedPlayer() override;

    Flowchart& GetFlowchart() const { return *_flowchart; }
    SayDialog& GetSayDialog() const { return *_say; }
    MenuDialog& GetMenuDialog() const { return *_menu; }
    Stage& GetStage() const { return *_stage; }

    // Executes the chapter's start block; the flowchart does not start by itself.
    bool Begin();
    // Runs frames through `step` until the player must choose, the chapter has ended, it was
    // stopped for looping without end (Looping, also when Begin already was), or maxFrames have
    // passed (Stuck).
    State Run(const std::function<void()>& step, int maxFrames = 100'000);
    // The shown options, and choosing one by its shown index (from 0).
    std::vector<MenuOption> ShownOptions() const;
    // The same without copies, for a caller that looks at every menu of a long play: how many
    // are shown, and one by its shown index (valid until the menu changes; null past the end).
    int ShownOptionCount() const;
    const MenuOption* ShownOption(int index) const;
    bool Choose(int index);

    // The lines written so far, kept while nothing takes them through onLine.
    const std::vector<std::string>& Lines() const { return _lines; }
    // Called with each line as it is written; a player with it keeps no lines, so a long play
    // (storyctl's) holds no more than its chapter.
    std::function<void(const std::string&)> onLine;

    void OnTextDone(const std::string& plainText) override;
    bool WantsTextChanges() const override { return false; }
    void OnNameChanged(const std::string& name, Color color) override;
    void OnOptionsChanged(const std::vector<MenuOption>& options) override;

private:
    void Write(std::string line);
    // A line handed on as it is: copied only when it is kept.
    void WriteLine(const std::string& line);
    bool Idle() const;

    Flowchart* _flowchart;
    SayDialog* _say;
    MenuDialog* _menu;
    Stage* _stage;
    // The dialogs may go before the player does (their node destroyed); the views are unhooked
    // only from those still there.
    Handle<SayDialog> _sayHandle;
    Handle<MenuDialog> _menuHandle;
    std::string _speaker;
    // The said line being put together; kept, so that a line costs no allocation of its own.
    std::string _line;
    bool _optionsShown = false;
    std::vector<std::string> _lines;
    Subscription _saved;
};

}  // namespace engine::flow
