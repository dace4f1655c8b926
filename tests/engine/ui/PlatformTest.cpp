/*
 * These tests cover the web address filter, the launch of the URL opener and the clipboard. For
 * the opener, a small shell script in a temporary directory takes the place of the real program
 * and leaves a file as evidence of how it was started. The opener setting outlasts a single test,
 * so each test that changes it sets "xdg-open" again.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/ui/Platform.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine::ui;

TEST(PlatformTest, OnlyHttpAddressesAreWebAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"http://example.org/a?b=c&d=e#f", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.ok) << c.url;
}

TEST(PlatformTest, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    testing_support::TempDir dir;
    auto script = dir.Path() / "opener.sh";
    auto out = dir.Path() / "args.txt";
    {
        std::ofstream s(script);
        // The script writes its argument count and first argument to a ".tmp" file and then
        // renames it. The wait below therefore never sees a half-written args.txt.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '"
          << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    // The script is started as a program, so it needs the execute permission.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    SetUrlOpener(script.string());
    // Shell syntax in the address stays inert: the opener gets it as one argument.
    const std::string url = "https://example.org/?q=a;touch%20x&b=$(id)|c";
    ASSERT_TRUE(OpenUrl(url).Ok());
    // The opener runs as a process of its own, so the test polls for its output, at most 500 × 10
    // ms = 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetUrlOpener("xdg-open");
    std::ifstream in(out);
    // If the file never appeared, both strings stay empty and the checks below fail.
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x"));
}

TEST(PlatformTest, RefusedAddressesStartNothing) {
    testing_support::TempDir dir;
    auto marker = dir.Path() / "started";
    auto script = dir.Path() / "opener.sh";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    SetUrlOpener(script.string());
    EXPECT_FALSE(OpenUrl("file:///etc/passwd").Ok());
    EXPECT_FALSE(OpenUrl("https://x.org/ --new-window").Ok());
    SetUrlOpener("xdg-open");
    // Nothing signals that a process was not started, so the test gives a wrongly started script
    // time to create the marker before looking for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(PlatformTest, TheClipboardWorksWithoutAVideoSubsystem) {
    Clipboard::Set("Привет, clipboard");
    EXPECT_EQ(Clipboard::Get(), "Привет, clipboard");
    Clipboard::Set("");
    EXPECT_EQ(Clipboard::Get(), "");
}

}  // namespace
