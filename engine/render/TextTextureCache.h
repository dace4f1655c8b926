#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontLibrary;
struct TextRun;

// Text runs rendered once in white as textures, so that one texture serves every colour and fade.
// A run not drawn for a while is let go.
class TextTextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0, ascent = 0;  // in output pixels
        std::uint64_t lastUsed = 0;
    };

    TextTextureCache(SDL_Renderer* renderer, FontLibrary& fonts)
        : _renderer(renderer), _fonts(fonts) {}
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    // The run set in `family` at `pixelSize`; null when no font or texture could be made.
    const Entry* Get(const TextRun& run, const std::string& family, int pixelSize);
    // Ends a frame: lets go of the runs not drawn in the last few seconds of frames.
    void EndFrame();
    std::size_t Count() const { return _runs.size(); }

private:
    SDL_Renderer* _renderer;
    FontLibrary& _fonts;
    std::unordered_map<std::string, Entry> _runs;
    std::uint64_t _frameNumber = 0;
};

}  // namespace engine
