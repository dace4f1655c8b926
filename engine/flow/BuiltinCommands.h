#pragma once

#include <string>
#include <vector>

#include "engine/flow/CommandInterfaces.h"
#include "engine/flow/ConditionalCommand.h"
#include "engine/flow/Operand.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/Stage.h"

namespace engine::flow {

class Block;
struct Character;

// The runtime's own commands. Each reads its fields in Load; docs/chapter-format.md lists them.

// Starts another block: "stop" ends this block first (a jump), "continue" runs both, "wait"
// goes on when the called block ends.
class CallCommand : public Command, public BlockCaller {
public:
    enum class Mode { Stop, Continue, Wait };
    void Load(FieldReader& fields) override;
    bool MayCallBlock(const Block& block) const override { return &block == _target; }
    void OnEnter() override;
    std::string GetSummary() const override;
    void GetConnectedBlocks(std::vector<Block*>& blocks) const override;

protected:
    Block* _target = nullptr;
    int _startIndex = 0;
    Mode _mode = Mode::Stop;
};

// A call that always ends this block.
class JumpCommand : public CallCommand {
public:
    void Load(FieldReader& fields) override;
};

// Compares a variable with a literal or another variable of its type.
class ConditionCommand : public ConditionalCommand {
public:
    void Load(FieldReader& fields) override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;
    bool Evaluate() const;

protected:
    Variable* _variable = nullptr;
    std::string _compare = "==";
    ValueOperand _value;
};

class IfCommand : public ConditionCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::If; }
    void OnEnter() override { Branch(Evaluate()); }
};

class ElseIfCommand : public ConditionCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::ElseIf; }
    // Tests its condition when the branches above were skipped; after a branch that ran, skips to
    // End.
    void OnEnter() override;
};

class ElseCommand : public ConditionalCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::Else; }
    void OnEnter() override;
};

class EndCommand : public ConditionalCommand {
public:
    ConditionalRole Role() const override { return ConditionalRole::End; }
    void OnEnter() override {
        TakeEnteredFromSkip();
        Continue();
    }
};

// Assigns, adds, subtracts or toggles.
class SetVariableCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;

private:
    Variable* _variable = nullptr;
    std::string _op = "=";
    ValueOperand _value;
};

class WaitCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;
    bool HasReference(const Variable& variable) const override;

private:
    Routine Wait(double seconds, bool realtime);
    FloatOperand _duration{1.0f};
    bool _realtime = false;
};

// Stops every block of the chapter.
class StopCommand : public Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Stop the chapter"; }
};

// Ends its block when the chapter was restored from a save point; guards the start block's
// story from running again on a restore.
class StopIfRestoredCommand : public Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Stop here when restored from a save point"; }
};

// Writes a character's line in the active say dialog.
class SayCommand : public Command, public LocalizableCommand {
public:
    void Load(FieldReader& fields) override;
    std::string GetStandardText() const override { return _text; }
    void SetStandardText(const std::string& text) override { _text = text; }
    std::string GetDescription() const override { return _description; }
    // "SAY." + the chapter's localisation identifier + "." + the item identifier (+ "." + the
    // character's id when there is one).
    std::string GetStringId() const override;
    void OnEnter() override;
    void OnStopExecuting() override;
    void OnReset() override { _executionCount = 0; }
    std::string GetSummary() const override;

    const std::string& Text() const { return _text; }

private:
    std::string _text;
    std::string _description;
    Character* _character = nullptr;
    Handle<SayDialog> _speakingIn;  // the dialog holding this command's completion
    std::string _portrait;
    std::string _voiceOverClip;
    bool _showAlways = true;
    int _showCount = 1;
    bool _extendPrevious = false;
    bool _fadeWhenDone = true;
    bool _waitForClick = true;
    bool _stopVoiceover = true;
    bool _waitForVO = false;
    int _executionCount = 0;
};

// Adds one option to the active menu dialog and goes on.
class MenuCommand : public Command, public LocalizableCommand, public BlockCaller {
public:
    void Load(FieldReader& fields) override;
    std::string GetStandardText() const override { return _text; }
    void SetStandardText(const std::string& text) override { _text = text; }
    std::string GetDescription() const override { return _description; }
    // "MENU." + the chapter's localisation identifier + "." + the item identifier.
    std::string GetStringId() const override;
    bool MayCallBlock(const Block& block) const override { return &block == _target; }
    void OnEnter() override;
    std::string GetSummary() const override;
    void GetConnectedBlocks(std::vector<Block*>& blocks) const override;
    bool HasReference(const Variable& variable) const override;

private:
    std::string _text;
    std::string _description;
    Block* _target = nullptr;
    bool _hideIfVisited = false;
    BoolOperand _interactable{true};
    BoolOperand _hideThisOption{false};
};

// Records a save point with the save manager.
class SavePointCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    std::string _key;
    std::string _description;
};

class PlayMusicCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return _clip; }

private:
    std::string _clip;
    bool _loop = true;
    double _fadeDuration = 0;
    double _atTime = 0;
};

class StopMusicCommand : public Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Stop the music"; }
};

class SetMusicVolumeCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    float _volume = 1;
    double _fadeDuration = 1;
    bool _waitUntilFinished = false;
};

// Shows, hides, fades or moves a character's portrait on the active stage.
class PortraitCommand : public Command {
public:
    enum class Display { Show, Hide, Fade, Move };
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    Routine WaitForStage(Stage* stage);
    Character* _character = nullptr;
    Display _display = Display::Show;
    PortraitChange _change;
    bool _waitUntilFinished = false;
};

class SetBackgroundCommand : public Command {
public:
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override { return _image; }

private:
    std::string _image;
    double _fadeDuration = 0;
};

}  // namespace engine::flow
