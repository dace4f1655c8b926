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
#include "engine/core/Verify.h"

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

std::optional<Vec2> SvgSize(const std::string& text) {
    size_t start = text.find("<svg");
    if (start == std::string::npos)
        return std::nullopt;
    size_t end = text.find('>', start);
    if (end == std::string::npos)
        return std::nullopt;
    std::string_view tag = std::string_view(text).substr(start + 4, end - start - 4);
    auto w = Length(Attribute(tag, "width"));
    auto h = Length(Attribute(tag, "height"));
    if (w && h)
        return Vec2{*w, *h};
    // viewBox="minX minY width height", separated by spaces and/or commas.
    std::string box(Attribute(tag, "viewBox"));
    std::replace(box.begin(), box.end(), ',', ' ');
    std::istringstream numbers(box);
    float minX = 0, minY = 0, bw = 0, bh = 0;
    if (numbers >> minX >> minY >> bw >> bh && bw > 0 && bh > 0)
        return Vec2{bw, bh};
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
    size_t start = text.find("<svg");
    size_t end = start == std::string::npos ? std::string::npos : text.find('>', start);
    if (end == std::string::npos)
        return text;
    bool selfClosing = end > start && text[end - 1] == '/';
    std::string tag = text.substr(start, (selfClosing ? end - 1 : end) - start);
    std::string_view attrs = std::string_view(tag).substr(4);
    bool hasViewBox = !Attribute(attrs, "viewBox").empty();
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
    tag += fmt::format(" width=\"{}\" height=\"{}\" preserveAspectRatio=\"none\"", width, height);
    if (size)
        tag += fmt::format(" viewBox=\"0 0 {} {}\"", size->x, size->y);
    return text.substr(0, start) + tag + text.substr(selfClosing ? end - 1 : end);
}

}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::filesystem::path contentRoot)
    : _renderer(renderer), _root(std::move(contentRoot)) {
    IMG_Init(IMG_INIT_PNG);
}

