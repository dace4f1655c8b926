#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace services::ads {

// How the house-ads service behaves, so that every path can be driven: how often a load finds an
// advert, how long loads and the start take, how long an advert runs before it may be closed.
struct AdsSettings {
    double fillRate = 1.0;        // 0..1: the share of loads that find an advert
    double latencySeconds = 1.0;  // a load's and the start's answer time (real time)
    double lengthSeconds = 15.0;  // a full-screen advert's running time
    float bannerHeight = 150.0f;  // canvas units
    unsigned seed = 1;            // of the fill decisions

    // Reads the JSON object at `path`; absent keys keep their defaults.
    static engine::Result<AdsSettings> Load(const std::filesystem::path& path);
    // Applies one "name=value" override (a command-line option); false with `error` set when the
    // name is unknown or the value is not a number in range.
    bool Override(std::string_view assignment, std::string& error);
};

}  // namespace services::ads
