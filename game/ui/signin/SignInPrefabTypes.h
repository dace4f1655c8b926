#pragma once

namespace engine::ui {
class PrefabLoader;
}

namespace talebound {

// Lets prefabs use SignInWindow ("errorMessage", "email", "password", "signInButton",
// "registrationButton", "closeButton"), with the localised and themed widgets it is built from.
// Registering twice is harmless.
void RegisterSignInPrefabTypes(engine::ui::PrefabLoader& loader);

}  // namespace talebound
