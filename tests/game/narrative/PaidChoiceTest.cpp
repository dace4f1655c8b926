/*
 * Opens short chapters with paid options at a chosen balance and checks the badge, the charge, the
 * memory of what was bought and the modal for too few diamonds. PaidChapter wraps the options in a
 * fixed story, OpenAtMenu sets the balance and plays up to the menu, and Tap presses an option.
 * Results are read from the diamond handler, the store's list of selected menus and the line
 * spoken next. Two plain tests at the start and end check the option's text encoding and the
 * command registration without a scene.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/Text.h"
#include "game/narrative/choices/AdaptiveMenuDialog.h"
#include "game/narrative/choices/PaidOption.h"
#include "game/narrative/commands/MenuDiamondCommand.h"
#include "tests/game/story/controller/StorySceneFixture.h"

namespace story_test {
namespace {

// A say, then a menu of the given options; each option's block says its own line.
std::string PaidChapter(const std::string& options) {
    // The options are pasted straight after the Say command and its comma, so the argument must
    // hold at least one command, with commas between several and none at the end.
    return R"({"format": 1, "name": "ballroom", "startBlock": "Start",
      "variables": [{"key": "partner", "type": "text", "value": "Leo"}],
      "characters": [{"id": "heroine", "name": "Mira"}],
      "blocks": [
        {"name": "Start", "commands": [
          {"type": "WaitForLoadedCommand"}, {"type": "StoryLoadedCommand"},
          {"type": "Say", "text": "Shall we dance?"},)" +
           options + R"(]},
        {"name": "Dance", "commands": [{"type": "Say", "text": "We dance."}]},
        {"name": "Leave", "commands": [{"type": "Say", "text": "You leave."}]}]})";
}

// Button 0 is the paid option at 20 diamonds and button 1 the plain one; the tests address them by
// these positions.
const std::string DanceOrLeave = PaidChapter(R"(
    {"type": "MenuDiamondCommand", "cristallCount": 20, "text": "I will dance with you",
     "targetBlock": "Dance"},
    {"type": "Menu", "text": "No, thanks", "targetBlock": "Leave"})");

class PaidChoice : public StorySceneTest {
protected:
    PaidChoice() {
        // The modal has a root of its own, apart from the story, so searching below it finds the
        // modal's texts and buttons and not those of the menu.
        dialogs = &engine().CreateRoot("Dialogs");
        dialogs->Rect().Stretch();
        modal = &dialogs->AddComponent<engine::ui::ModalDialog>();
    }

    // Opens the chapter and taps through its first line, up to the menu.
    StoryController& OpenAtMenu(const std::string& chapter, int balance) {
        // The balance is set before the chapter opens, so the menu is built with it and marks the
        // options that cannot be paid.
        diamonds.SetValue(balance);
        StoryController& story = Open(chapter);
        EXPECT_TRUE(SayAndTap(story, "Shall we dance?"));
        Advance(0.1);
        return story;
    }
    AdaptiveMenuDialog& Menu(StoryController& story) {
        return *dynamic_cast<AdaptiveMenuDialog*>(Ui(story).MenuDialog());
    }
    MenuButton_custom& Button(StoryController& story, int index) {
        return *Menu(story).MenuButtons()[static_cast<size_t>(index)];
    }
    // A missing node counts as hidden, and so does a node that is active itself but lies under an
    // inactive parent.
    bool Shown(engine::Node* node) { return node != nullptr && node->ActiveInHierarchy(); }
    std::string Price(StoryController& story, int index) {
        return Button(story, index).cristallsCountText->GetText();
    }
    // Taps the option's button as the player does.
    void Tap(StoryController& story, int index) {
        Menu(story)
            .MenuButtons()[static_cast<size_t>(index)]
            ->GetNode()
            .GetComponent<engine::ui::Button>()
            ->Press();
    }
    int OpenModals() { return modal->OpenCount(); }
    // The texts of the open dialogs, in drawing order, each followed by "|".
    std::string ModalTexts() {
        std::string texts;
        for (auto* text : dialogs->GetComponentsInChildren<engine::ui::Text>()) {
            // Inactive and empty texts are left out, so a closed dialog or an unused label adds
            // nothing to the string.
            if (text->GetNode().ActiveInHierarchy() && !text->GetText().empty()) {
                texts += text->GetText() + "|";
            }
        }
        return texts;
    }

    engine::Node* dialogs = nullptr;
    engine::ui::ModalDialog* modal = nullptr;
};

TEST(PaidOptionText, EncodesDecodesAndNamesOptions) {
    // The price stands between two equals signs, and the option's text follows after a line break.
    EXPECT_EQ(EncodePaidOption(15, "Dance"), "diamond$=15=\nDance");
    auto decoded = DecodePaidOption("diamond$=15=\nDance with me");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->price, 15);
    EXPECT_EQ(decoded->text, "Dance with me");
    // Text without the diamond prefix gives no result, which is how a plain option is told from a
    // paid one.
    EXPECT_FALSE(DecodePaidOption("Just walk"));
    EXPECT_EQ(DecodePaidOption("diamond$=lots=\nDance")->price, 0) << "a broken price is free";
    EXPECT_EQ(MenuIdentifier("Dance", 20, "I will dance with you"), "Dance20Iwdwy");
    // Spaces, tabs and line breaks all part words, and runs of them make no empty words: the three
    // words leave t, s and w after B5.
    EXPECT_EQ(MenuIdentifier("B", 5, "  two\tspaced\r\nwords "), "B5tsw");
    // In UTF-8 a Cyrillic letter takes two bytes, so taking the first byte of each word would cut
    // the letters apart.
    EXPECT_EQ(MenuIdentifier("Бал", 3, "Я буду танцевать"), "Бал3Ябт") << "whole letters";
}

TEST_F(PaidChoice, ExactlyEnoughBuysLeavingZeroAndTheOptionIsRemembered) {
    // The balance equals the price, the edge at which the option must still be affordable.
    StoryController& story = OpenAtMenu(DanceOrLeave, 20);
    ASSERT_EQ(Menu(story).DisplayedOptionsCount(), 2);
    EXPECT_EQ(Menu(story).Options()[0].text, "I will dance with you");
    EXPECT_TRUE(Shown(Button(story, 0).cristalModeGO.Get()));
    EXPECT_EQ(Price(story, 0), "20");
    EXPECT_FALSE(Shown(Button(story, 0).noManeyBlockGO.Get()));
    EXPECT_FALSE(Shown(Button(story, 1).cristalModeGO.Get())) << "a plain option has no badge";
    EXPECT_TRUE(Ui(story).DiamondCountUI()->IsShown());

    Tap(story, 0);
    EXPECT_EQ(diamonds.Value(), 0);
    EXPECT_EQ(store->SelectedMenus(), (std::vector<std::string>{"Dance20Iwdwy"}));
    EXPECT_TRUE(SayAndTap(story, "We dance."));
    EXPECT_EQ(OpenModals(), 0);
}

// The two writes of a purchase cannot be one: the option is stored as bought before the
// diamonds are taken, so a crash between them leaves it free instead of paid and forgotten.
TEST_F(PaidChoice, TheOptionIsStoredAsBoughtBeforeTheDiamondsAreTaken) {
    StoryController& story = OpenAtMenu(DanceOrLeave, 45);
    // Starts as a text that cannot be stored, so a charge that never happened is told apart from
    // an empty list at the time of the charge.
    std::string storedWhenCharged = "(never charged)";
    // The subscriber runs when the balance changes and reads the preference store at that very
    // moment, which makes the order of the two writes visible. It subscribes after the menu has
    // opened, so setting the balance to 45 does not reach it.
    auto watch = diamonds.OnChangeValue.Subscribe([&](int) {
        storedWhenCharged =
            engine().Service<engine::PreferenceStore>().GetString("s1_0_selected_menus");
    });
    Tap(story, 0);
    EXPECT_EQ(diamonds.Value(), 25);
    EXPECT_EQ(storedWhenCharged, "Dance20Iwdwy");
}

TEST_F(PaidChoice, OneShortShowsTheCoverAndTheModalAndSpendsNothing) {
    // One diamond below the price of 20 is the nearest balance that must be refused.
    StoryController& story = OpenAtMenu(DanceOrLeave, 19);
    EXPECT_TRUE(Shown(Button(story, 0).noManeyBlockGO.Get()));
    Tap(story, 0);
    EXPECT_EQ(OpenModals(), 1);
    EXPECT_EQ(diamonds.Value(), 19);
    EXPECT_TRUE(store->SelectedMenus().empty());
    EXPECT_EQ(Menu(story).DisplayedOptionsCount(), 2) << "the menu stays open";
    EXPECT_EQ(ModalTexts(), "Not enough diamonds|Go to the shop.|Ок|");
    // The player closes the modal, then takes the other option; the line waits for the modal.
    auto* ok = dialogs->GetComponentInChildren<engine::ui::Button>();
    ASSERT_NE(ok, nullptr);
    ok->Press();
    // Half a second lets the modal finish closing before the next option is taken.
    Advance(0.5);
    EXPECT_EQ(OpenModals(), 0);
    Tap(story, 1);
    EXPECT_TRUE(SayAndTap(story, "You leave."));
    EXPECT_EQ(diamonds.Value(), 19);
}

TEST_F(PaidChoice, RepeatedTapsChargeOnce) {
    // A double tap, a tap while the counter counts down, a tap while the modal closes.
    StoryController& story = OpenAtMenu(DanceOrLeave, 45);
    Tap(story, 0);
    Tap(story, 0);
    // A tenth of a second lands in the middle of the countdown; the assertion after it makes sure
    // the third tap really comes while the counter is still moving.
    Advance(0.1);
    ASSERT_NE(Ui(story).DiamondCountUI()->CurrentVisibleValue(), 25) << "still counting";
    Tap(story, 0);
    // 45 - 20 leaves 25; a second charge would have left 5.
    EXPECT_EQ(diamonds.Value(), 25);
    EXPECT_EQ(store->SelectedMenus().size(), 1u);
    Advance(1);
    EXPECT_EQ(Ui(story).DiamondCountUI()->CurrentVisibleValue(), 25);
    Close(story);

    // The first half left the option bought. Without clearing the list it would be free, and the
    // low balance would not matter.
    store->SelectedMenus().clear();
    StoryController& poor = OpenAtMenu(DanceOrLeave, 5);
    Tap(poor, 0);
    ASSERT_EQ(OpenModals(), 1);
    auto* ok = dialogs->GetComponentInChildren<engine::ui::Button>();
    ASSERT_NE(ok, nullptr);
    ok->Press();
    // No time passes between the modal's button and these taps, so they arrive while it is still
    // closing. They must neither charge nor record the option.
    Tap(poor, 0);
    Tap(poor, 0);
    EXPECT_EQ(diamonds.Value(), 5);
    EXPECT_TRUE(store->SelectedMenus().empty());
}

TEST_F(PaidChoice, ABoughtOptionIsFreeAfterReopening) {
    StoryController& story = OpenAtMenu(DanceOrLeave, 30);
    Tap(story, 0);
    ASSERT_EQ(diamonds.Value(), 10);
    Close(story);

    // The store reads what it saved, as after a restart of the game.
    store = MakeStore();
    store->LoadAll();
    StoryController& again = OpenAtMenu(DanceOrLeave, 10);
    // A bought option has the count -1, not 0, because a price of 0 still shows the badge.
    EXPECT_EQ(Button(again, 0).DiamondsCount(), -1);
    EXPECT_FALSE(Shown(Button(again, 0).cristalModeGO.Get()));
    EXPECT_FALSE(Shown(Button(again, 0).noManeyBlockGO.Get()));
    Tap(again, 0);
    EXPECT_EQ(diamonds.Value(), 10);
    EXPECT_TRUE(SayAndTap(again, "We dance."));
}

TEST_F(PaidChoice, OptionsWithOneIdentifierAreBoughtTogether) {
    // Both texts shorten to Thh, and the target block and price match too, so both options get the
    // identifier Dance7Thh.
    const std::string twins = PaidChapter(R"(
        {"type": "MenuDiamondCommand", "cristallCount": 7, "text": "Take his hand", "targetBlock": "Dance"},
        {"type": "MenuDiamondCommand", "cristallCount": 7, "text": "Touch her hair", "targetBlock": "Dance"})");
    StoryController& story = OpenAtMenu(twins, 7);
    EXPECT_EQ(Button(story, 0).ID(), Button(story, 1).ID());
    Tap(story, 1);
    EXPECT_EQ(diamonds.Value(), 0);
    Close(story);
    // With a balance of 0 neither option could be paid, so both being free comes from the one
    // purchase.
    StoryController& again = OpenAtMenu(twins, 0);
    EXPECT_EQ(Button(again, 0).DiamondsCount(), -1);
    EXPECT_EQ(Button(again, 1).DiamondsCount(), -1);
}

TEST_F(PaidChoice, APriceOfZeroShowsTheBadgeAndIsNeverRemembered) {
    const std::string free = PaidChapter(R"(
        {"type": "MenuDiamondCommand", "cristallCount": 0, "text": "Smile", "targetBlock": "Dance"})");
    StoryController& story = OpenAtMenu(free, 3);
    // A price of 0 is still a price: the badge shows it, but tapping neither changes the balance
    // nor stores an identifier.
    EXPECT_TRUE(Shown(Button(story, 0).cristalModeGO.Get()));
    EXPECT_EQ(Price(story, 0), "0");
    Tap(story, 0);
    EXPECT_EQ(diamonds.Value(), 3);
    EXPECT_TRUE(store->SelectedMenus().empty());
    EXPECT_TRUE(SayAndTap(story, "We dance."));
}

TEST_F(PaidChoice, TheIdentifierUsesTheSubstitutedText) {
    // The variable is replaced before the letters are taken: "Kiss Leo now" gives KLn, and with
    // Ben as the partner it gives KBn.
    const std::string named = PaidChapter(R"(
        {"type": "MenuDiamondCommand", "cristallCount": 4, "text": "Kiss {$partner} now", "targetBlock": "Dance"})");
    StoryController& story = OpenAtMenu(named, 10);
    EXPECT_EQ(Menu(story).Options()[0].text, "Kiss Leo now");
    EXPECT_EQ(Button(story, 0).ID(), "Dance4KLn");
    Close(story);
    diamonds.SetValue(10);
    StoryController& other = Open(named);
    // The variable has to change before the tap that leads to the menu, because the option's text
    // is fixed when the menu is built. That is why this part uses Open and not OpenAtMenu.
    other.Flowchart()->SetStringVariable("partner", "Ben");
    ASSERT_TRUE(SayAndTap(other, "Shall we dance?"));
    EXPECT_EQ(Button(other, 0).ID(), "Dance4KBn");
}

TEST(MenuDiamondCommandInfo, SummaryAndRegistration) {
    // A registry of the test's own is filled here, so no engine or scene is needed.
    engine::flow::CommandRegistry registry;
    RegisterStoryCommands(registry);
    const auto* info = registry.Find("MenuDiamondCommand");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "Narrative");
    EXPECT_EQ(info->displayName, "Menu с кристаллами");
    EXPECT_EQ(info->helpText, "Отобразит кнопку выбора за кристаллы");
    // Colour channels run from 0 to 1, so a value given out of 255 is divided before comparing.
    EXPECT_FLOAT_EQ(info->buttonColor.r, 184 / 255.0f);
    // A command created without any settings has no target block, and its summary reports this
    // instead of describing an option.
    MenuDiamondCommand command;
    EXPECT_EQ(command.GetSummary(), "Error: No target block selected");
    for (const char* type : {"InitPersonCommand", "SelectItemCommand"}) {
        const auto* item = registry.Find(type);
        ASSERT_NE(item, nullptr) << type;
        EXPECT_EQ(item->category, "Команды");
        EXPECT_FLOAT_EQ(item->buttonColor.g, 0.6f);
    }
    EXPECT_EQ(registry.Find("InitPersonCommand")->displayName, "Создать ГГ");
    EXPECT_EQ(registry.Find("InitPersonCommand")->helpText, "Показывает окно выбора внешности");
    EXPECT_EQ(registry.Find("SelectItemCommand")->displayName, "Выбрать предмет");
    EXPECT_EQ(registry.Find("SelectItemCommand")->helpText, "Показывает окно выбора предмета");
}

}  // namespace
}  // namespace story_test
