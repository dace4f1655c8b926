/*
 * Teaches a prefab loader to create the shell's components from the type names that prefabs carry.
 * A registration pairs such a name with a C++ type and, where the prefab has values to give, with
 * a function that copies its named fields into the public members of the component. A single call
 * registers the neighbouring groups (localisation, menu, rewards, settings, sign-in) first and the
 * shell's own types after them. The readers only fill in data: starting the components is left to
 * their own methods, such as the Init of UIController.
 */
#include "game/core/shell/ShellPrefabTypes.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/PrefabLoader.h"
#include "game/analytics/AdjustEventSender.h"
#include "game/analytics/AnalyticsTimerService.h"
#include "game/analytics/NativeNotificationController.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/LogoLoad.h"
#include "game/core/shell/StoryTransitionScreen.h"
#include "game/core/shell/UIController.h"
#include "game/data/FirebaseController.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuPrefabTypes.h"
#include "game/monetization/MaxSDKController.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/RewardsPrefabTypes.h"
#include "game/ui/localization/LocalizationPrefabTypes.h"
#include "game/ui/settings/SettingsPrefabTypes.h"
#include "game/ui/signin/SignInPrefabTypes.h"

namespace talebound {

void RegisterShellPrefabTypes(engine::ui::PrefabLoader& loader) {
    RegisterLocalizationPrefabTypes(loader);
    RegisterMenuPrefabTypes(loader);
    RegisterRewardsPrefabTypes(loader);
    RegisterSettingsPrefabTypes(loader);
    RegisterSignInPrefabTypes(loader);
    // One name stands for the whole group below: when the loader already knows "GameManager", the
    // remaining registrations are skipped, so a second call on the same loader does not repeat
    // them. The five calls above come before this test and run every time.
    if (loader.IsRegistered("GameManager")) {
        return;
    }
    loader.Register<GameManager>("GameManager", [](GameManager& g, engine::ui::FieldReader& f) {
        f.String("menuMusic", g.menuMusic);
        f.Bool("showDebug", g.showDebug);
        // The reader delivers plain text, while the members are asset references, so both values
        // pass through local strings and are wrapped afterwards.
        std::string en, ru;
        f.String("storiesAssetEN", en);
        f.String("storiesAssetRU", ru);
        g.storiesAssetEN = engine::AssetReference(en);
        g.storiesAssetRU = engine::AssetReference(ru);
        f.Ref("uIController", g.uIController);
        f.Ref("firebaseController", g.firebaseController);
        f.Ref("maxSDKController", g.maxSDKController);
        f.Ref("notificationController", g.notificationController);
        f.Ref("dailyRewardController", g.dailyRewardController);
        f.Ref("analyticsTimer", g.analyticsTimer);
        f.Ref("analyticsSender", g.analyticsSender);
        f.StringList("loadingPhrases", g.loadingPhrases);
        f.Float("phraseChangeTime", g.phraseChangeTime);
    });
    loader.Register<UIController>("UIController", [](UIController& u, engine::ui::FieldReader& f) {
        f.Ref("transitionLogo", u.transitionLogo);
        f.Ref("baseUI", u.baseUI);
        f.Ref("mainBackground", u.mainBackground);
        f.Ref("storyTransitionScreen", u.storyTransitionScreen);
        f.Ref("mainMenu", u.mainMenu);
        f.Bool("signInPromptOnFirstStart", u.signInPromptOnFirstStart);
        // The prefab holds a string from which the settings are loaded, not the settings
        // themselves. An empty string keeps the default settings of the component. A failed load
        // keeps them as well, but is reported against this field.
        std::string settings;
        f.String("transitionSettings", settings);
        if (!settings.empty()) {
            auto loaded = engine::ui::TransitionSettings::Load(settings);
            if (loaded.Ok()) {
                u.transitionSettings = loaded.Value();
            } else {
                f.Fail("transitionSettings", loaded.Message());
            }
        }
    });
    // LogoLoad tests these handles before it draws through them, so a bar without its percentage
    // text, for example, still fills.
    loader.Register<LogoLoad>("LogoLoad", [](LogoLoad& l, engine::ui::FieldReader& f) {
        f.Ref("baseFilling", l.baseFilling);
        f.Ref("fill", l.fill);
        f.Ref("loading", l.loading);
    });
    // The screen's bannerHeight is a function and so is no prefab field; until code assigns it,
    // Update works with a height of 0.
    loader.Register<StoryTransitionScreen>(
        "StoryTransitionScreen", [](StoryTransitionScreen& s, engine::ui::FieldReader& f) {
            f.Ref("baseContent", s.baseContent);
            f.Ref("background1", s.background1);
            f.Ref("background2", s.background2);
            f.Ref("storyName", s.storyName);
            f.Ref("chapterName", s.chapterName);
            f.Ref("loadingProgress", s.loadingProgress);
        });
    // Registered without a reader: a prefab can hold this component, but no field of it is filled
    // from here.
    loader.Register<FirebaseController>("FirebaseController");
    loader.Register<MaxSDKController>("MaxSDKController",
                                      [](MaxSDKController& m, engine::ui::FieldReader& f) {
                                          f.Ref("interstitials", m.interstitials);
                                          f.Ref("rewards", m.rewards);
                                          f.Ref("banner", m.banner);
                                          f.String("SDK_key", m.SDK_key);
                                      });
    loader.Register<NativeNotificationController>("NativeNotificationController");
    // The registered name leaves out the namespace, so prefabs refer to these two types by the
    // bare class name.
    loader.Register<Nivrel::Analytics::AnalyticsTimerService>("AnalyticsTimerService");
    loader.Register<Nivrel::Analytics::AdjustEventSender>("AdjustEventSender");
    // The ids of both platforms are read on every platform; choosing between them is not done
    // here.
    loader.Register<GameReward>("GameReward", [](GameReward& r, engine::ui::FieldReader& f) {
        f.String("AndroidAdUnitId", r.AndroidAdUnitId);
        f.String("IOSAdUnitId", r.IOSAdUnitId);
    });
    loader.Register<GameInterstitials>("GameInterstitials",
                                       [](GameInterstitials& i, engine::ui::FieldReader& f) {
                                           f.String("adUnitId", i.adUnitId);
                                           f.Int("interstitialsInterval", i.interstitialsInterval);
                                       });
    loader.Register<Banner>("Banner", [](Banner& b, engine::ui::FieldReader& f) {
        f.String("AndroidAdUnitId", b.AndroidAdUnitId);
        f.String("IOSAdUnitId", b.IOSAdUnitId);
    });
}

}  // namespace talebound
