#include "engine/json/SplitObject.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace engine::json {
namespace {

// Walks the structural characters that simdjson's first stage finds (every bracket, colon and
// comma, and the first byte of every key and value) to see the text's shape without parsing it.
// Whatever it lets through is parsed in full afterwards, head and items alike, so it checks only
// what holds the parts together.
class Walker {
public:
    Walker(std::string_view text, const std::uint32_t* structurals, std::size_t count)
        : _text(text), _structurals(structurals), _count(count) {}

    bool AtEnd() const { return _at >= _count; }
    char Peek() const { return AtEnd() ? '\0' : _text[_structurals[_at]]; }
    std::size_t Offset() const { return _structurals[_at]; }
    void Next() { ++_at; }
    bool Take(char c) {
        if (Peek() != c) {
            return false;
        }
        ++_at;
        return true;
    }

    // A key or text written without escapes, its quotes taken off; nothing for anything else.
    std::optional<std::string_view> PlainText() {
        if (Peek() != '"') {
            return std::nullopt;
        }
        std::size_t start = Offset() + 1;
        const void* quote = std::memchr(_text.data() + start, '"', _text.size() - start);
        if (quote == nullptr) {
            return std::nullopt;
        }
        std::size_t end = static_cast<std::size_t>(static_cast<const char*>(quote) - _text.data());
        std::string_view content = _text.substr(start, end - start);
        if (content.find('\\') != std::string_view::npos) {
            return std::nullopt;
        }
        Next();
        return content;
    }

    // Steps over one value of any kind.
    bool SkipValue() {
        char c = Peek();
        if (c != '{' && c != '[') {
            if (AtEnd() || c == '}' || c == ']' || c == ',' || c == ':') {
                return false;
            }
            Next();
            return true;
        }
        // Most of a chapter is stepped over here: one add per structural character, from a table
        // of what each adds to the depth.
        static const auto Depth = [] {
            std::array<signed char, 256> table{};
            table['{'] = table['['] = 1;
            table['}'] = table[']'] = -1;
            return table;
        }();
        const auto* text = reinterpret_cast<const unsigned char*>(_text.data());
        std::ptrdiff_t depth = 0;
        do {
            if (AtEnd()) {
                return false;
            }
            depth += Depth[text[_structurals[_at]]];
            ++_at;
        } while (depth > 0);
        return true;
    }

private:
    std::string_view _text;
    const std::uint32_t* _structurals;
    std::size_t _count;
    std::size_t _at = 0;
};

// Reads one item of the list: its text, and the named members' texts.
bool ReadItem(Walker& walk, std::string_view text,
              const std::array<std::string_view, SplitObject::MaxNamedMembers>& named,
              SplitObject::Item& item) {
    if (walk.Peek() != '{') {
        return false;
    }
    std::size_t begin = walk.Offset();
    walk.Next();
    if (walk.Peek() != '}') {
        do {
            auto key = walk.PlainText();
            if (!key || !walk.Take(':')) {
                return false;
            }
            std::size_t slot = 0;
            while (slot < named.size() && (named[slot].empty() || named[slot] != *key)) {
                ++slot;
            }
            if (slot == named.size()) {
                if (!walk.SkipValue()) {
                    return false;
                }
                continue;
            }
            auto value = item.named[slot] ? std::nullopt : walk.PlainText();
            if (!value) {
                return false;
            }
            item.named[slot] = value;
        } while (walk.Take(','));
    }
    if (walk.Peek() != '}') {
        return false;
    }
    item.offset = begin;
    item.text = text.substr(begin, walk.Offset() + 1 - begin);
    walk.Next();
    return true;
}

}  // namespace

