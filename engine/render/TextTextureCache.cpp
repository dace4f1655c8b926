/*
 * Keeps one white texture per combination of family, face, pixel size and text. Get makes a
 * missing texture and stamps the entry with the current frame number; EndFrame advances that
 * number and drops entries whose stamp is too old. A returned pointer stays good while other runs
 * are added, but not past the EndFrame that drops its entry.
 */
#include "engine/render/TextTextureCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "engine/render/FontLibrary.h"
#include "engine/render/TextLayout.h"

namespace engine {

// The renderer must still exist here, because SDL frees a renderer's textures along with it.
TextTextureCache::~TextTextureCache() {
    for (auto& [key, run] : _runs) {
        if (run.texture != nullptr)
            SDL_DestroyTexture(run.texture);
    }
}

const TextTextureCache::Entry* TextTextureCache::Get(const TextRun& run, const std::string& family,
                                                     int pixelSize) {
    std::string key = fmt::format("{}\x1f{}\x1f{}\x1f{}", family, static_cast<int>(run.face),
                                  pixelSize, run.text);
    if (auto it = _runs.find(key); it != _runs.end()) {
        it->second.lastUsed = _frameNumber;
        return it->second.texture != nullptr ? &it->second : nullptr;
    }
    Entry entry;
    entry.lastUsed = _frameNumber;
    if (TTF_Font* font = _fonts.Get(family, run.face, pixelSize)) {
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255})) {
            entry.texture = SDL_CreateTextureFromSurface(_renderer, s);
            entry.width = s->w;
            entry.height = s->h;
            entry.ascent = TTF_FontAscent(font);
            SDL_FreeSurface(s);
            if (entry.texture != nullptr)
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // Failures are stored too, with a null texture, so a run that cannot be made is not tried
    // again on every draw.
    auto [it, inserted] = _runs.emplace(std::move(key), entry);
    return it->second.texture != nullptr ? &it->second : nullptr;
}

void TextTextureCache::EndFrame() {
    ++_frameNumber;
    constexpr std::uint64_t keepFrames = 120;
    for (auto it = _runs.begin(); it != _runs.end();) {
        // A run last drawn in frame 10 goes when the number reaches 131, as 131 - 10 is the first
        // difference above 120.
        if (_frameNumber - it->second.lastUsed > keepFrames) {
            if (it->second.texture != nullptr)
                SDL_DestroyTexture(it->second.texture);
            it = _runs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
