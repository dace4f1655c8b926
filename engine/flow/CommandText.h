#pragma once

#include <string>

#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"

namespace engine::flow {

// Said and shown texts: the chapter's custom tags replaced, then the chapter's variables. Internal
// to the runtime's commands.
inline std::string PrepareText(const Flowchart& flowchart, const std::string& text) {
    if (flowchart.Tags().Any()) {
        return flowchart.SubstituteVariables(flowchart.Tags().Apply(text));
    }
    return flowchart.SubstituteVariables(text);
}

}  // namespace engine::flow
