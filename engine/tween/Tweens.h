#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

// Ready-made tweens for what the screens animate. Each one that works on a node makes the node its
// target, so the tween dies with the node; those that take a getter and setter take an optional
// owner object for the same purpose (the component whose widget they drive).
namespace engine::Tweens {

// The node's anchored position.
inline ValueTween<Vec2> MoveAnchored(TweenManager& tweens, Node& node, Vec2 end, double seconds) {
    return tweens
        .To<Vec2>([&node] { return node.Rect().anchoredPosition; },
                  [&node](Vec2 v) { node.Rect().anchoredPosition = v; }, end, seconds)
        .SetTarget(node);
}

// The node's pivot on the canvas.
inline ValueTween<Vec2> MoveWorld(TweenManager& tweens, Node& node, Vec2 end, double seconds) {
    return tweens
        .To<Vec2>([&node] { return node.WorldPosition(); },
                  [&node](Vec2 v) { node.SetWorldPosition(v); }, end, seconds)
        .SetTarget(node);
}

// The node's size delta (its size, for a node anchored at a point).
inline ValueTween<Vec2> Size(TweenManager& tweens, Node& node, Vec2 end, double seconds) {
    return tweens
        .To<Vec2>([&node] { return node.Rect().sizeDelta; },
                  [&node](Vec2 v) { node.Rect().sizeDelta = v; }, end, seconds)
        .SetTarget(node);
}

inline ValueTween<Vec3> Scale(TweenManager& tweens, Node& node, Vec3 end, double seconds) {
    return tweens
        .To<Vec3>([&node] { return node.Rect().localScale; },
                  [&node](Vec3 v) { node.Rect().localScale = v; }, end, seconds)
        .SetTarget(node);
}

// Shakes the node's scale by `punch` and brings it back to the scale it had when the punch started.
inline Tween PunchScale(TweenManager& tweens, Node& node, Vec3 punch, double seconds,
                        int vibrato = 10, float elasticity = 1) {
    return tweens
        .Punch<Vec3>([&node] { return node.Rect().localScale; },
                     [&node](Vec3 v) { node.Rect().localScale = v; }, punch, seconds, vibrato,
                     elasticity)
        .SetTarget(node);
}

// Any alpha: a canvas group's, an image's colour alpha, a music volume.
inline ValueTween<float> Fade(TweenManager& tweens, std::function<float()> getAlpha,
                              std::function<void(float)> setAlpha, float end, double seconds,
                              const Object* owner = nullptr) {
    auto tween = tweens.To<float>(std::move(getAlpha), std::move(setAlpha), end, seconds);
    return owner ? tween.SetTarget(*owner) : tween;
}

inline ValueTween<Color> ToColor(TweenManager& tweens, std::function<Color()> getColor,
                                 std::function<void(Color)> setColor, Color end, double seconds,
                                 const Object* owner = nullptr) {
    auto tween = tweens.To<Color>(std::move(getColor), std::move(setColor), end, seconds);
    return owner ? tween.SetTarget(*owner) : tween;
}

// Counts a whole number to `end`: the setter sees every rounded value on the way (a counter
// text writes it). Linear, so that the numbers tick evenly.
inline ValueTween<int> Count(TweenManager& tweens, std::function<int()> getValue,
                             std::function<void(int)> setValue, int end, double seconds,
                             const Object* owner = nullptr) {
    auto tween = tweens.To<int>(std::move(getValue), std::move(setValue), end, seconds)
                     .SetEase(Ease::Linear);
    return owner ? tween.SetTarget(*owner) : tween;
}

}  // namespace engine::Tweens
