#include "engine/render/TextLayout.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/core/HexColour.h"
#include "engine/core/Utf8.h"

namespace engine {

FontFace FaceOf(bool bold, bool italic) {
    if (bold && italic)
        return FontFace::BoldItalic;
    if (bold)
        return FontFace::Bold;
    if (italic)
        return FontFace::Italic;
    return FontFace::Regular;
}

namespace {

struct SpanStyle {
    FontFace face = FontFace::Regular;
    float size = 0;
    bool hasColor = false;
    Color color;
    friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

// The text without markup, and for each of its bytes the index of the style it is set in.
struct StyledText {
    std::string plain;
    std::vector<std::uint16_t> styleOf;
    std::vector<SpanStyle> styles;
};

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool ParseSize(std::string_view v, float base, float& out) {
    v = Unquote(v);
    bool percent = !v.empty() && v.back() == '%';
    if (percent)
        v.remove_suffix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc{} || end != v.data() + v.size() || !(value > 0) || value > 1000) {
        return false;
    }
    out = percent ? base * value / 100.0f : value;
    return true;
}

StyledText ParseRichText(std::string_view text, const TextStyle& style) {
    StyledText out;
    out.plain.reserve(text.size());
    out.styleOf.reserve(text.size());
    int bold = style.bold ? 1 : 0;
    int italic = style.italic ? 1 : 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
    SpanStyle current{FaceOf(style.bold, style.italic), style.size, false, style.color};
    out.styles.push_back(current);
    std::uint16_t currentIndex = 0;
    auto restyle = [&] {
        SpanStyle next{FaceOf(bold > 0, italic > 0), sizes.empty() ? style.size : sizes.back(),
                       !colors.empty(), colors.empty() ? style.color : colors.back()};
        if (next == current)
            return;
        current = next;
        auto it = std::find(out.styles.begin(), out.styles.end(), next);
        if (it == out.styles.end() && out.styles.size() < 65535) {
            out.styles.push_back(next);
            it = out.styles.end() - 1;
        }
        currentIndex =
            static_cast<std::uint16_t>(it == out.styles.end() ? 0 : it - out.styles.begin());
    };
    size_t i = 0;
    while (i < text.size()) {
        if (style.richText && text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    ++bold;
                } else if (tag == "/b") {
                    bold = std::max(bold - 1, 0);
                } else if (tag == "i") {
                    ++italic;
                } else if (tag == "/i") {
                    italic = std::max(italic - 1, 0);
                } else if (tag.starts_with("color=")) {
                    // A colour that does not parse keeps the one in force, so that the tag's
                    // closing pops the right entry.
                    Color c = colors.empty() ? style.color : colors.back();
                    if (auto parsed = ParseHexColour(Unquote(tag.substr(6))))
                        c = *parsed;
                    colors.push_back(c);
                } else if (tag == "/color") {
                    if (!colors.empty())
                        colors.pop_back();
                } else if (tag.starts_with("size=")) {
                    float s = sizes.empty() ? style.size : sizes.back();
                    ParseSize(tag.substr(5), style.size, s);
                    sizes.push_back(s);
                } else if (tag == "/size") {
                    if (!sizes.empty())
                        sizes.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    restyle();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Texts written on Windows end their lines with "\r\n"; the carriage return has no glyph.
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            out.plain.push_back(text[i]);
            out.styleOf.push_back(currentIndex);
        }
        ++i;
    }
    return out;
}

int PixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

// Measures ranges of one styled text.
class Measurer {
public:
    Measurer(FontLibrary& fonts, const TextStyle& style, const StyledText& text)
        : _fonts(fonts), _style(style), _text(text) {}

    TTF_Font* Font(std::uint16_t styleIndex) {
        const SpanStyle& s = _text.styles[styleIndex];
        return _fonts.Get(_style.font, s.face, PixelSize(s.size));
    }

    float Width(std::string_view piece, std::uint16_t styleIndex) {
        TTF_Font* font = Font(styleIndex);
        if (font == nullptr || piece.empty())
            return 0;
        _scratch.assign(piece);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, _scratch.c_str(), &w, &h) != 0)
            return 0;
        return static_cast<float>(w);
    }

    // Calls fn(begin, end, style) for each stretch of one style inside [begin, end).
    template <typename Fn>
    void ForEachRun(size_t begin, size_t end, Fn fn) const {
        size_t runStart = begin;
        for (size_t i = begin; i <= end; ++i) {
            if (i == end || _text.styleOf[i] != _text.styleOf[runStart]) {
                if (i > runStart)
                    fn(runStart, i, _text.styleOf[runStart]);
                runStart = i;
            }
        }
    }

    float Width(size_t begin, size_t end) {
        float w = 0;
        ForEachRun(begin, end, [&](size_t b, size_t e, std::uint16_t s) {
            w += Width(std::string_view(_text.plain).substr(b, e - b), s);
        });
        return w;
    }

private:
    FontLibrary& _fonts;
    const TextStyle& _style;
    const StyledText& _text;
    std::string _scratch;
};

struct Range {
    size_t begin = 0, end = 0;
};

