#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/StoreFiles.h"
#include "tests/support/TempDir.h"

namespace {

using engine::PreferenceStore;
using testing_support::TempDir;
using namespace prefs_test;

// A text whose length and content both depend on n, so a torn write cannot pass for a whole one.
std::string Payload(int n) {
    std::string text(1000 + static_cast<size_t>(n % 5000), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('A' + (static_cast<size_t>(n) + i) % 26);
    }
    return text;
}

// The child writes "payload" then "counter" for n = 1, 2, … and reports each n on the pipe once
// both writes have returned. It runs until it is killed.
[[noreturn]] void RunWriter(const std::filesystem::path& dir, int ackFd) {
    auto store = PreferenceStore::Open(dir);
    if (!store) {
        _exit(2);
    }
    for (int n = (*store)->GetInt("counter") + 1;; ++n) {
        if (!(*store)->SetString("payload", Payload(n)) || !(*store)->SetInt("counter", n)) {
            _exit(3);
        }
        if (write(ackFd, &n, sizeof n) != sizeof n) {
            _exit(4);
        }
    }
}

class KilledWriter : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { engine::Log::SetTerminalOutput(false); }
};

TEST_P(KilledWriter, EveryAcknowledgedWriteSurvivesSigkillAndNoValueIsTorn) {
    const int acksBeforeKill = GetParam();
    TempDir dir;
    int lastAcked = 0;
    // Three lives of the writer on the same store: each resumes from what the last one left.
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(life);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(dir.Path(), fds[1]);
        }
        close(fds[1]);
        int acks = 0;
        int n = 0;
        while (acks < acksBeforeKill && read(fds[0], &n, sizeof n) == sizeof n) {
            ++acks;
            EXPECT_EQ(n, lastAcked + 1)
                << "the writer resumes after the last value it acknowledged";
            lastAcked = n;
        }
        // Killed right after the acknowledgement: the child is usually in the middle of its next
        // write.
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_EQ(acks, acksBeforeKill)
            << "the writer stopped early, exit status " << WEXITSTATUS(status);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        auto store = OpenOrDie(dir.Path());
        ASSERT_TRUE(store);
        int counter = store->GetInt("counter", -1);
        EXPECT_GE(counter, lastAcked);
        std::string payload = store->GetString("payload");
        // The payload is written first, so it belongs to the last counter or to the one after it.
        EXPECT_TRUE(payload == Payload(counter) || payload == Payload(counter + 1))
            << "torn payload of " << payload.size() << " bytes after counter " << counter;
        lastAcked = counter;
    }
}

INSTANTIATE_TEST_SUITE_P(KillPoints, KilledWriter, ::testing::Values(1, 37, 400));

}  // namespace
