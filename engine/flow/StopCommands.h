#pragma once

#include <string>

#include "engine/flow/Command.h"

namespace engine::flow {

// Commands that end blocks.

// Stops every block of the chapter.
class StopCommand : public Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Stop the chapter"; }
};

// Ends its block when the chapter was restored from a save point; guards the start block's
// story from running again on a restore.
class StopIfRestoredCommand : public Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Stop here when restored from a save point"; }
};

}  // namespace engine::flow
