#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "game/ui/localization/UILocalizationManager.h"

namespace talebound {

// Look-ups for code: the live manager's text, or the key itself when there is no manager.
struct UILocalizationFormat {
    static std::string L(std::string_view key) {
        auto* manager = UILocalizationManager::Instance();
        return manager != nullptr ? manager->Get(key) : std::string(key);
    }

    // L(key) with "{0}", "{1}"… replaced by the arguments; the looked-up text unformatted when
    // the text and the arguments do not match.
    template <typename... Args>
    static std::string F(std::string_view key, Args&&... args) {
        return Format(L(key), std::forward<Args>(args)...);
    }

    template <typename... Args>
    static std::string Format(const std::string& text, Args&&... args) {
        try {
            return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
        } catch (const fmt::format_error&) {
            return text;
        }
    }
};

}  // namespace talebound
