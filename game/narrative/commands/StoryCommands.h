#pragma once

namespace engine::flow {
class CommandRegistry;
}

namespace talebound {

// Registers the game's story commands with their authoring info: the game at start-up and the
// authoring tool both call it, so chapters can use the commands by name.
void RegisterStoryCommands(engine::flow::CommandRegistry& registry);

}  // namespace talebound
