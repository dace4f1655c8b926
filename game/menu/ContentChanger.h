#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace talebound {

class Point;

// One rotating content and the page dot that stands for it.
struct ContentAndPoints {
    engine::Handle<engine::Node> textContent;
    engine::Handle<Point> point;
};

// Shows one of several contents at a time, with a row of page dots, and moves on to the next
// every `changeTime` seconds; the arrows step by hand and restart the wait.
class ContentChanger final : public engine::Component {
public:
    // The dot prefab (a Point on its root), built once per content under pointContainer.
    std::string point = "ui/menu/PageDot.json";
    engine::Handle<engine::Node> pointContainer;
    std::vector<ContentAndPoints> contentAndPoints;
    // Prefabs list the contents alone; each gets its entry (and dot) when the changer starts.
    std::vector<engine::Handle<engine::Node>> contents;
    int changeTime = 5;

    void SetNextContentClick();
    void SetPreviousContentClick();
    int CurrentIndex() const { return _currentObjectIndex; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    void Step(int direction);
    void ShowCurrent(bool shown);
    void RestartRoutine();
    engine::Routine ChangeRoutine();

    int _currentObjectIndex = 0;
    engine::RoutineHandle _routine{};
    bool _started = false;
};

}  // namespace talebound
