#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/WorkerQueue.h"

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
class ImageCache {
public:
    ImageCache(SDL_Renderer* renderer, std::filesystem::path contentRoot);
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

private:
    struct Key {
        std::string text;  // path, and for SVG the rounded size
        bool svg = false;
        int width = 0, height = 0;
    };
    struct Job {
        std::string path;
        std::filesystem::path file;
        Key key;
    };
    struct Decoded {
        std::string path;
        Key key;
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::optional<std::filesystem::path> Resolve(const std::string& path);
    bool Fail(const std::string& path, const std::string& why);
    std::optional<std::string> ReadFile(const std::string& path);
    static Key KeyFor(const std::string& path, int pixelWidth, int pixelHeight, PictureSize size);
    static SDL_Surface* Decode(const std::string& bytes, const Key& key, std::string& error);
    SDL_Texture* Upload(const std::string& path, const Key& key, SDL_Surface* surface);
    // Runs on the decoding worker.
    void DecodeJob(const Job& job);
    void CollectDecoded();

    SDL_Renderer* _renderer;
    std::filesystem::path _root;
    std::unordered_map<std::string, Entry> _textures;
    std::unordered_map<std::string, std::optional<Vec2>> _natural;
    std::set<std::string> _failed;
    std::uint64_t _frame = 0;
    std::atomic<std::size_t> _loads{0};
    std::set<std::string> _pending;  // keys a worker is decoding (main thread only)
    std::mutex _mutex;               // guards _decoded
    std::vector<Decoded> _decoded;
    // Started by the first prefetch; stops (dropping what is still queued) before the rest goes.
    std::unique_ptr<WorkerQueue<Job>> _decoder;
};

}  // namespace engine
