/*
 * Keeps a table from type name to a factory and one shared info, and makes commands from it. The
 * constructor fills the table with the built-in types; later Register calls add entries or replace
 * them. Create runs the factory and points the new command at the entry's info, so the registry
 * must outlive every use of that info.
 */
#include "engine/flow/CommandRegistry.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::flow {

const CommandRegistry& CommandRegistry::Builtins() {
    static const CommandRegistry builtins;
    return builtins;
}

CommandRegistry& CommandRegistry::For(Engine& engine) {
    return engine.Get<CommandRegistry>();
}

CommandRegistry::CommandRegistry() {
    // Register copies this flag into each entry, so it is up only while the built-ins go in.
    _registeringBuiltins = true;
    RegisterBuiltinCommands(*this);
    _registeringBuiltins = false;
}

bool CommandRegistry::IsBuiltin(std::string_view typeName) const {
    auto it = _entries.find(typeName);
    return it != _entries.end() && it->second.builtin;
}

void CommandRegistry::Register(CommandInfo info, Factory factory) {
    // Copied first, because info is moved from below.
    std::string name = info.typeName;
    Entry& entry = _entries[name];
    // Commands made earlier keep pointing at their info, so a replaced type updates it in place.
    if (entry.info) {
        *entry.info = std::move(info);
    } else {
        entry.info = std::make_unique<CommandInfo>(std::move(info));
    }
    entry.factory = std::move(factory);
    // Replacing a built-in type after construction therefore makes IsBuiltin false for it.
    entry.builtin = _registeringBuiltins;
}

bool CommandRegistry::Has(std::string_view typeName) const {
    return _entries.find(typeName) != _entries.end();
}

const CommandInfo* CommandRegistry::Find(std::string_view typeName) const {
    auto it = _entries.find(typeName);
    return it == _entries.end() ? nullptr : it->second.info.get();
}

std::unique_ptr<Command> CommandRegistry::Create(std::string_view typeName) const {
    auto it = _entries.find(typeName);
    if (it == _entries.end()) {
        return nullptr;
    }
    auto command = it->second.factory();
    // A factory may return null, which callers then get just as for an unknown type.
    if (command) {
        command->_info = it->second.info.get();
    }
    return command;
}

std::vector<const CommandInfo*> CommandRegistry::List() const {
    std::vector<const CommandInfo*> list;
    for (const auto& [name, entry] : _entries) {
        list.push_back(entry.info.get());
    }
    std::sort(list.begin(), list.end(), [](const CommandInfo* a, const CommandInfo* b) {
        return std::tie(a->category, a->displayName) < std::tie(b->category, b->displayName);
    });
    return list;
}

}  // namespace engine::flow
