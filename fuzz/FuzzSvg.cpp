// SVG pictures decoded as the game decodes them: budget checks, the stretched root and
// SDL2_image's rasteriser, at a small size.
#include <SDL.h>

#include <string>

#include "engine/render/ImageCache.h"
#include "fuzz/FuzzEngine.h"

// SDL and SDL2_image make their per-process state (error texts, loaded decoders) on first use;
// made here, it is not taken for a leak of the first case that happens to need it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* bytes : {"<svg", "\x89PNG\r\n\x1a\n", "x"}) {
        std::string error;
        SDL_Surface* s = engine::ImageCache::DecodeBytes(bytes, true, 8, 8, {}, error);
        if (s != nullptr)
            SDL_FreeSurface(s);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(fuzz::Text(data, size));
    std::string error;
    SDL_Surface* s = engine::ImageCache::DecodeBytes(bytes, true, 48, 32, {}, error);
    if (s != nullptr)
        SDL_FreeSurface(s);
    (void)engine::ImageCache::OverBudget(bytes, true, {});
    return 0;
}
