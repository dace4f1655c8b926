#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine::flow {

class Block;
class FieldReader;
class Flowchart;
class FlowInstances;
struct Variable;

// What the authoring view shows of a command class: its place in the command menu and its help.
struct CommandInfo {
    std::string typeName;
    std::string category;
    std::string displayName;
    std::string helpText;
    Color buttonColor = Color::White();
};

// The place of a command in an if / else-if / else / end structure.
enum class ConditionalRole { None, If, ElseIf, Else, End };

// Base of every narrative command. A block calls OnEnter when it reaches the command; the
// command must then, now or later, either Continue (the block goes on) or StopParentBlock (the
// block ends). Until then the block waits on it. Commands that finish at once call Continue inside
// OnEnter; the block runs them in a plain loop, never as nested routines, so a long run of instant
// commands costs no stack.
class Command {
public:
    Command() = default;
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const CommandInfo& Info() const { return *_info; }
    const std::string& TypeName() const { return _info->typeName; }
    Block& ParentBlock() const { return *_block; }
    Flowchart& GetFlowchart() const;
    // The dialogs and stages of the flowchart's engine.
    FlowInstances& Instances() const;
    // Position in the block, and an identifier unique within the chapter.
    int CommandIndex() const { return _index; }
    int ItemId() const { return _itemId; }
    bool IsExecuting() const { return _executing; }

    // Reads the command's fields from the chapter. Problems go to the reader's report.
    virtual void Load(FieldReader& fields);

    // Authoring view: one line of summary and the colour of the command's button.
    virtual std::string GetSummary() const { return {}; }
    virtual Color GetButtonColor() const { return _info->buttonColor; }
    // Blocks this command may start; for the graph and for reachability.
    virtual void GetConnectedBlocks(std::vector<Block*>& blocks) const;
    // True when an operand of this command is bound to the variable.
    virtual bool HasReference(const Variable& variable) const;
    virtual ConditionalRole Role() const { return ConditionalRole::None; }

    virtual void OnEnter() { Continue(); }
    // Called when the command continues, before the next one starts.
    virtual void OnExit() {}
    // Called when the block is stopped while this command runs.
    virtual void OnStopExecuting() {}
    // Called when the flowchart resets its commands (a fresh start of the chapter).
    virtual void OnReset() {}

    // Goes on with the next command, or with the command at nextIndex (past the end ends the
    // block). Ignored when the command is not executing, so a late callback can never move a block
    // on.
    void Continue();
    void Continue(int nextIndex);
    // Ends the block this command runs in.
    void StopParentBlock();
    // Runs a routine on the flowchart for this command; stopped with the command's block.
    RoutineHandle StartRoutine(Routine routine);

private:
    friend class Block;
    friend class Flowchart;
    friend class ChapterLoader;
    friend class CommandRegistry;
    void StopRoutines();

    const CommandInfo* _info = nullptr;
    Block* _block = nullptr;
    int _index = 0;
    int _itemId = 0;
    // Made by the first routine: few commands run any, and a chapter holds thousands of commands.
    std::unique_ptr<std::vector<RoutineHandle>> _routines;
    // Last, so that a derived command's first member can take the padding after it.
    bool _executing = false;
};

}  // namespace engine::flow
