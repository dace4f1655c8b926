/*
 * Registers the stat row, stats screen and end screen with the prefab loader, pairing each type
 * name with a reader that copies prefab fields into the component.
 */
#include "game/narrative/screens/ScreenComponents.h"

#include "engine/ui/PrefabLoader.h"
#include "game/narrative/screens/EndScreen.h"
#include "game/narrative/screens/StatHandler.h"
#include "game/narrative/screens/StatsScreen.h"

namespace talebound {
namespace {

using engine::ui::FieldReader;

// Shared by both screens, so a field added here is read for EndScreen too. The heroine is not a
// prefab field; she is set from code.
void ReadStatsScreen(StatsScreen& s, FieldReader& f) {
    f.Ref("baseStats", s.baseStats);
    f.String("statHandlerPrefab", s.statHandlerPrefab);
    f.Ref("closeButton", s.closeButton);
    f.Ref("background", s.background);
}

}  // namespace

// The quoted type and field names are what prefab data has to use, so renaming one here means
// changing the prefabs as well.
void RegisterScreenComponents(engine::ui::PrefabLoader& loader) {
    loader.Register<StatHandler>("StatHandler", [](StatHandler& c, FieldReader& f) {
        f.Ref("statName", c.statName);
        f.Ref("statValue", c.statValue);
    });
    loader.Register<StatsScreen>("StatsScreen", ReadStatsScreen);
    loader.Register<EndScreen>("EndScreen", [](EndScreen& c, FieldReader& f) {
        ReadStatsScreen(c, f);
        f.Int("diamondsForComplete", c.diamondsForComplete);
        f.Int("diamondsForReward", c.diamondsForReward);
        f.Ref("baseDiamondsInfo", c.baseDiamondsInfo);
        f.Ref("diamondsCount", c.diamondsCount);
        f.Ref("adsButton", c.adsButton);
        f.Ref("backgroundImage", c.backgroundImage);
        f.Ref("chapterTitle", c.chapterTitle);
    });
}

}  // namespace talebound
