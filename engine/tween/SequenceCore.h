#pragma once

#include <memory>
#include <vector>

#include "engine/tween/TweenCore.h"

namespace engine::detail {

// A timeline of tweens and callbacks. The sequence owns the tweens placed in it and moves them
// itself; they are no longer stepped by the manager. Its own ease is not applied: its children
// carry theirs. Its contents are fixed once it has started.
class SequenceCore final : public TweenCore {
public:
    explicit SequenceCore(TweenManager* manager) : TweenCore(manager) { ease = Ease::Linear; }

    // Each returns false (and logs why) when the item cannot be placed.
    bool Append(const std::shared_ptr<TweenCore>& tween);
    // Starts together with the tween placed last.
    bool Join(const std::shared_ptr<TweenCore>& tween);
    bool Insert(Micros at, const std::shared_ptr<TweenCore>& tween);
    bool AppendInterval(Micros interval);
    // Shifts everything placed so far later by `interval`.
    bool PrependInterval(Micros interval);
    bool AppendCallback(Callback callback);
    bool InsertCallback(Micros at, Callback callback);

    void Kill() override;
    size_t ItemCount() const { return _items.size(); }
    bool Contains(const TweenCore& tween) const;

protected:
    void Seek(Micros from, Micros to, bool includeFrom) override;
    void OnRewound() override;

private:
    struct Item {
        Micros start = 0;
        Micros length = 0;
        std::shared_ptr<TweenCore> tween;  // empty for a callback
        Callback callback;
    };
    bool CanChange(const char* what) const;
    bool Place(Micros at, const std::shared_ptr<TweenCore>& tween);
    void Lengthen(Micros end);

    std::vector<Item> _items;
    Micros _lastStart = 0;
};

}  // namespace engine::detail
