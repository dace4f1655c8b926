/*
 * Teaches the prefab loader to build the menu's components, giving for each type name a function
 * that copies prefab fields into the new object's members. RegisterMenuPrefabTypes is the entry
 * point and calls RegisterCurrencyPrefabTypes for the counters and reward popups. Types are
 * registered in groups, each behind a check of one type name, so these registrations are not
 * repeated when the function is called again with the same loader. The field names are the
 * contract with the prefab files: renaming one here means renaming it there too.
 */
#include "game/menu/MenuPrefabTypes.h"

#include <string>
#include <vector>

#include "engine/ui/PrefabLoader.h"
#include "game/menu/AddRewardPopup.h"
#include "game/menu/AutoScroller.h"
#include "game/menu/ButtonPunch.h"
#include "game/menu/ClampRewardPopup.h"
#include "game/menu/ContentChanger.h"
#include "game/menu/FeaturedStoryItem.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuCardHandler.h"
#include "game/menu/MenuDiamondHandler.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/menu/StoryUIHandler.h"
#include "game/menu/TestAddDiamonds.h"
#include "game/menu/WatchAd.h"
#include "game/ui/themes/ThemePrefabTypes.h"

namespace talebound {

namespace {

// The lists come as three parallel fields: "scrollGroups" (group names), "scrollRects" and,
// optionally, "scrollSections" (references).
void ReadScrolls(MainMenu& menu, engine::ui::FieldReader& f) {
    std::vector<std::string> groups;
    f.StringList("scrollGroups", groups);
    // Clearing first makes the lists match the prefab exactly, with nothing left from earlier
    // contents.
    menu.scrolls.clear();
    for (const auto& name : groups) {
        auto group = StoryGroupFromName(name);
        if (!group) {
            // The first unknown name ends the reading: the groups before it stay in the menu, but
            // neither reference list is read.
            f.Fail("scrollGroups", "\"" + name + "\" is not a story group");
            return;
        }
        // The rect and the section start empty. MainMenu::Init fills them by position, so the
        // order of the three fields in the prefab must agree: the second rect belongs to the
        // second group.
        menu.scrolls.push_back({*group, {}, {}});
    }
    // References resolve after the whole tree is built, into the lists kept in the menu itself.
    f.RefList("scrollRects", menu.scrollRectRefs);
    // May be shorter than the groups. With two groups and one section, Init leaves the second
    // entry without a section and never tries to hide it.
    f.RefList("scrollSections", menu.scrollSectionRefs);
}

void RegisterCurrencyPrefabTypes(engine::ui::PrefabLoader& loader) {
    // This one name stands for all five types below. They must be registered together: if
    // MenuCardHandler alone were registered elsewhere, the other four would be skipped.
    if (loader.IsRegistered("MenuCardHandler")) {
        return;
    }
    loader.Register<MenuCardHandler>("MenuCardHandler",
                                     [](MenuCardHandler& c, engine::ui::FieldReader& f) {
                                         // MenuCardHandler::Init credits cards and starts the
                                         // period from these two values, so they have to be read
                                         // before it is called. The duration is in seconds.
                                         f.Int("max", c.max);
                                         f.Int("reloadDuration", c.reloadDuration);
                                         f.Ref("diamondsCount", c.diamondsCount);
                                         // The handler switches this text's whole node on and off
                                         // with the period, so anything placed under that node
                                         // disappears at max cards too.
                                         f.Ref("timerText", c.timerText);
                                     });
    loader.Register<MenuDiamondHandler>("MenuDiamondHandler",
                                        [](MenuDiamondHandler& d, engine::ui::FieldReader& f) {
                                            f.Ref("diamondsCount", d.diamondsCount);
                                        });
    // The window MainMenu::ADS_Click opens before an advert; the reward popup registered next is
    // shown after an earned one, and its callback pays the diamonds.
    loader.Register<WatchAd>("WatchAd", [](WatchAd& w, engine::ui::FieldReader& f) {
        f.Ref("closeButton", w.closeButton);
        f.Ref("watchButton", w.watchButton);
    });
    loader.Register<AddRewardPopup>("AddRewardPopup",
                                    [](AddRewardPopup& p, engine::ui::FieldReader& f) {
                                        f.Ref("diamondsCount", p.diamondsCount);
                                        f.Ref("closeButton", p.closeButton);
                                    });
    loader.Register<ClampRewardPopup>("ClampRewardPopup",
                                      [](ClampRewardPopup& p, engine::ui::FieldReader& f) {
                                          f.Ref("tbRewardMessage", p.tbRewardMessage);
                                          f.Ref("tbRewardCount", p.tbRewardCount);
                                          f.Ref("buttonCloseReward", p.buttonCloseReward);
                                          f.Ref("imageReward", p.imageReward);
                                      });
}

}  // namespace

void RegisterMenuPrefabTypes(engine::ui::PrefabLoader& loader) {
    // The page dots are the themes' points.
    RegisterThemePrefabTypes(loader);
    if (!loader.IsRegistered("MainMenu")) {
        // The reader leaves out watchAd, addRewardPopup, sendReminder and showDebug, so these are
        // set in code. Until watchAd is set, ADS_Click does nothing.
        loader.Register<MainMenu>("MainMenu", [](MainMenu& m, engine::ui::FieldReader& f) {
            f.Ref("storyPreviewPage", m.storyPreviewPage);
            // MainMenu::Init builds one tile from this prefab per story and list, and expects a
            // StoryUIHandler on the node the loader returns; otherwise it logs an error and goes
            // on with the next story.
            f.String("storyUIHandlerPrefab", m.storyUIHandlerPrefab);
            f.Ref("adButton", m.adButton);
            f.Ref("baseTimer", m.baseTimer);
            f.Ref("adsText", m.adsText);
            f.Ref("timerText", m.timerText);
            f.Ref("bonusButton", m.bonusButton);
            f.Ref("firstFeaturedItem", m.firstFeaturedItem);
            f.Ref("secondFeaturedItem", m.secondFeaturedItem);
            f.Ref("featuredSection", m.featuredSection);
            // These four names are compared with StoryName() letter by letter, so a difference in
            // case or spacing leaves the card without its story.
            f.String("firstFeaturedNameEN", m.firstFeaturedNameEN);
            f.String("firstFeaturedNameRU", m.firstFeaturedNameRU);
            f.String("secondFeaturedNameEN", m.secondFeaturedNameEN);
            f.String("secondFeaturedNameRU", m.secondFeaturedNameRU);
            // In seconds, and read by RestoreCooldown as well, so a changed value also applies to
            // a cooldown begun before the change.
            f.Int("adsCooldown", m.adsCooldown);
            f.Int("adsReward", m.adsReward);
            // A value of 1 starts the cooldown after every reward; 3 allows three in a row.
            f.Int("maxRewardsInaRow", m.maxRewardsInaRow);
            ReadScrolls(m, f);
        });
    }
    // Has a check of its own, apart from MainMenu's, so either type may already be registered
    // without holding back the other.
    if (!loader.IsRegistered("ButtonPunch")) {
        loader.Register<ButtonPunch>("ButtonPunch", [](ButtonPunch& b, engine::ui::FieldReader& f) {
            f.Float("punch", b.punch);
            f.Float("seconds", b.seconds);
        });
    }
    RegisterCurrencyPrefabTypes(loader);
    // Covers the four types in this block, down to TestAddDiamonds, so they must stay together as
    // the currency types do.
    if (!loader.IsRegistered("FeaturedStoryItem")) {
        loader.Register<FeaturedStoryItem>("FeaturedStoryItem",
                                           [](FeaturedStoryItem& i, engine::ui::FieldReader& f) {
                                               // FeaturedStoryItem subscribes to this button in
                                               // OnEnable, so the reference has to be resolved by
                                               // then for the card to report clicks.
                                               f.Ref("readButton", i.readButton);
                                               f.Ref("header", i.header);
                                               f.Ref("title", i.title);
                                           });
        loader.Register<AutoScroller>("AutoScroller",
                                      [](AutoScroller& a, engine::ui::FieldReader& f) {
                                          f.Ref("simpleScrollSnap", a.simpleScrollSnap);
                                          f.Float("changePageFrequency", a.changePageFrequency);
                                          f.RefList("pageDots", a.pageDots);
                                      });
        loader.Register<ContentChanger>("ContentChanger",
                                        [](ContentChanger& c, engine::ui::FieldReader& f) {
                                            f.String("point", c.point);
                                            f.Ref("pointContainer", c.pointContainer);
                                            f.RefList("contents", c.contents);
                                            f.Int("changeTime", c.changeTime);
                                        });
        // Takes no reader, as its diamond handler is not prefab data: MainMenu::BindDebugDiamonds
        // sets it at run time, to null when debugging is off.
        loader.Register<TestAddDiamonds>("TestAddDiamonds");
    }
    // Must be registered before MainMenu::Init runs, because the tiles built there are looked up
    // by this component.
    if (!loader.IsRegistered("StoryUIHandler")) {
        loader.Register<StoryUIHandler>("StoryUIHandler",
                                        [](StoryUIHandler& t, engine::ui::FieldReader& f) {
                                            f.Ref("storyImage", t.storyImage);
                                            f.Ref("storyName", t.storyName);
                                            f.Ref("clickButton", t.clickButton);
                                            f.Ref("newMarker", t.newMarker);
                                        });
    }
    if (!loader.IsRegistered("StoryPreViewPage")) {
        // All of these are references to other objects of the prefab; the page gets its player
        // data from MainMenu::Init and its story from ShowStoryInfo.
        loader.Register<StoryPreViewPage>("StoryPreViewPage",
                                          [](StoryPreViewPage& p, engine::ui::FieldReader& f) {
                                              f.Ref("background", p.background);
                                              f.Ref("storyName", p.storyName);
                                              f.Ref("storyTitle", p.storyTitle);
                                              f.Ref("storySummary", p.storySummary);
                                              f.Ref("seasonNum", p.seasonNum);
                                              f.Ref("seriaNum", p.seriaNum);
                                              f.Ref("freePlayButton", p.freePlayButton);
                                              f.Ref("cardPlayButton", p.cardPlayButton);
                                              // The key is spelled this way in the member too, and
                                              // a prefab has to use the same spelling to be read.
                                              f.Ref("commingSoonButton", p.commingSoonButton);
                                              f.Ref("storyEndedLabel", p.storyEndedLabel);
                                              f.Ref("anim", p.anim);
                                              f.Ref("restartWindow", p.restartWindow);
                                              f.Ref("openRestartButton", p.openRestartButton);
                                              f.Ref("closeRestartButton", p.closeRestartButton);
                                              f.Ref("closeButton", p.closeButton);
                                              f.Ref("loadingBlock", p.loadingBlock);
                                              f.Ref("storyRestartButton", p.storyRestartButton);
                                              f.Ref("seriesRestartButton", p.seriesRestartButton);
                                              f.Ref("seasonRestartButton", p.seasonRestartButton);
                                          });
    }
}

}  // namespace talebound
