#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/IntegerHandler.h"
#include "game/narrative/screens/StatsScreen.h"

namespace talebound {

// The end of a chapter: shows the completion diamonds with the new balance and the stats, and on
// close pays the diamonds and tells the story to finish. The rewarded-advert bonus button is
// kept hidden while the game has no advert controller.
class EndScreen : public StatsScreen {
public:
    // Configured.
    int diamondsForComplete = 3;
    int diamondsForReward = 3;
    engine::Handle<engine::Node> baseDiamondsInfo;
    engine::Handle<engine::ui::Text> diamondsCount;
    engine::Handle<engine::ui::Button> adsButton;
    engine::Handle<engine::ui::Image> backgroundImage;
    // The finished chapter's title, when the chapter names one.
    engine::Handle<engine::ui::Text> chapterTitle;

    engine::Event<> OnComplete;

    // The player's diamonds; the story's interface sets it.
    void SetDiamondHandler(IntegerHandler* diamonds) { _diamondHandler = diamonds; }

    void Init() override;
    void SetBackground(const std::string& background);
    void SetChapterTitle(const std::string& title);
    void Show() override;
    // Raises OnComplete; the screen stays until the story goes away.
    void Close() override;
    void Clear() override;
    // The rewarded advert's result: an earned reward adds the bonus and removes the button.
    void RewardResult(bool earned);
    // Asks the advert controller for a rewarded advert; RewardResult learns the outcome.
    void ShowReward();

private:
    void ShowDiamonds(int added);

    engine::Subscription _adsClick;
    IntegerHandler* _diamondHandler = nullptr;
    int _granted = 0;
    int _pendingComplete = 0;  // shown, paid on close
};

}  // namespace talebound
