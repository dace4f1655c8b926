#include "engine/json/SimdJson.h"

namespace engine::json {

Expected<Document, Document::Failure> Document::Parse(std::string_view text, std::size_t maxDepth) {
    return FromPadded(simdjson::padded_string(text), maxDepth);
}

Expected<Document, Document::Failure> Document::ParseFile(const std::string& path,
                                                          std::size_t maxDepth) {
    simdjson::padded_string text;
    if (auto error = simdjson::padded_string::load(path).get(text)) {
        Failure failure{simdjson::error_message(error)};
        failure.unreadable = true;
        return failure;
    }
    return FromPadded(std::move(text), maxDepth);
}

Expected<Document, Document::Failure> Document::FromPadded(simdjson::padded_string padded,
                                                           std::size_t maxDepth) {
    // The parser's working memory (its index of the text's structure) goes with it at the end
    // of this call; only the document stays.
    simdjson::dom::parser parser;
    if (auto error = parser.allocate(padded.size(), maxDepth)) {
        return Failure{simdjson::error_message(error)};
    }
    Document document;
    document._document = std::make_unique<simdjson::dom::document>();
    auto parsed = parser.parse_into_document(*document._document, padded);
    if (parsed.error() == simdjson::DEPTH_ERROR) {
        return Failure{simdjson::error_message(parsed.error()), true};
    }
    if (parsed.error()) {
        return Failure{simdjson::error_message(parsed.error())};
    }
    document._root = parsed.value_unsafe();
    // The input goes here too; the document keeps its own copy of every text.
    return document;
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
    return std::string_view(value);
}

bool IsWhole(const Element& value) {
    return value.is_int64() || value.is_uint64();
}

int IntOf(const Element& value) {
    if (value.is_int64()) {
        return static_cast<int>(int64_t(value));
    }
    if (value.is_uint64()) {
        return static_cast<int>(uint64_t(value));
    }
    return 0;
}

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
