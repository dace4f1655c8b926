/*
 * Implements the commands that steer a flowchart: calls and jumps to blocks, conditions and their
 * branches, variable changes, waits and stops. Load runs first and resolves names to pointers and
 * options to a few known values, reporting what it cannot use; OnEnter then works from those
 * members alone. A command passes control on by calling Continue, at once or from a later callback
 * or routine, unless it stops its block. Branches work together through a mark that a skipped
 * branch sets on the next one before continuing there.
 */
#include <cmath>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/BuiltinCommands.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {
namespace {

// Must list the same operators as CompareOrdered, which answers false for any other.
bool KnownComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

template <typename T>
bool CompareOrdered(const T& a, const T& b, const std::string& op) {
    if (op == "==")
        return a == b;
    if (op == "!=")
        return a != b;
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == ">")
        return a > b;
    if (op == ">=")
        return a >= b;
    return false;
}

// Floats compare equal within a small tolerance, as values typed by authors expect.
bool CompareFloats(float a, float b, const std::string& op) {
    // The tolerance is one millionth of the larger magnitude, but at least 1e-6. Near 1000 it is
    // about 0.001, so 1000 and 1000.0005 are equal; near zero the floor of 1.0 keeps it from
    // shrinking to nothing.
    bool equal = std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
    if (op == "==")
        return equal;
    if (op == "!=")
        return !equal;
    if (op == "<=")
        return a < b || equal;
    if (op == ">=")
        return a > b || equal;
    // Only < and > get here from the known operators, and they compare exactly, without the
    // tolerance.
    return CompareOrdered(a, b, op);
}

}  // namespace

void CallCommand::Load(FieldReader& fields) {
    _target = fields.BlockRef("targetBlock", true);
    _startIndex = fields.Int("startIndex", 0);
    std::string mode = fields.Text("mode", "stop");
    if (mode == "stop") {
        _mode = Mode::Stop;
    } else if (mode == "continue") {
        _mode = Mode::Continue;
    } else if (mode == "wait") {
        _mode = Mode::Wait;
    } else {
        // An unknown mode is reported and leaves _mode as it was.
        fields.Problem(fmt::format("mode \"{}\" should be stop, continue or wait", mode));
    }
}

void CallCommand::OnEnter() {
    // Load has already reported the missing target; the block carries on with its next command.
    if (_target == nullptr) {
        Continue();
        return;
    }
    Flowchart& flowchart = GetFlowchart();
    Block* target = _target;
    switch (_mode) {
        case Mode::Stop:
            // Ending this block first lets a block jump to itself.
            StopParentBlock();
            flowchart.ExecuteBlock(*target, _startIndex);
            break;
        case Mode::Continue:
            // The target is started before this block moves on, and neither waits for the other.
            flowchart.ExecuteBlock(*target, _startIndex);
            Continue();
            break;
        case Mode::Wait:
            // The callback resumes this block when the target is done. When ExecuteBlock returns
            // false, the command continues itself, or the block would stay here. The callback
            // captures this, so the command must outlive the target's run.
            if (!flowchart.ExecuteBlock(*target, _startIndex, [this] { Continue(); })) {
                Continue();
            }
            break;
    }
}

std::string CallCommand::GetSummary() const {
    if (_target == nullptr) {
        return "Error: No target block selected";
    }
    // Stop is the plain case and gets no suffix.
    const char* mode = _mode == Mode::Stop ? "" : (_mode == Mode::Wait ? " (wait)" : " (continue)");
    return _target->Name() + mode;
}

void CallCommand::GetConnectedBlocks(std::vector<Block*>& blocks) const {
    if (_target != nullptr) {
        blocks.push_back(_target);
    }
}

// Works as a call whose mode is fixed to Stop. A "mode" field is not read here, so it remains
// among the unread fields.
void JumpCommand::Load(FieldReader& fields) {
    _target = fields.BlockRef("targetBlock", true);
    _startIndex = fields.Int("startIndex", 0);
    _mode = Mode::Stop;
}

