/*
 * Paints a linked image in one of two configurable colours, active or inactive; Init shows the
 * inactive one.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace talebound {

// One dot of a page indicator.
class Point final : public engine::Component {
public:
    engine::Color activeColor{0.545f, 0.361f, 0.965f, 1};
    engine::Color inactiveColor{0.702f, 0.667f, 0.78f, 0.5f};
    engine::Handle<engine::ui::Image> image;

    void Init() { SetPointInactive(); }
    void SetPointActive() { SetColor(activeColor); }
    void SetPointInactive() { SetColor(inactiveColor); }

private:
    void SetColor(engine::Color color) {
        // Without an image the call does nothing, and the chosen colour is not kept for later.
        if (auto* picture = image.Get()) {
            picture->color = color;
        }
    }
};

}  // namespace talebound
