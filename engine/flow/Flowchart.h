#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/flow/Block.h"
#include "engine/flow/BlockIndex.h"
#include "engine/flow/Character.h"
#include "engine/flow/LoadReport.h"
#include "engine/flow/TextTags.h"
#include "engine/flow/Variable.h"

namespace engine::json {
class Document;
struct ParseFailure;
class SplitObject;
}  // namespace engine::json

namespace engine::flow {

class CommandRegistry;
class FlowInstances;

// A chapter's flowchart: its typed variables, its blocks of commands, its characters and its
// configured fields, loaded from one JSON chapter (docs/chapter-format.md). As a component it
// hosts the routines of its commands; when it starts it executes the start block, unless
// autoStart is off.
class Flowchart : public Component {
public:
    Flowchart();
    ~Flowchart() override;

    // Replaces whatever was loaded. Problems are listed in the report and logged.
    LoadReport LoadText(std::string_view json, std::string_view sourceName = "chapter");
    LoadReport LoadFile(const std::filesystem::path& path);
    // A chapter parsed already (json::Document::ParseFile, with ChapterLoader::MaxNesting), for a
    // reader that walks the text itself too and should not parse a large chapter twice.
    LoadReport LoadParsed(const Expected<json::Document, json::ParseFailure>& document,
                          std::string_view sourceName);

    // Execute the start block when the component starts.
    bool autoStart = true;
    // Commands run back to back without any of them waiting (on a tap, a timer, a choice), at
    // most: a chapter that goes past this loops without end (a block that only jumps to itself,
    // two that jump to each other), and is stopped with an error instead of freezing the frame.
    int runawayLimit = 10'000'000;
    // The block that was running when the limit stopped the chapter; empty while none was
    // stopped since the last load or reset. The headless player reports it as a loop.
    const std::string& RunawayBlock() const { return _runawayBlock; }

    const std::string& Name() const { return _name; }
    const std::string& LocalizationId() const { return _localizationId; }

    // Variables, in the order the chapter declares them. Pointers stay valid until the next load.
    const std::vector<std::unique_ptr<Variable>>& Variables() const { return _variables; }
    Variable* FindVariable(std::string_view key) const;
    // Each sets an existing variable of that type, or adds one; false when the key names a
    // variable of another type (nothing changes then).
    bool SetIntegerVariable(std::string_view key, int value);
    bool SetFloatVariable(std::string_view key, float value);
    bool SetStringVariable(std::string_view key, std::string value);
    bool SetBooleanVariable(std::string_view key, bool value);
    // The value, or the default when absent or of another type.
    int GetIntegerVariable(std::string_view key, int defaultValue = 0) const;
    float GetFloatVariable(std::string_view key, float defaultValue = 0) const;
    std::string GetStringVariable(std::string_view key, std::string_view defaultValue = {}) const;
    bool GetBooleanVariable(std::string_view key, bool defaultValue = false) const;

    // Replaces each {$key} with the variable's value (FormatValue); an unknown key stays as it is.
    std::string SubstituteVariables(std::string_view text) const;
    void SubstituteVariablesInto(std::string& out, std::string_view text) const;

    const std::vector<std::unique_ptr<Block>>& Blocks() const { return _blocks; }
    Block* FindBlock(std::string_view name) const;
    Block* StartBlock() const { return _startBlock; }

    // Starts a block at a command. False (with a warning) when it is already executing.
    // onComplete runs when the block ends, by finishing or by being stopped.
    bool ExecuteBlock(Block& block, int commandIndex = 0, std::function<void()> onComplete = {});
    bool ExecuteBlock(std::string_view name);
    void StopAllBlocks();
    bool HasExecutingBlocks() const;
    // Stops every block, resets every command, zeroes the execution counts and, when asked,
    // puts the variables back to the values the chapter declares.
    enum class ResetVariables { Keep, ToDeclared };
    void Reset(ResetVariables variables);

    const std::vector<std::unique_ptr<Character>>& Characters() const { return _characters; }
    Character* FindCharacter(std::string_view id) const;

    // The chapter's configured fields, each as its JSON text; empty when absent.
    std::optional<std::string> FieldJson(std::string_view name) const;
    std::string FieldText(std::string_view name, std::string_view defaultValue = {}) const;
    double FieldNumber(std::string_view name, double defaultValue = 0) const;

    // The chapter's own tags, replaced in its said and shown texts before its variables.
    const CustomTags& Tags() const { return _customTags; }

    // Stage positions declared by the chapter, by name.
    const std::vector<std::pair<std::string, Vec2>>& StagePositions() const {
        return _stagePositions;
    }

    // The blocks whose execution count changed since the last call, with their counts now.
    std::vector<std::pair<std::string, int>> TakeChangedCounts();
    // As if the changed counts were taken: for a save history that already holds them.
    void ForgetChangedCounts();

    // True from a restore of a save point until the chapter is loaded or reset again.
    bool RestoredFromSavePoint() const { return _restored; }
    void SetRestoredFromSavePoint(bool restored) { _restored = restored; }

    // Called with every command that starts, for tracing a run.
    void SetTrace(std::function<void(const Block&, const Command&)> trace) {
        _trace = std::move(trace);
    }

    // The flowcharts, dialogs and stages of this flowchart's engine.
    FlowInstances& Instances();

    std::string DebugDescription() const override;

protected:
    // Joins the engine's flowcharts (FlowInstances); a derived flowchart's Awake calls it.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend class ChapterLoader;
    friend class Command;
    friend class Block;

    void Clear();
    const CommandRegistry& Registry();
    // Loads the chapter a block at a time; nothing when it must be parsed whole instead, which
    // is then left to do (the flowchart is as before the call).
    std::optional<LoadReport> LoadSplit(json::SplitObject& chapter, std::string_view sourceName);
    LoadReport LoadDocument(const Expected<json::Document, json::ParseFailure>& document,
                            std::string_view sourceName);
    // Runs ready blocks until each waits on a command or ends. Re-entrant calls only queue.
    void Schedule(Block& block);
    void RunBlock(Block& block);
    void FinishBlock(Block& block);
    void StopRunaway(Block& block);
    void NoteCountChanged(Block& block);
    // Notes that the block took a count (and whether it ran), so that a reset visits it.
    enum class Ran { No, Yes };
    void Touch(Block& block, Ran ran);
    template <typename T>
    bool SetTyped(std::string_view key, VariableType type, T value);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    template <typename T>
    using NameMap = std::unordered_map<std::string, T*, NameHash, std::equal_to<>>;

    FlowInstances* _instances = nullptr;
    std::string _name;
    std::string _localizationId;
    NameMap<Variable> _variableIndex;
    BlockIndex _blockIndex;
    std::vector<std::unique_ptr<Variable>> _variables;
    std::vector<VariableValue> _declaredValues;
    std::vector<std::unique_ptr<Block>> _blocks;
    Block* _startBlock = nullptr;
    std::vector<std::unique_ptr<Character>> _characters;
    std::vector<std::pair<std::string, std::string>> _fields;
    std::vector<std::pair<std::string, Vec2>> _stagePositions;
    CustomTags _customTags;
    std::function<void(const Block&, const Command&)> _trace;
    std::deque<Block*> _ready;
    int _commandsThisPump = 0;
    std::string _runawayBlock;
    std::vector<Block*> _changedCounts;
    // What a reset has to undo: it costs what ran since the last one, not the chapter's size.
    std::vector<Block*> _touched;
    std::vector<Block*> _executingBlocks;
    Block* _running = nullptr;
    bool _pumping = false;
    bool _restored = false;
};

}  // namespace engine::flow
