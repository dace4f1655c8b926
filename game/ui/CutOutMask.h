#pragma once

#include "engine/ui/Image.h"

namespace talebound {

// An image drawn only where the mask it sits in is not, so it cuts the mask's shape out of
// itself (a frame with a portrait-shaped hole). Outside any mask it draws as an ordinary image.
class CutOutMask : public engine::ui::Image {
public:
    CutOutMask() { cutOut = true; }
};

}  // namespace talebound
