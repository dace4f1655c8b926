#include "engine/render/ImageCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool IsSvg(const std::string& path) {
    auto ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

// The value of attribute `name` inside the root <svg ...> element, or empty.
std::string_view Attribute(std::string_view svgTag, std::string_view name) {
    size_t at = 0;
    while ((at = svgTag.find(name, at)) != std::string_view::npos) {
        bool boundary = at == 0 || std::isspace(static_cast<unsigned char>(svgTag[at - 1]));
        size_t eq = at + name.size();
        while (eq < svgTag.size() && std::isspace(static_cast<unsigned char>(svgTag[eq])))
            ++eq;
        if (boundary && eq < svgTag.size() && svgTag[eq] == '=') {
            size_t q = eq + 1;
            while (q < svgTag.size() && std::isspace(static_cast<unsigned char>(svgTag[q])))
                ++q;
            if (q < svgTag.size() && (svgTag[q] == '"' || svgTag[q] == '\'')) {
                size_t end = svgTag.find(svgTag[q], q + 1);
                if (end != std::string_view::npos)
                    return svgTag.substr(q + 1, end - q - 1);
            }
            return {};
        }
        at += name.size();
    }
    return {};
}

// Leading number of a length such as "850", "850px" or "12.5"; percentages do not count.
std::optional<float> Length(std::string_view v) {
    float value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc{} || !(value > 0))
        return std::nullopt;
    if (end != v.data() + v.size() && *end == '%')
        return std::nullopt;
    return value;
}

// Where the root <svg> element starts: "<svg" followed by white space, '>' or '/'.
size_t FindSvgRoot(const std::string& text) {
    for (size_t at = text.find("<svg"); at != std::string::npos; at = text.find("<svg", at + 1)) {
        char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/')
            return at;
    }
    return std::string::npos;
}

// Whether every attribute of a start tag reads as name="value" or name='value'. The rasteriser
// reads a value from whatever quote follows the name, so after a broken attribute it sees other
// attributes than these checks would, and a root it reads as sizeless leaks in SDL2_image.
bool WellFormedAttributes(std::string_view attrs) {
    // The rasteriser keeps at most 64 attributes of a tag; the size this file adds comes last.
    constexpr int MaxAttributes = 32;
    size_t at = 0;
    for (int count = 0;; ++count) {
        while (at < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[at])))
            ++at;
        if (at >= attrs.size())
            return true;
        if (attrs[at] == '/')  // ends the tag only as its last character
            return attrs.find_first_not_of(" \t\r\n", at + 1) == std::string_view::npos;
        if (count == MaxAttributes)
            return false;
        size_t name = at;
        while (at < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[at])) &&
               attrs[at] != '=' && attrs[at] != '/')
            ++at;
        if (at == name || at + 1 >= attrs.size() || attrs[at] != '=')
            return false;
        char quote = attrs[at + 1];
        if (quote != '"' && quote != '\'')
            return false;
        size_t close = attrs.find(quote, at + 2);
        if (close == std::string_view::npos)
            return false;
        at = close + 1;
        // Attributes stand apart: the rasteriser reads `a="1"b="2"` as two, Attribute() as one.
        if (at < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[at])) &&
            attrs[at] != '/')
            return false;
    }
}

// Whether the rasteriser's reading of the text meets `root` as its first element: it takes what
// lies between a '<' and the next '>' as one tag, and skips only those that start with '?' or '!'
// (declarations, comments) on the way.
bool RootIsFirstElement(const std::string& text, size_t root) {
    size_t at = 0;
    while (true) {
        size_t open = text.find('<', at);
        if (open == std::string::npos || open > root)
            return false;
        if (open == root)
            return true;
        char kind = open + 1 < text.size() ? text[open + 1] : '\0';
        size_t close = text.find('>', open + 1);
        if ((kind != '?' && kind != '!') || close == std::string::npos || close > root)
            return false;
        at = close + 1;
    }
}

