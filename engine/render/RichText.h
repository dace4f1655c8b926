#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"

namespace engine {

// The style a stretch of rich text is set in.
struct SpanStyle {
    FontFace face = FontFace::Regular;
    float size = 0;
    bool hasColor = false;  // set by a <color> tag
    Color color;
    friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

// A text without its markup, and for each of its bytes the index of the style it is set in.
struct StyledText {
    std::string plain;
    std::vector<std::uint16_t> styleOf;
    std::vector<SpanStyle> styles;

    // Parses the rich-text subset: <b>, <i>, <color=#RRGGBB[AA]>, <size=N> (canvas units, or N%
    // of the style's size) and their closing tags; any other tag stays text. With
    // style.richText off the whole text is plain. A "\r" before "\n" is dropped.
    static StyledText Parse(std::string_view text, const TextStyle& style);
};

// The text with the rich-text subset's tags removed (as a screen reader says it).
std::string StripRichText(std::string_view text);

}  // namespace engine
