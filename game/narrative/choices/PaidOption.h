#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talebound {

// A paid option travels to the menu dialog as its text with the price in front:
// "diamond$=15=\n" followed by the option's own text.
inline constexpr std::string_view PaidOptionMarker = "diamond$=";

// The encoded text; the price prints as a whole number when it holds one ("15", not "15.0").
std::string EncodePaidOption(float price, const std::string& text);

struct PaidOption {
    int price = 0;
    std::string text;  // the option's own text, without the price line
};

// The price and text of an encoded option; none for a plain option. A price that is not a whole
// number reads as 0, so a broken price never charges anything.
std::optional<PaidOption> DecodePaidOption(const std::string& text);

// The identifier a bought option is remembered by: the target block's name, the price and the
// first letters of the words of the option's text ("Dance", 20, "I will dance with you" gives
// "Dance20Iwdwy").
std::string MenuIdentifier(std::string_view blockName, int price, std::string_view text);

}  // namespace talebound
