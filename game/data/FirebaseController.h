#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "game/data/AuthController.h"
#include "game/data/DBController.h"

namespace talebound {

// The scene object that owns the account controller and the database controller for the whole
// run. It finds the cloud services and the preference store among the engine's services; without
// cloud services the player plays autonomic only.
class FirebaseController : public engine::Component {
public:
    ~FirebaseController() override;

    // Keeps the object alive across scene loads, then creates Auth and DataBase.
    void Init();

    std::unique_ptr<AuthController> Auth;
    std::unique_ptr<DBController> DataBase;

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<engine::PreferenceStore> _ownPreferences;  // only when the engine provides none
};

}  // namespace talebound
