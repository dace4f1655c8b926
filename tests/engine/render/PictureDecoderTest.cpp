#include "engine/render/PictureDecoder.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using engine::PictureDecoder;
using namespace std::chrono_literals;

// A job that holds its worker until the test lets it go.
class Gate {
public:
    void Open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(_mutex);
        _entered = true;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _open; });
    }
    void WaitEntered() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _entered; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false, _entered = false;
};

SDL_Surface* SmallSurface() {
    return SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ABGR8888);
}

// Collects until `count` jobs have come back (the jobs here finish at once or never).
std::vector<PictureDecoder::Done> CollectAll(PictureDecoder& d, std::size_t count) {
    std::vector<PictureDecoder::Done> all;
    while (all.size() < count) {
        d.WaitForAny(PictureDecoder::Clock::now() + 10ms);
        for (auto& done : d.Collect())
            all.push_back(std::move(done));
    }
    return all;
}

// The budget is read on a clock the test moves: a job that has not finished when it is spent is
// given up and reported, while later pictures still decode on a fresh thread.
TEST(PictureDecoderTest, AJobOverItsTimeBudgetIsGivenUpAndTheOthersGoOn) {
    std::atomic<long long> nowMs{0};
    PictureDecoder::Options options;
    options.threads = 1;
    options.budget = 2000ms;
    options.now = [&] {
        return PictureDecoder::Clock::time_point(std::chrono::milliseconds(nowMs));
    };
    Gate gate;
    std::atomic<bool> slowFinished{false};
    {
        PictureDecoder decoder(options);
        decoder.Post("slow.svg", [&](std::string&) {
            gate.Wait();
            slowFinished = true;
            return SmallSurface();  // freed by the decoder: nobody waits for it any more
        });
        gate.WaitEntered();
        EXPECT_TRUE(decoder.Collect().empty());  // its start is stamped now
        nowMs = 1999;
        EXPECT_TRUE(decoder.Collect().empty());
        EXPECT_EQ(decoder.Pending(), 1u);
        nowMs = 2001;
        auto given = decoder.Collect();
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0].key, "slow.svg");
        EXPECT_EQ(given[0].surface, nullptr);
        EXPECT_NE(given[0].error.find("took longer than 2000 ms"), std::string::npos)
            << given[0].error;
        EXPECT_EQ(decoder.Pending(), 0u);
        EXPECT_EQ(decoder.AbandonedThreads(), 1u);

        // The one thread is stuck, yet the next picture decodes.
        decoder.Post("next.png", [](std::string&) { return SmallSurface(); });
        auto next = CollectAll(decoder, 1);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].key, "next.png");
        ASSERT_NE(next[0].surface, nullptr);
        SDL_FreeSurface(next[0].surface);
        EXPECT_FALSE(slowFinished);
        gate.Open();
        while (decoder.AbandonedThreads() != 0)
            std::this_thread::yield();
        EXPECT_TRUE(decoder.Collect().empty()) << "a picture given up never comes back";
    }
    EXPECT_TRUE(slowFinished);
}

TEST(PictureDecoderTest, FailuresComeBackWithTheirReason) {
    PictureDecoder decoder({});
    decoder.Post("a", [](std::string& error) {
        error = "broken";
        return static_cast<SDL_Surface*>(nullptr);
    });
    decoder.Post("b", [](std::string&) { return SmallSurface(); });
    auto done = CollectAll(decoder, 2);
    ASSERT_EQ(done.size(), 2u);
    for (auto& d : done) {
        if (d.key == "a") {
            EXPECT_EQ(d.surface, nullptr);
            EXPECT_EQ(d.error, "broken");
        } else {
            ASSERT_NE(d.surface, nullptr);
            SDL_FreeSurface(d.surface);
        }
    }
}

}  // namespace
