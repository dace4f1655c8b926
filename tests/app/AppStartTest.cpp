#include <cstdio>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

std::pair<int, std::string> RunGame(const std::string& arguments) {
    std::string output;
    std::string command = std::string(TB_TALEBOUND_BINARY) + " " + arguments + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, output};
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A content folder the game cannot play from stops the start with its reason, instead of a black
// window that keeps running.
TEST(AppStartTest, AContentFolderWithoutTheGamesFilesIsRefusedWithItsReason) {
    testing_support::TempDir data;
    testing_support::TempDir content;
    struct Case {
        std::string content;
        std::string says;
    };
    const Case cases[] = {
        {content.Path().string(), content.Path().string()},
        {(content.Path() / "missing").string(), "missing"},
    };
    for (const auto& c : cases) {
        auto [code, output] = RunGame("--headless --cloud off --data-dir '" + data.Path().string() +
                                      "' --content '" + c.content + "'");
        EXPECT_EQ(code, 1) << c.content << ": " << output;
        EXPECT_NE(output.find("talebound: "), std::string::npos) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
}

// An advert override that names no setting or gives no number in range stops the start, so that a
// scenario never runs on adverts it did not ask for.
TEST(AppStartTest, AnAdvertOverrideThatCannotApplyIsRefusedWithItsReason) {
    testing_support::TempDir data;
    struct Case {
        std::string ads;
        int code;
    };
    const Case cases[] = {
        {"fillRate=2", 2},       {"fillrate=0.5", 2}, {"lengthSeconds", 2},
        {"latencySeconds=x", 2}, {"fillRate=0", 0},
    };
    for (const auto& c : cases) {
        auto [code, output] = RunGame("--headless --cloud off --data-dir '" + data.Path().string() +
                                      "' --ads " + c.ads + " --ads seed=3");
        EXPECT_EQ(code, c.code) << c.ads << ": " << output;
        if (c.code != 0) {
            EXPECT_NE(output.find("--ads: "), std::string::npos) << output;
            EXPECT_NE(output.find(c.ads), std::string::npos) << output;
        }
    }
}

}  // namespace
