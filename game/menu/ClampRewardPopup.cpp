/*
 * Holds a reward from Show until Clamp, which adds it to the diamond or card resource and then
 * tells the caller. Init has to run first, because it hides the popup, wires the button and
 * supplies the database.
 */
#include "game/menu/ClampRewardPopup.h"

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "game/data/DBController.h"

namespace talebound {

void ClampRewardPopup::Init(DBController& db) {
    GetNode().SetActive(false);
    if (buttonCloseReward) {
        _closeBinding = buttonCloseReward->OnClick.Subscribe([this] { Clamp(); });
    }
    // Only the address is kept, so the controller must outlive the popup's use of it.
    _db = &db;
}

void ClampRewardPopup::Show(const RewardEntry& reward, const std::string& message,
                            std::function<void()> paid) {
    _currentReward = reward;
    _paid = std::move(paid);
    if (imageReward) {
        imageReward->sprite = reward.picture;
        imageReward->color = reward.color;
    }
    // An empty message leaves the label's present text in place.
    if (tbRewardMessage && !message.empty()) {
        tbRewardMessage->SetText(message);
    }
    if (tbRewardCount) {
        tbRewardCount->SetText(reward.amount < 1 ? std::string("+ 1")
                                                 : fmt::format("+ {0}", reward.amount));
    }
    GetNode().SetActive(true);
}

void ClampRewardPopup::Clamp() {
    // The shown reward is forgotten as it is paid: a second tap pays nothing.
    bool paidOut = false;
    if (_currentReward && _db != nullptr) {
        auto& resource = _currentReward->currency == CurrencyType::Diamond ? _db->DiamondHandler()
                                                                           : _db->CardHandler();
        resource.SetValue(resource.Value() + _currentReward->amount);
        paidOut = true;
    }
    // The callback leaves the member and runs last, so it may call Show again without the new
    // reward being cleared here.
    auto paid = std::move(_paid);
    _paid = nullptr;
    _currentReward.reset();
    GetNode().SetActive(false);
    if (paidOut && paid) {
        paid();
    }
}

}  // namespace talebound
