#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Text.h"

namespace ui_test {

inline std::string PathOf(const engine::Node& node) {
    std::vector<const engine::Node*> chain;
    for (const engine::Node* up = &node; up != nullptr; up = up->Parent()) {
        chain.push_back(up);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += (path.empty() ? "" : "/") + (*it)->Name();
    }
    return path;
}

// Whether a text fits its box as the UI lays it out: one line within the width when it does not
// wrap; within the height, and no word cut between lines, when it does.
inline bool Fits(const engine::ui::Text& text) {
    engine::Rect box = text.GetNode().WorldRect();
    if (!text.style.wrap) {
        return text.Measure(0).width <= box.width + 0.5f;
    }
    auto metrics = text.Measure(box.width);
    if (metrics.height > box.height + 0.5f) {
        return false;
    }
    std::istringstream words(text.GetText());
    std::string word;
    while (words >> word) {
        bool whole = false;
        for (const auto& line : metrics.lines) {
            whole = whole || line.find(word) != std::string::npos;
        }
        if (!whole) {
            return false;
        }
    }
    return true;
}

}  // namespace ui_test
