#pragma once

#include "engine/core/Math.h"

namespace talebound {

// The dark theme's colours and the type scale, on the 1080×1920 reference canvas: the one place
// code takes them from until themes exist. Prefabs take the same values from the style prefabs
// under assets/ui/core/.
struct DarkPalette {
    static constexpr engine::Color Background{0x15 / 255.f, 0x11 / 255.f, 0x1F / 255.f, 1};
    static constexpr engine::Color Surface{0x22 / 255.f, 0x1C / 255.f, 0x33 / 255.f, 1};
    static constexpr engine::Color Raised{0x2F / 255.f, 0x27 / 255.f, 0x47 / 255.f, 1};
    static constexpr engine::Color Text{0xF3 / 255.f, 0xEF / 255.f, 0xFF / 255.f, 1};
    static constexpr engine::Color TextMuted{0xB3 / 255.f, 0xAA / 255.f, 0xC7 / 255.f, 1};
    static constexpr engine::Color Accent{0x8B / 255.f, 0x5C / 255.f, 0xF6 / 255.f, 1};
    static constexpr engine::Color Diamond{0x4C / 255.f, 0xCF / 255.f, 0xFF / 255.f, 1};
    static constexpr engine::Color Card{0xF4 / 255.f, 0xB6 / 255.f, 0x3E / 255.f, 1};
    static constexpr engine::Color Success{0x3C / 255.f, 0xCB / 255.f, 0x7F / 255.f, 1};
    static constexpr engine::Color Danger{0xF2 / 255.f, 0x60 / 255.f, 0x5C / 255.f, 1};
    static constexpr engine::Color Scrim{0, 0, 0, 0.6f};
};

// Font sizes in canvas units; story text uses a line height of 1.35.
struct TypeScale {
    static constexpr float Display = 72;  // bold
    static constexpr float Title = 56;    // bold
    static constexpr float Heading = 44;  // bold
    static constexpr float Story = 42;
    static constexpr float StoryLineHeight = 1.35f;
    static constexpr float Body = 38;
    static constexpr float Label = 34;  // bold, buttons
    static constexpr float Caption = 28;
};

// Shapes and spacing.
struct Metrics {
    static constexpr float CornerRadius = 28;
    static constexpr float SideMargin = 48;
    static constexpr float PrimaryButtonHeight = 120;
    static constexpr float SecondaryButtonHeight = 96;
    static constexpr float MinTapSize = 88;
    static constexpr float ShadowOffset = 8;
};

}  // namespace talebound
