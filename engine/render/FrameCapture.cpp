#include "engine/render/FrameCapture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <cstddef>
#include <system_error>

namespace engine {

Status FrameCapture::WritePng(SDL_Renderer* renderer, SDL_Texture* frame, int width, int height,
                              const std::filesystem::path& file) {
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (shot == nullptr)
        return Error{fmt::format("Screenshot: {}", SDL_GetError())};
    SDL_SetRenderTarget(renderer, frame);
    int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels,
                                  shot->pitch);
    SDL_SetRenderTarget(renderer, nullptr);
    if (rc != 0) {
        SDL_FreeSurface(shot);
        return Error{fmt::format("Screenshot: could not read the frame: {}", SDL_GetError())};
    }
    // The frame is opaque; a driver may leave alpha undefined in a target texture.
    auto* pixels = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < height; ++y) {
        Uint8* row = pixels + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        for (int x = 0; x < width; ++x)
            row[x * 4 + 3] = 255;
    }
    // A folder that cannot be made shows as the write's own error below.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    rc = IMG_SavePNG(shot, file.string().c_str());
    SDL_FreeSurface(shot);
    if (rc != 0)
        return Error{
            fmt::format("Screenshot: could not write {}: {}", file.string(), IMG_GetError())};
    return {};
}

void FrameCapture::Sync(SDL_Renderer* renderer, SDL_Texture* frame) {
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_SetRenderTarget(renderer, frame);
    // Only the wait matters, not the pixel nor whether it could be read.
    (void)SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_SetRenderTarget(renderer, nullptr);
}

}  // namespace engine
