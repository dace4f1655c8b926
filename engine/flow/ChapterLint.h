#pragma once

#include <vector>

#include "engine/flow/LoadReport.h"

namespace engine::flow {

class Flowchart;

// Checks of a loaded chapter beyond what loading finds: blocks that no path from the start
// block reaches (through the blocks commands may start).
std::vector<Diagnostic> LintChapter(const Flowchart& flowchart);

}  // namespace engine::flow
