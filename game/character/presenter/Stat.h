#pragma once

#include <string>

#include "engine/flow/Operand.h"
#include "game/data/progress/StoryData.h"

namespace talebound {

// A stat of the heroine: its display name, the integer flowchart variable that holds it, whether
// the stats screen shows it and whether it travels into the next series.
struct Stat {
    std::string name;
    engine::flow::IntegerOperand value;
    bool isVisible = true;
    bool sendToNextStory = false;

    const std::string& Name() const { return name; }
    const engine::flow::IntegerOperand& Value() const { return value; }
    bool IsVisible() const { return isVisible; }
    bool SendToNextStory() const { return sendToNextStory; }

    // The bound variable's key, its value in decimal, and the type its kind is stored under.
    StoryData GetStoryData() const;
};

}  // namespace talebound
