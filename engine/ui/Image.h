#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

// How an image's picture covers its rectangle.
enum class ImageType {
    Simple,  // stretched whole (or filled, or fitted keeping its aspect)
    Sliced,  // nine-slice: the corners keep their size, edges and middle stretch
};

// A picture (a path under the content root) or, without one, a plain rectangle of its colour.
// A cut-out image is drawn everywhere except where the nearest ancestor Mask's picture is.
// A sliced image's border is in the picture's own units; its corners are drawn border ×
// borderScale canvas units large whatever the rectangle's size.
class Image : public Graphic {
public:
    std::string sprite;
    ImageType imageType = ImageType::Simple;
    Insets border;
    float borderScale = 1.0f;
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    bool cutOut = false;

    void Populate(DrawList& list, Rect rect, const DrawState& state) override;
};

}  // namespace engine::ui