// The width and height of viewBox="minX minY width height" (spaces and/or commas between), or
// nothing when it is not four numbers.
std::optional<Vec2> ViewBoxSize(std::string_view attribute) {
    std::string box(attribute);
    std::replace(box.begin(), box.end(), ',', ' ');
    std::istringstream numbers(box);
    float minX = 0, minY = 0, bw = 0, bh = 0;
    if (numbers >> minX >> minY >> bw >> bh)
        return Vec2{bw, bh};
    return std::nullopt;
}

std::optional<Vec2> SvgSize(const std::string& text) {
    size_t start = FindSvgRoot(text);
    if (start == std::string::npos)
        return std::nullopt;
    size_t end = text.find('>', start);
    if (end == std::string::npos)
        return std::nullopt;
    std::string_view tag = std::string_view(text).substr(start + 4, end - start - 4);
    // The rasteriser takes the size of every "<svg" it meets, wherever it stands (inside another
    // tag or a comment too): a drawing is one root with well-formed attributes, or it is refused.
    if (!RootIsFirstElement(text, start) || !WellFormedAttributes(tag) ||
        text.find("<svg", end) != std::string::npos)
        return std::nullopt;
    auto w = Length(Attribute(tag, "width"));
    auto h = Length(Attribute(tag, "height"));
    if (w && h)
        return Vec2{*w, *h};
    if (auto box = ViewBoxSize(Attribute(tag, "viewBox")); box && box->x > 0 && box->y > 0)
        return box;
    return std::nullopt;
}

// The attribute `name="…"` (with the white space before it) removed from a start tag.
std::string WithoutAttribute(std::string tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string::npos) {
        bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t eq = at + name.size();
        if (boundary && eq < tag.size() && tag[eq] == '=' && eq + 1 < tag.size() &&
            (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
            size_t end = tag.find(tag[eq + 1], eq + 2);
            if (end == std::string::npos)
                return tag;
            size_t begin = at;
            while (begin > 0 && std::isspace(static_cast<unsigned char>(tag[begin - 1])))
                --begin;
            tag.erase(begin, end + 1 - begin);
            at = begin;
        } else {
            at += name.size();
        }
    }
    return tag;
}

// The document with its root set to exactly width × height, its picture stretched to fill it.
// SDL2_image only scales uniformly; a panel drawn wider than its drawing would otherwise be
// rasterised small and blurred by the stretch.
std::string StretchedSvg(const std::string& text, int width, int height) {
    size_t start = FindSvgRoot(text);
    size_t end = start == std::string::npos ? std::string::npos : text.find('>', start);
    if (end == std::string::npos)
        return text;
    bool selfClosing = end > start && text[end - 1] == '/';
    std::string tag = text.substr(start, (selfClosing ? end - 1 : end) - start);
    std::string_view attrs = std::string_view(tag).substr(4);
    // A viewBox that is not four numbers is no viewBox: the drawing is sized by its width and
    // height. Left in, SDL2_image's reader leaks what it parsed of a document with <defs>.
    bool hasViewBox = ViewBoxSize(Attribute(attrs, "viewBox")).has_value();
    std::optional<Vec2> size;
    if (!hasViewBox) {
        auto w = Length(Attribute(attrs, "width"));
        auto h = Length(Attribute(attrs, "height"));
        if (!w || !h)
            return text;  // nothing to stretch from
        size = Vec2{*w, *h};
    }
    tag = WithoutAttribute(WithoutAttribute(WithoutAttribute(tag, "width"), "height"),
                           "preserveAspectRatio");
    if (!hasViewBox)
        tag = WithoutAttribute(tag, "viewBox");
    tag += fmt::format(" width=\"{}\" height=\"{}\" preserveAspectRatio=\"none\"", width, height);
    if (size)
        tag += fmt::format(" viewBox=\"0 0 {} {}\"", size->x, size->y);
    return text.substr(0, start) + tag + text.substr(selfClosing ? end - 1 : end);
}