void ConditionCommand::Load(FieldReader& fields) {
    _variable = fields.VariableRef("variable");
    _compare = fields.Text("compare", "==");
    if (!KnownComparison(_compare)) {
        fields.Problem(fmt::format("comparison \"{}\" should be one of == != < <= > >=", _compare));
        // The replacement keeps _compare one of the known operators for Evaluate.
        _compare = "==";
    }
    // The type of "value" follows from the variable, so without one it cannot be read. Raw is
    // called only to mark all fields read, which keeps "value" from being listed as unread on top
    // of the real problem.
    if (_variable == nullptr) {
        (void)fields.Raw();
        return;
    }
    // The operator is reported but kept, and Evaluate then answers false for it.
    if (_variable->type == VariableType::Bool && _compare != "==" && _compare != "!=") {
        fields.Problem(
            fmt::format("bool variable {} can only be compared with == or !=", _variable->key));
    }
    // Reading with the variable's own type puts both sides of the comparison in the same
    // alternative.
    _value = fields.Value("value", _variable->type);
}

bool ConditionCommand::Evaluate() const {
    if (_variable == nullptr) {
        return false;
    }
    const VariableValue& other = _value.Get();
    // Compared first because std::get throws when the value holds another alternative.
    if (other.index() != _variable->value.index()) {
        return false;
    }
    switch (_variable->type) {
        case VariableType::Integer:
            return CompareOrdered(_variable->AsInt(), std::get<int>(other), _compare);
        case VariableType::Float:
            return CompareFloats(_variable->AsFloat(), std::get<float>(other), _compare);
        case VariableType::Text:
            // Texts are ordered byte by byte, so "Zoe" comes before "adam": capitals have the
            // lower codes.
            return CompareOrdered(_variable->AsText(), std::get<std::string>(other), _compare);
        case VariableType::Bool:
            return _compare == "=="
                       ? _variable->AsBool() == std::get<bool>(other)
                       : (_compare == "!=" && _variable->AsBool() != std::get<bool>(other));
    }
    return false;
}

std::string ConditionCommand::GetSummary() const {
    if (_variable == nullptr) {
        return "Error: No variable selected";
    }
    return fmt::format("{} {} {}", _variable->key, _compare, _value.Description());
}

// The variable may be on either side: the one tested, or the one its value is bound to.
bool ConditionCommand::HasReference(const Variable& variable) const {
    return _variable == &variable || _value.BoundVariable() == &variable;
}

// With If at 2, ElseIf at 5 and End at 8, a true If goes on to 3; when the block later runs into
// 5, that command has no mark and skips to 9. A false If marks 5 and continues there, so the
// ElseIf tests its own condition.
void ConditionalCommand::Branch(bool taken) {
    if (taken) {
        Continue(CommandIndex() + 1);
        return;
    }
    const auto& commands = ParentBlock().Commands();
    // The index is checked before the lookup, and the cast leaves a command that is no branch
    // unmarked. The mark has to be set before Continue, as the next branch reads it on entry.
    if (_nextBranch >= 0 && _nextBranch < static_cast<int>(commands.size())) {
        if (auto* next = dynamic_cast<ConditionalCommand*>(
                commands[static_cast<size_t>(_nextBranch)].get())) {
            next->_enteredFromSkip = true;
        }
    }
    Continue(_nextBranch);
}

void ElseIfCommand::OnEnter() {
    // Taking the mark also clears it, so a second pass through the structure starts afresh.
    if (TakeEnteredFromSkip()) {
        Branch(Evaluate());
    } else {
        SkipToEnd();  // the branch above ran
    }
}

void ElseCommand::OnEnter() {
    // A marked Else needs no test: every branch above it was skipped.
    if (TakeEnteredFromSkip()) {
        Continue();
    } else {
        SkipToEnd();
    }
}

namespace {
// The operator of a set-variable command by its symbol or its name; empty when unknown.
std::string_view SetOperator(std::string_view op) {
    if (op == "=" || op == "assign")
        return "=";
    if (op == "+=" || op == "add")
        return "+=";
    if (op == "-=" || op == "subtract")
        return "-=";
    if (op == "!" || op == "toggle")
        return "!";
    return {};
}
}  // namespace

