#pragma once

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/menu/CounterAnimation.h"

namespace talebound {

class IntegerHandler;

// The menu's card counter. Below `max` cards one card arrives every `reloadDuration` seconds;
// time spent with the game closed is credited at the next start from the stored start of the
// running period, whole periods only and up to `max`. While the game runs, a wall clock that
// moves on faster than the frames (days passed with the game in the background) shortens the
// running period by the difference; a wall clock set back changes nothing.
class MenuCardHandler final : public engine::Component {
public:
    int max = 3;
    int reloadDuration = 10800;
    engine::Handle<engine::ui::Text> diamondsCount;
    engine::Handle<engine::ui::Text> timerText;

    static constexpr const char* LastCardAddTimeKey = "lastCardAddTime";

    // Binds to the player's cards and credits the time spent away.
    void Init(IntegerHandler& cardHandler);
    void AddCard();
    void ChangeValue(int cardsCount, int direction);
    void CheckStartTimer(long long completedSeconds);

    bool PeriodRunning() const { return _periodRunning; }
    // Whole seconds left in the running period; 0 when none runs.
    int RemainingSeconds() const;
    std::string RemainingText() const;
    const CounterAnimation& Counter() const { return _counter; }

protected:
    void Update() override;

private:
    void StopPeriod();
    void FollowWallClock();
    engine::Micros RealNow() const;

    IntegerHandler* _cardHandler = nullptr;
    CounterAnimation _counter;
    bool _periodRunning = false;
    engine::Micros _periodStart = 0;
    long long _periodSeconds = 0;
    bool _clockSeen = false;
    engine::Ticks _lastUtc = 0;
    engine::Micros _lastReal = 0;
    engine::Subscription _changeSubscription;
};

}  // namespace talebound
