#include "game/narrative/choices/PaidOption.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace talebound {

std::string EncodePaidOption(float price, const std::string& text) {
    // The shortest form that reads back as the same number: 15 prints as "15".
    return fmt::format("diamond$={}=\n", price) + text;
}

std::optional<PaidOption> DecodePaidOption(const std::string& text) {
    if (text.find(PaidOptionMarker) == std::string::npos) {
        return std::nullopt;
    }
    PaidOption option;
    size_t lineEnd = text.find('\n');
    std::string_view firstLine =
        std::string_view(text).substr(0, lineEnd == std::string::npos ? text.size() : lineEnd);
    size_t first = firstLine.find('=');
    if (first != std::string_view::npos) {
        size_t second = firstLine.find('=', first + 1);
        std::string_view field =
            firstLine.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                         : second - first - 1);
        int price = 0;
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), price);
        if (error == std::errc() && end == field.data() + field.size()) {
            option.price = price;
        }
    }
    option.text = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    return option;
}

std::string MenuIdentifier(std::string_view blockName, int price, std::string_view text) {
    std::string initials;
    bool atWordStart = true;
    bool inInitial = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            atWordStart = true;
            inInitial = false;
            continue;
        }
        auto byte = static_cast<unsigned char>(c);
        bool continuation = (byte & 0xC0) == 0x80;
        // A letter is a whole UTF-8 sequence: a Cyrillic initial is two bytes.
        if (atWordStart || (inInitial && continuation)) {
            initials += c;
            inInitial = true;
        } else {
            inInitial = false;
        }
        atWordStart = false;
    }
    return fmt::format("{}{}{}", blockName, price, initials);
}

}  // namespace talebound
