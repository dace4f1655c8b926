/*
 * Feeds JSON text to the item collection reader and checks either the collection it builds or the
 * message it refuses with. One well-formed document covers defaults, unfinished entries and a
 * harmless repeat; a table of broken documents then pins down the wording and place of each error.
 * The last test shows how far an item identifier has to be unique.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/character/model/ItemCollectionReader.h"

namespace {

using talebound::EmotionType;
using talebound::ItemType;
using talebound::ReadItemCollection;

// Besides complete entries this holds drafts the reader must accept: an emotion with an empty
// sprite, a skin without emotions, and an item with an empty identifier and neither price nor
// sprite. The coat appears twice with the same sprite but different prices.
const char* Good = R"({
  "format": 1,
  "characterSkins": [
    {"skinName": "Mira", "skinID": "mira", "emotions": [
      {"emotion": "Normal", "sprite": "art/mira/normal.svg"},
      {"emotion": "Custom", "emotionID": "soaked", "sprite": "art/mira/soaked.svg",
       "hideItems": true, "hideHair": true},
      {"emotion": "Sad", "sprite": ""}
    ]},
    {"skinName": "Draft", "skinID": "draft", "emotions": []}
  ],
  "items": [
    {"itemName": "Coat", "itemType": "Dress", "itemID": "coat", "itemPrice": 25,
     "itemSprite": "art/items/coat.svg"},
    {"itemName": "Coat", "itemType": "Dress", "itemID": "coat", "itemPrice": 40,
     "itemSprite": "art/items/coat.svg"},
    {"itemName": "Unfinished", "itemType": "Hair", "itemID": ""}
  ]
})";

TEST(ItemCollectionReaderTest, ReadsSkinsEmotionsAndItemsInOrderWithTheirDefaults) {
    auto read = ReadItemCollection(Good, "stories/x/items.json");
    // An assertion that stops the test, because the value is dereferenced next.
    ASSERT_TRUE(read.Ok()) << read.Message();
    const auto& collection = *read.Value();
    ASSERT_EQ(collection.CharacterSkins().size(), 2u);
    const auto& mira = collection.CharacterSkins()[0];
    EXPECT_EQ(mira.SkinName(), "Mira");
    ASSERT_EQ(mira.emotions.size(), 3u);
    EXPECT_EQ(mira.emotions[1].Emotion(), EmotionType::Custom);
    EXPECT_EQ(mira.emotions[1].EmotionID(), "soaked");
    EXPECT_TRUE(mira.emotions[1].HideItems());
    EXPECT_TRUE(mira.emotions[1].HideHair());
    // A flag left out of the JSON reads as false.
    EXPECT_FALSE(mira.emotions[0].HideItems());
    // The empty sprite is no error; it only leaves the emotion marked as not created.
    EXPECT_FALSE(mira.emotions[2].IsCreated());
    EXPECT_FALSE(collection.CharacterSkins()[1].GetIsCreated());

    // The snapshot keeps both coats, whereas AllItems counts them once: 2 skins + 1 coat + 1
    // unfinished item = 4. Entries that are not created are counted too.
    ASSERT_EQ(collection.CollectionSnapshot().size(), 3u);
    const auto& coat = collection.CollectionSnapshot()[0];
    EXPECT_EQ(coat.Type(), ItemType::Dress);
    EXPECT_EQ(coat.Price(), 25);
    EXPECT_EQ(coat.Sprite(), "art/items/coat.svg");
    const auto& unfinished = collection.CollectionSnapshot()[2];
    EXPECT_EQ(unfinished.Price(), 0);
    EXPECT_FALSE(unfinished.GetIsCreated());
    // Skins, then the items with the repeated coat once.
    EXPECT_EQ(collection.AllItems().size(), 4u);
}

TEST(ItemCollectionReaderTest, AFileThatBreaksTheFormatIsRefusedWithTheFileAndThePlace) {
    // The smallest skin that is accepted. The item cases include it because an empty skin list is
    // an error of its own and would hide the one being tested.
    const std::string skin = R"({"skinName": "M", "skinID": "m", "emotions": []})";
    // Takes the contents of each array without the brackets, so several entries are passed as one
    // string joined by commas.
    auto file = [&](const std::string& skins, const std::string& items) {
        return R"({"format": 1, "characterSkins": [)" + skins + R"(], "items": [)" + items + "]}";
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // Some rows break two rules and so fix the order of the checks: with an empty skin list, the
    // unknown version and the extra member are still what gets reported. The price 3000000000 is
    // whole but above 2147483647, the largest signed 32-bit value. Two Hair items sharing the
    // identifier "c" are refused here because their sprites differ, unlike the repeated coat in
    // the good document.
    const std::vector<Case> cases = {
        {"not json", "items.json: not JSON"},
        {"[1]", "items.json: not a JSON object"},
        {R"({"format": 2, "characterSkins": [], "items": []})", "format: version 2 is not known"},
        {R"({"characterSkins": [], "items": []})", "format: missing"},
        {R"({"format": 1, "items": []})", "characterSkins: missing"},
        {file("", ""), "characterSkins: the heroine needs a skin"},
        {R"({"format": 1, "characterSkins": [], "items": [], "extra": 1})",
         "extra: unknown member"},
        {file(R"({"skinName": "M", "skinID": "m", "emotions": [], "skinId": "x"})", ""),
         "characterSkins[0].skinId: unknown member"},
        {file(R"({"skinName": "M", "skinID": "a:b", "emotions": []})", ""),
         "characterSkins[0].skinID: may not contain"},
        {file(skin + "," + skin, ""), "characterSkins[1].skinID: \"m\" is the identifier"},
        {file(R"({"skinName": "M", "skinID": "m", "emotions": [{"emotion": "Happy"}]})", ""),
         "characterSkins[0].emotions[0].emotion: \"Happy\" is not an emotion"},
        {file(R"({"skinName": "M", "skinID": "m", "emotions": [{"emotion": "Custom"}]})", ""),
         "characterSkins[0].emotions[0].emotionID: a Custom emotion needs"},
        {file(
             R"({"skinName": "M", "skinID": "m", "emotions": [{"emotion": "Sad", "sprite": "../x.svg"}]})",
             ""),
         "characterSkins[0].emotions[0].sprite: \"../x.svg\" is not a file"},
        {file(
             R"({"skinName": "M", "skinID": "m", "emotions": [{"emotion": "Sad", "hideHair": 1}]})",
             ""),
         "characterSkins[0].emotions[0].hideHair: must be true or false"},
        {file(skin, R"({"itemName": "C", "itemType": "Shoes", "itemID": "c"})"),
         "items[0].itemType: \"Shoes\" is not an item type"},
        {file(skin, R"({"itemName": "C", "itemType": "Hair", "itemID": "c", "itemPrice": 2.5})"),
         "items[0].itemPrice: must be a whole number"},
        {file(skin,
              R"({"itemName": "C", "itemType": "Hair", "itemID": "c", "itemPrice": 3000000000})"),
         "items[0].itemPrice: is out of the 32-bit range"},
        {file(skin, R"({"itemName": "C", "itemType": "Hair", "itemID": "a,b"})"),
         "items[0].itemID: may not contain"},
        {file(skin, R"({"itemName": "C", "itemType": "Hair", "itemID": "c", "itemSprite": "a.svg"},
                       {"itemName": "D", "itemType": "Hair", "itemID": "c", "itemSprite": "b.svg"})"),
         "items[1].itemID: \"item_Hair_c\" is the identifier of another item"},
        {file(skin, R"({"itemType": "Hair", "itemID": "c"})"), "items[0].itemName: missing"},
    };
    for (const auto& c : cases) {
        auto read = ReadItemCollection(c.text, "stories/x/items.json");
        // Stops at the first text that is wrongly accepted, since the checks below need an error
        // message.
        ASSERT_FALSE(read.Ok()) << c.text;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix: the path as it was passed in.
        EXPECT_EQ(read.Message().rfind("stories/x/items.json: ", 0), 0u) << read.Message();
        // Only a fragment is looked for, so the rest of a message can be reworded without touching
        // the table.
        EXPECT_NE(read.Message().find(c.error), std::string::npos)
            << "wanted: " << c.error << "\n   got: " << read.Message();
    }
}

// An item's full identifier includes its type, as "item_Hair_c" in the table above shows, so "1"
// as Hair and "1" as Dress do not clash.
TEST(ItemCollectionReaderTest, ItemsOfDifferentTypesMayShareAnIdentifier) {
    auto read = ReadItemCollection(
        R"({"format": 1, "characterSkins": [{"skinName": "M", "skinID": "m", "emotions": []}],
            "items": [{"itemName": "A", "itemType": "Hair", "itemID": "1", "itemSprite": "a.svg"},
                      {"itemName": "B", "itemType": "Dress", "itemID": "1", "itemSprite": "b.svg"}]})",
        "items.json");
    ASSERT_TRUE(read.Ok()) << read.Message();
    // One skin and two separate items; had the items been merged, this would be 2.
    EXPECT_EQ(read.Value()->AllItems().size(), 3u);
}

}  // namespace
