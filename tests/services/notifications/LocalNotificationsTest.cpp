/*
 * Checks the notification service against a JSON file in a temporary directory, with display
 * replaced by a callback that records titles. Time reaches the service as plain numbers given to
 * Poll, so due and not-due cases need no waiting.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/notifications/LocalNotifications.h"
#include "tests/support/TempDir.h"

namespace {

using services::notifications::LocalNotifications;
using services::notifications::ScheduledNotification;

TEST(LocalNotificationsTest,
     OneIdentifierHoldsOneNotificationThatOutlivesTheProcessUntilCancelled) {
    testing_support::TempDir dir;
    auto file = dir.Path() / "notifications.json";
    std::vector<std::string> shown;
    auto display = [&](const ScheduledNotification& n) { shown.push_back(n.title); };
    {
        // This instance ends with the inner scope, so whatever the reopened one holds must have
        // come from the file.
        LocalNotifications service(file, display);
        service.RequestUserPermission("post");
        EXPECT_TRUE(service.HasUserAuthorizedPermission("post"));
        service.RegisterNotificationChannel({"channel_1", "Default Channel", "Generic", 3});
        service.RegisterNotificationChannel({"channel_1", "Default Channel", "Generic", 3});
        EXPECT_EQ(service.Channels().size(), 1u) << "registering again is harmless";
        service.SendNotificationWithExplicitID("channel_1", 7, "first", "a", 100);
        // Reusing identifier 7 replaces the fire time as well as the title: the poll at 150 would
        // show "first", due at 100, had it stayed.
        service.SendNotificationWithExplicitID("channel_1", 7, "second", "b", 200);
        ASSERT_EQ(service.Notifications().size(), 1u);
        EXPECT_EQ(service.Notifications()[0].title, "second");
        service.Poll(150);
        EXPECT_TRUE(shown.empty()) << "not due yet";
    }
    LocalNotifications reopened(file, display);
    ASSERT_EQ(reopened.Notifications().size(), 1u);
    reopened.Poll(200);
    // Also past the fire time of 200, so a notification that was not dropped after showing would
    // appear twice.
    reopened.Poll(300);
    EXPECT_EQ(shown, std::vector<std::string>{"second"}) << "shown once when due";
    reopened.CancelNotification(7);
    EXPECT_TRUE(reopened.Notifications().empty());
    // A third instance reads the file while `reopened` is still alive, so the cancellation must
    // already be on disk.
    EXPECT_TRUE(LocalNotifications(file, display).Notifications().empty());
}

TEST(LocalNotificationsTest, AnUnreadableFileStartsEmpty) {
    testing_support::TempDir dir;
    auto file = dir.Path() / "notifications.json";
    for (const char* text : {"not json", "{\"id\": 1}", "[{\"id\": \"x\", \"fireTime\": 1}]"}) {
        // The temporary stream closes at the end of this statement, which puts the text on disk
        // before the service reads it.
        std::ofstream(file) << text;
        LocalNotifications service(file, {});
        EXPECT_TRUE(service.Notifications().empty()) << text;
    }
}

}  // namespace
