#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/flow/Character.h"

namespace engine::flow {

class FlowInstances;

// The state a portrait object mirrors; the default portrait object of a stage.
class PortraitObject : public Component {
public:
    std::string image;
    float alpha = 0;
    std::string DebugDescription() const override;
};

// How a portrait change is made.
struct PortraitChange {
    std::string portrait;      // empty keeps the current portrait
    std::string fromPosition;  // empty starts where the character stands
    std::string toPosition;    // empty keeps the position (or the stage's default when new)
    bool fade = true;
    double fadeDuration = -1;  // below 0: the stage's fadeDuration
    bool move = false;
    double moveDuration = -1;  // below 0: the stage's moveDuration
    float alpha = 1;           // target alpha of a fade
};

// The portrait stage: characters with their portraits at named positions, faded and moved over
// time, and the stage's background picture. A derived stage overrides CreatePortraitObject to
// draw a character itself, and ApplyPortrait to draw each change.
class Stage : public Component {
public:
    // Configured.
    double fadeDuration = 0.5;
    double moveDuration = 1.0;
    std::string defaultPosition = "center";
    std::vector<std::pair<std::string, Vec2>> positions = {
        {"left", {-300, 0}}, {"center", {0, 0}}, {"right", {300, 0}}};

    Stage() = default;
    ~Stage() override;

    // Makes the node that holds a character's portrait, under this stage's node, with a
    // PortraitObject. Called the first time a character is shown.
    virtual void CreatePortraitObject(Character& character, double fadeDuration);
    // Draws the character's current state; the default writes it into the portrait object.
    virtual void ApplyPortrait(Character& character);

    void Show(Character& character, const PortraitChange& change);
    void Hide(Character& character, const PortraitChange& change);
    // Fades to change.alpha, or moves to change.toPosition, without showing or hiding.
    void Fade(Character& character, const PortraitChange& change);
    void Move(Character& character, const PortraitChange& change);
    // True while a fade or a move of the character runs.
    bool IsAnimating(const Character& character) const;
    bool IsAnimating() const { return !_animations.empty(); }
    std::vector<Character*> CharactersOnStage() const;
    // Drops every reference to the character, as when its chapter goes away.
    void Forget(const Character& character);
    // Forget on every stage of the engine.
    static void ForgetEverywhere(FlowInstances& instances, const Character& character);

    void SetBackground(std::string image, double fadeDuration);
    const std::string& Background() const { return _background; }
    float BackgroundAlpha() const { return _backgroundAlpha; }

    bool FindPosition(const std::string& name, Vec2& position) const;

protected:
    // Joins the engine's stages (FlowInstances); a derived stage's Awake calls it.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Animation {
        Character* character = nullptr;
        double elapsed = 0;
        double fadeTime = 0;
        float fromAlpha = 0, toAlpha = 0;
        double moveTime = 0;
        Vec2 fromPos, toPos;
        bool hideAtEnd = false;
    };
    void StartAnimation(Character& character, const PortraitChange& change, bool hideAtEnd,
                        float toAlpha);
    void Step(double seconds);

    FlowInstances* _instances = nullptr;
    std::vector<Animation> _animations;
    std::vector<Character*> _onStage;
    std::string _background;
    float _backgroundAlpha = 0;
    double _backgroundFade = 0;
    double _backgroundElapsed = 0;
};

}  // namespace engine::flow
