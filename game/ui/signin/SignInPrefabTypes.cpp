/*
 * Teaches a prefab loader to build the sign-in window, after registering the localized and themed
 * types it relies on.
 */
#include "game/ui/signin/SignInPrefabTypes.h"

#include "engine/ui/PrefabLoader.h"
#include "game/ui/localization/LocalizationPrefabTypes.h"
#include "game/ui/signin/SignInWindow.h"
#include "game/ui/themes/ThemePrefabTypes.h"

namespace talebound {

void RegisterSignInPrefabTypes(engine::ui::PrefabLoader& loader) {
    RegisterLocalizationPrefabTypes(loader);
    RegisterThemePrefabTypes(loader);
    // Only the window's own registration is guarded by this check; the two calls above are
    // repeated each time and must allow it.
    if (loader.IsRegistered("SignInWindow")) {
        return;
    }
    loader.Register<SignInWindow>("SignInWindow", [](SignInWindow& w, engine::ui::FieldReader& f) {
        f.Ref("errorMessage", w.errorMessage);
        f.Ref("email", w.email);
        f.Ref("password", w.password);
        f.Ref("signInButton", w.signInButton);
        f.Ref("registrationButton", w.registrationButton);
        f.Ref("closeButton", w.closeButton);
    });
}

}  // namespace talebound
