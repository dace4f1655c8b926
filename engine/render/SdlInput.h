#pragma once

#include "engine/render/CanvasMapping.h"
#include "engine/render/PlatformEvent.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// Translates SDL's input events into platform events in canvas coordinates.
class SdlInput {
public:
    // Where the output sits: the window (null offscreen), its output size in pixels and the
    // canvas in it.
    struct Output {
        SDL_Window* window = nullptr;
        int width = 0, height = 0;
        CanvasMapping mapping;
    };

    // False for events the game does not take. A window's size change comes out as Resized with
    // no position: the renderer fills in the new output size once it has followed it.
    static bool Translate(const SDL_Event& e, const Output& output, PlatformEvent& out);

private:
    static Vec2 WindowToCanvas(const Output& output, float x, float y);
};

}  // namespace engine
