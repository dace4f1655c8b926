#pragma once

#include <filesystem>

#include "engine/core/Result.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Reads a drawn frame back from the GPU.
class FrameCapture {
public:
    // Writes the `width` × `height` frame as an opaque PNG file; its folder is created when
    // missing.
    static Status WritePng(SDL_Renderer* renderer, SDL_Texture* frame, int width, int height,
                           const std::filesystem::path& file);
    // Waits until the GPU has finished drawing the frame, by reading one pixel back.
    static void Sync(SDL_Renderer* renderer, SDL_Texture* frame);
};

}  // namespace engine
