#pragma once

#include <map>
#include <string>
#include <tuple>

#include "engine/core/Result.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Which face of a family a run of text is set in.
enum class FontFace { Regular, Bold, Italic, BoldItalic };

// Font files found through fontconfig and opened with SDL2_ttf, one TTF_Font per file, face and
// pixel size. Initialises SDL2_ttf for as long as it lives. Main thread only.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // What fontconfig chose for a family and face.
    struct Match {
        std::string file;
        int index = 0;
        std::string family;   // the family of the chosen file, which may differ from the request
        bool bold = false;    // the file's own weight is bold
        bool italic = false;  // the file's own slant is italic or oblique
    };
    // Resolves a family. When fontconfig answers with another family (it silently falls back), the
    // next of "DejaVu Sans" and "Noto Sans" is tried and a warning names the missing family once.
    Result<Match> Find(const std::string& family, FontFace face);

    // An open font at a pixel size (at least 1), or null when no font could be opened (logged
    // once). Faces the family lacks are synthesised with SDL2_ttf's style flags.
    TTF_Font* Get(const std::string& family, FontFace face, int pixelSize);

private:
    Result<Match> Query(const std::string& family, FontFace face);

    std::map<std::pair<std::string, FontFace>, Match> _matches;
    std::map<std::tuple<std::string, FontFace, int>, TTF_Font*> _fonts;
    std::map<std::string, bool> _reported;
};

}  // namespace engine
