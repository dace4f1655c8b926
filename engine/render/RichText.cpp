/*
 * Turns marked-up text into plain bytes plus a style index for each byte. Parse scans once from
 * left to right: a known tag changes the nesting state and produces no output, while other bytes
 * are copied with the index in force. Bold and italic are counters, colours and sizes are stacks,
 * and the resulting styles are stored once each in a table whose entry 0 is the base style.
 */
#include "engine/render/RichText.h"

#include <algorithm>
#include <charconv>

#include "engine/core/HexColour.h"
#include "engine/render/FontMeasurer.h"

namespace engine {

namespace {

std::string_view Unquote(std::string_view v) {
    // Two characters are needed so that a lone quote is not taken as both the opening and the
    // closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool ParseSize(std::string_view v, float base, float& out) {
    v = Unquote(v);
    bool percent = !v.empty() && v.back() == '%';
    if (percent)
        v.remove_suffix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text must be a number, so "12px" fails. Writing the test as !(value > 0) also
    // rejects NaN. The limit of 1000 applies to the number as written, before any percentage.
    if (ec != std::errc{} || end != v.data() + v.size() || !(value > 0) || value > 1000) {
        return false;
    }
    // With a base of 32, "150%" gives 48 and "20" gives 20. On failure `out` is left untouched,
    // which Parse relies on.
    out = percent ? base * value / 100.0f : value;
    return true;
}

}  // namespace

StyledText StyledText::Parse(std::string_view text, const TextStyle& style) {
    StyledText out;
    out.plain.reserve(text.size());
    out.styleOf.reserve(text.size());
    // Counters rather than flags, so in "<b><b>x</b>y" the y is still bold. A bold base style
    // starts at 1, and a single </b> turns it off.
    int bold = style.bold ? 1 : 0;
    int italic = style.italic ? 1 : 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
    SpanStyle current{FaceOf(style.bold, style.italic), style.size, false, style.color};
    out.styles.push_back(current);
    std::uint16_t currentIndex = 0;
    auto restyle = [&] {
        SpanStyle next{FaceOf(bold > 0, italic > 0), sizes.empty() ? style.size : sizes.back(),
                       !colors.empty(), colors.empty() ? style.color : colors.back()};
        if (next == current)
            return;
        current = next;
        // Reuses an equal style: "a<b>b</b>c" on a regular base gives the indices 0, 1, 0 and two
        // styles. Once the table is full, a new style falls back to entry 0, keeping the index
        // within 16 bits.
        auto it = std::find(out.styles.begin(), out.styles.end(), next);
        if (it == out.styles.end() && out.styles.size() < 65535) {
            out.styles.push_back(next);
            it = out.styles.end() - 1;
        }
        currentIndex =
            static_cast<std::uint16_t>(it == out.styles.end() ? 0 : it - out.styles.begin());
    };
    size_t i = 0;
    while (i < text.size()) {
        if (style.richText && text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    ++bold;
                } else if (tag == "/b") {
                    bold = std::max(bold - 1, 0);
                } else if (tag == "i") {
                    ++italic;
                } else if (tag == "/i") {
                    italic = std::max(italic - 1, 0);
                } else if (tag.starts_with("color=")) {
                    // A colour that does not parse keeps the one in force, so that the tag's
                    // closing pops the right entry.
                    Color c = colors.empty() ? style.color : colors.back();
                    if (auto parsed = ParseHexColour(Unquote(tag.substr(6))))
                        c = *parsed;
                    colors.push_back(c);
                } else if (tag == "/color") {
                    if (!colors.empty())
                        colors.pop_back();
                } else if (tag.starts_with("size=")) {
                    // As with colours, a size that does not parse keeps the one in force.
                    float s = sizes.empty() ? style.size : sizes.back();
                    // Percentages refer to the base style's size, not the enclosing tag's, so
                    // nested ones do not multiply.
                    ParseSize(tag.substr(5), style.size, s);
                    sizes.push_back(s);
                } else if (tag == "/size") {
                    if (!sizes.empty())
                        sizes.pop_back();
                } else {
                    // Only the '<' is then copied as text and scanning resumes right behind it. In
                    // "1 < 2 <b>x" the first candidate is " 2 <b", yet the real <b> is still
                    // found.
                    known = false;
                }
                if (known) {
                    restyle();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Texts written on Windows end their lines with "\r\n"; the carriage return has no glyph.
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            // Both grow together, so plain and styleOf keep the same length. The index changes
            // only at tags, so the bytes of one UTF-8 character share a style.
            out.plain.push_back(text[i]);
            out.styleOf.push_back(currentIndex);
        }
        ++i;
    }
    return out;
}

std::string StripRichText(std::string_view text) {
    return StyledText::Parse(text, TextStyle{}).plain;
}

}  // namespace engine
