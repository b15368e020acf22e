#pragma once

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class Map;

// Walks the map cells of a disc: every cell inside the map whose distance
// from the centre, floored, is at most the radius. Cells come row by row, y
// ascending, x ascending within a row. A stack object of one thread; the
// map must outlive it.
class CircularCellIterator {
public:
    CircularCellIterator(const Map *map, const Vec2i &center, int radius);

    // Moves to the next cell of the disc; false when there is none left.
    bool next();
    // The current cell; valid after next() answered true.
    const Vec2i &getPos() const { return pos; }

private:
    const Map *map;
    Vec2i center;
    int radius;
    Vec2i pos;
};

}}  // namespace Zorvan::Game
