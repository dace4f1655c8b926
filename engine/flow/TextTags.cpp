/*
 * Turns text with brace tags into tokens of styled text and pauses, and from those into plain or
 * rich text. One Walker serves both ParseText, which ignores the problems found, and
 * CheckTextTags, which collects them and builds no tokens. The walker gathers characters in a
 * buffer and makes a token of them when a style is about to change or a pause comes, so a token
 * has one style throughout. Bad tags are not fatal: their characters stay in the text. Texts
 * without an opening brace skip the walker.
 */
#include "engine/flow/TextTags.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/HexColour.h"
#include "engine/core/Utf8.h"

namespace engine::flow {
namespace {

int CountCodePoints(std::string_view text) {
    return static_cast<int>(utf8::CountCodePoints(text));
}

// Reads "0.3", "2", ".5": digits with at most one decimal point, nothing else.
std::optional<double> ParseSeconds(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Characters are checked first because from_chars would also take a minus sign, an exponent
    // such as "1e5", or "inf".
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (points > 1 || text == ".") {
        return std::nullopt;
    }
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, and a number too large for a double is refused as well.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Walks a text's tags once, for both the parser and the checker.
class Walker {
public:
    // A walker that only checks builds no tokens: chapters check every text they load.
    enum class Purpose { Parse, Check };
    Walker(std::string_view text, Purpose purpose)
        : _text(text), _build(purpose == Purpose::Parse) {}

    // Goes through the text once and moves the result out at the end, so a walker serves for a
    // single run.
    template <typename OnProblem>
    ParsedText Run(OnProblem&& problem) {
        size_t i = 0;
        while (i < _text.size()) {
            char c = _text[i];
            if (c != '{') {
                size_t next = _text.find('{', i);
                if (next == std::string_view::npos) {
                    next = _text.size();
                }
                if (_build) {
                    _buffer.append(_text.substr(i, next - i));
                }
                i = next;
                continue;
            }
            // A doubled brace stands for one plain brace: "{{b}" comes out as the text "{b}",
            // because a closing brace outside a tag is ordinary text.
            if (i + 1 < _text.size() && _text[i + 1] == '{') {
                _buffer += '{';
                i += 2;
                continue;
            }
            // A tag must close before another brace opens. In "a {b {i}" the brace at index 2 sees
            // the next opening at 5 but the first close at 7, so it becomes plain text. Reading
            // resumes one character later, and {i} still works.
            size_t close = _text.find('}', i + 1);
            size_t nextOpen = _text.find('{', i + 1);
            if (close == std::string_view::npos ||
                (nextOpen != std::string_view::npos && nextOpen < close)) {
                problem(fmt::format("a tag opened at character {} is not closed with '}}'", i + 1));
                _buffer += '{';
                ++i;
                continue;
            }
            std::string_view tag = _text.substr(i + 1, close - i - 1);
            // A tag that is not applied stays visible with its braces, so a mistake shows up in
            // the text instead of vanishing.
            if (!ApplyTag(tag, problem)) {
                _buffer.append(_text.substr(i, close - i + 1));
            }
            i = close + 1;
        }
        // Text after the last tag is still in the buffer. Flushing it before the checks below lets
        // an unclosed style apply to the end of the text.
        Flush();
        if (_bold > 0)
            problem("{b} is never closed with {/b}");
        if (_italic > 0)
            problem("{i} is never closed with {/i}");
        if (!_colors.empty())
            problem("{color} is never closed with {/color}");
        return std::move(_result);
    }

private:
    // Returns false when the tag is to be kept as text. Branches that change the style flush
    // first, so the text already gathered keeps the style it was read under.
    template <typename OnProblem>
    bool ApplyTag(std::string_view tag, OnProblem&& problem) {
        if (!tag.empty() && tag[0] == '$') {
            return false;  // a variable reference that substitution did not know
        }
        if (tag == "w") {
            Pause(1.0);
            return true;
        }
        if (tag.starts_with("w=")) {
            auto seconds = ParseSeconds(tag.substr(2));
            if (!seconds) {
                problem(fmt::format(
                    "the pause {{{}}} needs a number of seconds with a decimal point, as {{w=0.5}}",
                    tag));
                return false;
            }
            Pause(*seconds);
            return true;
        }
        // Bold and italic are depths rather than flags: after opening bold twice, one close still
        // leaves the text bold. The two are counted apart, so they may overlap without nesting.
        if (tag == "b" || tag == "i") {
            Flush();
            ++(tag == "b" ? _bold : _italic);
            return true;
        }
        if (tag == "/b" || tag == "/i") {
            int& depth = tag == "/b" ? _bold : _italic;
            if (depth == 0) {
                problem(fmt::format("{{{}}} closes a tag that is not open", tag));
                return false;
            }
            Flush();
            --depth;
            return true;
        }
        // Colours form a stack, so closing an inner colour brings back the outer one.
        if (tag.starts_with("color=")) {
            auto color = ParseColorName(tag.substr(6));
            if (!color) {
                problem(fmt::format("unknown colour in {{{}}}", tag));
                return false;
            }
            Flush();
            _colors.push_back(*color);
            return true;
        }
        if (tag == "/color") {
            if (_colors.empty()) {
                problem("{/color} closes a tag that is not open");
                return false;
            }
            Flush();
            _colors.pop_back();
            return true;
        }
        problem(fmt::format("unknown tag {{{}}}", tag));
        return false;
    }

    void Pause(double seconds) {
        if (!_build) {
            return;
        }
        // The text before the pause must become a token first to keep the order. "Hi{w=0.5}there"
        // gives 2 characters, a pause of half a second, then 5 characters; the pause adds nothing
        // to the total of 7.
        Flush();
        TextToken token;
        token.kind = TextToken::Kind::Pause;
        token.seconds = seconds;
        _result.tokens.push_back(std::move(token));
        _result.hasPauses = true;
    }

    void Flush() {
        if (!_build || _buffer.empty()) {
            return;
        }
        TextToken token;
        // Counted before the buffer is moved away. The clear after the move is needed because a
        // moved-from string has no guaranteed content.
        token.characters = CountCodePoints(_buffer);
        token.text = std::move(_buffer);
        _buffer.clear();
        token.bold = _bold > 0;
        token.italic = _italic > 0;
        if (!_colors.empty()) {
            token.hasColor = true;
            token.color = _colors.back();
        }
        _result.totalCharacters += token.characters;
        _result.tokens.push_back(std::move(token));
    }

    std::string_view _text;
    bool _build;
    std::string _buffer;
    ParsedText _result;
    int _bold = 0;
    int _italic = 0;
    std::vector<Color> _colors;
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop would never end.
    if (from.empty()) {
        return;
    }
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Going on behind the inserted text keeps a replacement from being searched itself;
        // replacing "*" with "**" would otherwise never finish.
        at += to.size();
    }
}

}  // namespace

std::string ParsedText::PlainText() const {
    std::string out;
    // Pause tokens carry no text, so they add nothing here.
    for (const auto& token : tokens) {
        out += token.text;
    }
    return out;
}

ParsedText ParseText(std::string_view text) {
    // Without an opening brace there can be no tag, so the whole text is a single unstyled token;
    // an empty text gives no tokens.
    if (text.find('{') == std::string_view::npos) {
        ParsedText result;
        if (!text.empty()) {
            TextToken token;
            token.text = std::string(text);
            token.characters = CountCodePoints(text);
            result.totalCharacters = token.characters;
            result.tokens.push_back(std::move(token));
        }
        return result;
    }
    return Walker(text, Walker::Purpose::Parse).Run([](const std::string&) {});
}

namespace {
// True when every brace of the text opens a variable reference closed before the next brace:
// then it has no tags, and nothing to report.
bool OnlyVariableReferences(std::string_view text) {
    size_t open = text.find('{');
    while (open != std::string_view::npos) {
        // Any brace not followed by a dollar sign may be a tag or a doubled brace, and the walker
        // has to look at it. "{$name} has {$gold}" passes, while "{b}{$name}" does not.
        if (open + 1 >= text.size() || text[open + 1] != '$') {
            return false;
        }
        size_t close = text.find('}', open + 2);
        size_t next = text.find('{', open + 1);
        if (close == std::string_view::npos || (next != std::string_view::npos && next < close)) {
            return false;
        }
        // The next brace lies behind the close just found, so the search resumes there without
        // repeating itself.
        open = next;
    }
    return true;
}
}  // namespace

std::vector<std::string> CheckTextTags(std::string_view text) {
    if (OnlyVariableReferences(text)) {
        return {};
    }
    std::vector<std::string> problems;
    Walker(text, Walker::Purpose::Check).Run([&](std::string message) {
        problems.push_back(std::move(message));
    });
    return problems;
}

std::vector<std::string> VariableReferences(std::string_view text) {
    std::vector<std::string> keys;
    ForEachVariableReference(text, [&](std::string_view key) { keys.emplace_back(key); });
    return keys;
}

std::optional<Color> ParseColorName(std::string_view name) {
    static const std::pair<std::string_view, Color> named[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"purple", {0.5f, 0, 0.5f, 1}},
    };
    for (const auto& [key, color] : named) {
        // Names must match exactly, in lower case; whatever is not in the table is tried as a hex
        // colour.
        if (key == name) {
            return color;
        }
    }
    return ParseHexColour(name);
}

