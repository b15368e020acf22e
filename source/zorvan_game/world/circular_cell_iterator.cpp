/*
 * Scans the square around the centre row by row and stops at each cell that passes both the
 * distance test and the map test.
 */
#include "world/circular_cell_iterator.h"

#include "util/streflop_math.h"
#include "world/map.h"

namespace Zorvan { namespace Game {

// Starts one cell left of the first corner, because next() steps before it tests: centre (5, 5)
// and radius 2 start at (2, 3), so (3, 3) is tested first.
CircularCellIterator::CircularCellIterator(const Map *gameMap, const Vec2i &centerPos, int discRadius)
    : map(gameMap), center(centerPos), radius(discRadius),
      pos(centerPos.x - discRadius - 1, centerPos.y - discRadius) {}

bool CircularCellIterator::next() {
    for (;;) {
        ++pos.x;
        if (pos.x > center.x + radius) {
            ++pos.y;
            pos.x = center.x - radius;
        }
        if (pos.y > center.y + radius) {
            return false;
        }
        if (Shared::Util::streflopFloorf(Map::cellDistance(pos, center)) >= static_cast<float>(radius + 1)) {
            continue;
        }
        if (map->isInside(pos)) {
            return true;
        }
    }
}

}}  // namespace Zorvan::Game
