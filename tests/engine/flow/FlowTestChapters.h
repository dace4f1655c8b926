#pragma once

#include <string>

namespace flow_test {

// A chapter text with the given blocks (a JSON array body) and a few variables of every type.
inline std::string Chapter(const std::string& blocks, const std::string& extra = "") {
    return R"({"format": 1, "name": "test", "startBlock": "Start",
      "variables": [
        {"key": "n", "type": "integer", "value": 2},
        {"key": "f", "type": "float", "value": 0.5},
        {"key": "s", "type": "text", "value": "Mira"},
        {"key": "b", "type": "bool", "value": false},
        {"key": "path", "type": "integer", "value": 0}
      ],
      "characters": [{"id": "mira", "name": "Mira", "portraits": {"calm": "art/calm.svg"}}],)" +
           extra + R"( "blocks": [)" + blocks + "]}";
}

}  // namespace flow_test
