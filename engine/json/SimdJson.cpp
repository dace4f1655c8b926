/*
 * Parses text with simdjson and gives helpers for reading the resulting elements. Document pads
 * the input, parses it once and owns the result, while Parser keeps its buffers and reuses them
 * from one text to the next. A parse error from either goes through Classify, which picks the kind
 * of failure and, except for excessive depth, has Locate parse the text again to find line and
 * column. The helpers below take elements that point into parsed storage, so that storage must
 * stay alive while they are used.
 */
#include "engine/json/SimdJson.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine::json {
namespace {

// simdjson says what is wrong but not where. On the failure path only, the tree parser, which
// stops at the first wrong byte, finds the place; a valid text costs nothing for it.
void Locate(std::string_view text, ParseFailure& failure) {
    // Stopping at the first error needs no tree: a SAX parse that keeps nothing.
    struct Finder : nlohmann::json::json_sax_t {
        // Stays 0 when the second parse reports no error.
        std::size_t byte = 0;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&,
                         const nlohmann::json::exception&) override {
            byte = position;
            // Ends the parse at the first error.
            return false;
        }
    } finder;
    nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
    // With no place found, the failure's line and column keep their initial values.
    if (finder.byte == 0) {
        return;
    }
    // The parser counts the byte it stopped at from 1; the place is that byte's line and column.
    std::size_t at = std::min(finder.byte, text.size() + 1) - 1;
    std::string_view before = text.substr(0, at);
    // If the parser stops at byte 5 of "{\n  x", `at` is 4: one newline lies before it, so the
    // line is 2, and the newline's index is 1, so the column is 4 - 1 = 3. An error at the end of
    // input may count one past the last byte, which the clamp above allows for.
    failure.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t lineStart = before.rfind('\n');
    failure.column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
}

// Says which kind of failure a parse error is. A broken structure may be a whole value with text
// after it: the on-demand reader, which stops at the end of the first value, tells.
ParseFailure Classify(simdjson::error_code error, const simdjson::padded_string& text) {
    using Kind = ParseFailure::Kind;
    ParseFailure failure{simdjson::error_message(error), Kind::NotJson};
    if (error == simdjson::DEPTH_ERROR) {
        failure.kind = Kind::TooDeep;
    } else if (error == simdjson::STRING_ERROR) {
        failure.kind = Kind::BrokenText;
    } else if (error == simdjson::TAPE_ERROR) {
        simdjson::ondemand::parser parser;
        simdjson::ondemand::document document;
        std::string_view whole;
        // simdjson's error codes are 0 on success, so each negated call means it worked. In `{} x`
        // the first value ends before the x, and the search from `end` skips JSON whitespace and
        // finds it. If the first value is itself broken, the kind stays NotJson.
        if (!parser.iterate(text).get(document) && !document.raw_json().get(whole)) {
            std::string_view all(text.data(), text.size());
            std::size_t end = static_cast<std::size_t>(whole.data() - all.data()) + whole.size();
            if (all.find_first_not_of(" \t\r\n", end) != std::string_view::npos) {
                failure.kind = Kind::TextAfterEnd;
            }
        }
    }
    // A text that nests too deeply may be valid JSON, so there need be no wrong byte to find.
    if (failure.kind != Kind::TooDeep) {
        Locate(std::string_view(text.data(), text.size()), failure);
    }
    return failure;
}

}  // namespace

Expected<Document, Document::Failure> Document::Parse(std::string_view text, std::size_t maxDepth) {
    // simdjson reads a little past the end of its input, so the text is copied into a buffer with
    // spare bytes.
    return FromPadded(simdjson::padded_string(text), maxDepth);
}

Expected<Document, Document::Failure> Document::ParseFile(const std::string& path,
                                                          std::size_t maxDepth) {
    simdjson::padded_string text;
    if (auto error = simdjson::padded_string::load(path).get(text)) {
        // A kind of its own keeps a file that could not be loaded apart from one whose content is
        // not JSON.
        return Failure{simdjson::error_message(error), Failure::Kind::Unreadable};
    }
    return FromPadded(std::move(text), maxDepth);
}

Expected<Document, Document::Failure> Document::FromPadded(simdjson::padded_string padded,
                                                           std::size_t maxDepth) {
    // The parser's working memory (its index of the text's structure) goes with it at the end
    // of this call; only the document stays.
    simdjson::dom::parser parser;
    // Sets the depth limit for the parse below; a text nested beyond it fails with DEPTH_ERROR,
    // which Classify turns into TooDeep.
    if (auto error = parser.allocate(padded.size(), maxDepth)) {
        return Failure{simdjson::error_message(error)};
    }
    Document document;
    // Elements hold the address of their simdjson document. On the heap that address stays the
    // same when the Document object is moved, so the root stays valid.
    document._document = std::make_unique<simdjson::dom::document>();
    auto parsed = parser.parse_into_document(*document._document, padded);
    if (parsed.error()) {
        return Classify(parsed.error(), padded);
    }
    document._root = parsed.value_unsafe();
    // The input goes here too; the document keeps its own copy of every text.
    return document;
}

