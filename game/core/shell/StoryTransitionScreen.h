#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/shell/LoadingProcess.h"

namespace talebound {

class StoryDataInfo;

// What the story loading screen shows of a story.
struct StoryLoadingLook {
    std::string header;       // the title art
    std::string chapterName;  // of the current series
    int currentSeason = 0;    // 0-based
    std::vector<std::string> loadingBackgrounds;
    double changeInterval = 1;
    double fadeTime = 1;

    static StoryLoadingLook Of(StoryDataInfo& story);
};

// The story loading screen: the story's title art, the chapter line, loading backgrounds that
// cross-fade in turn, and a progress text written by a loading routine.
class StoryTransitionScreen final : public engine::Component {
public:
    engine::Handle<engine::Node> baseContent;
    engine::Handle<engine::ui::Image> background1;
    engine::Handle<engine::ui::Image> background2;
    engine::Handle<engine::ui::Image> storyName;
    engine::Handle<engine::ui::Text> chapterName;
    engine::Handle<engine::ui::Text> loadingProgress;
    // The advert banner's height now, 0 without a banner.
    std::function<float()> bannerHeight;

    void Init();
    void Show(StoryDataInfo& storyData);
    void Show(const StoryLoadingLook& look);
    // Replaces the running progress routine.
    void SetLoad(const TextProcess& process);
    void Hide();
    void StopCoroutines();

    bool IsShown() const { return _isShow; }
    bool IsChanging() const { return IsRoutineRunning(_changeCoroutine); }
    std::mt19937& Random() { return _random; }

protected:
    void Update() override;

private:
    engine::Routine DefaultProgress(engine::Handle<engine::ui::Text> tb);
    engine::Routine ChangeBackgrounds(std::vector<std::string> backgrounds, double changeTime,
                                      double fadeTime);
    void FadeTo(engine::ui::Image& image, float alpha, double seconds);
    static void BringToFront(engine::ui::Image& image, engine::ui::Image& other);

    engine::RoutineHandle _changeCoroutine;
    engine::RoutineHandle _loadPercentCoroutine;
    float _lastBannerHeight = 0;
    bool _isShow = false;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace talebound
