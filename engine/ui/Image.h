#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

// A picture (a path under the content root) or, without one, a plain rectangle of its colour.
// A cut-out image is drawn everywhere except where the nearest ancestor Mask's picture is.
class Image : public Graphic {
public:
    std::string sprite;
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    bool cutOut = false;

    void Populate(DrawList& list, Rect rect, const DrawState& state) override;
};

}  // namespace engine::ui
