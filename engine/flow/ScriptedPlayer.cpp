/*
 * Plays a chapter as plain lines of text. It builds a flowchart, a stage and both dialogs under
 * the root node and makes itself the dialogs' view, so that names, finished texts and menu changes
 * arrive as calls. Begin starts the chapter, and Run taps and steps until it ends, offers options,
 * loops or runs out of frames. When options are offered, the caller picks one with Choose and
 * calls Run again. Lines go to onLine when it is set and are otherwise collected in _lines.
 */
#include "engine/flow/ScriptedPlayer.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/Flowchart.h"
#include "engine/flow/SaveManager.h"
#include "engine/flow/Stage.h"
#include "engine/flow/TextTags.h"

namespace engine::flow {

ScriptedPlayer::ScriptedPlayer(Node& root, double writingSpeed) {
    _flowchart = &root.AddComponent<Flowchart>();
    _flowchart->autoStart = false;
    _stage = &root.AddChild("Stage").AddComponent<Stage>();
    Node& sayNode = root.AddChild("SayDialog");
    _say = &sayNode.AddComponent<SayDialog>();
    _say->writingSpeed = writingSpeed;
    _say->SetView(this);
    _sayHandle = Handle<SayDialog>(_say);
    Node& menuNode = root.AddChild("MenuDialog");
    _menu = &menuNode.AddComponent<MenuDialog>();
    _menu->SetView(this);
    _menuHandle = Handle<MenuDialog>(_menu);
    Engine& engine = _flowchart->GetEngine();
    FlowInstances::For(engine).SetActiveSayDialog(_say);
    FlowInstances::For(engine).SetActiveMenuDialog(_menu);
    _saved = SaveManager::For(engine).OnSavePointAdded.Subscribe(
        [this](const std::string& key, const std::string& description) {
            // A key "door" described as "At the gate" gives "[saved: door — At the gate]".
            std::string line = "[saved: ";
            line.append(key);
            if (!description.empty()) {
                line.append(" — ").append(description);
            }
            line.push_back(']');
            Write(std::move(line));
        });
}

ScriptedPlayer::~ScriptedPlayer() {
    // The dialogs belong to nodes and may be gone before the player, which the handles can tell
    // and the plain pointers cannot. A dialog that lives on must not keep a view pointing here.
    if (auto* say = _sayHandle.Get()) {
        say->SetView(nullptr);
    }
    if (auto* menu = _menuHandle.Get()) {
        menu->SetView(nullptr);
    }
}

void ScriptedPlayer::Write(std::string line) {
    if (onLine) {
        onLine(line);
        return;
    }
    _lines.push_back(std::move(line));
}

void ScriptedPlayer::OnNameChanged(const std::string& name, Color) {
    _speaker = name;
}

// Takes a reference, unlike Write, so that callers can reuse the buffer in _line; a copy is made
// only when the line is stored.
void ScriptedPlayer::WriteLine(const std::string& line) {
    if (onLine) {
        onLine(line);
        return;
    }
    _lines.push_back(line);
}

void ScriptedPlayer::OnTextDone(const std::string& plainText) {
    if (_speaker.empty()) {
        WriteLine(plainText);
    } else {
        _line.assign(_speaker).append(": ").append(plainText);
        WriteLine(_line);
    }
}

void ScriptedPlayer::OnOptionsChanged(const std::vector<MenuOption>&) {
    // Makes the next stop of Run list the options again. While they stay the same, calling Run
    // repeatedly prints them once.
    _optionsShown = false;
}

bool ScriptedPlayer::Idle() const {
    return !_flowchart->HasExecutingBlocks() && !_say->IsWriting() && !_say->IsWaitingForInput();
}

bool ScriptedPlayer::Begin() {
    Block* start = _flowchart->StartBlock();
    return start != nullptr && _flowchart->ExecuteBlock(*start);
}

ScriptedPlayer::State ScriptedPlayer::Run(const std::function<void()>& step, int maxFrames) {
    // One pass more than there are steps, so the state after the last step is still looked at:
    // maxFrames 2 allows three looks and two steps, and 0 looks once without stepping. A tap uses
    // up a pass as well.
    for (int frame = 0; frame <= maxFrames; ++frame) {
        if (!_flowchart->RunawayBlock().empty()) {
            return State::Looping;
        }
        if (_say->IsWaitingForInput()) {
            _say->Tap();
            continue;
        }
        if (Idle()) {
            // An idle chapter with options on display is waiting for a choice; without them
            // nothing is left to carry it on.
            if (_menu->DisplayedOptionsCount() == 0) {
                return State::Ended;
            }
            if (!_optionsShown) {
                _optionsShown = true;
                // Numbers start at 1 and skip inactive options, whereas Choose counts the same
                // options from 0: the one printed as 2 is Choose(1).
                int number = 1;
                for (const auto& option : _menu->Options()) {
                    if (option.active) {
                        // Put together by hand: a chapter shows thousands of these.
                        char digits[12];
                        // The end pointer marks the length, since to_chars writes no terminating
                        // zero.
                        auto end = std::to_chars(digits, digits + sizeof digits, number++).ptr;
                        _line.assign("  ").append(digits, end).append(". ");
                        AppendTagsAsPlainText(_line, option.text);
                        if (!option.interactable) {
                            _line.append(" (locked)");
                        }
                        WriteLine(_line);
                    }
                }
            }
            return State::Choosing;
        }
        if (frame < maxFrames) {
            step();
        }
    }
    return State::Stuck;
}

std::vector<MenuOption> ScriptedPlayer::ShownOptions() const {
    std::vector<MenuOption> shown;
    for (const auto& option : _menu->Options()) {
        if (option.active) {
            shown.push_back(option);
        }
    }
    return shown;
}

int ScriptedPlayer::ShownOptionCount() const {
    int shown = 0;
    for (const auto& option : _menu->Options()) {
        shown += option.active ? 1 : 0;
    }
    return shown;
}

const MenuOption* ScriptedPlayer::ShownOption(int index) const {
    int shown = 0;
    for (const auto& option : _menu->Options()) {
        // The count moves on only at active options: with active, inactive, active, index 1 finds
        // the third. A negative index matches none and gives null.
        if (option.active && shown++ == index) {
            return &option;
        }
    }
    return nullptr;
}

bool ScriptedPlayer::Choose(int index) {
    const MenuOption* chosen = ShownOption(index);
    if (chosen == nullptr || !chosen->interactable) {
        return false;
    }
    // Echoed before the menu acts, so that the pick stands above whatever it leads to, and while
    // the pointer into the menu's options is still good.
    _line.assign("> ");
    AppendTagsAsPlainText(_line, chosen->text);
    WriteLine(_line);
    return _menu->Choose(index);
}

}  // namespace engine::flow
