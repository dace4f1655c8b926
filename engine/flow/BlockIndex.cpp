#include "engine/flow/BlockIndex.h"

#include <cstring>

#include "engine/flow/Block.h"

namespace engine::flow {

std::uint64_t BlockIndex::HashOf(std::string_view name) {
    // Eight bytes at a time, each word mixed in by a multiply; names are short.
    constexpr std::uint64_t Mix = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = name.size() * Mix;
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, sizeof word);
        hash = (hash ^ word) * Mix;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = at; i < name.size(); ++i) {
        tail |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i - at));
    }
    hash = (hash ^ tail) * Mix;
    return hash ^ (hash >> 32);
}

void BlockIndex::Reserve(std::size_t count) {
    std::size_t slots = 16;
    while (slots < 2 * count) {
        slots *= 2;
    }
    if (slots > _slots.size()) {
        Rebuild(slots);
    }
}

void BlockIndex::Add(Block& block) {
    if (2 * (_count + 1) > _slots.size()) {
        Rebuild(_slots.empty() ? 16 : 2 * _slots.size());
    }
    Place(HashOf(block.Name()), block);
    ++_count;
}

void BlockIndex::Place(std::uint64_t hash, Block& block) {
    std::size_t mask = _slots.size() - 1;
    std::size_t at = hash & mask;
    while (_slots[at].block != nullptr) {
        at = (at + 1) & mask;
    }
    _slots[at] = Slot{hash, &block};
}

void BlockIndex::Rebuild(std::size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(_slots);
    for (const Slot& slot : old) {
        if (slot.block != nullptr) {
            Place(slot.hash, *slot.block);
        }
    }
}

Block* BlockIndex::Find(std::string_view name) const {
    if (_count == 0) {
        return nullptr;
    }
    std::uint64_t hash = HashOf(name);
    std::size_t mask = _slots.size() - 1;
    for (std::size_t at = hash & mask; _slots[at].block != nullptr; at = (at + 1) & mask) {
        if (_slots[at].hash == hash && _slots[at].block->Name() == name) {
            return _slots[at].block;
        }
    }
    return nullptr;
}

void BlockIndex::Clear() {
    _slots.clear();
    _count = 0;
}

}  // namespace engine::flow
