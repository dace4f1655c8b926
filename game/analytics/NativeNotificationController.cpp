/*
 * Passes one reminder to a local notification service that Init creates; until then, sending,
 * clearing and polling do nothing. After Init, each Update hands the service the current UTC time.
 * The stored "notify" setting is looked up at every send, so changing it affects later sends and
 * does not withdraw a reminder already handed over.
 */
#include "game/analytics/NativeNotificationController.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace talebound {

void NativeNotificationController::Init() {
    using services::notifications::LocalNotifications;
    _service = std::make_unique<LocalNotifications>(GetEngine().DataDir() / "notifications.json",
                                                    LocalNotifications::DesktopDisplay());
    if (!_service->HasUserAuthorizedPermission(Permission)) {
        _service->RequestUserPermission(Permission);
    }
    _service->RegisterNotificationChannel(
        {ChannelId, "Default Channel", "Generic notifications", 3});
}

void NativeNotificationController::SendNotification(const std::string& tittle,
                                                    const std::string& text,
                                                    engine::Ticks fireTime) {
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    // Without a preference store the reminder still goes out; with one, only the value 0 blocks
    // it.
    if (_service == nullptr || (prefs != nullptr && prefs->GetInt("notify", 1) == 0)) {
        return;
    }
    _service->SendNotificationWithExplicitID(ChannelId, NotificationID, tittle, text, fireTime);
}

void NativeNotificationController::ClearNotification() {
    if (_service != nullptr) {
        _service->CancelNotification(NotificationID);
    }
}

void NativeNotificationController::Update() {
    if (_service != nullptr) {
        _service->Poll(GetEngine().GetClock().UtcNow());
    }
}

}  // namespace talebound
