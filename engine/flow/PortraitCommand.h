#pragma once

#include <string>

#include "engine/flow/Command.h"
#include "engine/flow/Stage.h"

namespace engine::flow {

struct Character;

// Shows, hides, fades or moves a character's portrait on the active stage.
class PortraitCommand : public Command {
public:
    enum class Display { Show, Hide, Fade, Move };
    void Load(FieldReader& fields) override;
    void OnEnter() override;
    std::string GetSummary() const override;

private:
    Routine WaitForStage(Stage* stage);
    Character* _character = nullptr;
    Display _display = Display::Show;
    PortraitChange _change;
    bool _waitUntilFinished = false;
};

}  // namespace engine::flow
