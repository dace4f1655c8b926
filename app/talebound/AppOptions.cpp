/*
 * Turns the command line into an AppOptions value, or into an exit code when the game should not
 * start. Defaults are set first, CLI11 then fills the options, and a path left empty on the
 * command line keeps its default. Checks on the window size, the advert overrides and the pairing
 * of --script with --headless follow the parse; each prints its own message and gives code 2. The
 * exit code matters only when the returned options are empty.
 */
#include "app/talebound/AppOptions.h"

#include <cstdlib>
#include <regex>

#include <CLI/CLI.hpp>

#include "services/ads/AdsSettings.h"

namespace talebound {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "talebound";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "talebound";
    }
    return std::filesystem::current_path() / "talebound-data";
}

ParsedOptions ParseAppOptions(int argc, char** argv) {
    AppOptions options;
    options.dataDir = DefaultDataDir();
    options.contentDir = TB_DEFAULT_CONTENT_DIR;
    std::string size;
    std::string dataDir, contentDir, script, screenshots;

    CLI::App app{"Talebound: pick a story, read it chapter by chapter, steer it through choices."};
    app.add_option("--data-dir", dataDir, "where progress, preferences and logs are kept");
    app.add_option("--content", contentDir, "the content folder (stories, screens, art)");
    app.add_option(
           "--cloud", options.cloud,
           "embedded, off, or the URL of a talebound-cloud server (the last one given counts)")
        ->capture_default_str()
        // A script's own options come after the runner's defaults and win over them.
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--debug", options.debug, "show the debug buttons");
    app.add_flag("--gallery", options.gallery,
                 "open the engine's widget gallery instead of the game");
    app.add_option("--size", size, "window size WxH, portrait (default 540x960)");
    app.add_flag("--headless", options.headless, "run without a display");
    app.add_option("--script", script, "headless: run this script of driver commands");
    app.add_option("--screenshots", screenshots, "headless: folder for the script's screenshots");
    app.add_option("--ads", options.ads,
                   "override one house-advert setting, as name=value (fillRate, latencySeconds, "
                   "lengthSeconds, bannerHeight, seed); may be given more than once");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a ParseError too. exit prints the help or the message and
        // returns the matching code, so empty options can come with exit code 0.
        return {std::nullopt, app.exit(e)};
    }
    if (!dataDir.empty()) {
        options.dataDir = dataDir;
    }
    if (!contentDir.empty()) {
        options.contentDir = contentDir;
    }
    options.script = script;
    options.screenshots = screenshots;
    if (!size.empty()) {
        std::smatch m;
        // The whole text must match, with two to five digits a side: "540x960" gives 540 and 960,
        // while "9x9" is refused. The digit limit also keeps stoi below from overflowing.
        if (!std::regex_match(size, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
            std::fprintf(stderr, "--size: expected WxH such as 540x960, got '%s'\n", size.c_str());
            return {std::nullopt, 2};
        }
        options.width = std::stoi(m[1]);
        options.height = std::stoi(m[2]);
    }
    // A mistyped override would leave the adverts on their defaults and the run proving nothing.
    services::ads::AdsSettings probe;
    // The probe only tests the assignments and is then dropped; the strings themselves travel on
    // in options.ads. The first bad one ends the parse.
    for (const auto& assignment : options.ads) {
        std::string error;
        if (!probe.Override(assignment, error)) {
            std::fprintf(stderr, "--ads: %s\n", error.c_str());
            return {std::nullopt, 2};
        }
    }
    if (!options.script.empty() && !options.headless) {
        std::fprintf(stderr, "--script needs --headless\n");
        return {std::nullopt, 2};
    }
    return {options, 0};
}

}  // namespace talebound
