#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::flow {

class Block;

// A chapter's blocks by name: an open-addressed table of the names' hashes beside the blocks, so
// that a look-up compares numbers in one small array and reads a block's name only when its hash
// matches. Chapters name their blocks from every menu option and jump; a table of nodes scattered
// through the heap costs a cache miss or two per look-up in a long chapter.
class BlockIndex {
public:
    // Room for that many blocks without growing.
    void Reserve(std::size_t count);
    // The block's name must not be in the index yet.
    void Add(Block& block);
    Block* Find(std::string_view name) const;
    void Clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        Block* block = nullptr;
    };
    static std::uint64_t HashOf(std::string_view name);
    void Place(std::uint64_t hash, Block& block);
    void Rebuild(std::size_t slots);

    // A power of two of slots, at most half of them taken.
    std::vector<Slot> _slots;
    std::size_t _count = 0;
};

}  // namespace engine::flow
