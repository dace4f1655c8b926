/*
 * Turns one SDL event at a time into a platform event: Translate picks the case by event type,
 * fills only the fields that kind of event uses and returns whether there is something to pass on.
 * Mouse positions are scaled from window points to output pixels and then go through the output's
 * mapping to the canvas. Nothing is remembered between calls, so the Output passed in has to
 * describe the window as it is now.
 */
#include "engine/render/SdlInput.h"

#include <SDL.h>

namespace engine {

Vec2 SdlInput::WindowToCanvas(const Output& output, float x, float y) {
    float kx = 1, ky = 1;
    // Without a window, or with one that reports a zero size, both factors stay 1 and the position
    // counts as output pixels.
    if (output.window != nullptr) {
        // Mouse positions are in window points, which differ from pixels on a high-density screen.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(output.window, &ww, &wh);
        if (ww > 0 && wh > 0) {
            // A window 800 points wide with 1600 output pixels gives kx = 2, so x = 100 becomes
            // pixel 200.
            kx = static_cast<float>(output.width) / static_cast<float>(ww);
            ky = static_cast<float>(output.height) / static_cast<float>(wh);
        }
    }
    return output.mapping.ToCanvas({x * kx, y * ky});
}

bool SdlInput::Translate(const SDL_Event& e, const Output& output, PlatformEvent& out) {
    using T = PlatformEvent::Type;
    switch (e.type) {
        case SDL_QUIT:
            out.type = T::Quit;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && output.window != nullptr) {
                out.type = T::Resized;
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them would double every tap.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp;
            out.position = WindowToCanvas(output, static_cast<float>(e.button.x),
                                          static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return false;
            out.type = T::PointerMove;
            out.position = WindowToCanvas(output, static_cast<float>(e.motion.x),
                                          static_cast<float>(e.motion.y));
            return true;
        case SDL_MOUSEWHEEL: {
            out.type = T::Wheel;
            out.wheel = {e.wheel.preciseX, e.wheel.preciseY};
            // SDL negates the amounts when scrolling is flipped; negating them again gives one
            // sign convention for both settings.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                out.wheel = out.wheel * -1.0f;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            out.position = WindowToCanvas(output, static_cast<float>(mx), static_cast<float>(my));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            out.type = e.type == SDL_FINGERDOWN ? T::PointerDown
                       : e.type == SDL_FINGERUP ? T::PointerUp
                                                : T::PointerMove;
            // SDL gives finger positions as fractions of the window, so they scale straight to
            // output pixels: 0.5 across 1920 pixels is 960. The point-to-pixel step of
            // WindowToCanvas must not be applied as well.
            out.position =
                output.mapping.ToCanvas({e.tfinger.x * static_cast<float>(output.width),
                                         e.tfinger.y * static_cast<float>(output.height)});
            return true;
        case SDL_KEYDOWN:
            out.type = T::Key;
            out.key = SDL_GetKeyName(e.key.keysym.sym);
            // KMOD_GUI is the Command key on macOS, so shortcuts work with either key.
            out.ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            return true;
        case SDL_TEXTINPUT:
            out.type = T::TextInput;
            out.text = e.text.text;
            return true;
        default:
            return false;
    }
}

}  // namespace engine
