#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/flow/Command.h"

namespace engine {
class Engine;
}

namespace engine::flow {

// Makes commands by type name. The runtime's own commands are registered from the start; the
// game registers its own in its engine's registry the same way, so its chapters can use them by
// name:
//
//   CommandRegistry::For(engine).Register<WaitForLoadedCommand>({"WaitForLoadedCommand",
//       "Команды", "Начало загрузки", "Ждет загрузки данных истории", {0, 1, 1, 1}});
class CommandRegistry {
public:
    using Factory = std::function<std::unique_ptr<Command>()>;

    // With the runtime's own commands.
    CommandRegistry();
    // The engine's registry, made on first use; chapters loaded in that engine use it.
    static CommandRegistry& For(Engine& engine);
    // The runtime's own commands alone, for chapters read outside any engine. Never changes.
    static const CommandRegistry& Builtins();

    // Registers or replaces a type. Info's typeName is the name chapters use.
    void Register(CommandInfo info, Factory factory);
    template <typename T>
    void Register(CommandInfo info) {
        Register(std::move(info), [] { return std::make_unique<T>(); });
    }

    bool Has(std::string_view typeName) const;
    const CommandInfo* Find(std::string_view typeName) const;
    // A new command of the type with its info attached; nullptr for an unknown type.
    std::unique_ptr<Command> Create(std::string_view typeName) const;
    // Every registered type, by category and then display name: the authoring view's command menu.
    std::vector<const CommandInfo*> List() const;
    // True for the runtime's own commands, as opposed to those the game registered.
    bool IsBuiltin(std::string_view typeName) const;

private:
    friend class ChapterLoader;
    struct Entry {
        std::unique_ptr<CommandInfo> info;
        Factory factory;
        bool builtin = false;
    };
    bool _registeringBuiltins = false;
    std::map<std::string, Entry, std::less<>> _entries;
};

// Registers the runtime's own commands; every new registry does it by itself.
void RegisterBuiltinCommands(CommandRegistry& registry);

}  // namespace engine::flow
