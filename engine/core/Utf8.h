#pragma once

#include <cstddef>

namespace engine::utf8 {

// Bytes of the code point that starts with this byte; a stray continuation or broken byte counts
// as one, so a walk over bad text still moves on.
inline std::size_t CodePointLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

}  // namespace engine::utf8
