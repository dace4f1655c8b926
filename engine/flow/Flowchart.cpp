/*
 * Loads a chapter into a flowchart, holds its variables and runs its blocks as cooperative,
 * single-threaded jobs. Loading first tries to take the blocks one at a time and falls back to
 * parsing the whole text; either way the old chapter is cleared first. Executing a block marks it,
 * then hands it to a scheduler that enters commands until one leaves the block waiting, while
 * other blocks made ready meanwhile queue behind it. Stops, resets and count reports work from
 * short lists of affected blocks, so flags on the blocks and those lists must change together.
 */
#include "engine/flow/Flowchart.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/flow/ChapterLoader.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/MenuDialog.h"
#include "engine/flow/Stage.h"
#include "engine/flow/TextTags.h"
#include "engine/json/SimdJson.h"
#include "engine/json/SourceFile.h"
#include "engine/json/SplitObject.h"

namespace engine::flow {
Flowchart::Flowchart() = default;

Flowchart::~Flowchart() {
    // Clear still needs the instance lists to make menus and stages forget this chapter, so
    // leaving them comes second. After OnDestroy this second Clear finds the chapter already
    // empty.
    Clear();
    if (_instances != nullptr) {
        _instances->Remove(*this);
    }
}

// Joins the engine's list on the first call and keeps the pointer, so whoever asks before Awake
// makes the flowchart join early. Later calls only return the pointer.
FlowInstances& Flowchart::Instances() {
    if (_instances == nullptr) {
        _instances = &FlowInstances::For(GetEngine());
        _instances->Add(*this);
    }
    return *_instances;
}

void Flowchart::Awake() {
    Instances();
}

void Flowchart::Clear() {
    // Stopping comes first because it can run completion callbacks, which may still look at blocks
    // and variables. Only after that may anything be freed. The name, localization id and trace
    // callback are left alone.
    StopAllBlocks();
    // Menus may still offer this chapter's blocks.
    if (_instances != nullptr) {
        MenuDialog::ForgetFlowchart(*_instances, *this);
    }
    // Stages are told while each character still exists, since they are handed a reference to it.
    for (const auto& character : _characters) {
        if (_instances != nullptr) {
            Stage::ForgetEverywhere(*_instances, *character);
        }
    }
    _customTags.Clear();
    // These lists hold raw pointers into _blocks, so they are emptied before the blocks themselves
    // are destroyed.
    _ready.clear();
    _changedCounts.clear();
    _touched.clear();
    _executingBlocks.clear();
    _blocks.clear();
    _blockIndex.Clear();
    _startBlock = nullptr;
    _variables.clear();
    _variableIndex.clear();
    _declaredValues.clear();
    _characters.clear();
    _fields.clear();
    _stagePositions.clear();
    _restored = false;
    _runawayBlock.clear();
}

void Flowchart::OnDestroy() {
    Clear();
}

namespace {
// Its blocks are running on the stack right now; replacing them would pull it away.
LoadReport RefusedWhileRunning(std::string_view sourceName) {
    LoadReport report;
    report.fatal = "a chapter cannot be loaded by one of its own commands";
    Log::Error(fmt::format("{}: {}", sourceName, report.fatal));
    return report;
}
}  // namespace

namespace {
std::unique_ptr<json::SplitObject> SplitChapter(std::string_view text) {
    return json::SplitObject::Split(text, "blocks", {"name", "description"},
                                    ChapterLoader::MaxNesting);
}
}  // namespace

LoadReport Flowchart::LoadText(std::string_view text, std::string_view sourceName) {
    // Checked before anything is cleared, so a refused load leaves the running chapter untouched.
    if (_pumping) {
        return RefusedWhileRunning(sourceName);
    }
    if (auto chapter = SplitChapter(text)) {
        // An empty result means the split load gave up and logged nothing; the whole parse below
        // then does the work and reports the problems.
        if (auto report = LoadSplit(*chapter, sourceName)) {
            return std::move(*report);
        }
    }
    return LoadDocument(json::Document::Parse(text, ChapterLoader::MaxNesting), sourceName);
}

LoadReport Flowchart::LoadFile(const std::filesystem::path& path) {
    if (_pumping) {
        return RefusedWhileRunning(path.string());
    }
    if (auto file = json::SourceFile::Read(path.string())) {
        if (auto chapter = SplitChapter(file->Text())) {
            // Once the blocks are named, their texts are read again from the file as they are
            // parsed, and the file's text is not held beside the commands made of it.
            chapter->ReadItemsFrom([&file](std::size_t offset, std::size_t size,
                                           char* into) { return file->ReadAt(offset, size, into); },
                                   [&file] { file->ReleaseText(); });
            if (auto report = LoadSplit(*chapter, path.string())) {
                return std::move(*report);
            }
        }
    }
    // Read again: a file that changed while it was read is taken as it is now.
    return LoadDocument(json::Document::ParseFile(path.string(), ChapterLoader::MaxNesting),
                        path.string());
}

LoadReport Flowchart::LoadParsed(const Expected<json::Document, json::ParseFailure>& document,
                                 std::string_view sourceName) {
    if (_pumping) {
        return RefusedWhileRunning(sourceName);
    }
    return LoadDocument(document, sourceName);
}

const CommandRegistry& Flowchart::Registry() {
    // A flowchart outside any engine (a tool reading a chapter) knows the runtime's commands.
    Engine* engine = NodePtr() != nullptr ? GetNode().GetEngine() : nullptr;
    return engine != nullptr ? CommandRegistry::For(*engine) : CommandRegistry::Builtins();
}

std::optional<LoadReport> Flowchart::LoadSplit(json::SplitObject& chapter,
                                               std::string_view sourceName) {
    // What a load that fails keeps of the chapter before, as the whole parse's failure would.
    std::string name = _name;
    std::string localizationId = _localizationId;
    Clear();
    LoadReport report;
    if (!ChapterLoader(*this, Registry(), report).LoadSplit(chapter, sourceName)) {
        // Drops whatever the failed attempt had already added, so that the whole parse does not
        // start on top of half a chapter. The attempt's report is dropped with it.
        Clear();
        _name = std::move(name);
        _localizationId = std::move(localizationId);
        return std::nullopt;
    }
    for (const auto& line : report.Lines(std::string(sourceName))) {
        Log::Warning(line);
    }
    return report;
}

LoadReport Flowchart::LoadDocument(const Expected<json::Document, json::ParseFailure>& document,
                                   std::string_view sourceName) {
    // The old chapter goes even when the document turns out to be unusable, so a failed load
    // leaves a flowchart without blocks or variables.
    Clear();
    LoadReport report;
    if (document.Ok()) {
        ChapterLoader(*this, Registry(), report).Load(document->Root(), sourceName);
    } else if (document.GetError().kind == json::ParseFailure::Kind::Unreadable) {
        report.fatal = "cannot be read";
    } else if (document.GetError().kind == json::ParseFailure::Kind::TooDeep) {
        report.fatal =
            fmt::format("the chapter nests deeper than {} levels", ChapterLoader::MaxNesting);
    } else {
        // Only a syntax error has a place in the text, so line and column are filled in just here.
        report.fatal = fmt::format("not a JSON text: {}", document.GetError().message);
        report.fatalLine = document.GetError().line;
        report.fatalColumn = document.GetError().column;
    }
    for (const auto& line : report.Lines(std::string(sourceName))) {
        Log::Warning(line);
    }
    return report;
}

Variable* Flowchart::FindVariable(std::string_view key) const {
    // Said lines look their variables up as they are loaded and as they are said; most chapters
    // have a handful, which a look along the list finds sooner than a hash of the key.
    constexpr std::size_t FewVariables = 8;
    // With 8 variables the list is walked, with 9 the index is asked. The index must therefore be
    // kept up from the first variable on, even while nothing reads it.
    if (_variables.size() <= FewVariables) {
        for (const auto& variable : _variables) {
            if (variable->key == key) {
                return variable.get();
            }
        }
        return nullptr;
    }
    auto it = _variableIndex.find(key);
    return it == _variableIndex.end() ? nullptr : it->second;
}

template <typename T>
bool Flowchart::SetTyped(std::string_view key, VariableType type, T value) {
    if (Variable* variable = FindVariable(key)) {
        // A variable's type is fixed once it exists; there is no conversion, not even from integer
        // to float.
        if (variable->type != type) {
            Log::Warning(fmt::format("variable {} is {}, not {}", key,
                                     VariableTypeWithArticle(variable->type),
                                     VariableTypeWithArticle(type)));
            return false;
        }
        variable->value = std::move(value);
        return true;
    }
    auto variable = std::make_unique<Variable>();
    variable->key = std::string(key);
    variable->type = type;
    variable->value = std::move(value);
    // The index takes its raw pointer before the unique_ptr is moved into the list. The variable
    // itself lives on the heap, so growth of the list does not invalidate the pointer.
    _variableIndex[variable->key] = variable.get();
    // Runs parallel to _variables: Reset pairs the two by position, so both must grow together. A
    // variable added here goes back to its type's default value on a reset to declared values.
    _declaredValues.push_back(DefaultValue(type));
    _variables.push_back(std::move(variable));
    return true;
}

bool Flowchart::SetIntegerVariable(std::string_view key, int value) {
    return SetTyped(key, VariableType::Integer, value);
}
bool Flowchart::SetFloatVariable(std::string_view key, float value) {
    return SetTyped(key, VariableType::Float, value);
}
bool Flowchart::SetStringVariable(std::string_view key, std::string value) {
    return SetTyped(key, VariableType::Text, std::move(value));
}
bool Flowchart::SetBooleanVariable(std::string_view key, bool value) {
    return SetTyped(key, VariableType::Bool, value);
}

int Flowchart::GetIntegerVariable(std::string_view key, int defaultValue) const {
    // The types must match exactly: asking for an integer under a float's key gives the default,
    // not a rounded value.
    Variable* v = FindVariable(key);
    return v != nullptr && v->type == VariableType::Integer ? v->AsInt() : defaultValue;
}
float Flowchart::GetFloatVariable(std::string_view key, float defaultValue) const {
    Variable* v = FindVariable(key);
    return v != nullptr && v->type == VariableType::Float ? v->AsFloat() : defaultValue;
}
std::string Flowchart::GetStringVariable(std::string_view key,
                                         std::string_view defaultValue) const {
    Variable* v = FindVariable(key);
    return v != nullptr && v->type == VariableType::Text ? v->AsText() : std::string(defaultValue);
}
bool Flowchart::GetBooleanVariable(std::string_view key, bool defaultValue) const {
    Variable* v = FindVariable(key);
    return v != nullptr && v->type == VariableType::Bool ? v->AsBool() : defaultValue;
}

// Appends to out without clearing it. In "Hi {$name}!" open is 3 and close is 9, so the key is the
// 4 characters from 5, and the scan goes on at 10. Inserted values are not scanned again, so a
// value that contains {$key} appears literally.
void Flowchart::SubstituteVariablesInto(std::string& out, std::string_view text) const {
    size_t at = 0;
    while (true) {
        size_t open = text.find("{$", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        size_t close = text.find('}', open + 2);
        // An opening without a closing brace cannot be a key, so the rest of the text is copied as
        // it stands.
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, open - at));
        if (Variable* variable = FindVariable(text.substr(open + 2, close - open - 2))) {
            AppendValue(out, variable->value);
        } else {
            out.append(text.substr(open, close - open + 1));
        }
        at = close + 1;
    }
}

