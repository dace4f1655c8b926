#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/flow/Stage.h"
#include "engine/ui/Image.h"
#include "game/character/model/ISelectableInfo.h"
#include "game/character/presenter/MainCharacterController.h"

namespace talebound {

// The chapter's portrait stage. It hosts the heroine's presenter, which draws her itself, and
// keeps the runtime from making a second portrait for her; every other character gets the
// runtime's own portrait.
class StoryStage : public engine::flow::Stage {
public:
    // Configured.
    engine::Handle<MainCharacterController> mainCharacterVisual;
    // The node under which portraits stand.
    engine::Handle<engine::Node> portraitCanvas;
    // Draws the stage's background picture.
    engine::Handle<engine::ui::Image> backgroundImage;

    // The runtime's record of the heroine; the story controller sets it from the chapter.
    engine::flow::Character* mainCharacter = nullptr;

    MainCharacterController* MainCharacter() const { return mainCharacterVisual.Get(); }
    bool IsInit() const { return _isInit; }

    // Once: the presenter becomes the heroine's portrait, wears `defaultItems` and starts fully
    // transparent, at the stage's default position.
    void Init(const std::vector<const ISelectableInfo*>& defaultItems);

    void CreatePortraitObject(engine::flow::Character& character, double fadeDuration) override;
    void ApplyPortrait(engine::flow::Character& character) override;

protected:
    void Update() override;

private:
    bool _isInit = false;
};

}  // namespace talebound
