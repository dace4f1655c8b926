#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"

namespace render_test {

// Keeps every shared object loaded so far in memory for the rest of the run. The GL driver is
// unloaded when the last window closes; its few leaks at exit could then not be named (and so
// not be suppressed by module).
inline void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Every channel within `tolerance` of the expected one.
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected,
                                       int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance &&
        std::abs(actual.a - expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

// A PNG read back from disk, pixel by pixel.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (loaded != nullptr) {
            _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() {
        if (_surface != nullptr)
            SDL_FreeSurface(_surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return _surface != nullptr; }
    int Width() const { return _surface->w; }
    int Height() const { return _surface->h; }
    // Pixel (x, y) from the top-left, as the PNG stores it.
    Rgba At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(_surface->pixels) + y * _surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Surface* _surface = nullptr;
};

// A headless renderer drawing into a temporary folder's screenshots.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { Start(1080, 1920); }

    void Start(int width, int height, bool software = false) {
        renderer.reset();
        engine::RendererOptions options;
        options.mode = engine::RenderMode::Headless;
        options.width = width;
        options.height = height;
        options.contentRoot = temp.Path();
        options.forceSoftware = software;
        auto made = engine::Renderer::Create(options);
        ASSERT_TRUE(made.Ok()) << made.Message();
        renderer = std::move(made.Value());
        PinLoadedLibraries();
    }

    // Draws the list and reads the frame back through a PNG screenshot.
    std::unique_ptr<Picture> Shoot(const engine::DrawList& list,
                                   engine::Color background = engine::Color::Black()) {
        renderer->Draw(list, background);
        auto file = temp / ("shot" + std::to_string(++_shots) + ".png");
        auto status = renderer->Screenshot(file);
        EXPECT_TRUE(status.Ok()) << status.Message();
        auto picture = std::make_unique<Picture>(file);
        EXPECT_TRUE(picture->Ok());
        return picture;
    }

    // The pixel under a canvas point (y up).
    Rgba AtCanvas(const Picture& p, float x, float y) const {
        engine::Vec2 px = renderer->ToPixels({x, y});
        return p.At(static_cast<int>(px.x), static_cast<int>(px.y));
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((temp / name).parent_path());
        FILE* f = std::fopen((temp / name).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    testing_support::TempDir temp;
    std::unique_ptr<engine::Renderer> renderer;

private:
    int _shots = 0;
};

}  // namespace render_test
