#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

// Input as the window reports it, already mapped to canvas coordinates (y up, 1080×1920).
struct PlatformEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, Wheel, Key, TextInput, Quit, Resized };
    Type type = Type::PointerMove;
    Vec2 position;      // pointer events
    Vec2 wheel;         // Wheel
    std::string key;    // Key: SDL key name ("Return", "Backspace", "Escape", "Left"...)
    std::string text;   // TextInput: UTF-8
    bool ctrl = false;  // Key: the control (or command) modifier was held
};

}  // namespace engine