std::string ColorToHex(Color color) {
    return FormatHexColour(color);
}

std::string SpansToRichText(const std::vector<TextSpan>& spans) {
    std::string out;
    for (const auto& span : spans) {
        // Colour outside bold outside italic, as the tags nest when written by hand.
        if (span.color)
            out.append("<color=").append(ColorToHex(*span.color)).append(">");
        if (span.bold)
            out += "<b>";
        if (span.italic)
            out += "<i>";
        out += span.text;
        // Tags close in the reverse order of opening within the span, so a span's markup is
        // complete by itself and does not reach into the next.
        if (span.italic)
            out += "</i>";
        if (span.bold)
            out += "</b>";
        if (span.color)
            out += "</color>";
    }
    return out;
}

std::string TagsToRichText(std::string_view text) {
    std::vector<TextSpan> spans;
    for (const auto& token : ParseText(text).tokens) {
        // Rich text has no place for pauses, so those tokens are left out.
        if (token.kind == TextToken::Kind::Text) {
            TextSpan span{token.text, token.bold, token.italic, std::nullopt};
            if (token.hasColor) {
                span.color = token.color;
            }
            spans.push_back(std::move(span));
        }
    }
    return SpansToRichText(spans);
}

std::string TagsToPlainText(std::string_view text) {
    std::string out;
    AppendTagsAsPlainText(out, text);
    return out;
}

void AppendTagsAsPlainText(std::string& out, std::string_view text) {
    // Option texts and most lines have no tags at all.
    if (text.find('{') == std::string_view::npos) {
        out.append(text);
        return;
    }
    out.append(ParseText(text).PlainText());
}

std::string CustomTags::Apply(std::string_view text) const {
    std::string out(text);
    // Tags are applied in list order on the same string, so a later tag also sees what earlier
    // ones inserted.
    for (const auto& tag : _tags) {
        ReplaceAll(out, tag.startSymbol, tag.replaceStart);
        // An end symbol without a replacement stays in the text, whereas a start symbol with an
        // empty replacement is removed.
        if (!tag.endSymbol.empty() && !tag.replaceEnd.empty()) {
            ReplaceAll(out, tag.endSymbol, tag.replaceEnd);
        }
    }
    return out;
}

}  // namespace engine::flow
