/*
 * Breaks a styled text into lines and gives them runs, positions and metrics in canvas units.
 * LayOutLines parses the markup into plain text with style indices, cuts that text into byte
 * ranges at line breaks and, when wrapping, through BreakParagraph, and then turns the ranges into
 * TextLines. RangeMeasurer measures for both steps, so breaking and placing agree on widths. The
 * ranges are offsets into one plain string, which has to stay unchanged until the last line is
 * built.
 */
#include "engine/render/LineLayout.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Utf8.h"
#include "engine/render/FontMeasurer.h"
#include "engine/render/RichText.h"

namespace engine {

namespace {

// Measures ranges of one styled text.
class RangeMeasurer {
public:
    // Keeps references, so the fonts, the style and the parsed text have to outlive the measurer.
    RangeMeasurer(FontMeasurer& fonts, const TextStyle& style, const StyledText& text)
        : _fonts(fonts), _style(style), _text(text) {}

    float Width(std::string_view piece, std::uint16_t styleIndex) {
        if (piece.empty())
            return 0;
        const SpanStyle& s = _text.styles[styleIndex];
        return _fonts.Width(piece, _style.font, s.face, s.size);
    }

    LineMetrics Line(std::uint16_t styleIndex) {
        const SpanStyle& s = _text.styles[styleIndex];
        return _fonts.Line(_style.font, s.face, s.size);
    }

    // Calls fn(begin, end, style) for each stretch of one style inside [begin, end).
    template <typename Fn>
    void ForEachRun(size_t begin, size_t end, Fn fn) const {
        size_t runStart = begin;
        // Goes one step past the last byte to close the final run; `i == end` is tested first, so
        // no style is looked up there. Styles 0 0 1 1 over [0, 4) give (0, 2, 0) and (2, 4, 1); an
        // empty range gives no call.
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
    FontMeasurer& _fonts;
    const TextStyle& _style;
    const StyledText& _text;
};

struct Range {
    size_t begin = 0, end = 0;
};

// Greedy breaking of one paragraph [begin, end) of the plain text.
void BreakParagraph(RangeMeasurer& m, const std::string& plain, size_t begin, size_t end,
                    float width, std::vector<Range>& out) {
    Range line{begin, begin};
    size_t pos = begin;
    while (true) {
        size_t space = plain.find(' ', pos);
        size_t wordEnd = (space == std::string::npos || space >= end) ? end : space;
        // An empty line takes the next word whatever its width. This also drops a leading space,
        // which leaves the line empty for the word after it.
        if (line.begin == line.end) {
            line = {pos, wordEnd};
        } else if (m.Width(line.begin, wordEnd) <= width) {
            line.end = wordEnd;
        } else {
            // The space at the break belongs to neither line. At 10 units a character and width
            // 50, "aaa bbb" measures 70, so [0, 3) is pushed and the next line starts at 4.
            out.push_back(line);
            line = {pos, wordEnd};
        }
        // A word wider than the whole width is cut between code points.
        while (line.end > line.begin && m.Width(line.begin, line.end) > width) {
            // The first code point is taken even if it is too wide by itself, so that the loop
            // moves on. At 10 units a character and width 25, "abcde" gives "ab", "cd" and an open
            // line "e", which later words may still join.
            size_t cut = std::min(line.end, utf8::NextCodePoint(plain, line.begin));
            while (cut < line.end) {
                size_t next = std::min(line.end, utf8::NextCodePoint(plain, cut));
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

}  // namespace

LaidOutText LayOutLines(FontMeasurer& fonts, std::string_view text, const TextStyle& style,
                        float width) {
    LaidOutText out;
    StyledText styled = StyledText::Parse(text, style);
    if (styled.plain.empty()) {
        return out;
    }
    RangeMeasurer m(fonts, style, styled);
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
        // A newline at the very end leaves an empty last range, so "a\n" gives two lines.
        start = newline + 1;
    }
    out.lines.reserve(ranges.size());
    for (const Range& r : ranges) {
        TextLine line;
        line.text = plain.substr(r.begin, r.end - r.begin);
        float x = 0;
        float skip = 0, ascent = 0;
        auto account = [&](std::uint16_t s) {
            LineMetrics metrics = m.Line(s);
            skip = std::max(skip, metrics.skip);
            ascent = std::max(ascent, metrics.ascent);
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
        // The spacing stretches the line's height but not its ascent: skips of 20 and 30 at
        // spacing 1.5 give a height of 45.
        line.height = skip * style.lineSpacing;
        line.ascent = ascent;
        out.width = std::max(out.width, line.width);
        out.height += line.height;
        out.lines.push_back(std::move(line));
    }
    out.firstLineHeight = out.lines.empty() ? 0 : out.lines.front().height;
    return out;
}

}  // namespace engine
