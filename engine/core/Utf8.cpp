/*
 * Cuts text into code points and joins them again, and converts between the bytes of one code
 * point and its number. Split finds its cuts with NextCodePoint, and Encode is Append on an empty
 * string.
 */
#include "engine/core/Utf8.h"

namespace engine::utf8 {

std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = NextCodePoint(text, i);
        // NextCodePoint moves on by at least one byte, so the loop ends on broken input too.
        out.emplace_back(text.substr(i, next - i));
        i = next;
    }
    return out;
}

std::string Join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string out;
    // The clamp turns the default npos into the number of parts; a `from` at or past it gives an
    // empty string.
    to = std::min(to, parts.size());
    for (std::size_t i = from; i < to; ++i)
        out += parts[i];
    return out;
}

char32_t Decode(std::string_view codePoint) {
    if (codePoint.empty())
        return 0;
    auto lead = static_cast<unsigned char>(codePoint[0]);
    if (codePoint.size() == 1)
        return lead;
    char32_t value = codePoint.size() == 2   ? (lead & 0x1FU)
                     : codePoint.size() == 3 ? (lead & 0x0FU)
                                             : (lead & 0x07U);
    // Six more bits come from each further byte: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
    // 0xE9.
    for (std::size_t i = 1; i < codePoint.size(); ++i)
        value = (value << 6U) | (static_cast<unsigned char>(codePoint[i]) & 0x3FU);
    return value;
}

void Append(std::string& out, char32_t codePoint) {
    auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0U | (codePoint >> 6U));
        byte(0x80U | (codePoint & 0x3FU));
    } else if (codePoint < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        byte(0xE0U | (codePoint >> 12U));
        byte(0x80U | ((codePoint >> 6U) & 0x3FU));
        byte(0x80U | (codePoint & 0x3FU));
    } else {
        byte(0xF0U | (codePoint >> 18U));
        byte(0x80U | ((codePoint >> 12U) & 0x3FU));
        byte(0x80U | ((codePoint >> 6U) & 0x3FU));
        byte(0x80U | (codePoint & 0x3FU));
    }
}

std::string Encode(char32_t codePoint) {
    std::string out;
    Append(out, codePoint);
    return out;
}

}  // namespace engine::utf8
