/*
 * Prepares the chapter's dialogs, screens and counter, then keeps the layout clear of the banner.
 * Init runs first: it initialises each configured widget, hands the session's diamond handler and
 * the heroine to those that need them, registers the dialogs with the flow runtime and subscribes
 * to the slide-in menu. Handles may be empty, and an empty one is skipped. After that Update
 * follows the banner height held in the story session, and IsCovered answers on demand by a
 * raycast.
 */
#include "game/story/controller/StoryUIController.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/SayDialog.h"
#include "engine/flow/widgets/SayDialogWidgets.h"
#include "engine/ui/UiSystem.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/narrative/choices/AdaptiveMenuDialog.h"
#include "game/story/controller/StorySession.h"

namespace talebound {

void StoryUIController::Init(const std::string& endScreenBackground,
                             MainCharacterController* heroine) {
    // Null for an absent menu dialog and for one of another type; the second case is set up
    // further down.
    auto* adaptiveMenu = dynamic_cast<AdaptiveMenuDialog*>(menuDialog.Get());
    if (adaptiveMenu != nullptr) {
        adaptiveMenu->Init();
    }
    for (auto* dialog : {leftDialog.Get(), rightDialog.Get(), centerDialog.Get()}) {
        if (dialog != nullptr) {
            dialog->Init();
        }
    }
    for (auto* message : {parameterDialog.Get(), upperDialog.Get()}) {
        if (message != nullptr) {
            message->Init();
        }
    }
    if (auto* window = inputNameWindow.Get()) {
        window->Init();
    }
    StorySession& session = StorySession::Of(GetEngine());
    // Only logged, so the chapter still runs: the counter below is skipped and the end screen is
    // handed the null handler.
    if (session.diamondHandler == nullptr) {
        engine::Log::Error(
            "[StoryUIController] no diamond resource in the story session: the counter stays "
            "hidden and the end screen grants nothing");
    }
    if (auto* counter = diamondCountUI.Get();
        counter != nullptr && session.diamondHandler != nullptr) {
        counter->Init(*session.diamondHandler);
    }
    if (auto* stats = statsScreen.Get()) {
        stats->heroine = heroine;
        stats->Init();
    }
    if (auto* end = endScreen.Get()) {
        end->heroine = heroine;
        end->SetDiamondHandler(session.diamondHandler);
        end->Init();
        end->SetBackground(endScreenBackground);
    }
    if (auto* menu = storyMenu.Get()) {
        menu->Init();
    }
    if (auto* screen = changeItemScreen.Get()) {
        screen->Init();
    }
    if (auto* screen = selectItemScreen.Get()) {
        screen->Init();
    }

    // A menu dialog that is not adaptive has no Init called here, so its widgets are bound by hand
    // and it is hidden until needed.
    if (auto* menu = menuDialog.Get(); menu != nullptr && adaptiveMenu == nullptr) {
        if (auto* widgets = menu->GetNode().GetComponent<engine::flow::MenuDialogWidgets>()) {
            widgets->Bind(*menu);
        }
        menu->SetVisible(false);
    }
    engine::flow::FlowInstances& flow = engine::flow::FlowInstances::For(GetEngine());
    flow.SetActiveMenuDialog(menuDialog.Get());
    // The menu dialog is replaced unconditionally, but a say dialog that is already active keeps
    // its place.
    if (flow.ActiveSayDialog() == nullptr) {
        flow.SetActiveSayDialog(centerDialog.Get());
    }

    // The lambdas capture this, so the subscriptions are stored in members of the controller.
    if (auto* menu = storyMenu.Get()) {
        _mainMenu = menu->OnMainMenuClick.Subscribe([this] { MainMenuClick(); });
        _items = menu->OnShowItemsChangeScreenClick.Subscribe([this] { ShowChangeItemsScreen(); });
        _stats = menu->OnShowStatsClick.Subscribe([this] { ShowStatScreen(); });
    }
}

void StoryUIController::MainMenuClick() {
    OnMainMenu.Raise();
}

void StoryUIController::ShowStatScreen() {
    if (auto* stats = statsScreen.Get()) {
        stats->Show();
    }
}

void StoryUIController::ShowChangeItemsScreen() {
    if (auto* screen = changeItemScreen.Get()) {
        screen->Show();
    }
}

void StoryUIController::Update() {
    float height = StorySession::Of(GetEngine()).bannerHeight;
    // The last height starts at 0, so the layout stays untouched until a banner appears. Going
    // from 0 to 50 passes once, and later frames at 50 return here.
    if (std::fabs(height - _lastBannerHeight) <= 0.000001f) {
        return;
    }
    // Stored before the null check, so a missing baseContent is logged once per height change and
    // not every frame.
    _lastBannerHeight = height;
    engine::Node* content = baseContent.Get();
    if (content == nullptr) {
        engine::Log::Error("На этом уровне не задан baseContent!");
        return;
    }
    content->Rect().SetOffsetMin({content->Rect().OffsetMin().x, height});
}

bool StoryUIController::IsCovered() const {
    auto* ui = GetEngine().Find<engine::ui::UiSystem>();
    if (ui == nullptr) {
        return false;
    }
    // One point stands for the whole interface: with x 100 and width 200 the ray goes through x
    // 200.
    engine::Rect rect = GetNode().WorldRect();
    engine::Node* hit = ui->Raycast({rect.x + rect.width / 2, rect.y + rect.height / 2});
    // A hit on this node or a descendant is the chapter's own interface, so it does not count as a
    // cover.
    for (engine::Node* node = hit; node != nullptr; node = node->Parent()) {
        if (node == &GetNode()) {
            return false;
        }
    }
    return hit != nullptr;
}

}  // namespace talebound
