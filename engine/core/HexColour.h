#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

// A colour as its four bytes, the way "#RRGGBB" and "#RRGGBBAA" write it.
struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Rgba8, Rgba8) = default;
};

// Reads "#RRGGBB" or "#RRGGBBAA" (either case); alpha is 255 when absent. Anything else,
// including surrounding spaces, is nullopt.
std::optional<Rgba8> ParseHexRgba8(std::string_view text);

// The same text as channels from 0 to 1.
std::optional<Color> ParseHexColour(std::string_view text);

// "#RRGGBB" in upper case, with "AA" appended only when the colour is not opaque. Channels are
// clamped to 0..1 and rounded to the nearest byte.
std::string FormatHexColour(Color colour);

// Channels from 0 to 1 for these bytes.
constexpr Color ToColour(Rgba8 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

}  // namespace engine
