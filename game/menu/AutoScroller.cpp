/*
 * Turns the carousel's pages from Update by comparing the real-time clock with a stored start
 * time. Enabling subscribes to the pointer and page events and starts the timer; disabling drops
 * the subscriptions, so handlers that capture this component do not outlast its enabled time.
 */
#include "game/menu/AutoScroller.h"

#include "engine/core/Engine.h"

namespace talebound {

void AutoScroller::OnEnable() {
    _subscriptions.clear();
    if (simpleScrollSnap) {
        _subscriptions.push_back(
            simpleScrollSnap->OnPointerDownEvent.Subscribe([this] { StopTimer(); }));
        _subscriptions.push_back(
            simpleScrollSnap->OnPointerUpEvent.Subscribe([this] { StartTimer(); }));
        _subscriptions.push_back(
            simpleScrollSnap->OnCurrentPageChanged.Subscribe([this](int) { ShowDots(); }));
    }
    StartTimer();
    ShowDots();
}

void AutoScroller::OnDisable() {
    _subscriptions.clear();
    StopTimer();
}

void AutoScroller::StartTimer() {
    _running = true;
    _timerStart = GetEngine().GetClock().RealSinceStart();
}

void AutoScroller::StopTimer() {
    _running = false;
}

double AutoScroller::SecondsToNextPage() const {
    if (!_running) {
        return 0;
    }
    double elapsed = engine::MicrosToSeconds(GetEngine().GetClock().RealSinceStart() - _timerStart);
    return changePageFrequency - elapsed;
}

void AutoScroller::Update() {
    // A period of zero or less turns paging off; without this test every frame would turn a page.
    if (!_running || !simpleScrollSnap || changePageFrequency <= 0) {
        return;
    }
    if (SecondsToNextPage() <= 0) {
        // Moved on by one period instead of set to now, so a late frame does not delay later
        // turns: with 5 s, a turn noticed at 5.1 s leaves the next due at 10 s.
        _timerStart += engine::SecondsToMicros(changePageFrequency);
        // Past the last page the carousel goes back to the first.
        if (simpleScrollSnap->CurrentPage() + 1 >= simpleScrollSnap->PageCount()) {
            simpleScrollSnap->GoToScreen(0);
        } else {
            simpleScrollSnap->NextScreen();
        }
        ShowDots();
    }
}

void AutoScroller::ShowDots() {
    int page = simpleScrollSnap ? simpleScrollSnap->CurrentPage() : 0;
    for (size_t i = 0; i < pageDots.size(); ++i) {
        if (auto* dot = pageDots[i].Get()) {
            dot->color = static_cast<int>(i) == page ? activeDot : inactiveDot;
        }
    }
}

}  // namespace talebound
