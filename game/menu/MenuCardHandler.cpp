/*
 * Grants cards over time and shows their count and the wait for the next one. Init credits the
 * periods that passed while the game was closed and starts the rest of the current one. From then
 * on each change of the card count comes back through ChangeValue, which starts a period below max
 * and stops it at max. Update ends a period by adding a card, and that change starts the next
 * period, so the loop depends on the subscription made in Init.
 */
#include "game/menu/MenuCardHandler.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/TweenManager.h"
#include "game/data/IntegerHandler.h"
#include "game/menu/ClockText.h"

namespace talebound {

void MenuCardHandler::Init(IntegerHandler& cardHandler) {
    _cardHandler = &cardHandler;
    StopPeriod();
    auto& engine = GetEngine();
    auto* prefs = engine.Find<engine::PreferenceStore>();
    long long elapsed = 0;
    if (prefs != nullptr && prefs->HasKey(LastCardAddTimeKey)) {
        auto stored = ParseTicks(prefs->GetString(LastCardAddTimeKey));
        engine::Ticks now = engine.GetClock().UtcNow();
        if (stored) {
            elapsed = WholeSecondsBetween(*stored, now);
            engine::Log::Info(fmt::format("Последняя карта добавлена {0} секунд назад", elapsed));
            // A clock set back reads as no time away: it neither mints cards nor lengthens the
            // period beyond one.
            elapsed = std::max(0LL, elapsed);
            int credited = 0;
            // With no cards, a max of 3, periods of 10800 seconds and 25000 seconds away, two
            // cards are credited and 3400 seconds remain toward the third. The comparison is
            // strict: exactly one period away credits nothing here, and CheckStartTimer then runs
            // a period of one second.
            while (_cardHandler->Value() < max && elapsed > reloadDuration) {
                _cardHandler->SetValue(_cardHandler->Value() + 1);
                elapsed -= reloadDuration;
                ++credited;
            }
            // The credited periods are used up: the stored start moves past them, so that a
            // later start does not credit them again.
            if (credited > 0) {
                engine::Ticks start = *stored + static_cast<engine::Ticks>(credited) *
                                                    reloadDuration * engine::TicksPerSecond;
                (void)prefs->SetString(LastCardAddTimeKey, TicksText(start));
            }
        }
    }
    // Subscribed after the crediting, so that those changes do not each start a period or
    // overwrite the stored start through this subscription.
    _changeSubscription = _cardHandler->OnChangeValueDirection.Subscribe(
        [this](int value, int direction) { ChangeValue(value, direction); });
    _counter.Prepare(engine.Find<engine::TweenManager>(), diamondsCount, _cardHandler->Value());
    CheckStartTimer(elapsed);
}

void MenuCardHandler::AddCard() {
    if (_cardHandler != nullptr && _cardHandler->Value() < max) {
        _cardHandler->SetValue(_cardHandler->Value() + 1);
    }
}

void MenuCardHandler::ChangeValue(int cardsCount, int /*direction*/) {
    _counter.Show(cardsCount);
    if (cardsCount >= max) {
        StopPeriod();
        return;
    }
    // Spending another card while a period runs leaves that period and its stored start alone;
    // only the first drop below max begins a new one.
    if (!_periodRunning) {
        if (auto* prefs = GetEngine().Find<engine::PreferenceStore>()) {
            (void)prefs->SetString(LastCardAddTimeKey, TicksText(GetEngine().GetClock().UtcNow()));
        }
        CheckStartTimer(0);
    }
}

void MenuCardHandler::CheckStartTimer(long long completedSeconds) {
    if (_cardHandler == nullptr || _cardHandler->Value() >= max) {
        StopPeriod();
        return;
    }
    if (_periodRunning) {
        return;
    }
    // reloadDuration must not be negative, or the bounds of the clamp would be out of order.
    completedSeconds = std::clamp<long long>(completedSeconds, 0, reloadDuration);
    _periodSeconds = std::max<long long>(1, reloadDuration - completedSeconds);
    _periodStart = RealNow();
    _periodRunning = true;
    if (timerText) {
        timerText->GetNode().SetActive(true);
        timerText->SetText(ClockText(reloadDuration - completedSeconds));
    }
}

int MenuCardHandler::RemainingSeconds() const {
    if (!_periodRunning) {
        return 0;
    }
    engine::Micros left = _periodSeconds * 1'000'000 - (RealNow() - _periodStart);
    return static_cast<int>(std::max<engine::Micros>(0, left / 1'000'000));
}

std::string MenuCardHandler::RemainingText() const {
    return ClockText(RemainingSeconds());
}

void MenuCardHandler::FollowWallClock() {
    engine::Ticks utc = GetEngine().GetClock().UtcNow();
    engine::Micros real = RealNow();
    if (_clockSeen && _periodRunning) {
        // Wall time that passed beyond the frame clock moves the period's start back. If the wall
        // clock advances 3600 seconds and the real clock 1, the period ends 3599 seconds sooner.
        // Both samples are also taken while no period runs, so earlier time is not charged to a
        // new one.
        engine::Micros wall = (utc - _lastUtc) / (engine::TicksPerSecond / 1'000'000);
        engine::Micros outside = wall - (real - _lastReal);
        // Less than a second is the two clocks' jitter, not time away.
        if (outside > 1'000'000) {
            _periodStart -= outside;
        }
    }
    _clockSeen = true;
    _lastUtc = utc;
    _lastReal = real;
}

void MenuCardHandler::Update() {
    FollowWallClock();
    if (!_periodRunning) {
        return;
    }
    if (RealNow() - _periodStart < _periodSeconds * 1'000'000) {
        if (timerText) {
            timerText->SetText(RemainingText());
        }
        return;
    }
    // The period is forgotten before the card arrives, so that the change starts the next one.
    // Time past its end (frames not run while the menu was hidden) counts toward the next.
    engine::Micros overshoot = RealNow() - _periodStart - _periodSeconds * 1'000'000;
    _periodRunning = false;
    AddCard();
    // No period runs if the card reached max, and the surplus is dropped. Otherwise a surplus
    // longer than a whole period grants one more card on each following Update.
    if (_periodRunning && overshoot > 0) {
        _periodStart -= overshoot;
    }
}

void MenuCardHandler::StopPeriod() {
    _periodRunning = false;
    if (timerText) {
        timerText->GetNode().SetActive(false);
    }
}

engine::Micros MenuCardHandler::RealNow() const {
    return GetEngine().GetClock().RealSinceStart();
}

}  // namespace talebound
