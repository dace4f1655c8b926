#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace talebound {

class FirebaseController;
class IntegerHandler;
class StoryDataInfo;

// The page a story's tile opens: its art, description and progress, and what the player can do
// with it: play the current chapter (free once opened, else for a card), restart the story, the
// season or the chapter for a card each, or learn that the story is finished or still in writing.
class StoryPreViewPage final : public engine::Component {
public:
    engine::Handle<engine::ui::Image> background;
    engine::Handle<engine::ui::Image> storyName;
    // The story's name as text: no words are drawn into the art.
    engine::Handle<engine::ui::Text> storyTitle;
    engine::Handle<engine::ui::Text> storySummary;
    engine::Handle<engine::ui::Text> seasonNum;
    engine::Handle<engine::ui::Text> seriaNum;
    engine::Handle<engine::ui::Button> freePlayButton;
    engine::Handle<engine::ui::Button> cardPlayButton;
    engine::Handle<engine::ui::Button> commingSoonButton;
    engine::Handle<engine::Node> storyEndedLabel;
    // The sheet that slides up when the page opens.
    engine::Handle<engine::Node> anim;
    engine::Handle<engine::Node> restartWindow;
    engine::Handle<engine::ui::Button> openRestartButton;
    engine::Handle<engine::ui::Button> closeRestartButton;
    engine::Handle<engine::ui::Button> closeButton;
    engine::Handle<engine::Node> loadingBlock;
    engine::Handle<engine::ui::Button> storyRestartButton;
    engine::Handle<engine::ui::Button> seriesRestartButton;
    engine::Handle<engine::ui::Button> seasonRestartButton;
    // The time until the next card as "H:mm:ss"; the card counter provides it. Without one the
    // dialog says the time is unknown.
    std::function<std::string()> nextCardIn;

    engine::Event<const std::shared_ptr<StoryDataInfo>&> OnSelectStory;

    void Init(FirebaseController& firebaseController);
    void Show(std::shared_ptr<StoryDataInfo> storyData);

    void StartSeries();
    void BuySeria();
    void CommingSoon();
    void StoryRestart();
    void SeasonRestart();
    void SeriesRestart();
    void SetUnlockedMode(bool unlocked);
    void OpenRestartWindow();
    void CloseRestartWindow();
    void Hide();
    void ForceHide();

    bool IsShown() const { return GetNode().ActiveSelf(); }
    const std::shared_ptr<StoryDataInfo>& CurrentStory() const { return _currentStoryData; }

private:
    enum class RestartKind { Story, Season, Series };
    void Restart(RestartKind kind);
    void ShowNotEnoughCards();
    void PlayOpening();
    static void SetShown(const engine::Handle<engine::ui::Button>& button, bool shown);

    std::shared_ptr<StoryDataInfo> _currentStoryData;
    IntegerHandler* _cardHandler = nullptr;
    FirebaseController* _firebaseController = nullptr;
    bool _canStart = false;
    std::vector<engine::Subscription> _bindings;
};

}  // namespace talebound
