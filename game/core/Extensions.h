#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "engine/core/RectTransform.h"

namespace talebound {

// Draws an integer from lo (inclusive) to hi (exclusive).
using RandomRange = std::function<int(int lo, int hi)>;

struct Extensions {
    // Forward Fisher–Yates over any indexable list, in place. Fewer than two elements: unchanged,
    // and no number is drawn.
    template <typename List>
    static void Shuffle(List& list, const RandomRange& draw = DefaultRandom()) {
        int n = static_cast<int>(std::size(list));
        if (n - 1 < 1) {
            return;
        }
        for (int i = 0; i <= n - 2; ++i) {
            int r = draw(i, n);
            if (r != i) {
                using std::swap;
                swap(list[i], list[r]);
            }
        }
    }

    static const RandomRange& DefaultRandom();
};

// Small shared tests and operations; the name is the one the game's code has always used.
struct Extansions {
    // Absent (a null pointer or an empty optional) or without elements.
    template <typename Sequence>
    static bool IsNullOrEmpty(const Sequence* sequence) {
        return sequence == nullptr || std::empty(*sequence);
    }
    template <typename Sequence>
    static bool IsNullOrEmpty(const std::optional<Sequence>& sequence) {
        return !sequence.has_value() || std::empty(*sequence);
    }
    template <typename Sequence>
    static bool IsNullOrEmpty(const std::shared_ptr<Sequence>& sequence) {
        return IsNullOrEmpty(sequence.get());
    }
    template <typename Sequence>
    requires requires(const Sequence& s) { std::empty(s); }
    static bool IsNullOrEmpty(const Sequence& sequence) { return std::empty(sequence); }
    static bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }

    // A difference equal to the tolerance counts as equal.
    static bool IsEqFloat(float a, float b, float tolerance) {
        return std::fabs(a - b) <= tolerance;
    }

    // Kills the tween without completing it; an absent (empty or already killed) tween is ignored.
    template <typename TweenHandle>
    static void SafeKill(TweenHandle& tween) {
        if (tween) {
            tween.Kill();
        }
    }

    // Sets the lower edge offset, keeping the left one.
    static void SetBottom(engine::RectTransform& rect, float bottom) {
        rect.SetOffsetMin({rect.OffsetMin().x, bottom});
    }
};

}  // namespace talebound