Parser::Parser(std::size_t maxDepth) {
    // A small start: the buffers grow with the first large text.
    constexpr std::size_t InitialCapacity = 4096;
    // A constructor cannot return the error, so it is kept and every Parse call reports it.
    _allocated = _parser.allocate(InitialCapacity, maxDepth);
}

// The returned element points into storage the parser reuses: the next Parse on the same parser
// invalidates it, and so does destroying the parser.
Expected<Element, ParseFailure> Parser::Parse(std::string_view text) {
    if (_allocated != simdjson::SUCCESS) {
        return ParseFailure{simdjson::error_message(_allocated)};
    }
    // The final argument lets simdjson copy a text that lacks the spare bytes it needs, so callers
    // may pass any view.
    auto parsed = _parser.parse(text.data(), text.size(), true);
    if (parsed.error()) {
        // The padded copy is made on failure only, for the on-demand reader in Classify.
        return Classify(parsed.error(), simdjson::padded_string(text));
    }
    return parsed.value_unsafe();
}

std::string_view Describe(const Element& value) {
    switch (value.type()) {
        case simdjson::dom::element_type::NULL_VALUE:
            return "null";
        case simdjson::dom::element_type::BOOL:
            return "a boolean";
        case simdjson::dom::element_type::STRING:
            return "a text";
        case simdjson::dom::element_type::ARRAY:
            return "a list";
        case simdjson::dom::element_type::OBJECT:
            return "an object";
        default:
            return "a number";
    }
}

std::string Excerpt(const Element& value, std::size_t limit) {
    std::string text = simdjson::minify(value);
    if (text.size() > limit && limit > 3) {
        text.resize(limit - 3);
        text += "...";
    }
    return text;
}

std::optional<std::vector<float>> NumberList(const Element& value, std::size_t min,
                                             std::size_t max) {
    if (!value.is_array()) {
        return std::nullopt;
    }
    simdjson::dom::array list(value);
    // The size is checked before any item is read, so a list of the wrong length costs no
    // allocation.
    if (list.size() < min || list.size() > max) {
        return std::nullopt;
    }
    std::vector<float> numbers;
    numbers.reserve(list.size());
    for (Element item : list) {
        if (!item.is_number()) {
            return std::nullopt;
        }
        numbers.push_back(static_cast<float>(NumberOf(item)));
    }
    return numbers;
}

// Whole numbers beyond 2^53 may round. A value that is not a number gives 0, which looks like a
// real zero, so callers test is_number first.
double NumberOf(const Element& value) {
    switch (value.type()) {
        case simdjson::dom::element_type::INT64:
            return static_cast<double>(int64_t(value));
        case simdjson::dom::element_type::UINT64:
            return static_cast<double>(uint64_t(value));
        case simdjson::dom::element_type::DOUBLE:
            return double(value);
        default:
            return 0;
    }
}

std::optional<std::string_view> TextOf(const Element& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    // A view into the parsed storage, not a copy.
    return std::string_view(value);
}

bool IsWhole(const Element& value) {
    // simdjson stores a whole number as INT64 when it fits and as UINT64 above that, so both types
    // must be asked for.
    return value.is_int64() || value.is_uint64();
}

bool FitsInt(const Element& value) {
    if (value.is_int64()) {
        int64_t whole(value);
        return whole >= IntRange::min() && whole <= IntRange::max();
    }
    return value.is_uint64() && uint64_t(value) <= static_cast<uint64_t>(IntRange::max());
}

// Narrows without a range check and gives 0 for anything that is not whole, so FitsInt has to be
// asked first.
int IntOf(const Element& value) {
    if (value.is_int64()) {
        return static_cast<int>(int64_t(value));
    }
    if (value.is_uint64()) {
        return static_cast<int>(uint64_t(value));
    }
    return 0;
}

std::optional<std::size_t> CollectMembers(const Element& object, Member* out,
                                          std::size_t capacity) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    std::size_t count = 0;
    for (auto [key, value] : simdjson::dom::object(object)) {
        // Tested before writing, so an object with exactly `capacity` members succeeds. With room
        // for 2, a third member gives nothing, although both slots of `out` have been written by
        // then.
        if (count == capacity) {
            return std::nullopt;
        }
        out[count++] = Member{key, value};
    }
    return count;
}

// Scans to the end so that the last of several equal keys wins, the same rule the object reader's
// Find follows.
std::optional<Element> MemberOf(const Member* members, std::size_t count, std::string_view key) {
    std::optional<Element> found;
    for (std::size_t i = 0; i < count; ++i) {
        if (members[i].key == key) {
            found = members[i].value;
        }
    }
    return found;
}

// The same rule for an object whose members were not collected; each call walks the object again,
// so CollectMembers suits repeated lookups better.
std::optional<Element> MemberOf(const Element& object, std::string_view key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    std::optional<Element> found;
    for (auto [name, value] : simdjson::dom::object(object)) {
        if (name == key) {
            found = value;
        }
    }
    return found;
}

}  // namespace engine::json
