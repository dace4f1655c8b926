#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/InputField.h"
#include "engine/ui/SceneTransition.h"
#include "engine/ui/Text.h"

namespace engine::gallery {

// The engine's own start screen: every widget on one page, with a button that counts taps, one
// that opens a modal dialog, one that runs the full-screen transition, a text field that greets
// whoever types, and a carousel. The game replaces it with its own start scene.
class GalleryScreen final : public Component {
public:
    Handle<ui::Button> tapButton;
    Handle<ui::Text> tapCount;
    Handle<ui::Button> dialogButton;
    Handle<ui::Button> transitionButton;
    Handle<ui::InputField> nameField;
    Handle<ui::Text> greeting;
    Handle<ui::HorizontalScrollSnap> snap;
    Handle<ui::Button> nextPageButton;
    Handle<ui::Text> pageLabel;
    Handle<ui::Text> status;

    int Taps() const { return _taps; }

protected:
    void Start() override;

private:
    void ShowPage(int page);
    void SetStatus(const std::string& text);

    int _taps = 0;
    ui::TransitionSettings _transition;
    std::vector<Subscription> _subscriptions;
};

// Registers the gallery as scene `index` and its screen type with the prefab loader.
void RegisterGalleryScene(Engine& engine, int index = 0);

}  // namespace engine::gallery
