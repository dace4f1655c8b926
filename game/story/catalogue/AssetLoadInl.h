/*
 * Holds the template body of StartLoadInto, which ties a load to the slot that receives its value,
 * and the routine that polls the load until it is done.
 */
#pragma once

#include "engine/core/Engine.h"
#include "game/story/catalogue/AssetLoad.h"

namespace talebound {

namespace asset_load_detail {

// The load is taken by value so that the coroutine shares its ownership; the wait condition points
// into the load.
template <typename T>
engine::Routine WaitForLoad(std::shared_ptr<AssetLoad<T>> load) {
    co_await *load;
}

}  // namespace asset_load_detail

template <typename T>
std::shared_ptr<AssetLoad<T>> StartLoadInto(const std::shared_ptr<LoadedSlot<T>>& slot,
                                            std::shared_ptr<engine::AssetRequest> request,
                                            typename AssetLoad<T>::Reader reader) {
    // A weak pointer keeps the load from prolonging the slot's life; if the slot has gone, the
    // callback stores nothing.
    std::weak_ptr<LoadedSlot<T>> weak = slot;
    auto load = std::make_shared<AssetLoad<T>>(std::move(request), std::move(reader),
                                               [weak](const std::shared_ptr<T>& value) {
                                                   if (auto kept = weak.lock()) {
                                                       kept->value = value;
                                                   }
                                               });
    if (auto* engine = engine::Engine::CurrentOrNull()) {
        engine->Routines().Start(asset_load_detail::WaitForLoad<T>(load), slot->Life());
    }
    return load;
}

}  // namespace talebound
