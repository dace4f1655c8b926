/*
 * Turns a family name, face and pixel size into an open SDL2_ttf font, using fontconfig to locate
 * the file. Get looks in its cache of open fonts first, then asks Find for a file; Find keeps its
 * own cache and runs Query for the requested family and then the fallbacks. Both caches and the
 * record of messages already logged last as long as the object, while a count shared by all
 * instances decides when fontconfig is shut down.
 */
#include "engine/render/FontLibrary.h"

#include <SDL_ttf.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: tolower is undefined for negative values, which UTF-8
    // bytes can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool IsBold(FontFace face) {
    return face == FontFace::Bold || face == FontFace::BoldItalic;
}
bool IsItalic(FontFace face) {
    return face == FontFace::Italic || face == FontFace::BoldItalic;
}

// Families every machine of ours has (Latin and Cyrillic), tried when a requested one is missing.
constexpr const char* FallbackFamilies[] = {"DejaVu Sans", "Noto Sans"};

// Libraries alive; the last one to go releases fontconfig's caches.
int LiveLibraries = 0;

}  // namespace

FontLibrary::FontLibrary() {
    ++LiveLibraries;
    if (TTF_Init() != 0) {
        Log::Error(fmt::format("SDL2_ttf could not start: {}", TTF_GetError()));
    }
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit; null entries are remembered failures.
    for (auto& [key, font] : _fonts) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    _fonts.clear();
    TTF_Quit();
    // fontconfig's state is global to the process, so releasing it while another library lives
    // would pull it from under that one.
    if (--LiveLibraries == 0) {
        FcFini();
    }
}

Result<FontLibrary::Match> FontLibrary::Query(const std::string& family, FontFace face) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, IsBold(face) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, IsItalic(face) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have run on the pattern, configuration rules first
    // and defaults after.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) {
        return Error{fmt::format("fontconfig found no font for \"{}\"", family)};
    }
    Match match;
    FcChar8* text = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch) {
        // The string belongs to the found pattern, so it is copied before that pattern is
        // destroyed.
        match.file = reinterpret_cast<const char*>(text);
    }
    if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch) {
        match.family = reinterpret_cast<const char*>(text);
    }
    int value = 0;
    if (FcPatternGetInteger(found, FC_INDEX, 0, &value) == FcResultMatch) {
        match.index = value;
    }
    if (FcPatternGetInteger(found, FC_WEIGHT, 0, &value) == FcResultMatch) {
        // A demibold file already counts as bold, so Get adds no synthetic weight on top.
        match.bold = value >= FC_WEIGHT_DEMIBOLD;
    }
    if (FcPatternGetInteger(found, FC_SLANT, 0, &value) == FcResultMatch) {
        match.italic = value != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    if (match.file.empty()) {
        return Error{fmt::format("fontconfig gave no file for \"{}\"", family)};
    }
    return match;
}

Result<FontLibrary::Match> FontLibrary::Find(const std::string& family, FontFace face) {
    auto key = std::make_pair(family, face);
    if (auto it = _matches.find(key); it != _matches.end()) {
        return it->second;
    }
    std::vector<std::string> candidates{family};
    for (const char* fallback : FallbackFamilies) {
        // Skips a fallback that is the request itself: "dejavu sans" leaves only "Noto Sans" to
        // try after it.
        if (Lower(fallback) != Lower(family)) {
            candidates.emplace_back(fallback);
        }
    }
    for (const auto& candidate : candidates) {
        auto match = Query(candidate, face);
        // fontconfig usually answers with some font even for an unknown family, so only a matching
        // name proves the family was found.
        if (!match || Lower(match->family) != Lower(candidate)) {
            continue;
        }
        if (candidate != family && !_reported[family]) {
            _reported[family] = true;
            Log::Warning(fmt::format("Font family \"{}\" is not installed; using \"{}\"", family,
                                     candidate));
        }
        // Stored under the requested family, even for a fallback, so the search is not repeated;
        // failures are not stored here.
        _matches.emplace(key, match.Value());
        return match;
    }
    return Error{
        fmt::format("no font found for \"{}\" (nor for DejaVu Sans or Noto Sans)", family)};
}

TTF_Font* FontLibrary::Get(const std::string& family, FontFace face, int pixelSize) {
    // Clamped before the key is built, so sizes 0 and -3 share the entry for 1.
    pixelSize = std::max(pixelSize, 1);
    auto key = std::make_tuple(family, face, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end()) {
        return it->second;
    }
    TTF_Font* font = nullptr;
    auto match = Find(family, face);
    if (match) {
        font = TTF_OpenFontIndex(match->file.c_str(), pixelSize, match->index);
        if (font == nullptr) {
            Log::Error(fmt::format("Could not open font {}: {}", match->file, TTF_GetError()));
        } else {
            int style = TTF_STYLE_NORMAL;
            // Only what the file lacks is synthesised: BoldItalic resolved to a bold upright file
            // gets the italic flag alone.
            if (IsBold(face) && !match->bold)
                style |= TTF_STYLE_BOLD;
            if (IsItalic(face) && !match->italic)
                style |= TTF_STYLE_ITALIC;
            TTF_SetFontStyle(font, style);
        }
    } else if (!_reported[family + "/missing"]) {
        // The suffix keeps this record apart from Find's fallback warning for the same family.
        _reported[family + "/missing"] = true;
        Log::Error(match.Message());
    }
    // Null is stored too, so a failed font is neither searched for nor opened again.
    _fonts.emplace(key, font);
    return font;
}

}  // namespace engine
