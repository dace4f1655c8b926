/*
 * Pins down how a worker queue hands items to its handler, what becomes of waiting items when it
 * stops, and how the blocking queue reports a timeout or a close. Handlers run on worker threads
 * and write to locals of the test, which reads them only after the queue has stopped or left its
 * scope. Where items have to pile up, the handler blocks at a Gate until the test opens it.
 */
#include "engine/core/WorkerQueue.h"

#include <atomic>
#include <future>
#include <mutex>
#include <numeric>
#include <set>

#include <gtest/gtest.h>

namespace engine {
namespace {

// A gate the first handled item waits at, so a test can queue more behind it before stopping.
struct Gate {
    std::promise<void> entered;
    std::promise<void> open;
    // A promise gives out its future only once, so it is taken here; open must stay declared
    // above, as members are initialised in that order.
    std::shared_future<void> opened = open.get_future().share();
};

TEST(WorkerQueueTest, DrainHandlesEveryItemInOrderBeforeStopReturns) {
    std::vector<int> seen;
    {
        WorkerQueue<int> queue([&seen](int& item) { seen.push_back(item); });
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(queue.Post(i));
    }
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
}

TEST(WorkerQueueTest, DiscardFinishesTheItemInHandAndDropsTheRest) {
    Gate gate;
    std::vector<int> seen;
    WorkerQueue<int> queue(
        [&](int& item) {
            if (item == 0) {
                gate.entered.set_value();
                gate.opened.wait();
            }
            seen.push_back(item);
        },
        {.threads = 1, .onStop = OnClose::Discard});
    ASSERT_TRUE(queue.Post(0));
    // Without this wait item 0 might still be queued, and Pending() could give 5 instead of 4.
    gate.entered.get_future().wait();
    for (int i = 1; i < 5; ++i)
        ASSERT_TRUE(queue.Post(i));
    EXPECT_EQ(queue.Pending(), 4U);
    // Stop waits for the item in hand, which waits for the gate, so calling it on this thread
    // would deadlock. The gate opens only once Stopping() is true, or the worker could go on to
    // item 1.
    std::thread stopper([&] { queue.Stop(); });
    while (!queue.Stopping())
        std::this_thread::yield();
    gate.open.set_value();
    stopper.join();
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_FALSE(queue.Post(9));
    queue.Stop();  // twice is harmless
}

TEST(WorkerQueueTest, BatchHandlersTakeWhatHasQueuedUpToTheLimit) {
    Gate gate;
    std::vector<std::size_t> sizes;
    int total = 0;
    {
        WorkerQueue<int> queue(
            [&](std::vector<int>& batch) {
                if (batch.front() == 0) {
                    gate.entered.set_value();
                    gate.opened.wait();
                }
                sizes.push_back(batch.size());
                total += std::accumulate(batch.begin(), batch.end(), 0);
            },
            {.threads = 1, .onStop = OnClose::Drain, .maxBatch = 3});
        ASSERT_TRUE(queue.Post(0));
        gate.entered.get_future().wait();
        for (int i = 1; i <= 7; ++i)
            ASSERT_TRUE(queue.Post(i));
        gate.open.set_value();
    }
    // Item 0 is taken alone, as nothing else was posted yet; the seven behind it go as 3 + 3 + 1.
    // Their sum, 1 to 7, is 28.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 3, 3, 1}));
    EXPECT_EQ(total, 28);
}

TEST(WorkerQueueTest, SeveralThreadsShareOneQueue) {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int handled = 0;
    std::atomic<int> waiting{0};
    {
        WorkerQueue<int> queue(
            [&](int&) {
                // The first two items each hold a worker until both are held.
                if (waiting.fetch_add(1) < 2) {
                    // fetch_add returns the count before adding, so arrivals 0 and 1 come here,
                    // and the first leaves only when another worker has taken an item.
                    while (waiting.load() < 2)
                        std::this_thread::yield();
                }
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
                ++handled;
            },
            {.threads = 2});
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(queue.Post(i));
    }
    EXPECT_EQ(handled, 20);
    EXPECT_EQ(threads.size(), 2U);
}

// An owner let go of by its own job cannot stop its queue there (a thread cannot join itself):
// the queue tells its own threads from others so the owner can hand the stop elsewhere.
TEST(WorkerQueueTest, TellsItsOwnThreadsFromOthers) {
    std::atomic<int> onWorker{-1};
    {
        engine::WorkerQueue<int> queue([&](int&) {});
        EXPECT_FALSE(queue.IsWorkerThread());
        engine::WorkerQueue<int>* self = nullptr;
        engine::WorkerQueue<int> probe([&](int&) { onWorker = self->IsWorkerThread() ? 1 : 0; });
        // Set before the Post, so the handler finds a valid pointer.
        self = &probe;
        ASSERT_TRUE(probe.Post(1));
        probe.Stop();
        EXPECT_FALSE(queue.IsWorkerThread());
    }
    EXPECT_EQ(onWorker.load(), 1);
}

TEST(BlockingQueueTest, PopUntilTellsATimeoutFromAClose) {
    BlockingQueue<int> queue;
    EXPECT_FALSE(queue.PopUntil(BlockingQueue<int>::Clock::now()));
    EXPECT_FALSE(queue.Closed());
    ASSERT_TRUE(queue.Push(4));
    queue.Close(OnClose::Drain);
    EXPECT_FALSE(queue.Push(5));
    // Drain keeps the 4 pushed before the close; once it is taken, Pop returns empty instead of
    // blocking.
    EXPECT_EQ(queue.PopUntil(BlockingQueue<int>::Clock::now()), 4);
    EXPECT_FALSE(queue.Pop());
    EXPECT_TRUE(queue.Closed());
}

}  // namespace
}  // namespace engine