std::string Flowchart::SubstituteVariables(std::string_view text) const {
    std::string out;
    out.reserve(text.size() + 16);
    SubstituteVariablesInto(out, text);
    return out;
}

Block* Flowchart::FindBlock(std::string_view name) const {
    return _blockIndex.Find(name);
}

bool Flowchart::ExecuteBlock(std::string_view name) {
    Block* block = FindBlock(name);
    if (block == nullptr) {
        Log::Warning(fmt::format("chapter {} has no block \"{}\" to execute", _name, name));
        return false;
    }
    return ExecuteBlock(*block);
}

bool Flowchart::ExecuteBlock(Block& block, int commandIndex, std::function<void()> onComplete) {
    // The lists and the scheduler state belong to one flowchart, so running another's block here
    // would record it in the wrong one.
    if (&block.GetFlowchart() != this) {
        Log::Error(fmt::format("block {} belongs to another chapter than {}", block.Name(), _name));
        return false;
    }
    if (block._executing) {
        Log::Warning(
            fmt::format("block {} of chapter {} is already executing", block.Name(), _name));
        return false;
    }
    block._executing = true;
    _executingBlocks.push_back(&block);
    block._awaiting = false;
    block._active = -1;
    // An index outside the commands is accepted: the block then finishes without entering a
    // command, but still counts as executed and still calls onComplete.
    block._next = commandIndex;
    block._onComplete = std::move(onComplete);
    ++block._executionCount;
    NoteCountChanged(block);
    Touch(block, Ran::Yes);
    // Must come last. Outside a pump this runs the block at once, possibly to its end, before
    // ExecuteBlock returns; inside a pump the block is only queued.
    Schedule(block);
    return true;
}

