#pragma once

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/Image.h"

namespace talebound {

// Pages the featured carousel on by itself every `changePageFrequency` seconds of real time.
// Touching the carousel stops the timer; letting go starts it again from zero. The optional page
// dots show the current page in the accent colour.
class AutoScroller final : public engine::Component {
public:
    engine::Handle<engine::ui::HorizontalScrollSnap> simpleScrollSnap;
    float changePageFrequency = 5.0f;
    std::vector<engine::Handle<engine::ui::Image>> pageDots;
    engine::Color activeDot{0.545f, 0.361f, 0.965f, 1};
    engine::Color inactiveDot{0.702f, 0.667f, 0.78f, 0.5f};

    bool Running() const { return _running; }
    // Real seconds until the next page change while the timer runs.
    double SecondsToNextPage() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartTimer();
    void StopTimer();
    void ShowDots();

    bool _running = false;
    engine::Micros _timerStart = 0;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace talebound