// Greedy breaking of one paragraph [begin, end) of the plain text.
void BreakParagraph(Measurer& m, const std::string& plain, size_t begin, size_t end, float width,
                    std::vector<Range>& out) {
    Range line{begin, begin};
    size_t pos = begin;
    while (true) {
        size_t space = plain.find(' ', pos);
        size_t wordEnd = (space == std::string::npos || space >= end) ? end : space;
        if (line.begin == line.end) {
            line = {pos, wordEnd};
        } else if (m.Width(line.begin, wordEnd) <= width) {
            line.end = wordEnd;
        } else {
            out.push_back(line);
            line = {pos, wordEnd};
        }
        // A word wider than the whole width is cut between code points.
        while (line.end > line.begin && m.Width(line.begin, line.end) > width) {
            size_t cut =
                std::min(line.end, line.begin + engine::utf8::CodePointLength(
                                                    static_cast<unsigned char>(plain[line.begin])));
            while (cut < line.end) {
                size_t next = std::min(line.end, cut + engine::utf8::CodePointLength(
                                                           static_cast<unsigned char>(plain[cut])));
                if (m.Width(line.begin, next) > width)
                    break;
                cut = next;
            }
            if (cut >= line.end)
                break;
            out.push_back({line.begin, cut});
            line.begin = cut;
        }
        if (wordEnd >= end)
            break;
        pos = wordEnd + 1;
    }
    out.push_back(line);
}

std::string CacheKey(std::string_view text, const TextStyle& style, float width) {
    std::string key;
    key.reserve(text.size() + style.font.size() + 48);
    fmt::format_to(std::back_inserter(key), "{}\x1f{}\x1f{}{}{}{}\x1f{}\x1f{}\x1f", style.font,
                   style.size, style.bold ? 'b' : '-', style.italic ? 'i' : '-',
                   style.richText ? 'r' : '-', style.wrap ? 'w' : '-', style.lineSpacing,
                   style.wrap ? width : 0.0f);
    key.append(text);
    return key;
}

}  // namespace

TextLayout::TextLayout(std::shared_ptr<FontLibrary> fonts)
    : _fonts(fonts ? std::move(fonts) : std::make_shared<FontLibrary>()) {}

std::shared_ptr<const LaidOutText> TextLayout::Layout(std::string_view text, const TextStyle& style,
                                                      float width) {
    std::string key = CacheKey(text, style, width);
    if (auto it = _cache.find(key); it != _cache.end()) {
        ++_hits;
        return it->second;
    }
    auto result = Compute(text, style, width);
    if (_cache.size() >= MaxCachedLayouts) {
        _cache.clear();
    }
    _cache.emplace(std::move(key), result);
    return result;
}

std::shared_ptr<LaidOutText> TextLayout::Compute(std::string_view text, const TextStyle& style,
                                                 float width) {
    auto out = std::make_shared<LaidOutText>();
    StyledText styled = ParseRichText(text, style);
    if (styled.plain.empty()) {
        return out;
    }
    Measurer m(*_fonts, style, styled);
    const std::string& plain = styled.plain;
    bool wrap = style.wrap && width > 0;
    std::vector<Range> ranges;
    size_t start = 0;
    while (true) {
        size_t newline = plain.find('\n', start);
        size_t end = newline == std::string::npos ? plain.size() : newline;
        if (wrap) {
            BreakParagraph(m, plain, start, end, width, ranges);
        } else {
            ranges.push_back({start, end});
        }
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    for (const Range& r : ranges) {
        TextLine line;
        line.text = plain.substr(r.begin, r.end - r.begin);
        float x = 0;
        float skip = 0, ascent = 0;
        auto account = [&](std::uint16_t s) {
            if (TTF_Font* font = m.Font(s)) {
                skip = std::max(skip, static_cast<float>(TTF_FontLineSkip(font)));
                ascent = std::max(ascent, static_cast<float>(TTF_FontAscent(font)));
            }
        };
        m.ForEachRun(r.begin, r.end, [&](size_t b, size_t e, std::uint16_t s) {
            const SpanStyle& span = styled.styles[s];
            TextRun run;
            run.text = plain.substr(b, e - b);
            run.face = span.face;
            run.size = span.size;
            run.hasColor = span.hasColor;
            run.color = span.color;
            run.x = x;
            run.width = m.Width(run.text, s);
            x += run.width;
            account(s);
            line.runs.push_back(std::move(run));
        });
        if (line.runs.empty()) {
            // An empty line is as high as the style in force where it stands.
            size_t at = std::min(r.begin, plain.size() - 1);
            account(styled.styleOf[at]);
        }
        line.width = x;
        line.height = skip * style.lineSpacing;
        line.ascent = ascent;
        out->width = std::max(out->width, line.width);
        out->height += line.height;
        out->lines.push_back(std::move(line));
    }
    out->firstLineHeight = out->lines.empty() ? 0 : out->lines.front().height;
    return out;
}

float TextLayout::Advance(std::string_view plain, const TextStyle& style) {
    if (plain.empty())
        return 0;
    // Line breakers measure the same candidates frame after frame; remember the answers.
    _advanceKey.clear();
    fmt::format_to(std::back_inserter(_advanceKey), "{}\x1f{}\x1f{}\x1f", style.font,
                   PixelSize(style.size), static_cast<int>(FaceOf(style.bold, style.italic)));
    _advanceKey.append(plain);
    if (auto it = _advances.find(_advanceKey); it != _advances.end())
        return it->second;
    TTF_Font* font =
        _fonts->Get(style.font, FaceOf(style.bold, style.italic), PixelSize(style.size));
    float width = 0;
    int w = 0, h = 0;
    std::string copy(plain);
    if (font != nullptr && TTF_SizeUTF8(font, copy.c_str(), &w, &h) == 0)
        width = static_cast<float>(w);
    if (_advances.size() >= MaxCachedAdvances)
        _advances.clear();
    _advances.emplace(_advanceKey, width);
    return width;
}

float TextLayout::LineHeight(const TextStyle& style) {
    TTF_Font* font =
        _fonts->Get(style.font, FaceOf(style.bold, style.italic), PixelSize(style.size));
    if (font == nullptr)
        return style.size * 1.2f * style.lineSpacing;
    return static_cast<float>(TTF_FontLineSkip(font)) * style.lineSpacing;
}

}  // namespace engine