std::unique_ptr<SplitObject> SplitObject::Split(std::string_view text, std::string_view listKey,
                                                std::array<std::string_view, MaxNamedMembers> named,
                                                std::size_t maxDepth) {
    // The object and its list take two levels of nesting.
    constexpr std::size_t ListDepth = 2;
    if (text.empty() || maxDepth <= ListDepth) {
        return nullptr;
    }
    // The first stage reads the text only up to its end, so the text needs no padding. Its index
    // goes with this call, before the items are parsed.
    simdjson::dom::parser structure;
    if (structure.allocate(text.size(), maxDepth) != simdjson::SUCCESS) {
        return nullptr;
    }
    auto& stage = *structure.implementation;
    if (stage.stage1(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                     simdjson::stage1_mode::regular) != simdjson::SUCCESS) {
        return nullptr;
    }
    Walker walk(text, stage.structural_indexes.get(), stage.n_structural_indexes);
    std::unique_ptr<SplitObject> split(new SplitObject());
    split->_text = text;
    std::optional<std::size_t> listOpen;
    std::size_t listClose = 0;
    if (!walk.Take('{')) {
        return nullptr;
    }
    if (walk.Peek() != '}') {
        do {
            auto key = walk.PlainText();
            if (!key || !walk.Take(':')) {
                return nullptr;
            }
            if (*key != listKey) {
                if (!walk.SkipValue()) {
                    return nullptr;
                }
                continue;
            }
            if (listOpen || walk.Peek() != '[') {
                return nullptr;
            }
            listOpen = walk.Offset();
            walk.Next();
            if (walk.Peek() != ']') {
                do {
                    Item item;
                    if (!ReadItem(walk, text, named, item)) {
                        return nullptr;
                    }
                    split->_items.push_back(item);
                } while (walk.Take(','));
            }
            if (walk.Peek() != ']') {
                return nullptr;
            }
            listClose = walk.Offset();
            walk.Next();
        } while (walk.Take(','));
    }
    if (!walk.Take('}') || !walk.AtEnd() || !listOpen) {
        return nullptr;
    }

    std::string head;
    head.reserve(*listOpen + 1 + text.size() - listClose);
    head.append(text.substr(0, *listOpen + 1)).append(text.substr(listClose));
    auto parsed = Document::Parse(head, maxDepth);
    if (!parsed.Ok()) {
        return nullptr;
    }
    split->_head.emplace(std::move(parsed.Value()));

    // Buffers for the largest item, made once: growing them item after item would copy them again
    // and again.
    std::size_t largest = 0;
    for (const Item& item : split->_items) {
        largest = std::max(largest, item.text.size());
    }
    split->_itemDepth = maxDepth - ListDepth;
    if (largest > 0 && (split->_parser.allocate(largest, split->_itemDepth) != simdjson::SUCCESS ||
                        split->_itemDocument.allocate(largest) != simdjson::SUCCESS)) {
        return nullptr;
    }
    return split;
}

void SplitObject::ReadItemsFrom(ReadAt readAt, std::function<void()> release) {
    _readAt = std::move(readAt);
    _release = std::move(release);
}

void SplitObject::ReleaseText() {
    if (!_readAt || _released) {
        return;
    }
    _released = true;
    _release();
    _text = {};
}

std::optional<std::string_view> SplitObject::TextOfItem(std::size_t index) {
    const Item& item = _items[index];
    if (!_released) {
        return item.text;
    }
    // Batches of some tens of kilobytes: few reads, and a buffer that stays in the caches and
    // takes little of the memory the text left for the commands.
    constexpr std::size_t BatchBytes = 64 * 1024;
    auto offsetOf = [this](std::size_t i) { return _items[i].offset; };
    if (index < _batchFirst || index >= _batchEnd) {
        std::size_t start = offsetOf(index);
        std::size_t end = index + 1;
        while (end < _items.size() &&
               offsetOf(end) + _items[end].text.size() - start <= BatchBytes) {
            ++end;
        }
        std::size_t bytes = offsetOf(end - 1) + _items[end - 1].text.size() - start;
        _batch.resize(bytes + simdjson::SIMDJSON_PADDING);
        if (!_readAt(start, bytes, _batch.data())) {
            _batchFirst = _batchEnd = 0;
            return std::nullopt;
        }
        _batchFirst = index;
        _batchEnd = end;
        _batchOffset = start;
    }
    return std::string_view(_batch.data() + (item.offset - _batchOffset), item.text.size());
}

std::optional<Element> SplitObject::ParseItem(std::size_t index) {
    auto text = TextOfItem(index);
    if (!text) {
        return std::nullopt;
    }
    // The parser reads a little past the end of what it parses: the text after the item, or the
    // batch buffer's padding, does for that; only the last items of a text held whole, too near
    // its end, are copied into the parser's own padded buffer.
    const char* end = _released ? _batch.data() + _batch.size() : _text.data() + _text.size();
    bool padded = text->data() + text->size() + simdjson::SIMDJSON_PADDING <= end;
    auto parsed = _parser.parse_into_document(_itemDocument, text->data(), text->size(), !padded);
    if (parsed.error() != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return parsed.value_unsafe();
}

}  // namespace engine::json
