#include "engine/ui/TextMeasure.h"

#include <algorithm>

#include "engine/core/Utf8.h"

namespace engine::ui {

namespace {

size_t CountCodePoints(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();
         i += engine::utf8::CodePointLength(static_cast<unsigned char>(text[i]))) {
        ++count;
    }
    return count;
}

bool IsKnownTag(std::string_view tag) {
    static constexpr std::string_view names[] = {"b", "/b", "i", "/i", "/color", "/size"};
    for (auto n : names) {
        if (tag == n)
            return true;
    }
    return tag.starts_with("color=") || tag.starts_with("size=");
}

// Splits a long word into pieces that each fit the width.
void BreakWord(TextMeasurer& m, std::string_view word, const TextStyle& style, float width,
               std::vector<std::string>& out, std::string& current) {
    size_t i = 0;
    while (i < word.size()) {
        size_t len = engine::utf8::CodePointLength(static_cast<unsigned char>(word[i]));
        std::string candidate = current + std::string(word.substr(i, len));
        if (!current.empty() && m.Advance(candidate, style) > width) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current = std::move(candidate);
        i += len;
    }
}

}  // namespace

float ApproxTextMeasurer::Advance(std::string_view text, const TextStyle& style) {
    return static_cast<float>(CountCodePoints(text)) * style.size * 0.55f;
}

float ApproxTextMeasurer::LineHeight(const TextStyle& style) {
    return style.size * 1.2f * style.lineSpacing;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos && IsKnownTag(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

TextMetrics LayoutText(TextMeasurer& m, std::string_view text, const TextStyle& style,
                       float width) {
    std::string plain = style.richText ? StripRichText(text) : std::string(text);
    TextMetrics metrics;
    bool wrap = style.wrap && width > 0;
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find('\n', start);
        std::string_view paragraph = std::string_view(plain).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (!wrap) {
            metrics.lines.emplace_back(paragraph);
        } else {
            std::vector<std::string> lines;
            std::string current;
            size_t pos = 0;
            while (true) {
                size_t space = paragraph.find(' ', pos);
                std::string_view word = paragraph.substr(
                    pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
                std::string candidate =
                    current.empty() ? std::string(word) : current + " " + std::string(word);
                if (current.empty() || m.Advance(candidate, style) <= width) {
                    current = std::move(candidate);
                } else {
                    lines.push_back(std::move(current));
                    current = std::string(word);
                }
                if (m.Advance(current, style) > width) {
                    std::string rest;
                    BreakWord(m, current, style, width, lines, rest);
                    current = std::move(rest);
                }
                if (space == std::string_view::npos)
                    break;
                pos = space + 1;
            }
            lines.push_back(std::move(current));
            for (auto& line : lines)
                metrics.lines.push_back(std::move(line));
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (plain.empty()) {
        metrics.lines.clear();
    }
    metrics.lineHeight = m.LineHeight(style);
    metrics.firstLineHeight = metrics.lines.empty() ? 0 : metrics.lineHeight;
    for (auto& line : metrics.lines) {
        metrics.width = std::max(metrics.width, m.Advance(line, style));
    }
    metrics.height = metrics.lineHeight * static_cast<float>(metrics.lines.size());
    return metrics;
}

}  // namespace engine::ui
