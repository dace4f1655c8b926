#pragma once

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace talebound {

// The four web pages the settings screen opens, read from a JSON file under the content root
// ({"privacy": …, "forum": …, "group": …, "profile": …}).
struct WebLinks {
    std::string privacy;
    std::string forum;
    std::string group;
    std::string profile;

    static engine::Result<WebLinks> Load(std::string_view path);
};

}  // namespace talebound
