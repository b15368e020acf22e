#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

// A set of cell positions of fixed capacity, emptied in constant time. A path
// search marks every cell it gave a node; with this set the marks cost no
// allocation per search or per node.
class CellPosSet {
public:
    // Room for at least maxCount positions.
    explicit CellPosSet(std::size_t maxCount);

    void clear();
    bool contains(const Vec2i &pos) const;
    // Raises talvor_runtime_error when the set already holds as many
    // positions as it was made for.
    void insert(const Vec2i &pos);
    // One probe for a test and a later insertion of the same position: the
    // slot slotOf gives holds pos, or is where insertAt puts it, until the
    // set next changes. Inline: a path search probes for every neighbour of
    // every node.
    std::size_t slotOf(const Vec2i &pos) const {
        const uint64_t key =
            (static_cast<uint64_t>(static_cast<uint32_t>(pos.x)) << 32) | static_cast<uint32_t>(pos.y);
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots[slot].stamp == currentStamp && slots[slot].pos != pos) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }
    bool holds(std::size_t slot) const { return slots[slot].stamp == currentStamp; }
    // Raises talvor_runtime_error as insert does.
    void insertAt(std::size_t slot, const Vec2i &pos);
    std::size_t size() const { return count; }

private:
    // A slot is taken when its stamp equals the current one; clear() moves
    // the current stamp on instead of wiping the slots. A slot's position
    // and stamp lie together: a search's probes land all over the table,
    // and each read one line for the stamp and another for the position.
    struct Slot {
        Vec2i pos;
        uint32_t stamp = 0;
    };
    std::vector<Slot> slots;
    uint32_t currentStamp = 1;
    std::size_t mask = 0;
    std::size_t maxCount = 0;
    std::size_t count = 0;
};

}}  // namespace Zorvan::Game
