#include "engine/core/Event.h"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Event, SubscriptionUnsubscribesWhenItGoesAway) {
    engine::Event<int> event;
    std::vector<int> seen;
    {
        auto sub = event.Subscribe([&](int v) { seen.push_back(v); });
        event.Raise(1);
    }
    event.Raise(2);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_FALSE(event.HasSubscribers());
}

TEST(Event, HandlerMayUnsubscribeOthersAndItselfWhileRaised) {
    engine::Event<> event;
    std::vector<int> order;
    std::optional<engine::Subscription> first, second, third;
    first = event.Subscribe([&] {
        order.push_back(1);
        second.reset();  // removed before its turn: must not run
        first.reset();   // removing itself mid-call is safe
    });
    second = event.Subscribe([&] { order.push_back(2); });
    third = event.Subscribe([&] {
        order.push_back(3);
        // added during a raise: waits for the next one
        static engine::Subscription late;
        late = event.Subscribe([&] { order.push_back(4); });
    });
    event.Raise();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(Event, SubscriptionMayOutliveTheEvent) {
    engine::Subscription sub;
    {
        engine::Event<> event;
        sub = event.Subscribe([] {});
    }
    sub.Reset();  // no crash, nothing to remove
    EXPECT_FALSE(sub.Active());
}

}  // namespace
