#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"

namespace services::notifications {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    engine::Ticks fireTime = 0;
    bool shown = false;
};

// The local notification service of the desktop: notifications scheduled by identifier with a
// fire time, kept in a file of the data directory so that they outlive the game, and shown
// through `display` once due (the desktop's notification service, or the log when headless).
class LocalNotifications {
public:
    using Display = std::function<void(const ScheduledNotification&)>;

    LocalNotifications(std::filesystem::path file, Display display);

    bool HasUserAuthorizedPermission(const std::string& permission) const;
    void RequestUserPermission(const std::string& permission);
    void RegisterNotificationChannel(const NotificationChannel& channel);
    const std::vector<NotificationChannel>& Channels() const { return _channels; }

    // Replaces any notification with the same identifier.
    void SendNotificationWithExplicitID(const std::string& channel, int id,
                                        const std::string& title, const std::string& text,
                                        engine::Ticks fireTime);
    // Removes the notification, scheduled or already shown.
    void CancelNotification(int id);
    // Shows every notification that is due and not yet shown.
    void Poll(engine::Ticks now);
    const std::vector<ScheduledNotification>& Notifications() const { return _notifications; }

    // Sends through notify-send when the desktop has it; otherwise writes the log line.
    static Display DesktopDisplay();

private:
    void Load();
    void Save() const;

    std::filesystem::path _file;
    Display _display;
    std::vector<std::string> _granted;
    std::vector<NotificationChannel> _channels;
    std::vector<ScheduledNotification> _notifications;
};

}  // namespace services::notifications
