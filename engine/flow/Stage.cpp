/*
 * Shows, hides, fades and moves character portraits and fades in a background. Show, Hide, Fade
 * and Move end in StartAnimation, which records start and end values; Step, run by Update, works
 * out the values in between and passes changed characters to ApplyPortrait. A character's alpha,
 * position and portrait live in its own state, while the stage keeps raw pointers to it. Forget
 * must therefore run before a character is destroyed.
 */
#include "engine/flow/Stage.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/flow/FlowInstances.h"

namespace engine::flow {
std::string PortraitObject::DebugDescription() const {
    return fmt::format("PortraitObject({}, {})", image, alpha);
}

Stage::~Stage() {
    // The pointer is null when Awake never ran, and then there is no registration to undo.
    if (_instances != nullptr) {
        _instances->Remove(*this);
    }
}

void Stage::Awake() {
    _instances = &FlowInstances::For(GetEngine());
    _instances->Add(*this);
}

void Stage::OnDestroy() {
    // The character pointers are dropped here already, while the stage stays registered until its
    // destructor runs.
    _animations.clear();
    _onStage.clear();
}

void Stage::Forget(const Character& character) {
    std::erase_if(_animations, [&](const Animation& a) { return a.character == &character; });
    std::erase(_onStage, &character);
}

void Stage::ForgetEverywhere(FlowInstances& instances, const Character& character) {
    for (Stage* stage : instances.Stages()) {
        stage->Forget(character);
    }
}

bool Stage::FindPosition(const std::string& name, Vec2& position) const {
    // The first entry with the name wins. On failure the output is left untouched, and
    // StartAnimation relies on that to keep its fallback positions.
    for (const auto& [key, value] : positions) {
        if (key == name) {
            position = value;
            return true;
        }
    }
    return false;
}

void Stage::CreatePortraitObject(Character& character, double) {
    Node& holder = GetNode().AddChild(character.id + " portrait");
    holder.AddComponent<PortraitObject>();
    // The handle in the character's state is how ApplyPortrait finds the node again and how Show
    // knows that one has been made.
    character.state.holder = Handle<Node>(holder);
}

void Stage::ApplyPortrait(Character& character) {
    // The node may be gone or not made yet, in which case there is nothing to draw on. A holder
    // without a PortraitObject still gets its position.
    Node* holder = character.state.holder.Get();
    if (holder == nullptr) {
        return;
    }
    holder->Rect().anchoredPosition = character.state.anchoredPosition;
    if (auto* portrait = holder->GetComponent<PortraitObject>()) {
        portrait->image = character.PortraitImage(character.state.portrait);
        portrait->alpha = character.state.alpha;
    }
}

void Stage::StartAnimation(Character& character, const PortraitChange& change, bool hideAtEnd,
                           float toAlpha) {
    auto& state = character.state;
    if (!change.portrait.empty()) {
        if (!character.HasPortrait(change.portrait)) {
            Log::Warning(
                fmt::format("character {} has no portrait \"{}\"", character.id, change.portrait));
        } else {
            state.portrait = change.portrait;
        }
    }
    // The start falls back to where the character stands now, and the end falls back to the start.
    // A missing or unknown target therefore means no movement.
    Vec2 from = state.anchoredPosition;
    if (!change.fromPosition.empty() && !FindPosition(change.fromPosition, from)) {
        Log::Warning(fmt::format("the stage has no position \"{}\"", change.fromPosition));
    }
    Vec2 to = from;
    if (!change.toPosition.empty()) {
        if (FindPosition(change.toPosition, to)) {
            state.position = change.toPosition;
        } else {
            Log::Warning(fmt::format("the stage has no position \"{}\"", change.toPosition));
        }
    }
    // A character has at most one animation. The new one replaces a running one and picks up from
    // the alpha reached so far, so a fade cut off halfway goes on from there without a jump.
    std::erase_if(_animations, [&](const Animation& a) { return a.character == &character; });
    Animation animation;
    animation.character = &character;
    animation.fromAlpha = state.alpha;
    animation.toAlpha = toAlpha;
    // A negative duration takes the stage's own: -1 with a stage fade of 0.5 gives 0.5 seconds.
    // With fade off the time is 0, which sets the target alpha at once rather than leaving the
    // alpha alone.
    animation.fadeTime =
        change.fade ? (change.fadeDuration < 0 ? fadeDuration : change.fadeDuration) : 0;
    animation.fromPos = from;
    animation.toPos = to;
    animation.moveTime =
        change.move ? (change.moveDuration < 0 ? moveDuration : change.moveDuration) : 0;
    animation.hideAtEnd = hideAtEnd;
    state.anchoredPosition = from;
    _animations.push_back(animation);
    // Instant parts land now, so a change without durations is complete when this returns.
    Step(0);
}

void Stage::Show(Character& character, const PortraitChange& change) {
    auto& state = character.state;
    bool fresh = !state.holder;
    if (fresh) {
        CreatePortraitObject(character,
                             change.fadeDuration < 0 ? fadeDuration : change.fadeDuration);
    }
    // Only a character coming on stage is placed and made transparent. One already on screen, even
    // halfway through a Hide, keeps its position and alpha and changes from there.
    if (!state.onScreen) {
        state.onScreen = true;
        _onStage.push_back(&character);
        // A target without a start places the newcomer at the target straight away, so it fades in
        // there instead of sliding from its last position. For "left" with the default positions,
        // both ends of the move are (-300, 0).
        if (state.position.empty() || (!change.toPosition.empty() && change.fromPosition.empty())) {
            std::string where = change.toPosition.empty() ? defaultPosition : change.toPosition;
            Vec2 position;
            if (FindPosition(where, position)) {
                state.position = where;
                state.anchoredPosition = position;
            }
        }
        state.alpha = 0;
    }
    // With no portrait chosen now or earlier, the first one in the character's list is used.
    if (state.portrait.empty() && !character.portraits.empty() && change.portrait.empty()) {
        state.portrait = character.portraits.front().first;
    }
    StartAnimation(character, change, false, change.alpha);
}

void Stage::Hide(Character& character, const PortraitChange& change) {
    if (!character.state.onScreen) {
        return;
    }
    // The character stays on stage during the fade; Step takes it off when the animation ends.
    StartAnimation(character, change, true, 0);
}

void Stage::Fade(Character& character, const PortraitChange& change) {
    StartAnimation(character, change, false, change.alpha);
}

void Stage::Move(Character& character, const PortraitChange& change) {
    PortraitChange moving = change;
    moving.move = true;
    moving.fade = false;
    // Passing the current alpha as the target keeps the transparency as it is while the position
    // changes.
    StartAnimation(character, moving, false, character.state.alpha);
}

bool Stage::IsAnimating(const Character& character) const {
    return std::any_of(_animations.begin(), _animations.end(),
                       [&](const Animation& a) { return a.character == &character; });
}

std::vector<Character*> Stage::CharactersOnStage() const {
    return _onStage;
}

void Stage::SetBackground(std::string image, double fade) {
    _background = std::move(image);
    // A negative fade counts as none. Without a fade the picture is fully visible right away;
    // otherwise the alpha starts at 0 and Step raises it.
    _backgroundFade = std::max(0.0, fade);
    _backgroundElapsed = 0;
    _backgroundAlpha = _backgroundFade > 0 ? 0.0f : 1.0f;
}

void Stage::Update() {
    Step(MicrosToSeconds(GetEngine().Time().delta));
}

void Stage::Step(double seconds) {
    if (_backgroundAlpha < 1 && !_background.empty()) {
        _backgroundElapsed += seconds;
        _backgroundAlpha =
            _backgroundFade <= 0
                ? 1.0f
                : static_cast<float>(std::min(1.0, _backgroundElapsed / _backgroundFade));
    }
    // Applying may run a derived stage's code; work on a copy of the list.
    std::vector<Character*> changed;
    for (auto& animation : _animations) {
        animation.elapsed += seconds;
        auto& state = animation.character->state;
        // Fade and move run on one clock with separate lengths. After 0.5 seconds, a 0.5 second
        // fade is finished while a 1 second move is halfway; a length of 0 counts as finished,
        // which also avoids dividing by it.
        double fadeT =
            animation.fadeTime <= 0 ? 1.0 : std::min(1.0, animation.elapsed / animation.fadeTime);
        double moveT =
            animation.moveTime <= 0 ? 1.0 : std::min(1.0, animation.elapsed / animation.moveTime);
        state.alpha = Lerp(animation.fromAlpha, animation.toAlpha, static_cast<float>(fadeT));
        state.anchoredPosition = {
            Lerp(animation.fromPos.x, animation.toPos.x, static_cast<float>(moveT)),
            Lerp(animation.fromPos.y, animation.toPos.y, static_cast<float>(moveT))};
        // Leaving the stage waits for both parts, so a character that moves while hiding is not
        // removed before it arrives.
        if (fadeT >= 1 && moveT >= 1 && animation.hideAtEnd) {
            state.onScreen = false;
            std::erase(_onStage, animation.character);
        }
        changed.push_back(animation.character);
    }
    // Finished animations go before the portraits are applied, so code run by ApplyPortrait
    // already sees IsAnimating as false for them.
    std::erase_if(_animations, [](const Animation& a) {
        bool fadeDone = a.fadeTime <= 0 || a.elapsed >= a.fadeTime;
        bool moveDone = a.moveTime <= 0 || a.elapsed >= a.moveTime;
        return fadeDone && moveDone;
    });
    for (Character* character : changed) {
        ApplyPortrait(*character);
    }
}

}  // namespace engine::flow
