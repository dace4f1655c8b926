#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs use SignInWindow ("errorMessage", "email", "password", "signInButton",
// "registrationButton", "closeButton"). Registering twice is harmless.
void RegisterSignInPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