// Numbers in an attribute value: "M10 20L30.5-4" holds four.
std::size_t CountNumbers(std::string_view value) {
    std::size_t count = 0;
    bool inNumber = false;
    for (char ch : value) {
        bool part = std::isdigit(static_cast<unsigned char>(ch)) || ch == '.';
        if (part && !inNumber)
            ++count;
        inNumber = part || (inNumber && (ch == 'e' || ch == 'E'));
    }
    return count;
}

// Reads at most `limit` bytes of a file; nullopt when it cannot be opened.
std::optional<std::string> ReadPrefix(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A whole file within the budget's size, or the reason why not.
std::optional<std::string> ReadWhole(const std::filesystem::path& file, std::size_t maxBytes,
                                     std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = fmt::format("not found ({})", file.string());
        return std::nullopt;
    }
    if (size > maxBytes) {
        error = fmt::format("the file is {} bytes, more than the {} a picture may have", size,
                            maxBytes);
        return std::nullopt;
    }
    auto bytes = ReadPrefix(file, static_cast<std::size_t>(size));
    if (!bytes)
        error = fmt::format("not found ({})", file.string());
    return bytes;
}

}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::filesystem::path contentRoot,
                       ImageBudget budget)
    : _renderer(renderer), _root(std::move(contentRoot)), _budget(budget) {
    IMG_Init(IMG_INIT_PNG);
}

ImageCache::~ImageCache() {
    if (_decoder) {
        for (auto& d : _decoder->Collect()) {
            if (d.surface != nullptr)
                SDL_FreeSurface(d.surface);
        }
        _decoder.reset();
    }
    Clear();
}

void ImageCache::SetContentRoot(std::filesystem::path root) {
    Clear();
    _natural.clear();
    _failed.clear();
    _root = std::move(root);
}

void ImageCache::Clear() {
    for (auto& [key, entry] : _textures) {
        SDL_DestroyTexture(entry.texture);
    }
    _textures.clear();
}

int ImageCache::RoundedSize(int pixels) {
    if (pixels <= 8)
        return std::max(pixels, 1);
    int step = std::max(8, static_cast<int>(std::bit_floor(static_cast<unsigned>(pixels))) / 8);
    return (pixels + step - 1) / step * step;
}

std::optional<std::filesystem::path> ImageCache::Resolve(const std::string& path) {
    std::filesystem::path relative(path);
    if (path.empty() || relative.is_absolute() || relative.has_root_name()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    return _root / relative;
}

bool ImageCache::Fail(const std::string& path, const std::string& why) {
    if (_failed.insert(path).second) {
        Log::Error(fmt::format("Image {}: {}", path, why));
    }
    return false;
}

std::optional<Vec2> ImageCache::NaturalSize(const std::string& path) {
    if (auto it = _natural.find(path); it != _natural.end()) {
        return it->second;
    }
    if (_failed.contains(path))
        return std::nullopt;
    std::optional<Vec2> size;
    auto full = Resolve(path);
    if (!full) {
        Fail(path, "the path must stay inside the content folder");
        return std::nullopt;
    }
    if (IsSvg(path)) {
        // The root element's size is at the start; the rest of the file is the worker's.
        auto bytes = ReadPrefix(*full, 64u << 10);
        if (!bytes) {
            Fail(path, fmt::format("not found ({})", full->string()));
            return std::nullopt;
        }
        size = SvgSize(*bytes);
    } else if (SDL_Texture* t = Get(path, 0, 0)) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        size = Vec2{static_cast<float>(w), static_cast<float>(h)};
    } else if (!_failed.contains(path)) {
        return std::nullopt;  // still decoding: asked again next frame
    }
    if (!_failed.contains(path))
        _natural[path] = size;
    return size;
}

