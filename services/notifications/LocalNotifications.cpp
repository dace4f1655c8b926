/*
 * Keeps a list of notifications in memory and mirrors it to a JSON file. The constructor loads the
 * file, each change to the list rewrites it whole, and Poll hands due entries to the display
 * callback and marks them shown. Shown entries stay in the list and the file until they are
 * cancelled or replaced. Permissions and channels live in memory alone and must be set up again
 * after a restart.
 */
#include "services/notifications/LocalNotifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

extern char** environ;

namespace services::notifications {

LocalNotifications::LocalNotifications(std::filesystem::path file, Display display)
    : _file(std::move(file)), _display(std::move(display)) {
    Load();
}

bool LocalNotifications::HasUserAuthorizedPermission(const std::string& permission) const {
    return std::find(_granted.begin(), _granted.end(), permission) != _granted.end();
}

void LocalNotifications::RequestUserPermission(const std::string& permission) {
    // The desktop asks nobody: a request is granted.
    if (!HasUserAuthorizedPermission(permission)) {
        _granted.push_back(permission);
    }
}

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    // Registering an id again replaces the channel, so ids stay unique, and moves it to the end of
    // the list.
    std::erase_if(_channels, [&](const NotificationChannel& c) { return c.id == channel.id; });
    _channels.push_back(channel);
}

void LocalNotifications::SendNotificationWithExplicitID(const std::string& channel, int id,
                                                        const std::string& title,
                                                        const std::string& text,
                                                        engine::Ticks fireTime) {
    // The old entry goes first, so one id never has two entries here. The new one starts unshown,
    // so reusing the id of a shown notification makes it fire again.
    std::erase_if(_notifications, [id](const ScheduledNotification& n) { return n.id == id; });
    _notifications.push_back({id, channel, title, text, fireTime, false});
    Save();
}

void LocalNotifications::CancelNotification(int id) {
    auto before = _notifications.size();
    std::erase_if(_notifications, [id](const ScheduledNotification& n) { return n.id == id; });
    // An unknown id changes nothing, so the file is not rewritten.
    if (_notifications.size() != before) {
        Save();
    }
}

void LocalNotifications::Poll(engine::Ticks now) {
    bool changed = false;
    for (auto& notification : _notifications) {
        // A fire time equal to now is due, and so is one that passed while the game was not
        // running: it shows at the first Poll after the start.
        if (!notification.shown && notification.fireTime <= now) {
            notification.shown = true;
            changed = true;
            if (_display) {
                // The callback gets a reference into the list being walked, so it must not
                // schedule or cancel notifications: that could move the elements under this loop.
                _display(notification);
            }
        }
    }
    if (changed) {
        // One save covers all the entries shown in this pass.
        Save();
    }
}

void LocalNotifications::Load() {
    std::ifstream in(_file);
    // A file that cannot be opened, as on a first run, means an empty list and no warning.
    if (!in) {
        return;
    }
    // The false turns exceptions off: bad JSON comes back as a discarded value, which the next
    // check catches.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        engine::Log::Warning(
            fmt::format("[Notifications]: {} is unreadable; starting empty", _file.string()));
        return;
    }
    for (const auto& item : json) {
        // The object test must come first, because value() throws on anything else. A missing id
        // or fireTime defaults to null, fails the integer test and skips just this entry.
        if (!item.is_object() || !item.value("id", nlohmann::json()).is_number_integer() ||
            !item.value("fireTime", nlohmann::json()).is_number_integer()) {
            continue;
        }
        ScheduledNotification n;
        n.id = item["id"].get<int>();
        n.fireTime = item["fireTime"].get<engine::Ticks>();
        n.channel = item.value("channel", std::string());
        n.title = item.value("title", std::string());
        n.text = item.value("text", std::string());
        n.shown = item.value("shown", false);
        _notifications.push_back(std::move(n));
    }
}

void LocalNotifications::Save() const {
    auto json = nlohmann::json::array();
    for (const auto& n : _notifications) {
        json.push_back({{"id", n.id},
                        {"channel", n.channel},
                        {"title", n.title},
                        {"text", n.text},
                        {"fireTime", n.fireTime},
                        {"shown", n.shown}});
    }
    // Written beside and renamed over, so a crash leaves the old list or the new one.
    auto temporary = _file;
    // The temporary file sits in the same directory, so the rename stays within one file system.
    temporary += ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename below.
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump(1);
        if (!out) {
            engine::Log::Error(fmt::format("[Notifications]: cannot write {}", temporary.string()));
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, _file, error);
    if (error) {
        engine::Log::Error(fmt::format("[Notifications]: {}", error.message()));
    }
}

LocalNotifications::Display LocalNotifications::DesktopDisplay() {
    return [](const ScheduledNotification& n) {
        engine::Log::Info(fmt::format("[Notifications]: {}: {}", n.title, n.text));
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // An empty variable counts as unset; either display variable with a value is enough to try
        // notify-send.
        if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
            return;  // headless: the log line is the notification
        }
        // The texts go as separate arguments, never through a shell.
        std::string program = "notify-send";
        std::vector<std::string> args = {program, "--app-name=Talebound", n.title, n.text};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change or go away before the
        // spawn. The extra slot holds the null that ends the list.
        argv.reserve(args.size() + 1);
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            // Waiting reaps the child so that no zombie stays behind; it also blocks the caller
            // until notify-send exits. If the spawn failed there is no child to wait for.
            waitpid(pid, &status, 0);
        }
    };
}

}  // namespace services::notifications
