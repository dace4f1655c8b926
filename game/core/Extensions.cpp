/*
 * Supplies the default random draw, from one generator seeded on first use.
 */
#include "game/core/Extensions.h"

namespace talebound {

const RandomRange& Extensions::DefaultRandom() {
    static const RandomRange draw = [](int lo, int hi) {
        static std::mt19937 generator{std::random_device{}()};
        // The distribution includes both ends, hence hi - 1.
        return std::uniform_int_distribution<int>(lo, hi - 1)(generator);
    };
    return draw;
}

}  // namespace talebound
