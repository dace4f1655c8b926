/*
 * Exercises asset requests against a temporary content folder holding a small JSON file and a 512
 * KiB one. Requests return at once and finish later through the engine's main queue, so the tests
 * run frames until Done and then look at the outcome. Throttled loading speeds keep a request
 * unfinished long enough to watch its progress or to destroy the loader under it.
 */
#include "engine/assets/AssetLoader.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "tests/support/EngineHarness.h"

namespace {

// An empty component that gives a test something to start a routine on.
class Host : public engine::Component {};

class AssetLoaderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(content.Path() / "stories");
        std::ofstream(content / "stories/a.json") << R"({"id":"a"})";
        std::ofstream big(content / "big.bin", std::ios::binary);
        big << std::string(512 * 1024, 'x');
    }
    testing_support::TempDir content;
    // Declared after content because its initialiser uses that path; it is also destroyed first,
    // while the folder still exists.
    engine::AssetLoader loader{content.Path(), engine().MainQueue()};
};

TEST_F(AssetLoaderTest, LoadsOnAWorkerAndCompletesOnTheMainThread) {
    auto request = loader.Request("stories/a.json");
    EXPECT_FALSE(request->Done());
    ASSERT_TRUE(harness.WaitUntil([&] { return request->Done(); }));
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Text(), R"({"id":"a"})");
    EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
    request->Release();
    // Release drops the bytes and ends the succeeded state, so the text has to be read before it.
    EXPECT_TRUE(request->Bytes().empty());
    EXPECT_FALSE(request->Succeeded());
}

TEST_F(AssetLoaderTest, BadAddressesFailWithAClearErrorAndALogLine) {
    struct Case {
        std::string address;
        std::string expected;
    };
    // The third address starts inside the folder, but its second ".." climbs above the root.
    std::vector<Case> cases = {
        {"missing.json", "not found"},
        {"../outside.json", "not a path inside"},
        {"stories/../../etc/passwd", "not a path inside"},
        {"/etc/passwd", "not a path inside"},
        {"", "not a path inside"},
    };
    for (auto& c : cases) {
        auto request = loader.Request(c.address);
        ASSERT_TRUE(harness.WaitUntil([&] { return request->Done(); })) << c.address;
        EXPECT_TRUE(request->Failed()) << c.address;
        EXPECT_NE(request->Error().find(c.expected), std::string::npos)
            << c.address << ": " << request->Error();
        EXPECT_TRUE(request->Bytes().empty());
        EXPECT_NE(harness.LogText().find(request->Error()), std::string::npos);
    }
}

TEST_F(AssetLoaderTest, TestSwitchFailsAChosenAddressAGivenNumberOfTimes) {
    loader.FailAddress("stories/a.json", 2);
    std::vector<bool> outcomes;
    for (int i = 0; i < 3; ++i) {
        auto request = loader.Request("stories/a.json");
        ASSERT_TRUE(harness.WaitUntil([&] { return request->Done(); }));
        outcomes.push_back(request->Succeeded());
    }
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false, true}));
}

TEST_F(AssetLoaderTest, ProgressRisesWhileLoadingAndARoutineCanAwaitTheRequest) {
    loader.SetBytesPerSecond(4 * 1024 * 1024);  // 512 KiB take about 1/8 s
    auto& host = engine().CreateRoot("H").AddComponent<Host>();
    auto request = loader.Request("big.bin");
    std::vector<float> seen;
    bool resumed = false;
    // A coroutine lambda reaches its captures through the lambda object, so body must outlive the
    // routine.
    auto body = [&]() -> engine::Routine {
        co_await *request;
        resumed = true;
    };
    host.StartRoutine(body());
    while (!request->Done()) {
        seen.push_back(request->Progress());
        harness.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The loop ends as soon as the request is done; this frame gives the waiting routine its turn.
    harness.Frames(1);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(request->Bytes().size(), 512u * 1024u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), 1.0f);
}

TEST_F(AssetLoaderTest, DestroyingTheLoaderWithRequestsInFlightIsSafe) {
    auto slow = std::make_unique<engine::AssetLoader>(content.Path(), engine().MainQueue(), 1);
    slow->SetBytesPerSecond(64 * 1024);  // eight seconds for the whole file
    auto inFlight = slow->Request("big.bin");
    auto queued = slow->Request("stories/a.json");
    // At 64 KiB/s, 20 ms covers only about 1.3 KB of the file, so the loader is destroyed
    // mid-read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    slow.reset();
    // Frames run after the loader is gone give any completion left on the main queue its chance to
    // show.
    harness.Frames(2);
    EXPECT_FALSE(inFlight->Done());
    EXPECT_FALSE(queued->Done());
}

}  // namespace
