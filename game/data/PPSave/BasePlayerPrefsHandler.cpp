/*
 * Ties a preference value to its engine's shared context and to the clear-all event.
 */
#include "game/data/PPSave/BasePlayerPrefsHandler.h"

#include "engine/core/Engine.h"

namespace Nivrel::GameData::PPSave {

BasePlayerPrefsHandler::BasePlayerPrefsHandler(engine::Engine& engine, std::string key)
    : _context(&PlayerPrefsContext::Of(engine)), _playerPrefName(std::move(key)) {}

engine::Event<>& BasePlayerPrefsHandler::OnClearAll(engine::Engine& engine) {
    return PlayerPrefsContext::Of(engine).OnClearAll;
}

void BasePlayerPrefsHandler::SubscribeToClearAll() {
    // Clear is virtual, so the event reaches the concrete class; the stored subscription keeps the
    // captured pointer from outliving this value.
    _clearAllSubscription = _context->OnClearAll.Subscribe([this] { Clear(); });
}

}  // namespace Nivrel::GameData::PPSave
