/*
 * Checks that a data directory has one holder at a time, first between two Acquire calls in this
 * process and then against the real game binary. The binary is run through a shell, and its exit
 * status and error text are compared with what a user should see. Each test works in its own
 * temporary directory, so the locks of different tests do not meet.
 */
#include <cstdio>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "app/talebound/DataDirLock.h"
#include "tests/support/TempDir.h"

namespace {

using talebound::DataDirLock;

// Runs a command and returns its exit status and what it wrote to standard error.
std::pair<int, std::string> RunCommand(const std::string& command) {
    std::string output;
    // The order of the redirections matters: standard error is pointed at the pipe first, then
    // standard output alone is dropped.
    FILE* pipe = ::popen((command + " 2>&1 >/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return {-1, output};
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    int status = ::pclose(pipe);
    // A process ended by a signal has no exit status and is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(DataDirLockTest, OneHolderAtATimeAndFreeAgainWhenLetGo) {
    testing_support::TempDir dir;
    {
        auto first = DataDirLock::Acquire(dir.Path());
        ASSERT_TRUE(first.Ok()) << first.Message();
        auto second = DataDirLock::Acquire(dir.Path());
        ASSERT_FALSE(second.Ok());
        EXPECT_NE(second.Message().find("another Talebound is already running"), std::string::npos)
            << second.Message();
        // The message must name the directory, so that the user knows which one is taken.
        EXPECT_NE(second.Message().find(dir.Path().string()), std::string::npos);
    }
    // Leaving the block destroyed the first lock, which is what frees the directory.
    EXPECT_TRUE(DataDirLock::Acquire(dir.Path()).Ok());
}

TEST(DataDirLockTest, AMissingDirectoryIsAnErrorNotACrash) {
    testing_support::TempDir dir;
    // Two levels are missing, so the lock file has no directory to be made in.
    auto lock = DataDirLock::Acquire(dir.Path() / "not" / "there");
    ASSERT_FALSE(lock.Ok());
    EXPECT_NE(lock.Message().find("cannot open"), std::string::npos) << lock.Message();
}

TEST(DataDirLockTest, ASecondGameOnTheSameDataDirectorySaysSoAndExits) {
    testing_support::TempDir dir;
    // The lock must stay in scope while the game runs, or the game would start normally.
    auto held = DataDirLock::Acquire(dir.Path());
    ASSERT_TRUE(held.Ok()) << held.Message();
    auto [code, output] =
        RunCommand(std::string(TB_TALEBOUND_BINARY) + " --headless --cloud off --data-dir '" +
                   dir.Path().string() + "'");
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("another Talebound is already running on the data directory"),
              std::string::npos)
        << output;
}

}  // namespace
