/*
 * Fills in the amount, arms the close button and keeps the caller's callback until the popup is
 * dismissed.
 */
#include "game/menu/AddRewardPopup.h"

#include <fmt/format.h>

#include "engine/core/Node.h"

namespace talebound {

void AddRewardPopup::Show(int rewardCount, std::function<void()> onClose) {
    if (diamondsCount) {
        diamondsCount->SetText(fmt::format("+{0}", rewardCount));
    }
    if (closeButton) {
        _closeBinding = closeButton->OnClick.Subscribe([this] { Close(); });
    }
    _onClose = std::move(onClose);
    GetNode().SetActive(true);
}

void AddRewardPopup::Close() {
    _closeBinding.Reset();
    // Taken out first: a popup closed twice pays once.
    auto onClose = std::move(_onClose);
    // A moved-from std::function may hold anything, so it is emptied explicitly for the next Close
    // to find nothing.
    _onClose = {};
    if (onClose) {
        onClose();
    }
    GetNode().SetActive(false);
}

}  // namespace talebound
