#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Engine.h"

namespace fuzz {

// One engine for the whole run of a fuzz target: a virtual clock, the preference store in a
// fresh temporary data folder, the project's assets as content, and the log kept quiet (bad
// input logs an error line per case, which would drown the fuzzer's own output).
engine::Engine& SharedEngine();
// Runs one frame, so that what a case destroyed is gone before the next case.
void Step();

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
