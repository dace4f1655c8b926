#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

// Boots as the very first start of the game, without an account, with the prompt switched on
// (the shipped screens keep it off until the account window exists).
class SignInPromptTest : public MenuTest {
protected:
    void SetUp() override { BootWithPrompt(); }
    void BootWithPrompt() {
        Boot();
        Manager().UIController()->signInPromptOnFirstStart = true;
        ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
        Frames(15);
    }
};

TEST_F(SignInPromptTest, AFirstStartWithoutAnAccountIsOfferedTheSignInOnce) {
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(DialogTitle(), "Keep your progress");
    EXPECT_EQ(DialogBody(), "Sign in, and your stories follow you to every device.");
    PressDialogButton("No thanks");
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(DialogBody(), "You can sign in any time in the settings.");
    PressDialogButton("Close");
    EXPECT_TRUE(Dialogs().empty());

    // The next start is not the first: no prompt.
    Restart(60);
    BootWithPrompt();
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SignInPromptTest, SigningInFromThePromptOpensTheAccountEntryPoint) {
    PressDialogButton("Sign in");
    ASSERT_EQ(Dialogs().size(), 1u);
    // Until the account window exists the player is told where it will be; nobody is signed in.
    EXPECT_EQ(DialogBody(), "Signing in will be available in the settings.");
    EXPECT_FALSE(Manager().FirebaseController()->Auth->IsLoggin());
}

TEST_F(MenuTest, TheShippedScreensOfferNoSignInUntilTheAccountWindowExists) {
    Restart(0);
    ASSERT_TRUE(Prefs().DeleteAll().Ok());
    BootToMenu();
    EXPECT_TRUE(talebound::GameManager::IsFirstStart());
    EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
}  // namespace menu_test
