/*
 * Packs a price into an option's text, unpacks it again, and builds the key a bought option is
 * stored under. The menu dialog decodes each option's text and passes the resulting price and text
 * on to MenuIdentifier.
 */
#include "game/narrative/choices/PaidOption.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Utf8.h"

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
    // The price lies between the first two equals signs: in "diamond$=15=" they are at 8 and 11,
    // which leaves "15".
    size_t first = firstLine.find('=');
    if (first != std::string_view::npos) {
        size_t second = firstLine.find('=', first + 1);
        std::string_view field =
            firstLine.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                         : second - first - 1);
        int price = 0;
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), price);
        // The whole field must be consumed: "2.5" stops at the point after reading 2, so the price
        // stays 0.
        if (error == std::errc() && end == field.data() + field.size()) {
            option.price = price;
        }
    }
    // Without a line break there is no text after the price line, and the option's text is empty.
    option.text = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    return option;
}

std::string MenuIdentifier(std::string_view blockName, int price, std::string_view text) {
    std::string initials;
    bool atWordStart = true;
    // An initial is a whole UTF-8 code point: a Cyrillic one is two bytes.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t next = engine::utf8::NextCodePoint(text, pos);
        char c = text[pos];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            atWordStart = true;
        } else {
            if (atWordStart)
                initials.append(text.substr(pos, next - pos));
            atWordStart = false;
        }
        pos = next;
    }
    // Block "Park", price 5 and text "Go  home" give "Park5Gh"; the double space adds nothing.
    // Changing the block's name, the price or an initial changes the key, so an option bought
    // earlier is offered for payment again.
    return fmt::format("{}{}{}", blockName, price, initials);
}

}  // namespace talebound
