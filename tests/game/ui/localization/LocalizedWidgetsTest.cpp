/*
 * Checks that labels, the language switch and modal dialogs take their texts from the localization
 * manager and follow its language. The manager is created from a small CSV table before the
 * widgets, which look up their keys in it. Nodes are kept inactive while their components are set
 * up, so activation finds the keys and links in place. Language changes then come through the
 * manager or through the switch's event.
 */
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/localization/UILanguageSwitchSimple.h"
#include "game/ui/localization/UILocalizedModal.h"
#include "game/ui/localization/UILocalizedTMP.h"
#include "tests/game/ui/localization/LocalizationFixture.h"

namespace localization_test {
namespace {

// The header row names the languages and the first column holds the keys. There is deliberately no
// row for "missing_body", which the modal test asks for.
constexpr const char* Table = "key,EN,RU\nui_ok,OK,Хорошо\ntitle,Title,Заголовок\n";

// Being a component it can sit on a node, and being an IOptionSwitcher it can be linked to the
// language switch. The test raises its event directly in place of a user's choice.
class FakeSwitcher final : public engine::Component, public talebound::IOptionSwitcher {
public:
    engine::Event<int>& OnIndexChanged() override { return indexChanged; }
    engine::Event<int> indexChanged;
};

TEST_F(LocalizationTest, ALocalizedTextFollowsTheLanguageWhileActive) {
    auto& m = Create(Table);
    auto& node = harness.Engine().CreateRoot("Label");
    node.SetActive(false);
    auto& text = node.AddComponent<engine::ui::Text>();
    auto& localized = node.AddComponent<talebound::UILocalizedTMP>();
    localized.key = "ui_ok";
    node.SetActive(true);
    EXPECT_EQ(text.GetText(), "OK");

    m.SetLanguage("RU");
    EXPECT_EQ(text.GetText(), "Хорошо");

    // While the node is inactive the manager changes to EN but the label keeps its Russian text.
    // Activation must therefore look the key up again and not rely on having heard the change.
    node.SetActive(false);
    m.SetLanguage("EN");
    EXPECT_EQ(text.GetText(), "Хорошо") << "an inactive text does not listen";
    node.SetActive(true);
    EXPECT_EQ(text.GetText(), "OK") << "and catches up when it becomes active";

    // A new key on an active label takes effect at once, without a language change or a frame.
    localized.SetKey("title");
    EXPECT_EQ(text.GetText(), "Title");
}

TEST_F(LocalizationTest, TheLanguageSwitchChangesTheLanguageOnceOnly) {
    auto& m = Create(Table);
    // The code is stored before the switch becomes active. The switch then starts at index 1, the
    // Russian entry.
    ASSERT_TRUE(Prefs().SetString("language_code", "RU").Ok());
    auto& node = harness.Engine().CreateRoot("Switch");
    node.SetActive(false);
    auto& label = node.AddComponent<engine::ui::Text>();
    auto& switcher = node.AddComponent<FakeSwitcher>();
    auto& languageSwitch = node.AddComponent<talebound::UILanguageSwitchSimple>();
    languageSwitch.valueText = &label;
    languageSwitch.multiSwitch = &switcher;
    node.SetActive(true);
    harness.Frames(1);
    EXPECT_EQ(languageSwitch.Index(), 1);
    EXPECT_EQ(label.GetText(), "Русский");

    int announced = 0;
    // The subscription is held in a variable so that it lasts through both events below.
    auto sub =
        talebound::UILocalizationManager::OnLanguageChanged().Subscribe([&] { ++announced; });
    // The first choice changes the language and puts the switch into its reloading state.
    switcher.indexChanged.Raise(0);
    EXPECT_EQ(m.CurrentLanguage(), "EN");
    EXPECT_EQ(label.GetText(), "English");
    EXPECT_TRUE(languageSwitch.IsReloading());

    // While reloading, a further choice is ignored: language and label stay English, and the count
    // of announcements stays at 1.
    switcher.indexChanged.Raise(1);
    EXPECT_EQ(m.CurrentLanguage(), "EN");
    EXPECT_EQ(label.GetText(), "English");
    EXPECT_EQ(announced, 1);
}

TEST_F(LocalizationTest, LocalizedModalsUseKeysForEveryText) {
    Create(Table);
    // This fixture installs the standard services but no UI system, so the test adds one before it
    // builds the dialog host.
    auto& ui = engine::ui::UiSystem::Install(harness.Engine());
    (void)ui;
    auto& root = harness.Engine().CreateRoot("Dialogs");
    root.Rect().Stretch();
    auto& dialogs = root.AddComponent<engine::ui::ModalDialog>();
    bool clicked = false;
    // Show is not handed the host, so a ModalDialog has to exist in the scene beforehand. "title"
    // and "ui_ok" have rows in the table. "missing_body" has none and appears as the key itself.
    auto shown = talebound::UILocalizedModal::Show(
        "title", "missing_body",
        talebound::UILocalizedModal::Btns(
            talebound::UILocalizedModal::Btn("ui_ok", [&] { clicked = true; })));
    ASSERT_TRUE(shown);
    auto* view = shown->GetComponent<engine::ui::ModalDialogView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title->GetText(), "Title");
    EXPECT_EQ(view->body->GetText(), "missing_body");
    EXPECT_EQ(dialogs.OpenCount(), 1);
    // Pressing the button runs its callback and closes the dialog. The open count is read after a
    // frame has passed.
    view->buttonSlots[0]->Press();
    harness.Frames(1);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(dialogs.OpenCount(), 0);
}

}  // namespace
}  // namespace localization_test
