/*
 * Builds a timeline of tweens and callbacks, then plays it by moving its children. The placing
 * methods give each item a start time and stretch the duration to cover it; they refuse once the
 * sequence has started. Seek cuts a move at the moments where items start or end and takes the
 * items through each piece in order, so a long frame plays events in the same order as many short
 * ones. Killing or rewinding the sequence carries over to its children.
 */
#include "engine/tween/SequenceCore.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine::detail {

bool SequenceCore::CanChange(const char* what) const {
    if (_killed) {
        return false;
    }
    // Seek holds references into _items while callbacks run, so the list must not grow once
    // playing has begun.
    if (Started()) {
        Log::Error(fmt::format(
            "Tween sequence: cannot {} after the sequence has started; build it first", what));
        return false;
    }
    return true;
}

void SequenceCore::Lengthen(Micros end) {
    SetDuration(std::max(Duration(), end));
}

bool SequenceCore::Place(Micros at, const std::shared_ptr<TweenCore>& tween) {
    if (!CanChange("add a tween")) {
        return false;
    }
    if (!tween || tween->Killed()) {
        Log::Error("Tween sequence: the tween to add is no longer active");
        return false;
    }
    if (tween->IsNested()) {
        Log::Error("Tween sequence: a tween can be in one sequence only, once");
        return false;
    }
    // The walk begins at this sequence and goes up through its parents, so it refuses both the
    // sequence itself and one that already holds it. Such a loop would make Kill call itself
    // without end.
    for (const TweenCore* up = this; up; up = up->Parent()) {
        if (up == tween.get()) {
            Log::Error("Tween sequence: a sequence cannot contain itself");
            return false;
        }
    }
    if (tween->Manager() != _manager) {
        Log::Error("Tween sequence: the tween belongs to another tween manager");
        return false;
    }
    // An endless tween has no finite length, and the item's end has to be known to place what
    // follows.
    if (tween->loops < 0) {
        Log::Warning("Tween sequence: an endless tween plays a single loop inside a sequence");
        tween->LimitToFiniteLoops();
    }
    tween->Rewind();
    tween->_parent = this;
    Item item;
    item.start = std::max<Micros>(at, 0);
    item.length = tween->FullDuration();
    item.tween = tween;
    _items.push_back(std::move(item));
    // Join reads this. After appending a 2 s tween to an empty sequence, joining a 3 s one starts
    // it at 0 and stretches the duration to 3 s, where the next Append begins.
    _lastStart = _items.back().start;
    Lengthen(_items.back().start + _items.back().length);
    return true;
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) {
    return Place(Duration(), tween);
}

bool SequenceCore::Join(const std::shared_ptr<TweenCore>& tween) {
    return Place(_lastStart, tween);
}

bool SequenceCore::Insert(Micros at, const std::shared_ptr<TweenCore>& tween) {
    return Place(at, tween);
}

bool SequenceCore::AppendInterval(Micros interval) {
    if (!CanChange("add an interval")) {
        return false;
    }
    Lengthen(Duration() + std::max<Micros>(interval, 0));
    return true;
}

bool SequenceCore::PrependInterval(Micros interval) {
    if (!CanChange("add an interval")) {
        return false;
    }
    interval = std::max<Micros>(interval, 0);
    for (Item& item : _items) {
        item.start += interval;
    }
    // Moved along with the items, so that a later Join still lines up with the tween placed last.
    _lastStart += interval;
    SetDuration(Duration() + interval);
    return true;
}

bool SequenceCore::AppendCallback(Callback callback) {
    return InsertCallback(Duration(), std::move(callback));
}

bool SequenceCore::InsertCallback(Micros at, Callback callback) {
    if (!CanChange("add a callback")) {
        return false;
    }
    Item item;
    item.start = std::max<Micros>(at, 0);
    item.callback = std::move(callback);
    // _lastStart is left alone, so a Join after a callback goes with the last tween, not with the
    // callback.
    _items.push_back(std::move(item));
    Lengthen(_items.back().start);
    return true;
}

bool SequenceCore::Contains(const TweenCore& tween) const {
    return std::any_of(_items.begin(), _items.end(),
                       [&](const Item& item) { return item.tween.get() == &tween; });
}

void SequenceCore::Kill() {
    TweenCore::Kill();
    for (Item& item : _items) {
        if (item.tween) {
            item.tween->Kill();
        }
    }
}

void SequenceCore::Seek(Micros from, Micros to, bool includeFrom) {
    bool forward = to >= from;
    // Every moment between `from` and `to` where something begins, ends or is called splits the
    // move, so that callbacks and children see the moves in time order, however long the frame.
    std::vector<Micros> stops;
    // Both ends are left out: `from` is already the start of the first piece, and `to` is added
    // once after sorting.
    auto between = [&](Micros t) { return forward ? (t > from && t < to) : (t < from && t > to); };
    for (const Item& item : _items) {
        if (between(item.start)) {
            stops.push_back(item.start);
        }
        if (item.tween && between(item.start + item.length)) {
            stops.push_back(item.start + item.length);
        }
    }
    if (forward) {
        std::sort(stops.begin(), stops.end());
    } else {
        std::sort(stops.begin(), stops.end(), std::greater<>());
    }
    // Items that share a moment would otherwise produce empty pieces.
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    stops.push_back(to);

    Micros segmentFrom = from;
    bool inclusive = includeFrom;
    const size_t count = _items.size();
    for (Micros stop : stops) {
        for (size_t n = 0; n < count; ++n) {
            // A callback or child may kill the sequence during the pass; nothing after it should
            // then run.
            if (_killed) {
                return;
            }
            // Going backwards, items are visited last to first, so those sharing a moment are
            // undone in reverse order.
            const Item& item = _items[forward ? n : count - 1 - n];
            if (!item.tween) {
                // A piece includes its end but not its beginning, so a callback on a boundary
                // fires once: at 1 s it fires in the move from 0.9 to 1.0 and not in the one from
                // 1.0 to 1.1. includeFrom adds the very first moment, for forward moves only.
                bool crossed = forward ? (item.start > segmentFrom ||
                                          (inclusive && item.start == segmentFrom)) &&
                                             item.start <= stop
                                       : item.start < segmentFrom && item.start >= stop;
                if (crossed) {
                    Fire(item.callback);
                }
                continue;
            }
            TweenCore& child = *item.tween;
            if (child.Killed()) {
                continue;
            }
            if (forward) {
                if (stop < item.start) {
                    continue;
                }
                // Capped at the item's length, so a child passed in one long move still lands
                // exactly on its end.
                child.MoveTo(std::min(stop - item.start, item.length));
            } else if (child.Started()) {
                Micros local = std::clamp<Micros>(stop - item.start, 0, item.length);
                // A child is only ever moved back here: while the sequence is still beyond the
                // child's end, local equals its full length and nothing needs doing.
                if (local < child.Elapsed()) {
                    child.MoveTo(local);
                }
            }
        }
        segmentFrom = stop;
        // Later pieces begin where the previous one ended, and a callback there has already fired.
        inclusive = false;
    }
}

void SequenceCore::OnRewound() {
    // Latest first, so that a value driven by several children ends at the first one's start.
    for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
        // Children that have not started are left as they are.
        if (it->tween && it->tween->Started()) {
            it->tween->Rewind();
        }
    }
}

}  // namespace engine::detail
