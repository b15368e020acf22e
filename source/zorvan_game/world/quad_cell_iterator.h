#pragma once

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class Map;

// Four cell positions p[0] to p[3] whose boundary runs p[0], p[1], p[3],
// p[2], such as the ground the renderer sees.
struct Quad2i {
    Vec2i p[4];
};

// Walks the positions of a step-spaced lattice strictly inside a quad (a
// position on its border does not count). The positions come row by row
// and are not compared with the map's bounds. A stack object of one thread.
class QuadCellIterator {
public:
    // step must be positive.
    QuadCellIterator(const Map *map, const Quad2i &quad, int step = 1);

    // Moves to the next position inside the quad; false when there is none.
    bool next();
    // The current position; valid after next() answered true.
    const Vec2i &getPos() const { return pos; }

private:
    bool isInsideQuad() const;

    const Map *map;
    Quad2i quad;
    int step;
    int minX, minY, maxX, maxY;
    Vec2i pos;
};

}}  // namespace Zorvan::Game