ImageCache::Key ImageCache::KeyFor(const std::string& path, int pixelWidth, int pixelHeight,
                                   PictureSize size) const {
    Key k;
    k.svg = IsSvg(path);
    int side = std::max(_budget.maxRasterSide, 1);
    auto pixels = [size, side](int n) {
        n = std::clamp(n, 1, side);
        return size == PictureSize::Exact ? n : std::min(RoundedSize(n), side);
    };
    k.width = k.svg ? pixels(pixelWidth) : 0;
    k.height = k.svg ? pixels(pixelHeight) : 0;
    k.text = k.svg ? fmt::format("{}@{}x{}", path, k.width, k.height) : path;
    return k;
}

std::string ImageCache::OverBudget(const std::string& bytes, bool svg, const ImageBudget& budget) {
    if (bytes.size() > budget.maxFileBytes)
        return fmt::format("the file is {} bytes, more than the {} a picture may have",
                           bytes.size(), budget.maxFileBytes);
    if (svg) {
        // Rasterising costs more than linearly in a shape's points: long shapes are refused
        // before they can hold a worker for minutes.
        std::size_t total = 0;
        std::string_view text(bytes);
        for (size_t eq = text.find('='); eq != std::string_view::npos;
             eq = text.find('=', eq + 1)) {
            size_t q = eq + 1;
            while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
                ++q;
            if (q >= text.size() || (text[q] != '"' && text[q] != '\''))
                continue;
            size_t end = text.find(text[q], q + 1);
            if (end == std::string_view::npos)
                break;
            std::size_t n = CountNumbers(text.substr(q + 1, end - q - 1));
            if (n > budget.maxShapeNumbers)
                return fmt::format("a shape has {} coordinates, more than the {} one may have", n,
                                   budget.maxShapeNumbers);
            total += n;
            eq = end;
        }
        if (total > budget.maxSvgNumbers)
            return fmt::format("the drawing has {} coordinates, more than the {} one may have",
                               total, budget.maxSvgNumbers);
        return {};
    }
    // Pictures other than SVG are PNG files only, whose size is in the header that must come
    // first: width and height, big-endian, after the signature.
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return "not a PNG file";
    {
        auto word = [&](size_t at) {
            std::uint64_t v = 0;
            for (size_t i = 0; i < 4; ++i)
                v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
            return v;
        };
        std::uint64_t w = word(16), h = word(20);
        if (w * h > budget.maxPngPixels)
            return fmt::format("the picture is {}x{} pixels, more than the {} one may have", w, h,
                               budget.maxPngPixels);
    }
    return {};
}

SDL_Surface* ImageCache::DecodeBytes(const std::string& bytes, bool svg, int width, int height,
                                     const ImageBudget& budget, std::string& error) {
    // SDL refuses a memory stream of no bytes, and closing the stream it did not make crashes.
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return nullptr;
    }
    if (std::string why = OverBudget(bytes, svg, budget); !why.empty()) {
        error = why;
        return nullptr;
    }
    // SDL2_image's SVG reader leaks what it parsed when the document has no <svg> element or no
    // size; such a file is broken anyway.
    if (svg && bytes.find('\0') != std::string::npos) {
        error = "not an SVG document: it holds a zero byte";  // the reader stops at the first
        return nullptr;
    }
    if (svg && !SvgSize(bytes)) {
        error =
            "not an SVG document with a size (an <svg> element with a viewBox, or a width and "
            "a height)";
        return nullptr;
    }
    int side = std::max(budget.maxRasterSide, 1);
    width = std::clamp(width, 1, side);
    height = std::clamp(height, 1, side);
    std::string stretched = svg ? StretchedSvg(bytes, width, height) : std::string();
    if (svg) {
        // SDL2_image's reader leaks what it parsed when the size it ends with is zero, which an
        // element its parser reads differently from ours can bring about. Its parser takes every
        // <svg> element's size, the last one winning, so one more at the very end (after a '>'
        // that closes whatever tag was left open) fixes the size it ends with.
        stretched += fmt::format("\n><svg width=\"{}\" height=\"{}\"/>", width, height);
    }
    const std::string& data = svg ? stretched : bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (rw == nullptr) {
        error = fmt::format("could not be read: {}", SDL_GetError());
        return nullptr;
    }
    SDL_Surface* surface = svg ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (surface == nullptr)
        error = fmt::format("could not be decoded: {}", IMG_GetError());
    return surface;
}

