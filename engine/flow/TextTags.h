#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::flow {

// Text as the say dialog types it: runs of styled characters and pauses.
//   {w=N}  pause N seconds (N with a decimal point: {w=0.3}); {w} pauses one second
//   {b}…{/b} bold, {i}…{/i} italic, {color=NAME|#RRGGBB|#RRGGBBAA}…{/color} colour
//   {{ a literal "{"
// A tag that is unknown, unclosed or badly written stays in the text as it is written, so a
// broken text still shows; CheckTextTags names the problem for the authoring tools.
struct TextToken {
    enum class Kind { Text, Pause };
    Kind kind = Kind::Text;
    std::string text;    // UTF-8
    int characters = 0;  // code points in text
    bool bold = false;
    bool italic = false;
    bool hasColor = false;
    Color color;
    double seconds = 0;  // pause length
};

// A styled run of the visible text.
struct TextSpan {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct ParsedText {
    std::vector<TextToken> tokens;
    int totalCharacters = 0;
    bool hasPauses = false;
    std::string PlainText() const;
};

ParsedText ParseText(std::string_view text);
// The problems of a text's tags, one message each; empty when all is well.
std::vector<std::string> CheckTextTags(std::string_view text);
// Keys named by {$key} references in the text, in order.
std::vector<std::string> VariableReferences(std::string_view text);
// Calls each(key) for every {$key} reference in the text, in order, without copying.
template <typename F>
void ForEachVariableReference(std::string_view text, F&& each) {
    size_t at = 0;
    while ((at = text.find("{$", at)) != std::string_view::npos) {
        size_t close = text.find('}', at + 2);
        if (close == std::string_view::npos) {
            break;
        }
        each(text.substr(at + 2, close - at - 2));
        at = close + 1;
    }
}
std::optional<Color> ParseColorName(std::string_view name);
// The colour as the game's rich-text markup writes it: "#RRGGBB" or "#RRGGBBAA".
std::string ColorToHex(Color color);
// Spans written in the game's rich-text markup: <b>, <i>, <color=#RRGGBB>.
std::string SpansToRichText(const std::vector<TextSpan>& spans);
// A whole tagged text (a menu option's, say) as rich text, and as the plain text a player reads.
std::string TagsToRichText(std::string_view text);
std::string TagsToPlainText(std::string_view text);
// The same added to `out`: a line put together in a kept buffer costs no allocation of its own.
void AppendTagsAsPlainText(std::string& out, std::string_view text);

// A tag of the author's own: its start symbol (and end symbol) are replaced in said texts,
// typically by built-in tags. An empty end symbol or end replacement leaves end symbols alone.
struct CustomTag {
    std::string startSymbol;
    std::string endSymbol;
    std::string replaceStart;
    std::string replaceEnd;
};

// The custom tags of one chapter, in the order it declares them. Each flowchart holds its own:
// a chapter's tags apply to that chapter's texts only, whatever else is loaded beside it, so a
// chapter plays as the authoring tools check it alone.
class CustomTags {
public:
    void Add(CustomTag tag) { _tags.push_back(std::move(tag)); }
    void Clear() { _tags.clear(); }
    const std::vector<CustomTag>& List() const { return _tags; }
    bool Any() const { return !_tags.empty(); }
    // The text with every tag's symbols replaced, in order.
    std::string Apply(std::string_view text) const;

private:
    std::vector<CustomTag> _tags;
};

}  // namespace engine::flow
