/*
 * Draws the stage's characters and background, with a separate path for the heroine. Init sets her
 * up through her own controller, CreatePortraitObject skips her, and ApplyPortrait copies her
 * state to that controller. Other characters get an Image on their holder at creation, which
 * ApplyPortrait then fills from their state.
 */
#include "game/story/controller/StoryStage.h"

#include "engine/core/Node.h"
#include "engine/ui/Image.h"

namespace talebound {

void StoryStage::Init(const std::vector<const ISelectableInfo*>& defaultItems) {
    // A repeated call must not move the heroine back or hide her again.
    if (_isInit) {
        return;
    }
    MainCharacterController* heroine = mainCharacterVisual.Get();
    if (heroine != nullptr && mainCharacter != nullptr) {
        heroine->Init(*mainCharacter, defaultItems);
        heroine->ForceFade(0);
        engine::Node& holder = heroine->GetNode();
        if (engine::Node* canvas = portraitCanvas.Get();
            canvas != nullptr && holder.Parent() != canvas) {
            holder.SetParent(*canvas);
        }
        engine::Vec2 position{0, 0};
        if (FindPosition(defaultPosition, position)) {
            holder.Rect().anchoredPosition = position;
        }
        // Read back from the node, so it holds whether or not defaultPosition was found.
        // ApplyPortrait copies this state to the node and would otherwise move her.
        mainCharacter->state.anchoredPosition = holder.Rect().anchoredPosition;
        mainCharacter->state.position = defaultPosition;
    }
    _isInit = true;
}

void StoryStage::CreatePortraitObject(engine::flow::Character& character, double fadeDuration) {
    if (mainCharacter != nullptr && &character == mainCharacter) {
        return;
    }
    engine::flow::Stage::CreatePortraitObject(character, fadeDuration);
    // The runtime's portrait object only mirrors the state; a picture draws it.
    if (engine::Node* holder = character.state.holder.Get()) {
        // Stands on the bottom of the stage, as the heroine does.
        holder->Rect().anchorMin = {0.5f, 0};
        holder->Rect().anchorMax = {0.5f, 0};
        holder->Rect().pivot = {0.5f, 0};
        holder->Rect().sizeDelta = {640, 1280};
        holder->AddComponent<engine::ui::Image>().preserveAspect = true;
        holder->GetComponent<engine::ui::Image>()->raycastTarget = false;
    }
}

void StoryStage::ApplyPortrait(engine::flow::Character& character) {
    if (mainCharacter != nullptr && &character == mainCharacter) {
        if (MainCharacterController* heroine = mainCharacterVisual.Get()) {
            heroine->GetNode().Rect().anchoredPosition = character.state.anchoredPosition;
            if (auto* portrait = heroine->portraitImage.Get()) {
                // Sets alpha alone, so a tint on her portrait survives.
                portrait->color.a = character.state.alpha;
            }
        }
        return;
    }
    engine::flow::Stage::ApplyPortrait(character);
    engine::Node* holder = character.state.holder.Get();
    if (holder == nullptr) {
        return;
    }
    if (auto* picture = holder->GetComponent<engine::ui::Image>()) {
        picture->sprite = character.PortraitImage(character.state.portrait);
        // A portrait without a sprite gets alpha 0 whatever the state says, so no blank white
        // rectangle is drawn.
        picture->color = {1, 1, 1, picture->sprite.empty() ? 0.0f : character.state.alpha};
    }
}

void StoryStage::Update() {
    engine::flow::Stage::Update();
    if (auto* picture = backgroundImage.Get()) {
        // While no background is named, the last picture keeps its sprite and alpha.
        if (!Background().empty()) {
            picture->sprite = Background();
            picture->color = {1, 1, 1, BackgroundAlpha()};
        }
    }
}

}  // namespace talebound