void Flowchart::Schedule(Block& block) {
    // Queueing instead of nesting keeps the call stack flat however often blocks start each other.
    // A block resumed from its own command's OnEnter needs no place in the queue, as the loop in
    // RunBlock checks it again when OnEnter returns.
    if (_pumping) {
        if (&block != _running) {
            _ready.push_back(&block);
        }
        return;
    }
    _pumping = true;
    // One count covers all blocks run in this pump, so two blocks that keep starting each other
    // reach the limit together.
    _commandsThisPump = 0;
    RunBlock(block);
    while (!_ready.empty()) {
        Block* next = _ready.front();
        _ready.pop_front();
        RunBlock(*next);
    }
    _pumping = false;
}

void Flowchart::RunBlock(Block& block) {
    Block* previous = _running;
    _running = &block;
    while (block._executing && !block._awaiting) {
        if (block._next < 0 || block._next >= static_cast<int>(block._commands.size())) {
            FinishBlock(block);
            break;
        }
        // The count is raised before the test: with a limit of 3, three commands run and the
        // fourth attempt stops the chapter.
        if (++_commandsThisPump > runawayLimit) {
            StopRunaway(block);
            break;
        }
        int index = block._next;
        Command& command = *block._commands[static_cast<size_t>(index)];
        block._active = index;
        // Set before OnEnter, so a command that does nothing more leaves the block waiting. If the
        // wait is cleared during OnEnter, the loop goes straight on with _next.
        block._awaiting = true;
        command._executing = true;
        if (_trace) {
            _trace(block, command);
        }
        command.OnEnter();
    }
    _running = previous;
}

