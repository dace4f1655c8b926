#pragma once

#include <functional>
#include <memory>

#include "engine/tween/SequenceCore.h"
#include "engine/tween/Tween.h"

namespace engine {

// A handle to a sequence: a timeline of tweens, intervals and callbacks. Items are placed before
// the sequence first plays; a tween placed in it is moved by the sequence from then on.
//     tweens.NewSequence()
//         .Append(fadeOut)
//         .AppendCallback([this] { _name->SetText(_currentItemName); })
//         .Append(fadeIn);
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(const std::shared_ptr<detail::SequenceCore>& core) : TweenControls(core) {}

    // After everything placed so far.
    Sequence& Append(const Tween& tween) {
        return Edit([&](auto& s) { s.Append(tween.Core()); });
    }
    // At the same time as the tween placed last.
    Sequence& Join(const Tween& tween) {
        return Edit([&](auto& s) { s.Join(tween.Core()); });
    }
    // At `seconds` from the sequence's start, whatever else is there.
    Sequence& Insert(double seconds, const Tween& tween) {
        return Edit([&](auto& s) { s.Insert(SecondsToMicros(seconds), tween.Core()); });
    }
    Sequence& AppendInterval(double seconds) {
        return Edit([&](auto& s) { s.AppendInterval(SecondsToMicros(seconds)); });
    }
    // Moves everything placed so far `seconds` later.
    Sequence& PrependInterval(double seconds) {
        return Edit([&](auto& s) { s.PrependInterval(SecondsToMicros(seconds)); });
    }
    Sequence& AppendCallback(std::function<void()> fn) {
        return Edit([&](auto& s) { s.AppendCallback(Wrap(std::move(fn))); });
    }
    Sequence& InsertCallback(double seconds, std::function<void()> fn) {
        return Edit(
            [&](auto& s) { s.InsertCallback(SecondsToMicros(seconds), Wrap(std::move(fn))); });
    }

    size_t ItemCount() const {
        auto core = Typed();
        return core ? core->ItemCount() : 0;
    }

private:
    std::shared_ptr<detail::SequenceCore> Typed() const {
        auto core = _core.lock();
        if (!core || core->Killed()) {
            return nullptr;
        }
        return std::static_pointer_cast<detail::SequenceCore>(core);
    }
    template <typename Fn>
    Sequence& Edit(Fn&& fn) {
        if (auto core = Typed()) {
            fn(*core);
        }
        return *this;
    }
};

}  // namespace engine
