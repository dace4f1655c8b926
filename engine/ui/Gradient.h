#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

// A two-colour shading of the image on the same node: color1 at the top (or left), color2 at the
// bottom (or right). The picture is rebuilt every frame, so Refresh only exists for callers that
// change colours and ask for a rebuild.
class Gradient final : public Component {
public:
    enum class Direction { Vertical, Horizontal };
    Color color1 = Color::White();
    Color color2 = Color::Black();
    Direction direction = Direction::Vertical;

    // An angle in degrees as designers give it: near 0 or 180 shades left to right, else top to
    // bottom.
    void SetAngle(float degrees);
    float Angle() const { return _angle; }
    void Refresh() {}

private:
    float _angle = 90;
};

}  // namespace engine::ui
