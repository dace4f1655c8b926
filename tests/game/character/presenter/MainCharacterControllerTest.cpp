/*
 * Builds the heroine from her prefab in a test engine and checks how her skin, emotion, worn items
 * and fades reach the images that are drawn. The fixture instantiates the prefab, takes the
 * MainCharacterController from it and binds it to a Character; the tests then drive the controller
 * and read sprites and alphas back from its parts. Skins are passed as pointers into the fixture's
 * collection, and the tests compare those addresses. Fades need engine time, so time or frames are
 * stepped between a change and the value expected in the middle or at the end of it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/character/model/ItemCollection.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/character/presenter/PresenterComponents.h"
#include "tests/support/EngineHarness.h"

namespace talebound {
namespace {

CharacterEmotion Emotion(EmotionType type, std::string sprite, std::string id = {},
                         bool hideItems = false, bool hideHair = false) {
    CharacterEmotion emotion;
    emotion.emotion = type;
    emotion.sprite = std::move(sprite);
    emotion.emotionID = std::move(id);
    emotion.hideItems = hideItems;
    emotion.hideHair = hideHair;
    return emotion;
}

CharacterSkinSetting Skin(std::string id, const std::string& prefix) {
    CharacterSkinSetting skin;
    skin.skinName = "Skin " + id;
    skin.skinID = std::move(id);
    // The prefix shows in a sprite name which skin it came from, as in b_wink.svg for skin b. The
    // Sad picture is the only one here that hides items, and it leaves the hair alone.
    skin.emotions = {Emotion(EmotionType::Normal, prefix + "normal.svg"),
                     Emotion(EmotionType::Smile, prefix + "smile.svg"),
                     Emotion(EmotionType::Custom, prefix + "wink.svg", "wink"),
                     Emotion(EmotionType::Sad, prefix + "bath.svg", "", true, false)};
    return skin;
}

// The heroine as the stage shows her, built from her prefab.
class HeroinePresenter : public testing_support::EngineTest {
protected:
    // The tests reach items by index, so their order counts: 0 is the makeup, 1 the blue dress, 2
    // the red dress and 3 the braid.
    HeroinePresenter()
        : collection({Skin("a", "a_"), Skin("b", "b_")},
                     {ItemInfo("Freckles", ItemType::Makeup, "1", 0, "makeup1.svg"),
                      ItemInfo("Blue dress", ItemType::Dress, "1", 0, "dress1.svg"),
                      ItemInfo("Red dress", ItemType::Dress, "2", 5, "dress2.svg"),
                      ItemInfo("Braid", ItemType::Hair, "1", 0, "hair1.svg")}) {
        harness.InstallStandardServices();
        engine::ui::UiSystem::Install(engine());
        // The presenter components are registered with the loader before it instantiates the
        // prefab that the controller is taken from.
        RegisterPresenterComponents(engine::ui::PrefabLoader::Of(engine()));
        engine::Node& canvas = engine().CreateRoot("Canvas");
        auto built =
            engine::ui::PrefabLoader::Of(engine()).Instantiate("ui/story/Heroine.json", canvas);
        // Fatal assertions cannot be used in a constructor, so a failed build is reported through
        // EXPECT together with the loader's message.
        EXPECT_TRUE(built.Ok()) << built.Message();
        heroine = (*built)->GetComponent<MainCharacterController>();
        Advance(0.04);
        heroine->Init(character, {});
    }
    const ItemInfo& Item(size_t index) const { return collection.CollectionSnapshot()[index]; }
    // Returns a reference into the collection, so &SkinAt(0) is the same address on each call and
    // can be compared with heroine->Skin().
    const CharacterSkinSetting& SkinAt(size_t index) const {
        return collection.CharacterSkins()[index];
    }
    // Reads the sprite on the slot's image, not the item the slot holds, so a hidden item shows up
    // as the empty sprite. "(no layer)" sets a missing slot apart from one whose sprite is an
    // empty string.
    std::string Layer(ItemType type) const {
        for (const auto& slot : heroine->itemSlots) {
            if (slot->SlotType() == type) {
                return slot->image->sprite;
            }
        }
        return "(no layer)";
    }

    ItemCollection collection;
    // The controller keeps the address of this object, so it is a member that lasts as long as the
    // test. Its initialiser runs before the constructor body, which passes it to Init.
    engine::flow::Character character = [] {
        engine::flow::Character made;
        made.id = "heroine";
        made.nameText = "Mira";
        return made;
    }();
    MainCharacterController* heroine = nullptr;
};

TEST_F(HeroinePresenter, BecomesTheCharactersPortraitAndWearsTheGivenSet) {
    // The binding goes both ways: the controller points to the character, and the character's
    // state points back to the heroine's node and portrait image.
    EXPECT_EQ(heroine->Character(), &character);
    EXPECT_EQ(character.state.holder.Get(), &heroine->GetNode());
    EXPECT_EQ(character.state.portraitImage.Get(), &heroine->portraitImage->GetNode());

    // One list carries skin and items mixed, and each finds its place by kind. No makeup is given,
    // so that layer is present but empty.
    heroine->SetItems(std::vector<const ISelectableInfo*>{&Item(1), &SkinAt(0), &Item(3)});
    EXPECT_EQ(heroine->Skin(), &SkinAt(0));
    EXPECT_EQ(heroine->skinController->image->sprite, "a_normal.svg");
    EXPECT_EQ(heroine->backgroundImage->sprite, "a_normal.svg");
    EXPECT_EQ(Layer(ItemType::Dress), "dress1.svg");
    EXPECT_EQ(Layer(ItemType::Hair), "hair1.svg");
    EXPECT_EQ(Layer(ItemType::Makeup), "");
}

// Both faces at part alpha let the scene behind show through the heroine: the old face stays
// opaque under the new one until the new one is in.
TEST_F(HeroinePresenter, AChangeOfEmotionFadesTheNewFaceInOverTheOld) {
    // The first skin is not faded in: no time passes before the face is expected at full alpha.
    heroine->SetSkin(&SkinAt(0));
    engine::ui::Image& face = *heroine->skinController->image;
    engine::ui::Image& before = *heroine->previousSkinImage;
    EXPECT_FLOAT_EQ(face.color.a, 1);
    EXPECT_FLOAT_EQ(before.color.a, 0) << "nothing under the face while it stays";

    heroine->SetEmotion(EmotionType::Smile);
    EXPECT_EQ(face.sprite, "a_smile.svg");
    EXPECT_EQ(before.sprite, "a_normal.svg");
    // Three frames land somewhere inside the fade. The wide bounds, 0.1 to 0.9, avoid tying the
    // test to one exact step.
    harness.Frames(3);
    EXPECT_GT(face.color.a, 0.1f);
    EXPECT_LT(face.color.a, 0.9f);
    EXPECT_FLOAT_EQ(before.color.a, 1) << "the old face is opaque under the new";
    Advance(heroine->emotionFadeSeconds);
    EXPECT_FLOAT_EQ(face.color.a, 1);
    EXPECT_FLOAT_EQ(before.color.a, 0);

    // A change during a fade starts from the face shown now; the same emotion fades nothing.
    heroine->SetEmotion("wink");
    harness.Frames(2);
    heroine->SetEmotion(EmotionType::Normal);
    // The wink had only begun to fade in, yet it is the face placed underneath, at full alpha,
    // rather than the smile that was last shown completely.
    EXPECT_EQ(before.sprite, "a_wink.svg");
    EXPECT_FLOAT_EQ(before.color.a, 1);
    Advance(heroine->emotionFadeSeconds + 0.1);
    // Normal is shown already and no time passes before the check, so a fade started again would
    // leave the face below full alpha.
    heroine->SetEmotion(EmotionType::Normal);
    EXPECT_FLOAT_EQ(face.color.a, 1);
    EXPECT_FLOAT_EQ(before.color.a, 0);

    // Without a fade time the face changes at once.
    heroine->emotionFadeSeconds = 0;
    heroine->SetEmotion(EmotionType::Smile);
    EXPECT_FLOAT_EQ(face.color.a, 1);
    EXPECT_FLOAT_EQ(before.color.a, 0);
}

TEST_F(HeroinePresenter, EmotionsAndSkinsChangeOnlyWhenTheyDiffer) {
    heroine->SetSkin(&SkinAt(0));
    auto& skin = *heroine->skinController;
    // A reload of the same picture would leave the sprite unchanged, so the number of loads is
    // compared with this baseline instead.
    int loads = skin.PictureLoads();
    heroine->SetEmotion(EmotionType::Normal);
    EXPECT_EQ(skin.PictureLoads(), loads) << "the emotion shown already";
    heroine->SetEmotion(EmotionType::Smile);
    heroine->SetEmotion(EmotionType::Smile);
    EXPECT_EQ(skin.PictureLoads(), loads + 1);
    EXPECT_EQ(skin.image->sprite, "a_smile.svg");

    // Another skin object with the same identifier is no change.
    CharacterSkinSetting sameId = Skin("a", "other_");
    heroine->SetSkin(&sameId);
    // The identifier decides, not the address. The pointer still leads into the collection and not
    // to the local skin with the other_ pictures.
    EXPECT_EQ(heroine->Skin(), &SkinAt(0));

    // A custom emotion survives a change of skin.
    heroine->SetEmotion(std::string("wink"));
    EXPECT_EQ(skin.image->sprite, "a_wink.svg");
    heroine->SetSkin(&SkinAt(1));
    // The remembered identifier is looked up again in the new skin, turning a_wink.svg into
    // b_wink.svg. The kind Custom alone would not tell one custom picture from another.
    EXPECT_EQ(skin.image->sprite, "b_wink.svg");
    EXPECT_EQ(skin.LastEmotionType(), EmotionType::Custom);
    heroine->SetEmotion(std::string("wink"));
    EXPECT_EQ(skin.image->sprite, "b_wink.svg");
}

TEST_F(HeroinePresenter, ItemsGoOnTheirLayerAndDefaultsNeverReplaceWornOnes) {
    heroine->SetSkin(&SkinAt(0));
    // Both are dresses: Item(1) fills the empty slot, and Item(2) then finds it taken.
    heroine->SetDefaultItems({Item(1), Item(2)});
    EXPECT_EQ(Layer(ItemType::Dress), "dress1.svg") << "the first default of a type wins";
    heroine->SetDefaultItems({Item(2)});
    EXPECT_EQ(Layer(ItemType::Dress), "dress1.svg");
    EXPECT_TRUE(heroine->HasItemOfType(ItemType::Dress));
    EXPECT_FALSE(heroine->HasItemOfType(ItemType::Makeup));

    heroine->SetItem(Item(0));
    heroine->SetItem(ItemInfo::Empty());
    EXPECT_EQ(Layer(ItemType::Makeup), "makeup1.svg") << "the empty item is ignored";
    // This item has a sprite and a fitting type; the missing identifier is enough for it to be
    // ignored.
    ItemInfo noId("Ghost", ItemType::Makeup, "", 0, "ghost.svg");
    heroine->SetItem(noId);
    EXPECT_EQ(Layer(ItemType::Makeup), "makeup1.svg");

    // The list follows the layers and ends with the skin, whatever the order of the calls: here
    // the skin was set first and the makeup last.
    auto all = heroine->GetAllSelectedItems();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->GetID(), "item_Makeup_1");
    EXPECT_EQ(all[1]->GetID(), "item_Dress_1");
    EXPECT_EQ(all[2]->GetID(), "skin_a");
}

TEST_F(HeroinePresenter, OnlyADressAndTheSkinAreReportedInThatOrder) {
    heroine->SetSkin(&SkinAt(1));
    heroine->SetItem(Item(2));
    // The empty makeup and hair slots add no entries, so nobody reading the list meets an empty
    // item.
    auto all = heroine->GetAllSelectedItems();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetID(), "item_Dress_2");
    EXPECT_EQ(all[1]->GetID(), "skin_b");
}

TEST_F(HeroinePresenter, AnEmotionThatHidesItemsKeepsTheHair) {
    heroine->SetSkin(&SkinAt(0));
    heroine->SetItems(std::vector<ItemInfo>{Item(0), Item(1), Item(3)});
    // The Sad picture sets hideItems without hideHair. Covered layers get the empty sprite while
    // their items stay worn, so going back to Normal shows the dress again without setting it
    // anew.
    heroine->SetEmotion(EmotionType::Sad);
    EXPECT_EQ(Layer(ItemType::Makeup), heroine->emptySprite);
    EXPECT_EQ(Layer(ItemType::Dress), heroine->emptySprite);
    EXPECT_EQ(Layer(ItemType::Hair), "hair1.svg");
    heroine->SetEmotion(EmotionType::Normal);
    EXPECT_EQ(Layer(ItemType::Dress), "dress1.svg");
}

TEST_F(HeroinePresenter, TheWholePictureFadesWithThePortrait) {
    heroine->ForceFade(0);
    Advance(0.04);
    EXPECT_FLOAT_EQ(heroine->mainMask->alpha, 0);
    heroine->Fade(1, 1.0f);
    // Half of a one-second fade from 0 to 1 gives about 0.5, and the tolerance allows for the size
    // of a frame.
    Advance(0.5);
    EXPECT_NEAR(heroine->mainMask->alpha, 0.5f, 0.05f);
    EXPECT_TRUE(heroine->mainMask->Enabled());
    Advance(0.6);
    EXPECT_FLOAT_EQ(heroine->mainMask->alpha, 1);
    EXPECT_FALSE(heroine->mainMask->Enabled()) << "at full alpha the layers need no composing";
    // A fade that is cut short by a forced one stops where it is told.
    heroine->Fade(0, 1.0f);
    Advance(0.2);
    heroine->ForceFade(0.75f);
    // A whole second more would let the cut-off fade finish, so one still running would have
    // pulled the alpha away from 0.75.
    Advance(1);
    EXPECT_FLOAT_EQ(heroine->PortraitAlpha(), 0.75f);
}

TEST_F(HeroinePresenter, AnItemOfAnotherTypeIsRefusedByItsSlot) {
    ItemSlot* dressSlot = nullptr;
    for (auto& slot : heroine->itemSlots) {
        if (slot->SlotType() == ItemType::Dress) {
            dressSlot = slot.Get();
        }
    }
    ASSERT_NE(dressSlot, nullptr);
    // Item(3) is the braid. It is handed straight to the dress slot, so the slot's own check has
    // to refuse it; the slot stays empty and logs the type it got and the type it needs.
    dressSlot->SetItem(Item(3));
    EXPECT_EQ(dressSlot->GetItemInfo(), ItemInfo::Empty());
    EXPECT_NE(harness.LogText().find("НЕПОДХОДЯЩИЙ ТИП - Hair (нужно Dress)"), std::string::npos);
}

}  // namespace
}  // namespace talebound
