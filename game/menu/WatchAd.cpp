/*
 * Shows the offer and answers its callback once, with true for watching and false for closing.
 */
#include "game/menu/WatchAd.h"

#include "engine/core/Node.h"

namespace talebound {

void WatchAd::ShowWindow(std::function<void(bool)> onClick) {
    _onClick = std::move(onClick);
    if (closeButton) {
        _closeBinding = closeButton->OnClick.Subscribe([this] { CloseWindow(); });
    }
    if (watchButton) {
        _watchBinding = watchButton->OnClick.Subscribe([this] { WatchClick(); });
    }
    GetNode().SetActive(true);
}

void WatchAd::CloseWindow() {
    // Taken out before Close, which empties the member. Calling it last, with the window already
    // hidden, lets the callback open the offer again without Close undoing that.
    auto onClick = std::move(_onClick);
    Close();
    if (onClick) {
        onClick(false);
    }
}

void WatchAd::WatchClick() {
    auto onClick = std::move(_onClick);
    Close();
    if (onClick) {
        onClick(true);
    }
}

void WatchAd::Close() {
    // Unbinding first means a second tap before the window hides reports nothing.
    _onClick = {};
    _closeBinding.Reset();
    _watchBinding.Reset();
    GetNode().SetActive(false);
}

}  // namespace talebound
