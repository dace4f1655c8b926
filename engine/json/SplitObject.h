#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "engine/json/SimdJson.h"

// A large JSON object most of which is one list of objects (a chapter and its blocks), read
// without ever holding that list as one parsed document: the object's other members are parsed
// as a small head, and the list's items one at a time into buffers that the next item reuses.
// A whole document of a large chapter is several times its text in memory, all of it touched
// once and let go at the end; the items parsed one by one stay in the processor's caches.
namespace engine::json {

class SplitObject {
public:
    // The item members whose texts are read before any item is parsed (a block's name).
    static constexpr std::size_t MaxNamedMembers = 2;
    struct Item {
        std::string_view text;
        // The texts of the named members, as the text has them; empty when absent.
        std::array<std::optional<std::string_view>, MaxNamedMembers> named;
    };

    // Splits `text`, an object with one member `listKey` that is a list of objects. Nothing
    // when the text is not so plainly shaped (the list absent or repeated, an item that is not an
    // object, a key or a named member written with escapes, a named member repeated or not a
    // text, or anything that is not JSON): the caller then parses it whole, which says what is
    // wrong exactly as it always has. The text must outlive the split object.
    static std::unique_ptr<SplitObject> Split(std::string_view text, std::string_view listKey,
                                              std::array<std::string_view, MaxNamedMembers> named,
                                              std::size_t maxDepth);

    // The object with the list left empty.
    const Document& Head() const { return *_head; }
    const std::vector<Item>& Items() const { return _items; }
    // Parses one item; its elements stay valid until the next call. Nothing when it is not JSON
    // or nests deeper than the list allows.
    std::optional<Element> ParseItem(std::size_t index);

private:
    SplitObject() = default;

    std::string_view _text;
    std::optional<Document> _head;
    std::vector<Item> _items;
    std::size_t _itemDepth = 0;
    simdjson::dom::parser _parser;
    simdjson::dom::document _itemDocument;
};

}  // namespace engine::json