void SetVariableCommand::Load(FieldReader& fields) {
    _variable = fields.VariableRef("variable");
    std::string op = fields.Text("op", "=");
    // Names and symbols are reduced to the symbol here, so the code below and OnEnter test symbols
    // only. An unknown operator is reported and becomes "=".
    std::string_view known = SetOperator(op);
    if (known.empty()) {
        fields.Problem(
            fmt::format("op \"{}\" should be =, +=, -= or ! (assign, add, subtract, toggle)", op));
        known = "=";
    }
    _op = std::string(known);
    if (_variable == nullptr) {
        (void)fields.Raw();
        return;
    }
    VariableType type = _variable->type;
    // This is reported only; OnEnter has no addition for texts or bools and leaves such a variable
    // unchanged.
    if ((_op == "+=" || _op == "-=") && type != VariableType::Integer &&
        type != VariableType::Float) {
        fields.Problem(
            fmt::format("{} is {}: only integers and floats can be added to or subtracted from",
                        _variable->key, VariableTypeWithArticle(type)));
    }
    // A toggle needs no value. Raw marks the remaining fields read, so a "value" given anyway is
    // not listed as unread.
    if (_op == "!") {
        if (type != VariableType::Bool) {
            fields.Problem(fmt::format("{} is {}: only bools can be toggled", _variable->key,
                                       VariableTypeWithArticle(type)));
        }
        (void)fields.Raw();
        return;
    }
    _value = fields.Value("value", type);
}

void SetVariableCommand::OnEnter() {
    if (_variable != nullptr) {
        VariableValue& target = _variable->value;
        const VariableValue& value = _value.Get();
        if (_op == "!") {
            if (auto* b = std::get_if<bool>(&target))
                *b = !*b;
        } else if (value.index() == target.index()) {
            if (_op == "=") {
                target = value;
            } else if (auto* i = std::get_if<int>(&target)) {
                *i += _op == "+=" ? std::get<int>(value) : -std::get<int>(value);
            } else if (auto* f = std::get_if<float>(&target)) {
                *f += _op == "+=" ? std::get<float>(value) : -std::get<float>(value);
            }
        }
    }
    // Reached on every path, so a command that could change nothing still lets the block go on.
    Continue();
}

std::string SetVariableCommand::GetSummary() const {
    if (_variable == nullptr) {
        return "Error: No variable selected";
    }
    if (_op == "!") {
        return fmt::format("{} = !{}", _variable->key, _variable->key);
    }
    return fmt::format("{} {} {}", _variable->key, _op, _value.Description());
}

bool SetVariableCommand::HasReference(const Variable& variable) const {
    return _variable == &variable || _value.BoundVariable() == &variable;
}

void WaitCommand::Load(FieldReader& fields) {
    _duration = fields.FloatOp("duration", 1.0f);
    _realtime = fields.Bool("realtime", false);
}

// Runs as a coroutine and continues the block itself once the time is up. Both parameters are
// taken by value, as the coroutine outlives the call that started it.
Routine WaitCommand::Wait(double seconds, bool realtime) {
    if (realtime) {
        co_await WaitForSecondsRealtime(seconds);
    } else {
        co_await WaitForSeconds(seconds);
    }
    Continue();
}

void WaitCommand::OnEnter() {
    // The duration is read once on entry, so a variable that changes during the wait does not
    // alter it.
    double seconds = _duration.Get();
    // A duration of zero or less continues at once, and so does a routine that could not be
    // started. Otherwise Wait makes the call, so each path continues only once.
    if (seconds <= 0 || !StartRoutine(Wait(seconds, _realtime))) {
        Continue();
    }
}

std::string WaitCommand::GetSummary() const {
    return fmt::format("{} s{}", _duration.Description(), _realtime ? " (real time)" : "");
}

bool WaitCommand::HasReference(const Variable& variable) const {
    return _duration.BoundVariable() == &variable;
}

// There is no Continue here: the command ends with the request to stop all blocks.
void StopCommand::OnEnter() {
    GetFlowchart().StopAllBlocks();
}

void StopIfRestoredCommand::OnEnter() {
    // Ends only this block after a restore; otherwise the command has no effect and the block runs
    // on.
    if (GetFlowchart().RestoredFromSavePoint()) {
        StopParentBlock();
    } else {
        Continue();
    }
}

}  // namespace engine::flow
