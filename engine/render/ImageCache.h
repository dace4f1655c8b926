#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/PictureDecoder.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

// Whether an SVG is rasterised at the size asked for or at the rounded-up step (see ImageCache).
enum class PictureSize { Rounded, Exact };

// Textures of the content's images for one SDL renderer. PNG files are loaded once at their own
// size; SVG files are rasterised at the pixel size they are drawn at, rounded up to steps of about
// an eighth so that a size that moves a little (a tween) reuses one texture (nine-slice pictures
// ask for their exact size, so that their borders land on whole pixels). Paths are relative to
// the content root and may not leave it. A missing or broken image logs one error naming its path
// and yields no texture; it is not retried until ForgetFailures().
//
// Files are read and decoded on worker threads, never on the main thread, within budgets that
// no picture can exceed: its file size, the coordinates of an SVG (per shape and in all), a PNG's
// pixel count, the rasterised size, and a decoding time (a picture over it is given up and logged).
// Get waits for a decode only up to a wait budget per frame (the whole decoding budget when
// headless, so that frames and screenshots are complete; a short one with a window, so that a slow
// picture shows a frame or two late instead of holding the game).
struct ImageBudget {
    std::size_t maxFileBytes = 16u << 20;
    std::size_t maxShapeNumbers = 4000;  // numbers in one attribute (a path, a polygon's points)
    std::size_t maxSvgNumbers = 200'000;
    std::uint64_t maxPngPixels = 8192ull * 8192ull;
    int maxRasterSide = 4096;
    std::chrono::milliseconds decodeTime{2000};
    std::chrono::milliseconds waitPerFrame{50};
};

class ImageCache {
public:
    ImageCache(SDL_Renderer* renderer, std::filesystem::path contentRoot, ImageBudget budget = {});
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // A texture to draw `path` at about pixelWidth × pixelHeight, or null.
    SDL_Texture* Get(const std::string& path, int pixelWidth, int pixelHeight,
                     PictureSize size = PictureSize::Rounded);
    // Decodes (and rasterises) the image for that size on a worker thread, so that drawing it later
    // costs the main thread nothing. Until it is ready, Get at that size yields no texture rather
    // than waiting; the renderer then draws nothing for it.
    void Prefetch(const std::string& path, int pixelWidth, int pixelHeight,
                  PictureSize size = PictureSize::Rounded);
    // Whether a prefetch for that size has finished (or none was asked for).
    bool IsReady(const std::string& path, int pixelWidth, int pixelHeight,
                 PictureSize size = PictureSize::Rounded);

    // The image's own size: an SVG's width and height (or its viewBox), a PNG's pixels.
    std::optional<Vec2> NaturalSize(const std::string& path);

    // Drops textures not drawn for this many frames; the renderer calls it once per frame.
    void EndFrame(std::uint64_t keepFrames = 300);
    void Clear();
    void ForgetFailures() { _failed.clear(); }

    const std::filesystem::path& ContentRoot() const { return _root; }
    void SetContentRoot(std::filesystem::path root);

    std::size_t TextureCount() const { return _textures.size(); }
    // How many times a file was decoded or rasterised: a cache hit does not count.
    std::size_t Loads() const { return _loads.load(); }

    // The step a drawn size is rounded up to.
    static int RoundedSize(int pixels);
    // Why a file's bytes are beyond the budget, or empty when they are within it (the SVG and PNG
    // checks that run before decoding).
    static std::string OverBudget(const std::string& bytes, bool svg, const ImageBudget& budget);
    // Decodes a file's bytes as the cache does, budgets included; for tests and fuzzing.
    static SDL_Surface* DecodeBytes(const std::string& bytes, bool svg, int width, int height,
                                    const ImageBudget& budget, std::string& error);
    const ImageBudget& Budget() const { return _budget; }
    // Threads still busy with pictures that were given up.
    std::size_t AbandonedDecodes() const { return _decoder ? _decoder->AbandonedThreads() : 0; }

private:
    struct Key {
        std::string text;  // path, and for SVG the rounded size
        bool svg = false;
        int width = 0, height = 0;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::optional<std::filesystem::path> Resolve(const std::string& path);
    bool Fail(const std::string& path, const std::string& why);
    Key KeyFor(const std::string& path, int pixelWidth, int pixelHeight, PictureSize size) const;
    SDL_Texture* Upload(const std::string& path, const Key& key, SDL_Surface* surface);
    // Queues the decoding of `key`; false (and logged) when the path may not be read.
    bool Post(const std::string& path, const Key& key);
    void CollectDecoded();
    // The texture once decoded, waiting for it within this frame's wait budget.
    SDL_Texture* AwaitDecoded(const std::string& path, const Key& key);

    SDL_Renderer* _renderer;
    std::filesystem::path _root;
    std::unordered_map<std::string, Entry> _textures;
    std::unordered_map<std::string, std::optional<Vec2>> _natural;
    std::set<std::string> _failed;
    std::uint64_t _frame = 0;
    std::atomic<std::size_t> _loads{0};
    ImageBudget _budget;
    std::chrono::steady_clock::duration _waitedThisFrame{};
    std::unordered_map<std::string, std::string> _pending;  // key → path, being decoded
    // Started by the first request; stops (dropping what is still queued) before the rest goes.
    std::unique_ptr<PictureDecoder> _decoder;
};

}  // namespace engine
