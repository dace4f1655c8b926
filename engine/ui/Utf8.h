/*
 * Cuts UTF-8 text into strings of one code point each, turns one such piece into its number, and
 * glues a range of pieces back together. Joining all the pieces of a Split gives back the original
 * bytes, broken ones included.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Utf8.h"

namespace engine::ui::utf8 {

// Splits UTF-8 into code points; a broken byte counts as one code point of its own.
inline std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t len =
            std::min(engine::utf8::CodePointLength(static_cast<unsigned char>(s[i])), s.size() - i);
        out.emplace_back(s.substr(i, len));
        i += len;
    }
    return out;
}

inline char32_t Decode(std::string_view cp) {
    if (cp.empty())
        return 0;
    unsigned char c = static_cast<unsigned char>(cp[0]);
    if (cp.size() == 1)
        return c;
    // The mask drops the length bits of the lead byte: E2 82 AC starts as 2, becomes 0x82, then
    // 0x20AC.
    char32_t v = cp.size() == 2 ? (c & 0x1F) : cp.size() == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t i = 1; i < cp.size(); ++i)
        v = (v << 6) | (static_cast<unsigned char>(cp[i]) & 0x3F);
    return v;
}

inline std::string Join(const std::vector<std::string>& parts, size_t from = 0,
                        size_t to = std::string::npos) {
    std::string out;
    // An end past the list, the default npos included, means up to the last piece; a start at or
    // beyond it gives an empty string.
    to = std::min(to, parts.size());
    for (size_t i = from; i < to; ++i)
        out += parts[i];
    return out;
}

}  // namespace engine::ui::utf8
