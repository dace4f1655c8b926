#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

// Clips the node's children to its rectangle, for drawing and for taps.
class RectMask final : public Component {};

// Clips children to the node's rectangle like RectMask, and lends the picture of the node's Image
// to cut-out images below it (Image::cutOut). showMaskGraphic hides the mask's own picture.
class Mask final : public Component {
public:
    bool showMaskGraphic = true;
};

// Fades the composed picture of the node and its subtree with one alpha: overlapping children do
// not show through each other as they would with per-widget alphas.
class SoftMask final : public Component {
public:
    float alpha = 1;
};

}  // namespace engine::ui
