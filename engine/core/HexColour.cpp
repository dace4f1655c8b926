/*
 * Converts between hex colour text and colour values. Parsing goes through bytes first:
 * ParseHexColour lets ParseHexRgba8 do the checking and only rescales its result, so both accept
 * exactly the same text.
 */
#include "engine/core/HexColour.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {
namespace {

// Returns -1 for a non-hex character, which lets the caller test both digits of a pair before
// combining them.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Rgba8> ParseHexRgba8(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // Alpha starts at 255 and is overwritten only by a fourth pair. "#FF8000" runs k = 0 to 2 and
    // gives 255, 128, 0, 255.
    std::uint8_t bytes[4] = {255, 255, 255, 255};
    for (std::size_t k = 0; k * 2 + 1 < text.size(); ++k) {
        int hi = HexDigit(text[1 + k * 2]);
        int lo = HexDigit(text[2 + k * 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgba8{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::optional<Color> ParseHexColour(std::string_view text) {
    auto bytes = ParseHexRgba8(text);
    if (!bytes)
        return std::nullopt;
    return ToColour(*bytes);
}

std::string FormatHexColour(Color colour) {
    auto channel = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Tests the rounded byte, so an alpha of 0.999 (254.7, rounded to 255) also drops the suffix.
    if (channel(colour.a) == 255) {
        return fmt::format("#{:02X}{:02X}{:02X}", channel(colour.r), channel(colour.g),
                           channel(colour.b));
    }
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", channel(colour.r), channel(colour.g),
                       channel(colour.b), channel(colour.a));
}

}  // namespace engine
