#pragma once

#include <array>
#include <cstddef>
#include <functional>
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
        std::size_t offset = 0;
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
    // The items' texts and named members point into the text: valid until ReleaseText.
    const std::vector<Item>& Items() const { return _items; }
    // Parses one item; its elements stay valid until the next call. Nothing when it is not JSON
    // or nests deeper than the list allows, or cannot be read again (ReadItemsFrom).
    std::optional<Element> ParseItem(std::size_t index);

    // Reads the bytes of the text from `offset` into `into`; false when that fails, or when the
    // text's source has changed since the text was read.
    using ReadAt = std::function<bool(std::size_t offset, std::size_t size, char* into)>;
    // A text read from a file need not be held while the items are parsed: once ReleaseText is
    // called, `release` lets it go and the items are read again from the file, a batch at a time,
    // into one buffer. The memory the text took then serves what the items are made into.
    void ReadItemsFrom(ReadAt readAt, std::function<void()> release);
    // The caller is done with the items' texts and named members; the text goes if it may.
    void ReleaseText();

private:
    SplitObject() = default;
    // The item's text, read again into the batch buffer when the text was let go.
    std::optional<std::string_view> TextOfItem(std::size_t index);

    std::string_view _text;
    std::optional<Document> _head;
    std::vector<Item> _items;
    std::size_t _itemDepth = 0;
    simdjson::dom::parser _parser;
    simdjson::dom::document _itemDocument;
    ReadAt _readAt;
    std::function<void()> _release;
    bool _released = false;
    // The items read in one batch: [_batchFirst, _batchEnd), from the text's _batchOffset.
    std::vector<char> _batch;
    std::size_t _batchFirst = 0;
    std::size_t _batchEnd = 0;
    std::size_t _batchOffset = 0;
};

}  // namespace engine::json
