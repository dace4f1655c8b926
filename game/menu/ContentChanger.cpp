/*
 * Builds one dot per content, then rotates through the entries with a coroutine. Timed turns and
 * arrow clicks both go through Step, which hides the current entry, moves the index and shows the
 * new one, so content and dot change together.
 */
#include "game/menu/ContentChanger.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/PrefabLoader.h"
#include "game/ui/themes/Point.h"

namespace talebound {

void ContentChanger::Start() {
    // Entries already filled in take precedence; the plain list is read only when there are none.
    if (contentAndPoints.empty()) {
        for (const auto& content : contents) {
            contentAndPoints.push_back({content, {}});
        }
    }
    for (auto& entry : contentAndPoints) {
        if (entry.textContent) {
            entry.textContent->SetActive(false);
        }
        if (!pointContainer || point.empty()) {
            continue;
        }
        auto built = engine::ui::PrefabLoader::Of(GetEngine()).Instantiate(point, *pointContainer);
        if (!built.Ok()) {
            engine::Log::Error(fmt::format("[ContentChanger]: {}", built.Message()));
            // The content still takes its turn without a dot, as ShowCurrent skips an empty point.
            continue;
        }
        entry.point = built.Value()->GetComponent<Point>();
        if (entry.point) {
            entry.point->Init();
        }
    }
    _currentObjectIndex = 0;
    _started = true;
    ShowCurrent(true);
    RestartRoutine();
}

void ContentChanger::OnDisable() {
    _routine = {};
}

void ContentChanger::ShowCurrent(bool shown) {
    if (contentAndPoints.empty()) {
        return;
    }
    auto& entry = contentAndPoints[static_cast<size_t>(_currentObjectIndex)];
    if (entry.textContent) {
        entry.textContent->SetActive(shown);
    }
    if (entry.point) {
        if (shown) {
            entry.point->SetPointActive();
        } else {
            entry.point->SetPointInactive();
        }
    }
}

void ContentChanger::Step(int direction) {
    int count = static_cast<int>(contentAndPoints.size());
    if (count == 0) {
        return;
    }
    ShowCurrent(false);
    // The count is added first because % keeps a negative sign: stepping back from 0 of 3 gives (0
    // - 1 + 3) % 3 = 2.
    _currentObjectIndex = (_currentObjectIndex + direction + count) % count;
    ShowCurrent(true);
}

void ContentChanger::RestartRoutine() {
    // Dropping the pending wait gives a page chosen by hand its full changeTime.
    if (_routine) {
        StopRoutine(_routine);
    }
    _routine = StartRoutine(ChangeRoutine());
}

engine::Routine ContentChanger::ChangeRoutine() {
    while (true) {
        co_await engine::WaitForSeconds(changeTime);
        Step(1);
    }
}

void ContentChanger::SetNextContentClick() {
    Step(1);
    if (_started) {
        RestartRoutine();
    }
}

void ContentChanger::SetPreviousContentClick() {
    Step(-1);
    if (_started) {
        RestartRoutine();
    }
}

}  // namespace talebound
