/*
 * Works out from the stored claim times and the UTC clock which day of each track can be claimed.
 * Evaluation caches the answer, and a claim takes that cached day, raises its event, stores the
 * new day and time, then evaluates again so that the same day cannot be claimed twice. Until Init
 * has supplied the database, evaluations and claims do nothing. Availability is only as fresh as
 * the last evaluation, whereas the seconds left are computed from the clock on every call.
 */
#include "game/rewards/DailyRewards.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DBController.h"
#include "game/menu/ClockText.h"

namespace talebound {

namespace {

constexpr long long PeriodSeconds = DailyRewards::Period / engine::TicksPerSecond;

// Whole days from `last` to `now`, or nothing when `last` is not a stored time.
struct Elapsed {
    bool never = true;
    bool inFuture = false;
    long long days = 0;
};

Elapsed DaysSince(const std::string& stored, engine::Ticks now) {
    auto last = ParseTicks(stored);
    if (!last) {
        return {};
    }
    if (*last > now) {
        return {false, true, 0};
    }
    // Both divisions round down, so 47 hours 59 minutes is still 1 day and 48 hours is 2.
    long long hours = WholeSecondsBetween(*last, now) / 3600;
    return {false, false, hours / 24};
}

}  // namespace

void DailyRewards::Init(DBController& db) {
    // Only the pointer is kept, so the database must outlive this component. Both tracks are
    // evaluated before the events, so listeners can already read what is available.
    _db = &db;
    Evaluate();
    OnInitialize.Raise(false, std::string());
    OnInitialized.Raise();
}

int DailyRewards::DebugHours(Track track) const {
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    if (prefs == nullptr) {
        return 0;
    }
    return prefs->GetInt(track == Track::Daily ? DailyDebugTimeKey : BonusDebugTimeKey, 0);
}

void DailyRewards::WriteBackDebugHours(Track track) {
    if (auto* prefs = GetEngine().Find<engine::PreferenceStore>()) {
        (void)prefs->SetInt(track == Track::Daily ? DailyDebugTimeKey : BonusDebugTimeKey,
                            DebugHours(track));  // a failed write is logged by the store
    }
}

// The debug hours shift the clock per track. Claim times are stored from this same shifted clock,
// so both ends of a comparison carry the offset. The cast comes first so that the product is not
// computed as an int.
engine::Ticks DailyRewards::Now(Track track) const {
    return GetEngine().GetClock().UtcNow() +
           static_cast<engine::Ticks>(DebugHours(track)) * 3600 * engine::TicksPerSecond;
}

int DailyRewards::LastDaily() const {
    return _db != nullptr ? _db->LastRewardHandler().Value() : 0;
}

int DailyRewards::LastBonus() const {
    return _db != nullptr ? _db->LastBonusRewardHandler().Value() : 0;
}

void DailyRewards::Evaluate() {
    if (_db == nullptr) {
        return;
    }
    EvaluateDaily();
    EvaluateBonus();
}

void DailyRewards::EvaluateDaily() {
    auto& day = _db->LastRewardHandler();
    auto& time = _db->LastRewardTimeHandler();
    // Until both resources are loaded the previous answer stands; an unread time could otherwise
    // pass for a player who has never claimed.
    if (!day.IsLoaded() || !time.IsLoaded()) {
        return;
    }
    engine::Ticks now = Now(Track::Daily);
    Elapsed elapsed = DaysSince(time.Value(), now);
    if (elapsed.never) {
        _availableDaily = 1;
    } else if (elapsed.inFuture) {
        // Moving the stored time back to now starts a fresh 24-hour wait; otherwise nothing could
        // be claimed until the clock caught up with the later time.
        time.SetValue(TicksText(now));
        _availableDaily = 0;
    } else if (elapsed.days == 0) {
        _availableDaily = 0;
    } else if (elapsed.days == 1) {
        // With day 4 claimed 30 hours ago, this offers day 5.
        _availableDaily = day.Value() + 1;
    } else {
        _availableDaily = 1;
        // The stored time stays as it is, so further evaluations keep offering day 1 until it is
        // claimed.
        day.SetValue(0);
    }
}

void DailyRewards::EvaluateBonus() {
    auto& day = _db->LastBonusRewardHandler();
    auto& time = _db->LastBonusRewardTimeHandler();
    if (!day.IsLoaded() || !time.IsLoaded()) {
        return;
    }
    engine::Ticks now = Now(Track::Bonus);
    Elapsed elapsed = DaysSince(time.Value(), now);
    // The calendar's length decides whether it is finished, so the entries must be filled in
    // before evaluating; with none, a player who has claimed before gets 0.
    int calendarDays = static_cast<int>(rewards.size());
    if (elapsed.never) {
        _availableBonus = 1;
    } else if (elapsed.inFuture) {
        time.SetValue(TicksText(now));
        _availableBonus = 0;
    } else if (elapsed.days == 0 || day.Value() >= calendarDays) {
        _availableBonus = 0;  // not a day yet, or the calendar is finished
    } else {
        // Missed days are not added up: with day 7 claimed five days ago, this offers day 8 only.
        // A negative stored day counts as 0.
        _availableBonus = std::max(0, day.Value()) + 1;
    }
}

long long DailyRewards::SecondsLeft(Track track) const {
    if (_db == nullptr) {
        return 0;
    }
    const auto& time =
        track == Track::Daily ? _db->LastRewardTimeHandler() : _db->LastBonusRewardTimeHandler();
    auto last = ParseTicks(time.Value());
    if (!last) {
        return 0;
    }
    engine::Ticks now = Now(track);
    if (*last > now) {
        return PeriodSeconds;  // the clock set back: the claim counts as made just now
    }
    engine::Ticks left = *last + DailyRewards::Period - now;
    if (left <= 0) {
        return 0;
    }
    // Whole seconds, but never 0 before the moment itself: 0 means the day can be claimed.
    return std::max<long long>(1, left / engine::TicksPerSecond);
}

long long DailyRewards::DailySecondsLeft() const {
    return SecondsLeft(Track::Daily);
}

long long DailyRewards::BonusSecondsLeft() const {
    return SecondsLeft(Track::Bonus);
}

std::string DailyRewards::FormatTimeLeft(long long seconds) {
    seconds = std::max(0LL, seconds);
    // For example, 3725 seconds reads 01:02:05.
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

void DailyRewards::ClaimDaily() {
    if (_db == nullptr || _availableDaily == 0) {
        return;
    }
    int day = _availableDaily;
    // Listeners run before anything is stored, so during the event LastDaily still gives the
    // previous claim.
    OnClaimDaily.Raise(day);
    _db->LastRewardHandler().SetValue(day);
    _db->LastRewardTimeHandler().SetValue(TicksText(Now(Track::Daily)));
    WriteBackDebugHours(Track::Daily);
    Evaluate();
}

void DailyRewards::ClaimBonus() {
    if (_db == nullptr) {
        return;
    }
    if (_availableBonus == 0) {
        engine::Log::Error("Error! The player is trying to claim the same reward twice.");
        // The refused claim still refreshes the track, so a day that has come due since the last
        // evaluation can be claimed on the next call.
        Evaluate();
        return;
    }
    int day = _availableBonus;
    // A player who has never claimed is offered day 1 even when the calendar is empty; this check
    // stops that claim.
    if (day > static_cast<int>(rewards.size())) {
        return;
    }
    OnClaimBonus.Raise(day);
    _db->LastBonusRewardHandler().SetValue(day);
    _db->LastBonusRewardTimeHandler().SetValue(TicksText(Now(Track::Bonus)));
    WriteBackDebugHours(Track::Bonus);
    Evaluate();
}

RewardEntry DailyRewards::BonusReward(int day) const {
    if (day >= 1 && day <= static_cast<int>(rewards.size())) {
        return rewards[static_cast<size_t>(day - 1)];
    }
    return RewardEntry{};
}

}  // namespace talebound
