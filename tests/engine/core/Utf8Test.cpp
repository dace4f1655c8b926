/*
 * Checks conversion between code points and UTF-8 bytes, and walking, splitting and joining text
 * by code point. Valid text must round-trip, while broken bytes still move the walk forward
 * without passing the end of the view.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

namespace engine::utf8 {
namespace {

// "aЖ€😀": one code point each of one, two, three and four bytes.
constexpr std::string_view kMixed = "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(Utf8Test, CodePointsOfEachLengthRoundTrip) {
    struct Case {
        char32_t value;
        std::string_view bytes;
    };
    // Takes the values on both sides of each length change, such as 0x7FF in two bytes and 0x800
    // in three, up to the highest code point, 0x10FFFF.
    const Case cases[] = {
        {U'a', "a"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {U'Ж', "\xD0\x96"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'€', "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // Cast to a number because C++20 does not allow streaming char32_t to a narrow stream.
        SCOPED_TRACE(static_cast<unsigned>(c.value));
        EXPECT_EQ(Encode(c.value), c.bytes);
        EXPECT_EQ(Decode(c.bytes), c.value);
        EXPECT_EQ(CodePointLength(static_cast<unsigned char>(c.bytes[0])), c.bytes.size());
        EXPECT_EQ(CountCodePoints(c.bytes), 1U);
    }
    std::string appended = "x";
    Append(appended, U'Ж');
    EXPECT_EQ(appended, "x\xD0\x96");
}

TEST(Utf8Test, WalksMixedText) {
    EXPECT_EQ(CountCodePoints(kMixed), 4U);
    EXPECT_EQ(Split(kMixed),
              (std::vector<std::string>{"a", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));
    EXPECT_EQ(FirstCodePoints(kMixed, 0), "");
    EXPECT_EQ(FirstCodePoints(kMixed, 2), "a\xD0\x96");
    // Asking for more than the four available returns the whole text.
    EXPECT_EQ(FirstCodePoints(kMixed, 9), kMixed);
    // Positions are byte offsets: the two-byte letter starts at 1, so the next one starts at 3.
    EXPECT_EQ(NextCodePoint(kMixed, 1), 3U);
    EXPECT_EQ(Join(Split(kMixed)), kMixed);
    // The range is half-open and counts pieces, so this joins pieces 1 and 2.
    EXPECT_EQ(Join(Split(kMixed), 1, 3), "\xD0\x96\xE2\x82\xAC");
    EXPECT_EQ(Join(Split(kMixed), 2), "\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8Test, BrokenBytesCountAsOneAndNeverReadPastTheEnd) {
    EXPECT_TRUE(IsContinuation(0x80));
    EXPECT_FALSE(IsContinuation('a'));
    EXPECT_EQ(CodePointLength(0x80), 1U);  // stray continuation
    EXPECT_EQ(CodePointLength(0xFF), 1U);  // never a lead byte
    // A three-byte lead cut off at the end of the text.
    constexpr std::string_view cut = "a\xE2\x82";
    // The lead byte promises three bytes, which would end at 4; the result is held to the text's
    // size, 3.
    EXPECT_EQ(NextCodePoint(cut, 1), 3U);
    EXPECT_EQ(Split(cut), (std::vector<std::string>{"a", "\xE2\x82"}));
    // The 'z' also ends the hex escape; a letter from a to f would be read as part of it.
    EXPECT_EQ(Split("\x80z"), (std::vector<std::string>{"\x80", "z"}));
    EXPECT_EQ(Decode(""), 0U);
}

}  // namespace
}  // namespace engine::utf8
