#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace {

// Something a posted completion may hold last: going away, it stops a worker that posts one more
// answer first, as the cloud database does.
struct PostsWhenGone {
    engine::MainThreadQueue& queue;
    int& answered;
    std::shared_ptr<int> answer;  // what the last answer holds
    ~PostsWhenGone() {
        std::thread worker([this] {
            queue.Post([&answered = answered, answer = answer] { answered += *answer; });
        });
        worker.join();
    }
};

TEST(MainThreadQueueTest, WorkDroppedWithTheQueueMayPostWhileItGoes) {
    int answered = 0;
    auto answer = std::make_shared<int>(1);
    {
        auto queue = std::make_unique<engine::MainThreadQueue>();
        auto holder = std::make_shared<PostsWhenGone>(PostsWhenGone{*queue, answered, answer});
        queue->Post([holder] {});
        queue->Post([holder] {});
        holder.reset();
        queue.reset();  // the last holder goes with the queue's work, and posts while it goes
    }
    EXPECT_EQ(answered, 0) << "work dropped with the queue never runs";
    EXPECT_EQ(answer.use_count(), 1) << "and what it held is let go";
}

TEST(MainThreadQueueTest, DrainRunsWhatWasPostedInOrderAndLeavesLaterPostsForNextTime) {
    engine::MainThreadQueue queue;
    std::string order;
    queue.Post([&] {
        order += 'a';
        queue.Post([&] { order += 'c'; });
    });
    queue.Post([&] { order += 'b'; });
    EXPECT_EQ(queue.Drain(), 2);
    EXPECT_EQ(order, "ab");
    EXPECT_FALSE(queue.Empty());
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(order, "abc");
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
