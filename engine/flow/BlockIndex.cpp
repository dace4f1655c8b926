#include "engine/flow/BlockIndex.h"

#include <cstring>

#include "engine/flow/Block.h"

namespace engine::flow {

namespace {
// Every bit of the result depends on every bit of x (the finaliser of splitmix64): names that
// differ in one character, as a chapter's "Scene12" and "Scene13" do, land far apart in the table.
std::uint64_t Mixed(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}
}  // namespace

std::uint64_t BlockIndex::HashOf(std::string_view name) {
    // Eight bytes at a time; names are short.
    std::uint64_t hash = name.size();
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, sizeof word);
        hash = Mixed(hash ^ word);
    }
    std::uint64_t tail = 0;
    for (std::size_t i = at; i < name.size(); ++i) {
        tail |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i - at));
    }
    return Mixed(hash ^ tail);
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
