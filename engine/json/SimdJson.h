#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "engine/core/Result.h"

// Large JSON files read once (chapters) go through simdjson: a parse several times faster than a
// tree's, into one flat document that is freed whole, without a tree to take apart.
namespace engine::json {

using Element = simdjson::dom::element;

// Why a text did not parse, with the library's message.
struct ParseFailure {
    enum class Kind {
        NotJson,       // empty, cut short, or not JSON at all
        TooDeep,       // nested deeper than allowed
        BrokenText,    // a text with a broken escape or a lone surrogate
        TextAfterEnd,  // a whole value followed by more than white space
        Unreadable,    // the file could not be read
    };
    std::string message;
    Kind kind = Kind::NotJson;
    // Where the text stops being JSON, counted from 1; 0 when no place is known (too deep,
    // unreadable).
    std::size_t line = 0;
    std::size_t column = 0;
};

// A parsed text. Elements handed out stay valid while the document lives.
class Document {
public:
    using Failure = ParseFailure;
    // Refuses texts that nest more than `maxDepth` lists and objects (the whole text is one).
    static Expected<Document, Failure> Parse(std::string_view text, std::size_t maxDepth);
    // Reads the file straight into the parser's input buffer, which goes once parsed: a large
    // file is never held twice.
    static Expected<Document, Failure> ParseFile(const std::string& path, std::size_t maxDepth);

    Element Root() const { return _root; }

private:
    static Expected<Document, Failure> FromPadded(simdjson::padded_string padded,
                                                  std::size_t maxDepth);

    std::unique_ptr<simdjson::dom::document> _document;
    Element _root;
};

// A parser kept for texts read again and again (the save history at every restore): it keeps its
// buffers, sized for the largest text so far, between parses.
class Parser {
public:
    explicit Parser(std::size_t maxDepth);
    // The root of the text; valid until the next Parse.
    Expected<Element, ParseFailure> Parse(std::string_view text);

private:
    simdjson::dom::parser _parser;
    simdjson::error_code _allocated = simdjson::SUCCESS;
};

// One member of an object of a document.
struct Member {
    std::string_view key;
    Element value;
};
// Collects the object's members into `out` (room for `capacity`), in order; the count, or
// nothing when the element is not an object or has more members than that.
std::optional<std::size_t> CollectMembers(const Element& object, Member* out, std::size_t capacity);
// The value of the last member of that name in a collected list.
std::optional<Element> MemberOf(const Member* members, std::size_t count, std::string_view key);

// As the tree forms' functions of JsonValue.h.
std::string_view Describe(const Element& value);
std::string Excerpt(const Element& value, std::size_t limit = 80);
std::optional<std::vector<float>> NumberList(const Element& value, std::size_t min,
                                             std::size_t max);
// Any number (whole or not) as a double; 0 for what is not a number.
double NumberOf(const Element& value);
// The element's text, when it is one.
std::optional<std::string_view> TextOf(const Element& value);
// True for numbers written without a fraction or exponent.
bool IsWhole(const Element& value);
// Whole numbers the readers take as integers: those an int holds. A larger one is refused as
// out of range, never cut to its low bits.
using IntRange = std::numeric_limits<int>;
inline constexpr std::string_view IntRangeText = "a whole number from -2147483648 to 2147483647";
bool FitsInt(const Element& value);
// A whole number as an int: the low bits when out of range (check FitsInt first).
int IntOf(const Element& value);
// The object's member of that name (the last one when the text repeats it); nothing when the
// element is not an object or has no such member.
std::optional<Element> MemberOf(const Element& object, std::string_view key);

}  // namespace engine::json
