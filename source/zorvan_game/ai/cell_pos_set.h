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
    std::size_t size() const { return count; }

private:
    std::size_t slotOf(const Vec2i &pos) const;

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