void Flowchart::StopRunaway(Block& block) {
    _runawayBlock = block.Name();
    Log::Error(fmt::format(
        "chapter {} ran {} commands without waiting on anything; block {} loops without end and "
        "the chapter is stopped",
        _name, runawayLimit, block.Name()));
    StopAllBlocks();
    // Blocks the stops would have resumed go too.
    _ready.clear();
}

void Flowchart::FinishBlock(Block& block) {
    block._executing = false;
    std::erase(_executingBlocks, &block);
    block._awaiting = false;
    block._active = -1;
    // The callback is moved to a local and runs last, when the block is already off the executing
    // list, so code it calls sees the block as ended.
    auto onComplete = std::move(block._onComplete);
    block._onComplete = nullptr;
    if (onComplete) {
        onComplete();
    }
}

void Flowchart::NoteCountChanged(Block& block) {
    // The flag mirrors membership of the list, so a block that runs many times between two reports
    // is listed once, without a search.
    if (!block._countChanged) {
        block._countChanged = true;
        _changedCounts.push_back(&block);
    }
}

void Flowchart::Touch(Block& block, Ran ran) {
    // Once set, the mark stays until a reset. A block touched only with Ran::No has its count
    // zeroed then, but its commands get no OnReset.
    block._ran = block._ran || ran == Ran::Yes;
    if (!block._touched) {
        block._touched = true;
        _touched.push_back(&block);
    }
}

