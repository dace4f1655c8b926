#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 as the engine walks it. Broken input never stops a walk: a stray continuation byte or an
// invalid lead byte counts as a code point of its own, one byte long.
namespace engine::utf8 {

// True for the 10xxxxxx bytes that continue a code point.
constexpr bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Bytes of the code point that starts with this byte (1 to 4; 1 for a broken byte).
constexpr std::size_t CodePointLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

// Where the code point that starts at `pos` ends, never past the end of the text.
constexpr std::size_t NextCodePoint(std::string_view text, std::size_t pos) {
    return std::min(text.size(), pos + CodePointLength(static_cast<unsigned char>(text[pos])));
}

// Code points in the text, counted as the bytes that do not continue one.
constexpr std::size_t CountCodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !IsContinuation(static_cast<unsigned char>(c));
    }));
}

// The first `count` code points of the text (all of it when it has fewer).
constexpr std::string_view FirstCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (count == 0)
                break;
            --count;
        }
    }
    return text.substr(0, i);
}

// The text split into its code points, each as its own string.
std::vector<std::string> Split(std::string_view text);

// Concatenates parts[from, to).
std::string Join(const std::vector<std::string>& parts, std::size_t from = 0,
                 std::size_t to = std::string::npos);

// The scalar value of one code point's bytes; 0 for empty input. Bytes are not validated.
char32_t Decode(std::string_view codePoint);

// Appends the UTF-8 form of a code point (values above 0x10FFFF are the caller's fault).
void Append(std::string& out, char32_t codePoint);

// The UTF-8 form of a code point.
std::string Encode(char32_t codePoint);

}  // namespace engine::utf8
