#pragma once

#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "services/notifications/LocalNotifications.h"

namespace talebound {

// The game's one reminder: every notification uses the same identifier, so a new one replaces
// the old and one cancel removes it. A player who turned notifications off gets none.
class NativeNotificationController final : public engine::Component {
public:
    static constexpr int NotificationID = 10000;
    static constexpr const char* ChannelId = "channel_1";
    static constexpr const char* Permission = "android.permission.POST_NOTIFICATIONS";

    void Init();
    void SendNotification(const std::string& tittle, const std::string& text,
                          engine::Ticks fireTime);
    void ClearNotification();
    services::notifications::LocalNotifications* Service() const { return _service.get(); }

protected:
    void Update() override;

private:
    std::unique_ptr<services::notifications::LocalNotifications> _service;
};

}  // namespace talebound
