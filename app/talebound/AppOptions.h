#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talebound {

// The game's command line.
struct AppOptions {
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
    std::string cloud = "embedded";  // embedded, off, or the server's URL
    bool debug = false;
    // Opens the engine's widget gallery instead of the game.
    bool gallery = false;
    int width = 540;
    int height = 960;
    bool headless = false;
    std::filesystem::path script;
    std::filesystem::path screenshots;
    // "name=value" overrides of the house adverts' settings (fillRate, latencySeconds,
    // lengthSeconds, bannerHeight, seed), applied after the settings file.
    std::vector<std::string> ads;
};

// Parses argv; on --help or an error prints to the terminal and returns the exit code to use.
struct ParsedOptions {
    std::optional<AppOptions> options;
    int exitCode = 0;
};
ParsedOptions ParseAppOptions(int argc, char** argv);

// $XDG_DATA_HOME/talebound, or ~/.local/share/talebound.
std::filesystem::path DefaultDataDir();

}  // namespace talebound