ImageCache::~ImageCache() {
    _decoder.reset();
    for (auto& d : _decoded) {
        if (d.surface != nullptr)
            SDL_FreeSurface(d.surface);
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

std::optional<std::string> ImageCache::ReadFile(const std::string& path) {
    auto full = Resolve(path);
    if (!full) {
        Fail(path, "the path must stay inside the content folder");
        return std::nullopt;
    }
    std::ifstream in(*full, std::ios::binary);
    if (!in) {
        Fail(path, fmt::format("not found ({})", full->string()));
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::optional<Vec2> ImageCache::NaturalSize(const std::string& path) {
    if (auto it = _natural.find(path); it != _natural.end()) {
        return it->second;
    }
    if (_failed.contains(path))
        return std::nullopt;
    std::optional<Vec2> size;
    if (auto bytes = ReadFile(path)) {
        if (IsSvg(path)) {
            size = SvgSize(*bytes);
        } else if (SDL_Texture* t = Get(path, 0, 0)) {
            int w = 0, h = 0;
            SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
            size = Vec2{static_cast<float>(w), static_cast<float>(h)};
        }
    }
    if (!_failed.contains(path))
        _natural[path] = size;
    return size;
}

ImageCache::Key ImageCache::KeyFor(const std::string& path, int pixelWidth, int pixelHeight,
                                   PictureSize size) {
    Key k;
    k.svg = IsSvg(path);
    auto pixels = [size](int n) {
        n = std::max(n, 1);
        return size == PictureSize::Exact ? n : RoundedSize(n);
    };
    k.width = k.svg ? pixels(pixelWidth) : 0;
    k.height = k.svg ? pixels(pixelHeight) : 0;
    k.text = k.svg ? fmt::format("{}@{}x{}", path, k.width, k.height) : path;
    return k;
}

SDL_Surface* ImageCache::Decode(const std::string& bytes, const Key& key, std::string& error) {
    // SDL refuses a memory stream of no bytes, and closing the stream it did not make crashes.
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return nullptr;
    }
    // SDL2_image's SVG reader leaks on a document without an <svg> element; such a file is broken
    // anyway.
    if (key.svg && bytes.find("<svg") == std::string::npos) {
        error = "not an SVG document";
        return nullptr;
    }
    std::string stretched = key.svg ? StretchedSvg(bytes, key.width, key.height) : std::string();
    const std::string& data = key.svg ? stretched : bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (rw == nullptr) {
        error = fmt::format("could not be read: {}", SDL_GetError());
        return nullptr;
    }
    SDL_Surface* surface =
        key.svg ? IMG_LoadSizedSVG_RW(rw, key.width, key.height) : IMG_Load_RW(rw, 0);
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

SDL_Texture* ImageCache::Get(const std::string& path, int pixelWidth, int pixelHeight,
                             PictureSize size) {
    if (_failed.contains(path))
        return nullptr;
    Key key = KeyFor(path, pixelWidth, pixelHeight, size);
    if (auto it = _textures.find(key.text); it != _textures.end()) {
        it->second.lastUsed = _frame;
        return it->second.texture;
    }
    if (!_pending.empty()) {
        CollectDecoded();
        if (auto it = _textures.find(key.text); it != _textures.end()) {
            it->second.lastUsed = _frame;
            return it->second.texture;
        }
        if (_failed.contains(path) || _pending.contains(key.text))
            return nullptr;
    }
    auto bytes = ReadFile(path);
    if (!bytes)
        return nullptr;
    ++_loads;
    std::string error;
    SDL_Surface* surface = Decode(*bytes, key, error);
    if (surface == nullptr) {
        Fail(path, error);
        return nullptr;
    }
    return Upload(path, key, surface);
}

void ImageCache::Prefetch(const std::string& path, int pixelWidth, int pixelHeight,
                          PictureSize size) {
    if (_failed.contains(path))
        return;
    Key key = KeyFor(path, pixelWidth, pixelHeight, size);
    if (_textures.contains(key.text) || _pending.contains(key.text))
        return;
    auto full = Resolve(path);
    if (!full) {
        Fail(path, "the path must stay inside the content folder");
        return;
    }
    if (!_decoder) {
        _decoder = std::make_unique<WorkerQueue<Job>>(
            [this](const Job& job) { DecodeJob(job); },
            WorkerQueue<Job>::Options{.onStop = OnClose::Discard});
    }
    // The queue only refuses once stopped, which happens in the destructor alone.
    bool posted = _decoder->Post({path, *full, key});
    TB_VERIFY(posted, "the image decoder was stopped while in use");
    _pending.insert(key.text);
}

bool ImageCache::IsReady(const std::string& path, int pixelWidth, int pixelHeight,
                         PictureSize size) {
    CollectDecoded();
    Key key = KeyFor(path, pixelWidth, pixelHeight, size);
    return !_pending.contains(key.text);
}

void ImageCache::DecodeJob(const Job& job) {
    Decoded done{job.path, job.key, nullptr, {}};
    std::ifstream in(job.file, std::ios::binary);
    if (!in) {
        done.error = fmt::format("not found ({})", job.file.string());
    } else {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        done.surface = Decode(std::move(bytes).str(), job.key, done.error);
        _loads.fetch_add(1);
    }
    // SDL keeps a thread's error text in storage it frees by itself only for threads it started.
    SDL_TLSCleanup();
    std::lock_guard lock(_mutex);
    _decoded.push_back(std::move(done));
}

void ImageCache::CollectDecoded() {
    std::vector<Decoded> ready;
    {
        std::lock_guard lock(_mutex);
        ready.swap(_decoded);
    }
    for (auto& d : ready) {
        _pending.erase(d.key.text);
        if (d.surface == nullptr) {
            Fail(d.path, d.error);
        } else {
            Upload(d.path, d.key, d.surface);
        }
    }
}

void ImageCache::EndFrame(std::uint64_t keepFrames) {
    ++_frame;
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
