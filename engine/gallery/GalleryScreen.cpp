/*
 * Wires the gallery widgets to their reactions and registers the scene that holds them. The scene
 * callback instantiates the prefab, whose reader fills the screen's handles, then adds the dialog
 * and transition roots. Start subscribes to whichever widgets are present, and the callbacks
 * report through SetStatus, ShowPage or a text set directly. Start must run after the handles are
 * filled, since an empty handle there means that widget is never subscribed.
 */
#include "engine/gallery/GalleryScreen.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/PrefabLoader.h"

namespace engine::gallery {

void GalleryScreen::Start() {
    if (tapButton) {
        _subscriptions.push_back(tapButton->OnClick.Subscribe([this] {
            ++_taps;
            if (tapCount) {
                tapCount->SetText(fmt::format("Taps: {}", _taps));
            }
        }));
    }
    if (dialogButton) {
        _subscriptions.push_back(dialogButton->OnClick.Subscribe([this] {
            // Looked up on each click rather than in Start, because the scene callback adds the
            // dialog component only after instantiating the prefab.
            auto* dialogs = ui::ModalDialog::Instance();
            if (dialogs == nullptr) {
                Log::Error("[Gallery]: no modal dialog component in the scene");
                return;
            }
            ui::ModalDialogData data;
            data.title = "A modal dialog";
            data.body =
                "Dialogs are built from templates chosen by identifier. This one is the Default "
                "template.";
            data.buttons.push_back({"Say hi", [this] { SetStatus("Hi from the dialog"); }, true});
            data.buttons.push_back({"Close", {}, true});
            dialogs->Show(data);
        }));
    }
    if (transitionButton) {
        _subscriptions.push_back(transitionButton->OnClick.Subscribe([this] {
            auto* transition = ui::SceneTransition::Instance();
            if (transition == nullptr) {
                Log::Error("[Gallery]: no transition component in the scene");
                return;
            }
            transition->Run(
                &_transition, 0.3, [this] { SetStatus("Covered"); },
                [this] { SetStatus("Transition done"); });
        }));
    }
    if (nameField && greeting) {
        _subscriptions.push_back(
            nameField->OnValueChanged.Subscribe([this](const std::string& name) {
                greeting->SetText(name.empty() ? std::string("Hello, stranger")
                                               : fmt::format("Hello, {}!", name));
            }));
    }
    if (snap) {
        _subscriptions.push_back(
            snap->OnCurrentPageChanged.Subscribe([this](int page) { ShowPage(page); }));
        // The subscription reports only later changes, so the starting page is labelled by hand.
        ShowPage(snap->CurrentPage());
    }
    if (nextPageButton && snap) {
        _subscriptions.push_back(nextPageButton->OnClick.Subscribe([this] {
            // Set before the step so that this very press already runs with looping on; until the
            // first press the carousel keeps the value it was loaded with.
            snap->loop = true;
            snap->NextScreen();
        }));
    }
}

void GalleryScreen::ShowPage(int page) {
    if (pageLabel && snap) {
        // Pages count from 0, so page 0 of 3 reads "Page 1 of 3".
        pageLabel->SetText(fmt::format("Page {} of {}", page + 1, snap->PageCount()));
    }
}

void GalleryScreen::SetStatus(const std::string& text) {
    if (status) {
        status->SetText(text);
    }
}

void RegisterGalleryScene(Engine& engine, int index) {
    auto& loader = ui::PrefabLoader::Default();
    // The loader is shared, so a second call, say for another scene index, keeps the first
    // registration.
    if (!loader.IsRegistered("GalleryScreen")) {
        loader.Register<GalleryScreen>("GalleryScreen", [](GalleryScreen& s, ui::FieldReader& f) {
            f.Ref("tapButton", s.tapButton);
            f.Ref("tapCount", s.tapCount);
            f.Ref("dialogButton", s.dialogButton);
            f.Ref("transitionButton", s.transitionButton);
            f.Ref("nameField", s.nameField);
            f.Ref("greeting", s.greeting);
            f.Ref("snap", s.snap);
            f.Ref("nextPageButton", s.nextPageButton);
            f.Ref("pageLabel", s.pageLabel);
            f.Ref("status", s.status);
        });
    }
    engine.RegisterScene(index, "gallery", [](Engine& e) {
        auto gallery = ui::PrefabLoader::Default().InstantiateRoot("ui/gallery/Gallery.json", e);
        // A failed load is logged but does not stop the callback: the dialog and transition roots
        // are still created.
        if (!gallery.Ok()) {
            Log::Error(fmt::format("[Gallery]: {}", gallery.Message()));
        }
        auto& dialogs = e.CreateRoot("Dialogs");
        dialogs.Rect().Stretch();
        dialogs.AddComponent<ui::ModalDialog>();
        // This root survives scene loads, so entering the gallery again finds the earlier one;
        // without the check a second would be added.
        if (e.Find("Transition") == nullptr) {
            auto& transition = e.CreateRoot("Transition");
            transition.Rect().Stretch();
            transition.SetSurvivesSceneLoad(true);
            transition.AddComponent<ui::SceneTransition>();
        }
    });
}

}  // namespace engine::gallery
