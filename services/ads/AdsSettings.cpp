/*
 * Turns outside text into range-checked advert settings, either from a JSON file or from a single
 * name=value string. Both routes end in Assign, which writes a field only after InRange has passed
 * the number. Load fills a fresh object and drops it on the first bad key, while Override edits
 * the object in place and leaves it untouched on failure.
 */
#include "services/ads/AdsSettings.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

namespace services::ads {

namespace {

// An unknown name gets the general 0 to 3600 range here; Assign is what rejects it.
bool InRange(const std::string& name, double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    if (name == "fillRate") {
        return value >= 0 && value <= 1;
    }
    return value >= 0 && value <= 3600;
}

bool Assign(AdsSettings& s, const std::string& name, double value) {
    if (!InRange(name, value)) {
        return false;
    }
    if (name == "fillRate") {
        s.fillRate = value;
    } else if (name == "latencySeconds") {
        s.latencySeconds = value;
    } else if (name == "lengthSeconds") {
        s.lengthSeconds = value;
    } else if (name == "bannerHeight") {
        s.bannerHeight = static_cast<float>(value);
    } else if (name == "seed") {
        // The cast drops a fraction, so a seed of 7.9 becomes 7.
        s.seed = static_cast<unsigned>(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

engine::Result<AdsSettings> AdsSettings::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        return engine::Error{"cannot read " + path.string()};
    }
    // With exceptions off, malformed text gives a discarded value, tested below.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return engine::Error{path.string() + " is not a JSON object"};
    }
    AdsSettings settings;
    for (const auto& [name, value] : json.items()) {
        // The type test comes first because get<double>() throws on a string.
        if (!value.is_number() || !Assign(settings, name, value.get<double>())) {
            return engine::Error{path.string() + ": \"" + name +
                                 "\" is not a known setting in range"};
        }
    }
    return settings;
}

bool AdsSettings::Override(std::string_view assignment, std::string& error) {
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        error = "\"" + std::string(assignment) + "\" is not an advert setting: it reads name=value";
        return false;
    }
    std::string name(assignment.substr(0, eq));
    std::string_view text = assignment.substr(eq + 1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "fillRate=0.5x" stops at the x and fails.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
        !Assign(*this, name, value)) {
        error = "\"" + std::string(assignment) + "\" is not a known advert setting in range";
        return false;
    }
    return true;
}

}  // namespace services::ads
