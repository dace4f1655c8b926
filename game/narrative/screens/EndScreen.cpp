#include "game/narrative/screens/EndScreen.h"

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "game/monetization/MaxSDKController.h"

namespace talebound {

void EndScreen::Init() {
    StatsScreen::Init();
    // Without an advert controller a bonus button could never pay out: it stays hidden.
    if (auto* ads = adsButton.Get()) {
        ads->GetNode().SetActive(MaxSDKController::Inst() != nullptr);
    }
}

void EndScreen::ShowReward() {
    auto* controller = MaxSDKController::Inst();
    if (controller == nullptr) {
        return;
    }
    engine::Handle<EndScreen> self(this);
    controller->TryShowReward([self](bool earned) {
        if (self) {
            self->RewardResult(earned);
        }
    });
}

void EndScreen::SetBackground(const std::string& background) {
    if (auto* image = backgroundImage.Get()) {
        image->sprite = background;
    }
}

void EndScreen::SetChapterTitle(const std::string& title) {
    if (auto* text = chapterTitle.Get()) {
        text->SetText(title);
    }
}

void EndScreen::Show() {
    // The completion diamonds are shown now and paid on close, together with the chapter's
    // completion: a game that dies on this screen resumes at the chapter's last save point and
    // shows it again, and must not pay twice.
    _pendingComplete = diamondsForComplete;
    _granted = diamondsForComplete;
    if (auto* ads = adsButton.Get(); ads != nullptr && MaxSDKController::Inst() != nullptr) {
        ads->GetNode().SetActive(true);
        _adsClick = ads->OnClick.Subscribe([this] { ShowReward(); });
    }
    StatsScreen::Show();
    if (engine::Node* info = baseDiamondsInfo.Get()) {
        info->SetAsLastSibling();
    }
    ShowDiamonds(_granted);
}

void EndScreen::RewardResult(bool earned) {
    if (!earned) {
        return;
    }
    if (_diamondHandler != nullptr) {
        _diamondHandler->SetValue(_diamondHandler->Value() + diamondsForReward);
    }
    _granted = diamondsForComplete + diamondsForReward;
    ShowDiamonds(_granted);
    if (auto* ads = adsButton.Get()) {
        ads->OnClick.Clear();
        ads->GetNode().SetActive(false);
    }
}

void EndScreen::ShowDiamonds(int added) {
    int balance = (_diamondHandler != nullptr ? _diamondHandler->Value() : 0) + _pendingComplete;
    if (auto* text = diamondsCount.Get()) {
        text->SetText(fmt::format("{} (+{})", balance, added));
    }
}

void EndScreen::Close() {
    if (_pendingComplete != 0 && _diamondHandler != nullptr) {
        _diamondHandler->SetValue(_diamondHandler->Value() + _pendingComplete);
    }
    _pendingComplete = 0;
    OnComplete.Raise();
}

void EndScreen::Clear() {
    StatsScreen::Clear();
}

}  // namespace talebound
