/*
 * Checks hex colour text in both directions: parsing to bytes, parsing to float colours, and
 * formatting back. The parsers return an empty optional for malformed text, and the formatter
 * leaves out the alpha digits when the colour is opaque.
 */
#include "engine/core/HexColour.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(HexColourTest, ReadsSixAndEightDigitForms) {
    struct Case {
        std::string_view text;
        Rgba8 bytes;
    };
    const Case cases[] = {
        {"#000000", {0, 0, 0, 255}},     {"#FFFFFF", {255, 255, 255, 255}},
        {"#ff8000", {255, 128, 0, 255}}, {"#12aB9c", {0x12, 0xAB, 0x9C, 255}},
        {"#FF000080", {255, 0, 0, 128}}, {"#00000000", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(ParseHexRgba8(c.text), c.bytes);
        EXPECT_EQ(ParseHexColour(c.text), ToColour(c.bytes));
    }
    // 0x80 is 128, so alpha is 128/255, about 0.502 and not 0.5.
    EXPECT_EQ(ParseHexColour("#FF000080"), (Color{1, 0, 0, 128 / 255.0f}));
}

TEST(HexColourTest, RefusesEverythingElse) {
    // Covers a missing '#', wrong digit counts, non-hex digits, and the blanks and signs that
    // strtol-style number parsing would accept.
    for (std::string_view text : {"", "#", "FF0000", "#FFF", "#FF00", "#FF00000", "#FF0000000",
                                  "#GG0000", "# FF000", "#+F0000", " #FF0000", "#FF0000 ", "red"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseHexRgba8(text));
        EXPECT_FALSE(ParseHexColour(text));
    }
}

TEST(HexColourTest, FormatsOpaqueColoursWithoutAlphaAndRoundTrips) {
    EXPECT_EQ(FormatHexColour({1, 0.5f, 0, 1}), "#FF8000");
    EXPECT_EQ(FormatHexColour({0, 0, 0, 0.5f}), "#00000080");
    // Channels are clamped first: 2 and 7 become 1, -1 becomes 0, and the clamped alpha counts as
    // opaque.
    EXPECT_EQ(FormatHexColour({2, -1, 0, 7}), "#FF0000");
    for (std::string_view text : {"#12AB9C", "#FF000080", "#00000000"}) {
        EXPECT_EQ(FormatHexColour(*ParseHexColour(text)), text);
    }
}

}  // namespace
}  // namespace engine