std::vector<std::pair<std::string, int>> Flowchart::TakeChangedCounts() {
    std::vector<std::pair<std::string, int>> changed;
    changed.reserve(_changedCounts.size());
    for (Block* block : _changedCounts) {
        // Flags are cleared along with the list; a flag left set would keep later changes of that
        // block out of every report. A block that ran three times since the last call gives one
        // entry with its current count.
        block->_countChanged = false;
        changed.emplace_back(block->Name(), block->ExecutionCount());
    }
    _changedCounts.clear();
    return changed;
}

void Flowchart::ForgetChangedCounts() {
    for (Block* block : _changedCounts) {
        block->_countChanged = false;
    }
    _changedCounts.clear();
}

void Flowchart::StopAllBlocks() {
    // In chapter order, as a walk over every block would go: a block that one of the stops starts
    // is stopped too when it comes later in the chapter, and left running when it comes earlier.
    // Only the few executing blocks are looked at, so a stop costs nothing in a long chapter.
    std::size_t passed = 0;  // the chapter order of the next block the walk would reach
    // Each round searches afresh, because a stop changes _executingBlocks. With blocks 2 and 5
    // executing, stopping 2 sets passed to 3; if that stop leaves block 4 executing, it is stopped
    // before 5, while block 1 would be left running.
    while (true) {
        Block* first = nullptr;
        for (Block* block : _executingBlocks) {
            if (block->_order >= passed && (first == nullptr || block->_order < first->_order)) {
                first = block;
            }
        }
        if (first == nullptr) {
            return;
        }
        passed = first->_order + 1;
        first->Stop();
    }
}

bool Flowchart::HasExecutingBlocks() const {
    return !_executingBlocks.empty();
}

void Flowchart::Reset(ResetVariables variables) {
    // Goes before the walk below, so that blocks which the stops start are in _touched too and
    // have their counts zeroed.
    StopAllBlocks();
    // A block that never ran since the last reset has a count of 0 and commands as loaded.
    // A restore sets the counts of every block the save names, but runs few of them.
    for (Block* block : _touched) {
        block->_touched = false;
        block->_executionCount = 0;
        // The drop to zero is itself a change, so the next TakeChangedCounts reports it.
        NoteCountChanged(*block);
        if (block->_ran) {
            block->_ran = false;
            for (const auto& command : block->_commands) {
                command->OnReset();
            }
        }
    }
    _touched.clear();
    if (variables == ResetVariables::ToDeclared) {
        // Variables are reset in place, so pointers to them stay valid, and those added since the
        // load are kept.
        for (size_t i = 0; i < _variables.size(); ++i) {
            _variables[i]->value = _declaredValues[i];
        }
    }
    _restored = false;
    _runawayBlock.clear();
}

Character* Flowchart::FindCharacter(std::string_view id) const {
    for (const auto& character : _characters) {
        if (character->id == id) {
            return character.get();
        }
    }
    return nullptr;
}

std::optional<std::string> Flowchart::FieldJson(std::string_view name) const {
    for (const auto& [key, json] : _fields) {
        if (key == name) {
            return json;
        }
    }
    return std::nullopt;
}

std::string Flowchart::FieldText(std::string_view name, std::string_view defaultValue) const {
    auto json = FieldJson(name);
    if (!json) {
        return std::string(defaultValue);
    }
    // Parsing is told not to throw: malformed text gives a discarded value, which is not a string,
    // so the default is returned just as for a field of another type.
    auto value = nlohmann::json::parse(*json, nullptr, false);
    return value.is_string() ? value.get<std::string>() : std::string(defaultValue);
}

double Flowchart::FieldNumber(std::string_view name, double defaultValue) const {
    auto json = FieldJson(name);
    if (!json) {
        return defaultValue;
    }
    auto value = nlohmann::json::parse(*json, nullptr, false);
    return value.is_number() ? value.get<double>() : defaultValue;
}

void Flowchart::Start() {
    // A restore that came first has already run the start block.
    if (autoStart && _startBlock != nullptr && _startBlock->ExecutionCount() == 0) {
        ExecuteBlock(*_startBlock);
    }
}

std::string Flowchart::DebugDescription() const {
    return fmt::format("Flowchart({}, {} blocks, {} variables)", _name, _blocks.size(),
                       _variables.size());
}

}  // namespace engine::flow
