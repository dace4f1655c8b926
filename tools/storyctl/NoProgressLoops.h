#pragma once

#include <vector>

#include "engine/flow/LoadReport.h"

namespace engine::flow {
class Flowchart;
}

namespace storyctl {

// Blocks that start one another again and again without a command that waits between them (a
// block whose only command jumps to itself): playing one never gets past it. Only what surely
// runs counts: jumps and calls outside any If, after commands that never wait.
std::vector<engine::flow::Diagnostic> FindNoProgressLoops(const engine::flow::Flowchart& flowchart);

}  // namespace storyctl
