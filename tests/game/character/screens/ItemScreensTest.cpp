/*
 * Plays a short fitting chapter in the story scene and checks the screens where the player picks a
 * skin, selects or buys a dress, and changes the outfit in the wardrobe. The chapter opens the
 * same select screen twice, first for skins and then for the offered entries, and the fixture's
 * helpers wait for an entry to appear before pressing buttons. Results are read from the diamond
 * balance, the heroine's worn items and the store. Balances and owned items are set before the
 * chapter opens, and a restart is played by closing the story and loading a new store.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "engine/render/PlatformEvent.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/UiSystem.h"
#include "game/character/model/CharacterSkinSetting.h"
#include "game/character/screens/ChangeItemScreen.h"
#include "game/character/screens/ItemCardStrip.h"
#include "game/character/screens/SelectItemScreen.h"
#include "game/narrative/commands/ItemCommands.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// The heroine is set up (skins to choose from, a default dress and makeup), then picks a dress.
std::string Chapter(const std::string& offered) {
    // The offered list is spliced in as raw JSON, so it has to be an array such as ["skin_a"]. The
    // closing line "Done." is what tests wait for to know that the chapter has passed both
    // choices.
    return R"({"format": 1, "name": "fitting", "startBlock": "Start",
      "characters": [{"id": "heroine", "name": "Mira"}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "WaitForLoadedCommand"},
        {"type": "InitPersonCommand", "message": "Choose your look",
         "startItemsId": ["item_Dress_1", "item_Makeup_1"]},
        {"type": "SelectItemCommand", "message": "Pick a dress", "startItemsId": [],
         "selectedItemsId": )" +
           offered + R"(},
        {"type": "StoryLoadedCommand"},
        {"type": "Say", "text": "Done."}]}]})";
}
// The first dress needs no buying and the second costs 5 diamonds. The balances in the tests are
// chosen around that price: 4 is one short, 5 is exact, 9 leaves 4 and 12 leaves 7.
const std::string Fitting = Chapter(R"(["item_Dress_1", "item_Dress_2"])");

class ItemScreens : public StorySceneTest {
protected:
    // The modal dialog sits on a stretched root of its own, and the test with too few diamonds
    // counts how often it was opened.
    ItemScreens() {
        dialogs = &engine().CreateRoot("Dialogs");
        dialogs->Rect().Stretch();
        modal = &dialogs->AddComponent<engine::ui::ModalDialog>();
    }
    SelectItemScreen& Select(StoryController& story) { return *Ui(story).SelectItemScreen(); }
    ChangeItemScreen& Wardrobe(StoryController& story) { return *Ui(story).ChangeItemScreen(); }
    // Asks for activity in the whole hierarchy, so a button that is active itself but sits in a
    // closed screen counts as not shown. A null node counts as not shown too.
    bool Shown(engine::Node* node) { return node != nullptr && node->ActiveInHierarchy(); }
    template <typename T>
    bool Shown(const engine::Handle<T>& part) {
        // An unset handle gives false before its node is touched.
        return part && Shown(&part->GetNode());
    }
    std::string Name(const ISelectableInfo* entry) {
        return entry != nullptr ? entry->GetName() : "-";
    }
    // Waits until the select screen is open, showing `name`.
    bool Showing(StoryController& story, const std::string& name) {
        // Both conditions are tested together because one screen serves both choices: being open
        // does not tell whether the skins or the dresses are up. The result is false when the wait
        // runs out.
        return harness.AdvanceUntil([&] {
            return Select(story).GetNode().ActiveInHierarchy() &&
                   Name(Select(story).ShownItem()) == name;
        });
    }
    // Opens the chapter, takes the first skin, and stops at the dress.
    StoryController& AtDresses(int balance) {
        // The balance is set first so that the screen opens with it. The helper ends on the red
        // dress, the one with a price: the blue dress comes up first and the right arrow moves one
        // on, with half a second for the movement to settle.
        diamonds.SetValue(balance);
        StoryController& story = Open(Fitting);
        EXPECT_TRUE(Showing(story, "Skin a"));
        Select(story).selectButton->Press();
        EXPECT_TRUE(Showing(story, "Blue dress"));
        Select(story).rightButton->Press();
        Advance(0.5);
        return story;
    }
    // The fitting played through on skin a and the blue dress, then the wardrobe opened.
    StoryController& InWardrobe() {
        StoryController& story = Open(Fitting);
        EXPECT_TRUE(Showing(story, "Skin a"));
        Select(story).selectButton->Press();
        EXPECT_TRUE(Showing(story, "Blue dress"));
        Select(story).selectButton->Press();
        // Reaching "Done." shows that both choices are finished before the wardrobe is opened.
        EXPECT_TRUE(SayAndTap(story, "Done."));
        Ui(story).ShowChangeItemsScreen();
        return story;
    }
    // The cards of a strip: name, then the price when it has to be bought or a check mark, and a
    // star on the one shown.
    static std::string Cards(const ItemCardStrip& strip) {
        // A dress to be bought and shown now reads "Red dress 5 *", an owned one beside it "Blue
        // dress ✓". Price and check mark are read separately from what is active on the card, so a
        // card showing both by mistake would print both.
        std::string cards;
        for (const auto& card : strip.Cards()) {
            if (!cards.empty()) {
                cards += " | ";
            }
            cards += card->nameText->GetText();
            if (card->pricePill->ActiveSelf()) {
                cards += " " + card->priceText->GetText();
            }
            if (card->ownedMark->ActiveSelf()) {
                cards += " ✓";
            }
            if (card->IsSelected()) {
                cards += " *";
            }
        }
        return cards;
    }
    // A space follows each identifier, so the expected strings end in one. The order is makeup,
    // dress, hair and then the skin, whatever was put on last.
    std::string Worn(StoryController& story) {
        std::string ids;
        for (const ISelectableInfo* entry : Heroine(story).GetAllSelectedItems()) {
            ids += entry->GetID() + " ";
        }
        return ids;
    }

    engine::Node* dialogs = nullptr;
    engine::ui::ModalDialog* modal = nullptr;
};

TEST_F(ItemScreens, SettingUpTheHeroineChoosesASkinOverTheDefaultItems) {
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    EXPECT_EQ(Select(story).messageText->GetText(), "Choose your look");
    EXPECT_TRUE(Shown(Select(story).selectButton));
    EXPECT_FALSE(Shown(Select(story).buyButton)) << "skins are free";
    Select(story).rightButton->Press();
    EXPECT_EQ(Name(Select(story).ShownItem()), "Skin b");
    Select(story).rightButton->Press();
    EXPECT_EQ(Name(Select(story).ShownItem()), "Skin a") << "wraps to the first";
    Select(story).leftButton->Press();
    EXPECT_EQ(Name(Select(story).ShownItem()), "Skin b") << "and back to the last";
    // ShownItem is expected to be right straight after a press; the label is read once the
    // movement has had half a second.
    Advance(0.5);
    EXPECT_EQ(Select(story).itemNameText->GetText(), "Skin b");
    Select(story).selectButton->Press();
    EXPECT_TRUE(Select(story).IsSelectComplete());
    EXPECT_EQ(Worn(story), "item_Makeup_1 item_Dress_1 item_Hair_1 skin_b ");
    // The outfit is in the store right after the press, with no time passing, in the order the
    // heroine reports it. The restart tests rely on it being kept there.
    EXPECT_EQ(store->SelectedItemsID(),
              (std::vector<std::string>{"item_Makeup_1", "item_Dress_1", "item_Hair_1", "skin_b"}));
    EXPECT_TRUE(Showing(story, "Blue dress")) << "then the dress choice";
}

// The story's loading screen stays over a chapter that has started: an item screen opened under it
// took none of the player's taps. It opens once the cover has gone.
TEST_F(ItemScreens, TheItemScreenOpensOnceNothingCoversTheChapter) {
    // An active, stretched root with an image is enough to count as a cover; it needs no loading
    // screen behind it.
    engine::Node& cover = engine().CreateRoot("LoadingCover");
    cover.Rect().Stretch();
    cover.AddComponent<engine::ui::Image>();
    StoryController& story = Open(Fitting);
    // Three seconds give the screen ample time to open if the cover did not hold it back.
    Advance(3);
    EXPECT_TRUE(Ui(story).IsCovered());
    EXPECT_FALSE(Select(story).GetNode().ActiveInHierarchy()) << "not under the cover";

    cover.SetActive(false);
    EXPECT_FALSE(Ui(story).IsCovered());
    ASSERT_TRUE(Showing(story, "Skin a"));
    Select(story).rightButton->Press();
    EXPECT_EQ(Name(Select(story).ShownItem()), "Skin b");
}

// The strip under the heroine has a card per entry in order: the price of what must be bought,
// a check mark on the rest, a star on the entry shown that follows the arrows. A tapped card is
// shown, and buying then buys that entry.
TEST_F(ItemScreens, TheCardStripFollowsTheEntriesAndATappedCardIsTheOneBought) {
    diamonds.SetValue(5);
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    // Both choices use the same screen, so this reference stays good while the cards in the strip
    // are replaced.
    ItemCardStrip& strip = *Select(story).cardStrip;
    EXPECT_EQ(Cards(strip), "Skin a ✓ * | Skin b ✓");
    Select(story).selectButton->Press();
    ASSERT_TRUE(Showing(story, "Blue dress"));
    EXPECT_EQ(Cards(strip), "Blue dress ✓ * | Red dress 5") << "the skins' cards are gone";
    Select(story).rightButton->Press();
    EXPECT_EQ(Cards(strip), "Blue dress ✓ | Red dress 5 *");
    Select(story).rightButton->Press();
    EXPECT_EQ(Cards(strip), "Blue dress ✓ * | Red dress 5");

    strip.Cards()[1]->button->Press();
    EXPECT_EQ(Name(Select(story).ShownItem()), "Red dress");
    EXPECT_EQ(Cards(strip), "Blue dress ✓ | Red dress 5 *");
    // This tap hits the card that is already shown and must leave the selection where it is.
    strip.Cards()[1]->button->Press();
    Advance(0.5);
    EXPECT_EQ(Select(story).itemNameText->GetText(), "Red dress");
    // With two entries a skipped step would wrap round to Red dress, so landing on Blue dress
    // shows that the arrows count from the tapped card.
    Select(story).leftButton->Press();
    EXPECT_EQ(Name(Select(story).ShownItem()), "Blue dress") << "a tapped card did not skip one";
    strip.Cards()[1]->button->Press();
    ASSERT_TRUE(Shown(Select(story).buyButton));
    Select(story).buyButton->Press();
    EXPECT_EQ(diamonds.Value(), 0);
    EXPECT_EQ(Worn(story), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_a ");
    Advance(1);
    EXPECT_TRUE(strip.Cards().empty()) << "the cards go with the screen";
}

// In the wardrobe the strip shows the selected tab's entries, every one of them owned.
TEST_F(ItemScreens, TheWardrobesCardsAreTheSelectedTabsAndATappedCardIsWorn) {
    // The red dress costs 5. Listing it as available makes it owned, which is why the wardrobe
    // offers it with a check mark and no price.
    store->SetAwailableItems({"item_Dress_2"});
    StoryController& story = InWardrobe();
    ChangeItemScreen& wardrobe = Wardrobe(story);
    ItemCardStrip& strip = *wardrobe.cardStrip;
    EXPECT_EQ(Cards(strip), "Skin a ✓ * | Skin b ✓");
    // The groups run skin, hair, dress, makeup, so index 2 is the dress tab.
    wardrobe.ItemGroups()[2]->tabButton->Press();
    EXPECT_EQ(Cards(strip), "Blue dress ✓ * | Red dress ✓") << "the worn dress is marked";
    strip.Cards()[1]->button->Press();
    EXPECT_EQ(Name(wardrobe.SelectedGroup()->GetCurrentItem()), "Red dress");
    EXPECT_EQ(Cards(strip), "Blue dress ✓ | Red dress ✓ *");
    wardrobe.completeButton->Press();
    EXPECT_EQ(Worn(story), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_a ");
    Advance(1);
    EXPECT_TRUE(strip.Cards().empty());
}

// A name too long for its card is set smaller until it fits, and cut short with an ellipsis when
// even the smallest size is too wide; a short name keeps the card's size. The long names are
// skins and dresses of the Russian stories.
TEST_F(ItemScreens, ALongNameStaysInsideItsCard) {
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    ItemCardStrip& strip = *Select(story).cardStrip;
    struct Case {
        const char* name;
        const char* shown;  // nullptr: the whole name
        bool smaller;
    };
    const Case cases[] = {
        {"Ink", nullptr, false},
        {"Бумага и чернила", nullptr, true},
        {"Сарафан с ромашками", "Сарафан с ромаш…", true},
    };
    std::vector<ItemInfo> items;
    for (const auto& c : cases) {
        items.emplace_back(c.name, ItemType::Dress, "item_" + std::to_string(items.size()), 0, "");
    }
    // Pointers are taken only after the last item is in: emplace_back may move the whole vector
    // and would leave earlier pointers dangling.
    std::vector<const ISelectableInfo*> entries;
    for (const auto& item : items) {
        entries.push_back(&item);
    }
    strip.Show(entries, [](const ISelectableInfo&) { return true; });
    ASSERT_EQ(strip.Cards().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ItemCard& card = *strip.Cards()[i];
        const engine::ui::Text& name = *card.nameText;
        // For a label stretched over its card, sizeDelta.x is the label's width minus the card's,
        // so the sum is the width left for text. A card of 100 with a delta of -16 would leave 84.
        float room = card.GetNode().Rect().sizeDelta.x + name.GetNode().Rect().sizeDelta.x;
        EXPECT_EQ(name.GetText(), cases[i].shown != nullptr ? cases[i].shown : cases[i].name);
        EXPECT_LE(name.PreferredWidth(), room);
        if (cases[i].smaller) {
            // The size may go down from 22 as far as 15. A name still too wide is then cut, as
            // "Сарафан с ромашками" loses its last four letters to the ellipsis.
            EXPECT_LT(name.style.size, 22);
            EXPECT_GE(name.style.size, 15);
        } else {
            EXPECT_FLOAT_EQ(name.style.size, 22) << "the card's own size";
        }
    }
}

// More cards than the strip holds make its row wider, and the row scrolls as little as shows
// the card of the entry shown; a few cards sit centred in the strip.
TEST_F(ItemScreens, AStripOfManyCardsScrollsToTheOneShown) {
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    ItemCardStrip& strip = *Select(story).cardStrip;
    std::vector<ItemInfo> items;
    for (int i = 0; i < 8; ++i) {
        items.emplace_back("Dress " + std::to_string(i), ItemType::Dress,
                           "item_" + std::to_string(i), 0, "");
    }
    std::vector<const ISelectableInfo*> entries;
    for (const auto& item : items) {
        entries.push_back(&item);
    }
    // Reads both rectangles anew on each call, since the row moves between calls. Only the
    // horizontal extent counts, with half a unit allowed on either side for rounding.
    auto inside = [&](std::size_t i) {
        engine::Rect view = strip.GetNode().WorldRect();
        engine::Rect card = strip.Cards()[i]->GetNode().WorldRect();
        return card.x >= view.x - 0.5f && card.x + card.width <= view.x + view.width + 0.5f;
    };
    strip.Show(entries, [](const ISelectableInfo&) { return true; });
    strip.Select(entries[0]);
    Advance(0.1);
    ASSERT_EQ(strip.Cards().size(), 8u);
    EXPECT_GT(strip.content->WorldRect().width, strip.GetNode().WorldRect().width);
    EXPECT_TRUE(inside(0));
    EXPECT_FALSE(inside(7)) << "eight cards do not fit the strip";
    strip.Select(entries[7]);
    Advance(0.1);
    EXPECT_TRUE(inside(7));
    EXPECT_FALSE(inside(0));
    // Card 6 lies just left of card 7, which the last step brought into view. Lining card 6 up
    // with the right edge would push card 7 out again, so finding it still inside shows that the
    // row stayed put.
    strip.Select(entries[6]);
    Advance(0.1);
    EXPECT_TRUE(inside(7)) << "a card already in view does not move the row";
    strip.Select(entries[0]);
    Advance(0.1);
    EXPECT_TRUE(inside(0));

    // A finger drags the row along and taps no card on the way.
    auto& ui = *engine::ui::UiSystem::Find();
    // Sends raw pointer events through the UI system instead of calling Press on a button, so that
    // telling a drag from a tap is part of what is tested.
    auto pointer = [&](engine::PlatformEvent::Type type, engine::Vec2 at) {
        engine::PlatformEvent event;
        event.type = type;
        event.position = at;
        ui.Dispatch(event);
    };
    engine::Rect card = strip.Cards()[2]->GetNode().WorldRect();
    engine::Vec2 from{card.x + card.width / 2, card.y + card.height / 2};
    float rowBefore = strip.content->WorldRect().x;
    pointer(engine::PlatformEvent::Type::PointerDown, from);
    // Ten moves of 60 carry the finger 600 to the left, and it is lifted where the last move
    // ended, so the release adds no jump. The row is only asked to follow by more than 300, half
    // of that path.
    for (int step = 1; step <= 10; ++step) {
        pointer(engine::PlatformEvent::Type::PointerMove, {from.x - 60.0f * step, from.y + 2});
        Advance(1.0 / 30);
    }
    pointer(engine::PlatformEvent::Type::PointerUp, {from.x - 600, from.y + 2});
    Advance(0.1);
    EXPECT_LT(strip.content->WorldRect().x, rowBefore - 300) << "the row scrolled";
    EXPECT_EQ(Name(Select(story).ShownItem()), "Skin a") << "a drag is not a tap";

    // Showing two entries after eight replaces the cards and must also undo the scrolled position:
    // the gap left of the first card has to match the gap right of the second to within 1.
    strip.Show({entries[0], entries[1]}, [](const ISelectableInfo&) { return true; });
    Advance(0.1);
    ASSERT_EQ(strip.Cards().size(), 2u);
    engine::Rect view = strip.GetNode().WorldRect();
    engine::Rect first = strip.Cards()[0]->GetNode().WorldRect();
    engine::Rect second = strip.Cards()[1]->GetNode().WorldRect();
    EXPECT_NEAR(first.x - view.x, view.x + view.width - (second.x + second.width), 1)
        << "two cards sit centred";
}

// A makeup is a few strokes: its card shows it on the worn skin's face, the picture enlarged past
// the card's window so that the face fills it. Other cards show their picture whole.
TEST_F(ItemScreens, MakeupCardsShowTheMakeupOnTheWornFace) {
    StoryController& story = InWardrobe();
    ChangeItemScreen& wardrobe = Wardrobe(story);
    ItemCardStrip& strip = *wardrobe.cardStrip;
    ASSERT_NE(wardrobe.CurrentSkin, nullptr);
    bool hideItems = false, hideHair = false;
    // The lookup needs both flags to write to; here only the picture matters, and the cards are
    // compared with it.
    std::string face = wardrobe.CurrentSkin->GetSkin(EmotionType::Normal, hideItems, hideHair);
    ASSERT_FALSE(face.empty());
    // Anchors are fractions of the parent. Minimums below 0 and maximums above 1 mean that the
    // picture reaches past the window on all four sides, while 0 to 1 fills it exactly, as the
    // dress cards do further down.
    auto enlarged = [](const engine::Node& node) {
        const engine::RectTransform& rect = node.Rect();
        return rect.anchorMin.x < 0 && rect.anchorMin.y < 0 && rect.anchorMax.x > 1 &&
               rect.anchorMax.y > 1;
    };

    wardrobe.ItemGroups()[3]->tabButton->Press();
    // Without this check an empty strip would skip the loop and pass without looking at a single
    // card.
    ASSERT_FALSE(strip.Cards().empty());
    for (const auto& card : strip.Cards()) {
        SCOPED_TRACE(card->nameText->GetText());
        EXPECT_TRUE(card->face->GetNode().ActiveSelf());
        EXPECT_EQ(card->face->sprite, face);
        EXPECT_TRUE(enlarged(card->picture->GetNode()));
        EXPECT_EQ(card->face->GetNode().Rect().anchorMin, card->picture->GetNode().Rect().anchorMin)
            << "the makeup sits on the face";
        EXPECT_EQ(card->face->GetNode().Rect().anchorMax,
                  card->picture->GetNode().Rect().anchorMax);
    }
    // The dress tab is opened after the makeup tab, so a face or an enlargement left over from the
    // makeup cards would be noticed here.
    wardrobe.ItemGroups()[2]->tabButton->Press();
    ASSERT_FALSE(strip.Cards().empty());
    for (const auto& card : strip.Cards()) {
        SCOPED_TRACE(card->nameText->GetText());
        EXPECT_FALSE(card->face->GetNode().ActiveSelf());
        EXPECT_EQ(card->picture->GetNode().Rect().anchorMin, (engine::Vec2{0, 0}));
        EXPECT_EQ(card->picture->GetNode().Rect().anchorMax, (engine::Vec2{1, 1}));
    }
}

TEST_F(ItemScreens, ExactlyEnoughBuysTheItemLeavingZero) {
    StoryController& story = AtDresses(5);
    ASSERT_EQ(Name(Select(story).ShownItem()), "Red dress");
    EXPECT_TRUE(Shown(Select(story).buyButton));
    EXPECT_FALSE(Shown(Select(story).selectButton));
    EXPECT_EQ(Select(story).costText->GetText(), "5");
    EXPECT_TRUE(Select(story).buyButton->interactable);
    // A balance equal to the price counts as enough, so the cover stays away and the button works.
    // With one diamond less both turn round.
    EXPECT_FALSE(Shown(Select(story).blockBuy.Get()));
    // The counter belongs to an entry that has to be bought; for an owned one it stays hidden.
    EXPECT_TRUE(Ui(story).DiamondCountUI()->IsShown());
    Select(story).buyButton->Press();
    EXPECT_EQ(diamonds.Value(), 0);
    EXPECT_TRUE(Select(story).IsSelectComplete());
    EXPECT_EQ(Worn(story), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_a ");
    EXPECT_TRUE(SayAndTap(story, "Done."));
}

// The two writes of a purchase cannot be one: the item is stored as the story's before the
// diamonds are taken, so a crash between them leaves it free instead of paid and missing.
TEST_F(ItemScreens, TheItemIsStoredAsBoughtBeforeTheDiamondsAreTaken) {
    StoryController& story = AtDresses(9);
    ASSERT_EQ(Name(Select(story).ShownItem()), "Red dress");
    // This text survives if the balance never changes, so the failure message then tells a missing
    // charge from a wrong order of writes.
    std::string storedWhenCharged = "(never charged)";
    // The callback runs while the balance is changing, inside the press, and looks at the
    // preferences at that moment. A check after the press would find the dress stored whichever
    // write had come first.
    auto watch = diamonds.OnChangeValue.Subscribe([&](int) {
        storedWhenCharged =
            engine().Service<engine::PreferenceStore>().GetString("s1_awailable_items");
    });
    Select(story).buyButton->Press();
    EXPECT_EQ(diamonds.Value(), 4);
    EXPECT_NE(storedWhenCharged.find("item_Dress_2"), std::string::npos) << storedWhenCharged;
}

TEST_F(ItemScreens, OneShortShowsTheCoverAndTheModalAndTheScreenStays) {
    StoryController& story = AtDresses(4);
    EXPECT_TRUE(Shown(Select(story).blockBuy.Get()));
    EXPECT_FALSE(Select(story).buyButton->interactable);
    // The cover has a button of its own, which opens the dialog and leaves both the balance and
    // the choice untouched.
    Select(story).blockBuy->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(modal->OpenCount(), 1);
    EXPECT_EQ(diamonds.Value(), 4);
    EXPECT_FALSE(Select(story).IsSelectComplete());
}

TEST_F(ItemScreens, AnAvailableItemWithAPriceIsSelectedFree) {
    store->SetAwailableItems({"item_Dress_2"});
    StoryController& story = AtDresses(0);
    // Being available outweighs the price: with no diamonds at all the select button takes the
    // place of the buy button.
    EXPECT_TRUE(Shown(Select(story).selectButton));
    EXPECT_FALSE(Shown(Select(story).buyButton));
    EXPECT_FALSE(Ui(story).DiamondCountUI()->IsShown());
    Select(story).selectButton->Press();
    EXPECT_EQ(Worn(story), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_a ");
}

TEST_F(ItemScreens, TapsWhileTheScreenClosesChargeOnce) {
    // With a transition in the scene, closing takes time, and that leaves a gap in which more taps
    // can arrive. In the tests without one the choice is complete right after the press.
    auto& overlay = engine().CreateRoot("Transition");
    overlay.AddComponent<engine::ui::SceneTransition>();
    // Twelve diamonds would pay for two dresses, so a second charge would show as 2 instead of 7.
    StoryController& story = AtDresses(12);
    Select(story).buyButton->Press();
    Select(story).buyButton->Press();
    Advance(0.2);
    ASSERT_FALSE(Select(story).IsSelectComplete()) << "closing behind the transition";
    Select(story).buyButton->Press();
    Select(story).selectButton->Press();
    EXPECT_EQ(diamonds.Value(), 7);
    // The balance is checked once more after the screen has closed, so a charge made late, on
    // completion, would be caught as well.
    ASSERT_TRUE(harness.AdvanceUntil([&] { return Select(story).IsSelectComplete(); }));
    EXPECT_EQ(diamonds.Value(), 7);
}

TEST_F(ItemScreens, QuickArrowPressesUseTheDummiesInTurn) {
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    SelectItemScreen& screen = Select(story);
    ASSERT_EQ(screen.Dummies().size(), 3u);
    EXPECT_EQ(screen.CurrentDummyIndex(), 0);
    std::vector<int> used;
    // No time passes between the presses, so each one comes before the previous movement has
    // ended. Three dummies used in a ring, starting from 0, give 1, 2, 0 and 1.
    for (int press = 0; press < 4; ++press) {
        screen.rightButton->Press();
        used.push_back(screen.CurrentDummyIndex());
    }
    EXPECT_EQ(used, (std::vector<int>{1, 2, 0, 1}));
    Advance(1);
    // Only the dummy in front is seen, in the centre, wearing the entry shown.
    MainCharacterController* front = screen.CurrentDummy();
    for (const auto& dummy : screen.Dummies()) {
        EXPECT_FLOAT_EQ(dummy->PortraitAlpha(), dummy.Get() == front ? 1.0f : 0.0f);
    }
    // Four presses over two skins lead back to Skin a, while the dummy in front is number 1. The
    // index of the dummy and that of the entry are therefore separate.
    EXPECT_EQ(front->Skin()->GetName(), Name(screen.ShownItem()));
    EXPECT_EQ(front->GetNode().Rect().anchoredPosition.x, 0);
}

TEST_F(ItemScreens, TheWardrobeChangesTheOutfitByTabsAndItStays) {
    store->SetAwailableItems({"item_Dress_2"});
    diamonds.SetValue(0);
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    Select(story).selectButton->Press();
    ASSERT_TRUE(Showing(story, "Blue dress"));
    Select(story).selectButton->Press();
    ASSERT_TRUE(SayAndTap(story, "Done."));

    Ui(story).storyMenu->itemsButton->Press();
    ChangeItemScreen& wardrobe = Wardrobe(story);
    ASSERT_TRUE(Shown(&wardrobe.GetNode()));
    // Other tests pick their tab by index, so this order is what they depend on.
    std::vector<std::string> tabs;
    for (const auto& group : wardrobe.ItemGroups()) {
        tabs.push_back(group->GetNode().Name());
        EXPECT_TRUE(Shown(group->tabButton));
    }
    EXPECT_EQ(tabs, (std::vector<std::string>{"ItemTab (Skin)", "ItemTab (Hair)", "ItemTab (Dress)",
                                              "ItemTab (Makeup)"}));
    // The wardrobe opens on the skin tab; choosing the dress tab has to clear the mark there as
    // well as set its own.
    wardrobe.ItemGroups()[2]->tabButton->Press();
    EXPECT_EQ(wardrobe.SelectedGroup(), wardrobe.ItemGroups()[2].Get());
    EXPECT_FALSE(wardrobe.ItemGroups()[0]->IsSelected);
    EXPECT_EQ(Name(wardrobe.SelectedGroup()->GetCurrentItem()), "Blue dress") << "the worn dress";
    wardrobe.rightButton->Press();
    EXPECT_EQ(Name(wardrobe.SelectedGroup()->GetCurrentItem()), "Red dress");
    wardrobe.completeButton->Press();
    EXPECT_FALSE(Shown(&wardrobe.GetNode()));
    EXPECT_EQ(Worn(story), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_a ");
    Close(story);

    // After a restart the stored outfit is worn again.
    store = MakeStore();
    // A new store knows nothing until it has loaded, so this has to come before the chapter opens
    // and dresses the heroine.
    store->LoadAll();
    StoryController& again = Open(Fitting);
    // Read before any choice is made in the reopened chapter: the stored red dress is worn, not
    // the blue one that the chapter names among its start items.
    EXPECT_EQ(Worn(again), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_a ");
}

// The outfit is the story's, not the chapter's: the next chapter, without an item screen of its
// own, opens on the heroine as the wardrobe left her, also after a restart.
TEST_F(ItemScreens, TheOutfitConfirmedInTheWardrobeIsWornInTheNextChapter) {
    store->SetAwailableItems({"item_Dress_2"});
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    // Skin b is taken here and the red dress in the wardrobe, so both differ from what a fresh
    // chapter shows first and cannot be right by chance.
    Select(story).rightButton->Press();
    Select(story).selectButton->Press();
    ASSERT_TRUE(Showing(story, "Blue dress"));
    Select(story).selectButton->Press();
    ASSERT_TRUE(SayAndTap(story, "Done."));
    Ui(story).ShowChangeItemsScreen();
    ChangeItemScreen& wardrobe = Wardrobe(story);
    wardrobe.ItemGroups()[2]->tabButton->Press();
    wardrobe.rightButton->Press();
    wardrobe.completeButton->Press();
    Close(story);

    // This chapter has no command that sets up or changes items, so the outfit must come from what
    // was kept for the story.
    const std::string next = R"({"format": 1, "name": "next", "startBlock": "Start",
      "characters": [{"id": "heroine", "name": "Mira"}],
      "blocks": [{"name": "Start", "commands": [
        {"type": "WaitForLoadedCommand"}, {"type": "StoryLoadedCommand"},
        {"type": "Say", "text": "The next evening."}]}]})";
    store->SetSeries(1);
    StoryController& following = Open(next);
    EXPECT_EQ(Worn(following), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_b ");
    Close(following);

    store = MakeStore();
    store->LoadAll();
    // The series number has to come back from the restart too, since the story is meant to go on
    // in the same chapter.
    ASSERT_EQ(store->Series(), 1);
    StoryController& restarted = Open(next);
    EXPECT_EQ(Worn(restarted), "item_Makeup_1 item_Dress_2 item_Hair_1 skin_b ");
}

TEST_F(ItemScreens, AWardrobeOfSkinsAloneHasNoTabsAndCyclesTheSkins) {
    // The collection is replaced before the chapter opens. It has no items, so the dress and
    // makeup that the chapter names as start items match nothing in it, and the choice of skin
    // must still come up.
    items = std::make_shared<const ItemCollection>(
        std::vector<CharacterSkinSetting>{TestSkin("a"), TestSkin("b"), TestSkin("c")},
        std::vector<ItemInfo>{});
    StoryController& story = Open(Chapter(R"(["skin_a"])"));
    ASSERT_TRUE(Showing(story, "Skin a"));
    Select(story).selectButton->Press();
    // The name is the same both times: the first choice sets up the heroine, and the second offers
    // skin_a because the chapter lists it.
    ASSERT_TRUE(Showing(story, "Skin a"));
    Select(story).selectButton->Press();
    Ui(story).ShowChangeItemsScreen();
    ChangeItemScreen& wardrobe = Wardrobe(story);
    ASSERT_EQ(wardrobe.ItemGroups().size(), 1u);
    EXPECT_FALSE(Shown(wardrobe.ItemGroups()[0]->tabButton));
    std::vector<std::string> seen;
    // From the worn Skin a, three presses pass b and c and wrap back to a.
    for (int press = 0; press < 3; ++press) {
        wardrobe.rightButton->Press();
        seen.push_back(Name(wardrobe.SelectedGroup()->GetCurrentItem()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Skin b", "Skin c", "Skin a"}));
}

TEST_F(ItemScreens, IdentifiersMatchingNothingAreReportedAndTheChapterGoesOn) {
    // The second choice has nothing to offer. It must not open an empty screen that the player
    // could not leave, so the chapter is expected to reach "Done." with the unmatched identifier
    // in the log.
    StoryController& story = Open(Chapter(R"(["item_Dress_404"])"));
    ASSERT_TRUE(Showing(story, "Skin a"));
    Select(story).selectButton->Press();
    EXPECT_TRUE(SayAndTap(story, "Done."));
    EXPECT_NE(harness.LogText().find("chapter fitting: no entry of the story's item collection to "
                                     "choose from (item_Dress_404)"),
              std::string::npos)
        << harness.LogText();
}

TEST_F(ItemScreens, ThePanelSlidesDownOutOfTheWayAndBack) {
    StoryController& story = Open(Fitting);
    ASSERT_TRUE(Showing(story, "Skin a"));
    SelectItemScreen& screen = Select(story);
    engine::Node& panel = *screen.baseItemScreen;
    // The resting height is taken before anything moves, as both later positions are measured from
    // it.
    float rest = panel.Rect().anchoredPosition.y;
    screen.hideButton->Press();
    EXPECT_TRUE(Shown(screen.showButton));
    EXPECT_FALSE(Shown(screen.hideButton));
    Advance(0.5);
    // downToHide is an offset added to the resting height, not a position of its own. The buttons
    // swap at once, while the panel is given half a second to get there.
    EXPECT_FLOAT_EQ(panel.Rect().anchoredPosition.y, rest + screen.downToHide);
    screen.showButton->Press();
    Advance(0.5);
    EXPECT_FLOAT_EQ(panel.Rect().anchoredPosition.y, rest);
    EXPECT_TRUE(Shown(screen.hideButton));
}

TEST_F(ItemScreens, TheCounterNeverTakesDiamondsBelowZero) {
    diamonds.SetValue(3);
    StoryController& story = Open(Fitting);
    StoryDiamondCountUI& counter = *Ui(story).DiamondCountUI();
    // Taking 4 from 3 is refused as a whole: the call returns false and the balance stays 3
    // instead of being cut to 0. Taking exactly 3 is allowed and leaves 0.
    EXPECT_FALSE(counter.ChangeDiamond(-4));
    EXPECT_EQ(diamonds.Value(), 3);
    EXPECT_TRUE(counter.ChangeDiamond(-3));
    EXPECT_EQ(diamonds.Value(), 0);
}

TEST(ItemCommandSummaries, NameTheKindOffered) {
    SelectItemCommand select;
    // The kind comes from the first identifier alone: item_Dress_2 before item_Hair_1 gives Dress,
    // and skin_a gives Skin. An empty list leaves the brackets empty.
    EXPECT_EQ(select.GetSummary(), "Выбор предметов ()");
    select.selectedItemsId = {"item_Dress_2", "item_Hair_1"};
    EXPECT_EQ(select.GetSummary(), "Выбор предметов (Dress)");
    select.selectedItemsId = {"skin_a"};
    EXPECT_EQ(select.GetSummary(), "Выбор предметов (Skin)");
    EXPECT_EQ(InitPersonCommand().GetSummary(), "Выбор внешности ГГ");
}

}  // namespace
}  // namespace story_test
