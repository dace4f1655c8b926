/*
 * Fetches the engine's own port, so its users share one object.
 */
#include "game/narrative/choices/ChapterPort.h"

#include "engine/core/Engine.h"

namespace talebound {

ChapterPort& ChapterPort::Of(engine::Engine& engine) {
    return engine.Get<ChapterPort>();
}

}  // namespace talebound