SDL_Texture* ImageCache::Upload(const std::string& path, const Key& key, SDL_Surface* surface) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        Fail(path, fmt::format("no texture: {}", SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    _textures[key.text] = {texture, _frame};
    return texture;
}

bool ImageCache::Post(const std::string& path, const Key& key) {
    auto full = Resolve(path);
    if (!full) {
        return Fail(path, "the path must stay inside the content folder");
    }
    if (!_decoder) {
        PictureDecoder::Options options;
        options.budget = _budget.decodeTime;
        _decoder = std::make_unique<PictureDecoder>(std::move(options));
    }
    // The job may outlive the cache (a picture given up): it holds copies, never `this`.
    _decoder->Post(key.text, [file = *full, key, budget = _budget](std::string& error) {
        auto bytes = ReadWhole(file, budget.maxFileBytes, error);
        if (!bytes)
            return static_cast<SDL_Surface*>(nullptr);
        return DecodeBytes(*bytes, key.svg, key.width, key.height, budget, error);
    });
    _pending.emplace(key.text, path);
    return true;
}

SDL_Texture* ImageCache::AwaitDecoded(const std::string& path, const Key& key) {
    using SteadyClock = std::chrono::steady_clock;
    auto start = SteadyClock::now();
    auto left = _budget.waitPerFrame - _waitedThisFrame;
    auto deadline = start + std::max<SteadyClock::duration>(left, SteadyClock::duration::zero());
    while (true) {
        CollectDecoded();
        if (auto it = _textures.find(key.text); it != _textures.end()) {
            it->second.lastUsed = _frame;
            _waitedThisFrame += SteadyClock::now() - start;
            return it->second.texture;
        }
        if (_failed.contains(path) || !_pending.contains(key.text))
            break;
        if (SteadyClock::now() >= deadline)
            break;
        // Wakes at least every few milliseconds so that a job over its time budget is given up.
        _decoder->WaitForAny(
            std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(20)));
    }
    _waitedThisFrame += SteadyClock::now() - start;
    return nullptr;
}

SDL_Texture* ImageCache::Get(const std::string& path, int pixelWidth, int pixelHeight,
                             PictureSize size) {
    if (_failed.contains(path))
        return nullptr;
    Key key = KeyFor(path, pixelWidth, pixelHeight, size);
    if (auto it = _textures.find(key.text); it != _textures.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    if (!_pending.contains(key.text) && !Post(path, key))
        return nullptr;
    return AwaitDecoded(path, key);
}

void ImageCache::Prefetch(const std::string& path, int pixelWidth, int pixelHeight,
                          PictureSize size) {
    if (_failed.contains(path))
        return;
    Key key = KeyFor(path, pixelWidth, pixelHeight, size);
    if (_textures.contains(key.text) || _pending.contains(key.text))
        return;
    Post(path, key);
}

bool ImageCache::IsReady(const std::string& path, int pixelWidth, int pixelHeight,
                         PictureSize size) {
    CollectDecoded();
    Key key = KeyFor(path, pixelWidth, pixelHeight, size);
    return !_pending.contains(key.text);
}

void ImageCache::CollectDecoded() {
    if (!_decoder)
        return;
    for (auto& d : _decoder->Collect()) {
        auto it = _pending.find(d.key);
        std::string path = it != _pending.end() ? it->second : d.key;
        if (it != _pending.end())
            _pending.erase(it);
        bool svg = IsSvg(path);
        Key key{d.key, svg, 0, 0};
        if (d.surface == nullptr) {
            Fail(path, d.error);
        } else {
            _loads.fetch_add(1);
            Upload(path, key, d.surface);
        }
    }
}

void ImageCache::EndFrame(std::uint64_t keepFrames) {
    ++_frame;
    _waitedThisFrame = {};
    if (!_pending.empty())
        CollectDecoded();
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (_frame - it->second.lastUsed > keepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
