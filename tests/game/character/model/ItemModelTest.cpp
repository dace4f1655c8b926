/*
 * Checks the item model on its own, without a scene: how entries form their identifiers, when they
 * count as created, how a skin picks the picture for an emotion, and how a collection lists and
 * filters what it holds. Small helpers build skins and reduce entry lists to identifiers, so most
 * expectations compare plain strings. The skin tests also read what the lookup logs, which needs
 * the static capture of engine::Log to be running before the lookup and stopped at the end. The
 * collection tests share one fixture in which the same dress is stored twice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/character/model/ItemCollection.h"

namespace {

using talebound::CharacterEmotion;
using talebound::CharacterSkinSetting;
using talebound::EmotionType;
using talebound::ISelectableInfo;
using talebound::ItemCollection;
using talebound::ItemInfo;
using talebound::ItemType;
using talebound::SelectableItemType;

// Keeps the order and any repeats, so comparing the result also checks the order and shows a
// duplicate. Entries are dereferenced unchecked, so the list must hold no null pointers.
std::vector<std::string> Ids(const std::vector<const ISelectableInfo*>& entries) {
    std::vector<std::string> ids;
    ids.reserve(entries.size());
    for (const auto* entry : entries) {
        ids.push_back(entry->GetID());
    }
    return ids;
}

CharacterSkinSetting Skin(std::string id, std::vector<CharacterEmotion> emotions) {
    CharacterSkinSetting skin;
    // The name is joined before the identifier is moved away on the next line; the other way round
    // it would be built from a moved-from string.
    skin.skinName = "Skin " + id;
    skin.skinID = std::move(id);
    skin.emotions = std::move(emotions);
    return skin;
}

TEST(ItemInfoTest, IdentifiersNameTheTypeAndCreatedNeedsSpriteAndIdentifier) {
    struct Case {
        ItemInfo item;
        std::string id;
        bool created;
        SelectableItemType kind;
    };
    // An identifier is "item_", the type's name, "_" and the raw identifier, so Dress and "12"
    // give item_Dress_12. An empty raw identifier leaves the last underscore standing, and a
    // missing sprite changes the created flag but not the identifier.
    const std::vector<Case> cases = {
        {ItemInfo("Coat", ItemType::Dress, "12", 30, "coat.svg"), "item_Dress_12", true,
         SelectableItemType::Dress},
        {ItemInfo("Gloss", ItemType::Makeup, "g", 0, "g.svg"), "item_Makeup_g", true,
         SelectableItemType::Makeup},
        {ItemInfo("Braid", ItemType::Hair, "b", -5, ""), "item_Hair_b", false,
         SelectableItemType::Hair},
        // A sprite without an identifier is an unfinished entry.
        {ItemInfo("Draft", ItemType::Dress, "", 0, "draft.svg"), "item_Dress_", false,
         SelectableItemType::Dress},
        {ItemInfo::Empty(), "item_Makeup_", false, SelectableItemType::Makeup},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item.GetID(), c.id);
        EXPECT_EQ(c.item.GetIsCreated(), c.created) << c.id;
        EXPECT_EQ(c.item.GetItemType(), c.kind) << c.id;
    }
    // The empty entry has a real type, Makeup, so its type does not tell it from an item; its
    // created flag does.
    EXPECT_EQ(ItemInfo::Empty().GetName(), "None");
    EXPECT_EQ(ItemInfo::Empty().Price(), 0);
}

TEST(ItemInfoTest, EqualityIgnoresThePriceOnly) {
    // The first comparison changes the price alone, 30 against 99, and the two stay equal. Each of
    // the others changes one other field and must break the equality.
    ItemInfo coat("Coat", ItemType::Dress, "12", 30, "coat.svg");
    EXPECT_EQ(coat, ItemInfo("Coat", ItemType::Dress, "12", 99, "coat.svg"));
    EXPECT_NE(coat, ItemInfo("Coat", ItemType::Hair, "12", 30, "coat.svg"));
    EXPECT_NE(coat, ItemInfo("Cape", ItemType::Dress, "12", 30, "coat.svg"));
    EXPECT_NE(coat, ItemInfo("Coat", ItemType::Dress, "13", 30, "coat.svg"));
    EXPECT_NE(coat, ItemInfo("Coat", ItemType::Dress, "12", 30, "other.svg"));
}

TEST(CharacterSkinSettingTest, FindsPicturesByKindOrIdentifierAndFallsBackToTheFirst) {
    engine::Log::StartCapture();
    // The fields are kind, sprite, identifier, hideItems and hideHair. The Smile entry sets both
    // flags but has no sprite, and the second Sad entry would surface if the last match won
    // instead of the first.
    auto skin = Skin("mira", {{EmotionType::Normal, "normal.svg", "", false, false},
                              {EmotionType::Sad, "sad.svg", "", true, false},
                              {EmotionType::Custom, "soaked.svg", "soaked", true, true},
                              {EmotionType::Smile, "", "", true, true},
                              {EmotionType::Sad, "sad2.svg", "", false, true}});
    EXPECT_EQ(skin.GetID(), "skin_mira");
    EXPECT_TRUE(skin.GetIsCreated());
    EXPECT_EQ(skin.GetItemType(), SelectableItemType::Skin);

    // For a lookup by identifier, asked is that identifier and kind is ignored. Otherwise kind is
    // looked up and asked is its name as the log writes it.
    struct Case {
        std::string asked;
        bool byId;
        EmotionType kind;
        std::string picture;
        bool hideItems;
        bool hideHair;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"Sad", false, EmotionType::Sad, "sad.svg", true, false, false},  // the first of its kind
        {"soaked", true, EmotionType::Normal, "soaked.svg", true, true, false},
        {"Smile", false, EmotionType::Smile, "normal.svg", false, false, true},  // no picture
        {"Young", false, EmotionType::Young, "normal.svg", false, false, true},  // none such
        {"drenched", true, EmotionType::Normal, "normal.svg", false, false, true},
        {"Soaked", true, EmotionType::Normal, "normal.svg", false, false, true},  // exact case
    };
    for (const auto& c : cases) {
        // A capture is already running here, begun before the loop or by the previous case, so it
        // is stopped before a new one starts.
        engine::Log::StopCapture();
        engine::Log::StartCapture();
        // Both flags go in as the opposite of what is expected, so a lookup that leaves them
        // untouched fails. For Smile they go in as true and must come back false, although the
        // blank Smile entry sets both.
        bool hideItems = !c.hideItems;
        bool hideHair = !c.hideHair;
        std::string picture = c.byId ? skin.GetSkin(c.asked, hideItems, hideHair)
                                     : skin.GetSkin(c.kind, hideItems, hideHair);
        EXPECT_EQ(picture, c.picture) << c.asked;
        EXPECT_EQ(hideItems, c.hideItems) << c.asked;
        EXPECT_EQ(hideHair, c.hideHair) << c.asked;
        // The message names the skin by its name, not its identifier. Searching for a part of the
        // log lets other captured text stand around it.
        std::string line = "Не задана эмоция " + c.asked + " на Skin mira";
        EXPECT_EQ(engine::Log::Captured().find(line) != std::string::npos, c.logged) << c.asked;
    }
    engine::Log::StopCapture();
}

TEST(CharacterSkinSettingTest, ASkinWithoutAFirstPictureOrAnyPictureGivesNone) {
    engine::Log::StartCapture();
    bool hideItems = true;
    bool hideHair = true;
    // The fallback looks at the first entry and no further: sad.svg is not used, the picture is an
    // empty string, and both flags come back false although the blank entry sets them.
    auto blankFirst = Skin("a", {{EmotionType::Normal, "", "", true, true},
                                 {EmotionType::Sad, "sad.svg", "", false, false}});
    EXPECT_EQ(blankFirst.GetSkin(EmotionType::Young, hideItems, hideHair), "");
    EXPECT_FALSE(hideItems);
    EXPECT_FALSE(hideHair);
    auto empty = Skin("b", {});
    // With no emotions there is no first entry to fall back to, and the lookup must still return
    // an empty string.
    EXPECT_FALSE(empty.GetIsCreated());
    EXPECT_EQ(empty.GetSkin(EmotionType::Normal, hideItems, hideHair), "");
    engine::Log::StopCapture();
}

class ItemCollectionTest : public ::testing::Test {
protected:
    // The two hair entries have other types between them, so a filter by type must gather them
    // from across the list. The coats differ in price alone and therefore compare equal.
    ItemCollection collection{
        {Skin("mira", {{EmotionType::Normal, "m.svg", "", false, false}}),
         Skin("ada", {{EmotionType::Normal, "a.svg", "", false, false}})},
        {ItemInfo("Braid", ItemType::Hair, "braid", 0, "braid.svg"),
         ItemInfo("Coat", ItemType::Dress, "coat", 10, "coat.svg"),
         ItemInfo("Coat", ItemType::Dress, "coat", 99, "coat.svg"),  // the same entry again
         ItemInfo("Gloss", ItemType::Makeup, "gloss", 0, "gloss.svg"),
         ItemInfo("Bun", ItemType::Hair, "bun", 5, "bun.svg")}};
};

TEST_F(ItemCollectionTest, AllItemsListsSkinsThenItemsAndARepeatedEntryOnce) {
    EXPECT_EQ(Ids(collection.AllItems()),
              (std::vector<std::string>{"skin_mira", "skin_ada", "item_Hair_braid",
                                        "item_Dress_coat", "item_Makeup_gloss", "item_Hair_bun"}));
    // Two skins and the braid come first, so the coat is at index 3.
    const auto* coat = dynamic_cast<const ItemInfo*>(collection.AllItems()[3]);
    ASSERT_NE(coat, nullptr);
    EXPECT_EQ(coat->Price(), 10);  // the first of the two copies
    // The snapshot holds the five items as given, both coats included and the skins left out,
    // while AllItems lists two skins and four items.
    EXPECT_EQ(collection.CollectionSnapshot().size(), 5u);
}

TEST_F(ItemCollectionTest, LookupsKeepTheCollectionsOrder) {
    struct Case {
        std::vector<std::string> asked;
        std::vector<std::string> found;
    };
    // The asked order has no effect: bun before ada returns ada first, as skins precede items. A
    // coat asked for twice comes back once, and unknown or empty identifiers are dropped without a
    // placeholder.
    const std::vector<Case> cases = {
        {{"item_Hair_bun", "skin_ada"}, {"skin_ada", "item_Hair_bun"}},
        {{"item_Dress_coat", "item_Dress_coat", "item_Hair_gone", "skin_mira"},
         {"skin_mira", "item_Dress_coat"}},
        {{"skin_nobody", ""}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ids(collection.GetItemsByID(c.asked)), c.found);
    }
    EXPECT_EQ(Ids(collection.GetItemsByType(SelectableItemType::Hair)),
              (std::vector<std::string>{"item_Hair_braid", "item_Hair_bun"}));
    EXPECT_EQ(Ids(collection.GetItemsByType(SelectableItemType::Skin)),
              (std::vector<std::string>{"skin_mira", "skin_ada"}));
    // Two coats are stored, so the filter by type drops the repeated one as well.
    EXPECT_EQ(Ids(collection.GetItemsByType(SelectableItemType::Dress)),
              (std::vector<std::string>{"item_Dress_coat"}));
}

}  // namespace
