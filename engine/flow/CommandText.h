#pragma once

#include <string>

#include "engine/flow/Flowchart.h"
#include "engine/flow/TextTags.h"

namespace engine::flow {

// Said and shown texts: the active custom tags replaced, then the chapter's variables. Internal to
// the runtime's commands.
inline std::string PrepareText(const Flowchart& flowchart, const std::string& text) {
    if (CustomTags::Any()) {
        return flowchart.SubstituteVariables(CustomTags::Apply(text));
    }
    return flowchart.SubstituteVariables(text);
}

}  // namespace engine::flow
