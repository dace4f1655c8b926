/*
 * Checks when the sign-in prompt appears: on a first start with the embedded cloud, but neither on
 * the next start nor with the cloud off. The prompt tests boot through BootWithPrompt() instead of
 * the menu fixture's set-up, because that one marks the player as returning.
 */
#include "game/ui/signin/SignInWindow.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

// Boots as the very first start of the game, without an account, on the embedded cloud, with
// the shipped screens.
class SignInPromptTest : public MenuTest {
protected:
    void SetUp() override { BootWithPrompt(); }
    void BootWithPrompt() {
        UseEmbeddedCloud();
        Boot();
        ASSERT_TRUE(Manager().UIController()->signInPromptOnFirstStart);
        ASSERT_TRUE(FramesUntil([this] { return Manager().IsLoaded(); }, 30));
        // The prompt may open some frames after loading ends. The same wait after a restart gives
        // an unwanted prompt equal time to show up.
        Frames(15);
    }
    talebound::SignInWindow* Window() { return Manager().UIController()->SignInWindow(); }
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
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(Window()->IsShown());

    // The next start is not the first: no prompt.
    Restart(60);
    BootWithPrompt();
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SignInPromptTest, SigningInFromThePromptOpensTheSignInWindow) {
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(Window()->IsShown());
    PressDialogButton("Sign in");
    Frames(10);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(Window()->IsShown());
    EXPECT_FALSE(Manager().FirebaseController()->Auth->IsLoggin());
}

TEST_F(MenuTest, WithTheCloudOffAFirstStartOffersNoSignIn) {
    // The set-up has already booted as a returning player, so the game is stopped and its
    // preferences are cleared before it boots again as a first start.
    Restart(0);
    ASSERT_TRUE(Prefs().DeleteAll().Ok());
    BootToMenu();
    // Both other conditions for the prompt hold, which leaves the cloud as the reason that no
    // dialog opens.
    EXPECT_TRUE(talebound::GameManager::IsFirstStart());
    EXPECT_TRUE(Manager().UIController()->signInPromptOnFirstStart);
    EXPECT_TRUE(Dialogs().empty());
}

}  // namespace
}  // namespace menu_test
