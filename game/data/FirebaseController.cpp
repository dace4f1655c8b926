/*
 * Wires the account and database controllers to the engine's services when Init runs. Missing or
 * disabled cloud services leave both service pointers null, and the controllers are still created
 * with them. A missing preference store is replaced by an in-memory one owned here.
 */
#include "game/data/FirebaseController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "services/clouddb/CloudServices.h"

namespace talebound {

FirebaseController::~FirebaseController() {
    // DataBase was handed references to Auth and to the preference store, so it is destroyed
    // before either of them.
    DataBase.reset();
    Auth.reset();
}

void FirebaseController::Init() {
    GetNode().SetSurvivesSceneLoad(true);
    GetNode().SetActive(true);
    auto& engine = GetEngine();
    std::shared_ptr<services::AuthService> auth;
    std::shared_ptr<services::RealtimeDatabase> database;
    if (auto* cloud = engine.Find<services::CloudServices>(); cloud && cloud->Enabled()) {
        auth = cloud->auth;
        database = cloud->database;
    }
    auto* preferences = engine.Find<engine::PreferenceStore>();
    if (preferences == nullptr) {
        engine::Log::Error(
            "[Firebase] No preference store: progress of this run is kept in memory only");
        auto store = engine::PreferenceStore::OpenInMemory();
        _ownPreferences = std::move(store).Value();
        preferences = _ownPreferences.get();
    }
    Auth = std::make_unique<AuthController>(*this, auth);
    DataBase = std::make_unique<DBController>(*this, *Auth, database, *preferences);
}

void FirebaseController::OnDestroy() {
    // Auth is null until Init has run.
    if (Auth) {
        Auth->Detach();
    }
}

}  // namespace talebound
