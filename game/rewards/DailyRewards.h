#pragma once

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/menu/CurrencyType.h"

namespace talebound {

class DBController;

// The reward calendar of a signed-in player, on two tracks kept in four of the player's resources
// so that it follows the account: the daily streak ("rew", "rew_t": every 24 hours the next day,
// 48 hours or more restart it at day 1) and the bonus calendar ("bonus_rew", "bonus_rew_t": every
// 24 hours one more day, never reset, finished after its last day).
//
// The UTC clock is read at every evaluation, so days passed while the game was in the background
// or closed count as soon as the game runs again. A stored time later than the clock (the date set
// back) counts as a claim made just now: it mints nothing and no countdown is longer than a day.
class DailyRewards final : public engine::Component {
public:
    // The bonus calendar's entries: entry 1 is day 1.
    std::vector<RewardEntry> rewards;

    static constexpr engine::Ticks Period = 24LL * 3600 * engine::TicksPerSecond;
    static constexpr const char* DailyDebugTimeKey = "DailyDebugTime";
    static constexpr const char* BonusDebugTimeKey = "BonusDebugTime";

    engine::Event<int> OnClaimDaily;                       // the streak day claimed
    engine::Event<int> OnClaimBonus;                       // the calendar day claimed
    engine::Event<bool, const std::string&> OnInitialize;  // error flag, message
    engine::Event<> OnInitialized;

    // Takes the four resources, evaluates both tracks, reports the initialisation and then its
    // completion.
    void Init(DBController& db);
    bool IsInitialized() const { return _db != nullptr; }
    void Evaluate();

    void ClaimDaily();
    void ClaimBonus();

    // The day-th calendar entry; an empty reward (diamonds, 0) outside the calendar.
    RewardEntry BonusReward(int day) const;
    // Last time + 24 hours - now, in whole seconds: 0 once the next day can be claimed (and when
    // never claimed), otherwise at least 1 and at most a day.
    long long DailySecondsLeft() const;
    long long BonusSecondsLeft() const;
    // "HH:MM:SS", hours counted whole ("24:00:00" for a full day); negative reads 00:00:00.
    static std::string FormatTimeLeft(long long seconds);

    int AvailableDaily() const { return _availableDaily; }
    int AvailableBonus() const { return _availableBonus; }
    int LastDaily() const;
    int LastBonus() const;

private:
    enum class Track { Daily, Bonus };
    engine::Ticks Now(Track track) const;
    int DebugHours(Track track) const;
    void WriteBackDebugHours(Track track);
    void EvaluateDaily();
    void EvaluateBonus();
    long long SecondsLeft(Track track) const;

    DBController* _db = nullptr;
    int _availableDaily = 0;
    int _availableBonus = 0;
};

}  // namespace talebound
