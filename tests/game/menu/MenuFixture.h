/*
 * Boots the game to its menu before a test body runs and gives tests a player's view of it:
 * stories by id, the preview page, the card counter and the open dialogs. The dialog helpers go
 * through Dialogs(), which walks the node tree afresh on each call and returns raw pointers, so a
 * list should not be kept across frames or presses. Titles, bodies and presses refer to the newest
 * dialog.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/Text.h"
#include "game/core/shell/GameManager.h"
#include "game/core/shell/UIController.h"
#include "game/data/FirebaseController.h"
#include "game/data/progress/StoryDataHandler.h"
#include "game/menu/MainMenu.h"
#include "game/menu/StoryPreViewPage.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryDataInfo.h"
#include "tests/game/core/shell/ShellFixture.h"

namespace menu_test {

// The game booted to its menu over the fixture catalogue, with helpers to read and press what a
// player sees.
class MenuTest : public shell_test::ShellTest {
protected:
    // A returning player: the first start's sign-in prompt is not in the way of the menu.
    void SetUp() override {
        // A fatal failure here returns before the boot, and GoogleTest then skips the test body.
        ASSERT_TRUE(Prefs().SetInt("IsFirstStart", 0).Ok());
        BootToMenu();
    }

    // An unknown id records a failure but does not stop the test, so a caller that dereferences
    // the result at once still gets null.
    std::shared_ptr<talebound::StoryDataInfo> Story(const std::string& id) {
        for (const auto& story : Manager().StoriesList()->StoryInfos()) {
            if (story->StoryID() == id) {
                return story;
            }
        }
        ADD_FAILURE() << "no story " << id;
        return nullptr;
    }
    talebound::StoryPreViewPage& Page() { return *Menu().storyPreviewPage; }
    talebound::IntegerHandler& Cards() {
        return Manager().FirebaseController()->DataBase->CardHandler();
    }

    static std::string TextOf(const engine::Handle<engine::ui::Text>& text) {
        return text ? text->GetText() : std::string();
    }
    // An unset handle counts as not shown, so an expectation that a button is hidden also passes
    // when the page has no such button.
    static bool Shown(const engine::Handle<engine::ui::Button>& button) {
        return button && button->GetNode().ActiveInHierarchy();
    }
    static bool Shown(const engine::Handle<engine::Node>& node) {
        return node && node->ActiveInHierarchy();
    }

    // The open dialogs, newest last.
    std::vector<engine::ui::ModalDialogView*> Dialogs() {
        std::vector<engine::ui::ModalDialogView*> open;
        if (auto* root = Engine().Find("Dialogs")) {
            for (auto& child : root->Children()) {
                auto* view = child->GetComponent<engine::ui::ModalDialogView>();
                // A closed dialog can stay in the tree while its destruction is pending; without
                // this check it would still count as open.
                if (view != nullptr && child->ActiveSelf() && !child->DestroyPending()) {
                    open.push_back(view);
                }
            }
        }
        return open;
    }
    std::string DialogTitle() {
        auto open = Dialogs();
        return open.empty() ? std::string() : open.back()->title->GetText();
    }
    std::string DialogBody() {
        auto open = Dialogs();
        return open.empty() ? std::string() : open.back()->body->GetText();
    }
    // Presses the newest dialog's button with this label.
    void PressDialogButton(const std::string& label) {
        auto open = Dialogs();
        ASSERT_FALSE(open.empty()) << "no dialog to press " << label;
        for (auto& slot : open.back()->buttonSlots) {
            auto* text = slot->GetNode().GetComponentInChildren<engine::ui::Text>();
            if (slot->GetNode().ActiveSelf() && text != nullptr && text->GetText() == label) {
                slot->Press();
                Frames(1);
                // Stop here: the press may have closed the dialog whose slots the loop is walking.
                return;
            }
        }
        ADD_FAILURE() << "no button " << label;
    }
};

}  // namespace menu_test
