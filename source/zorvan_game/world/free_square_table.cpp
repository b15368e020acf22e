/*
 * Sums the taken cells of a rectangle once, so that isFree() can test a square of any size inside
 * it with four lookups. count() must run first.
 */
#include "world/free_square_table.h"

#include "world/map.h"

namespace Zorvan { namespace Game {

void FreeSquareTable::count(const Map &map, const Vec2i &origin, int width, int height, int field) {
    this->origin = origin;
    this->width = width;
    // One extra row and column of zeros let the first cells add to a sum without a special case.
    sums.assign(static_cast<size_t>(width + 1) * (height + 1), 0);
    rowTaken.resize(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        map.markTakenCellsOfRow(origin.x, origin.y + y, width, field, rowTaken.data());
        int takenInRow = 0;
        for (int x = 0; x < width; ++x) {
            takenInRow += rowTaken[static_cast<size_t>(x)];
            sums[(y + 1) * (width + 1) + x + 1] = takenBefore(x + 1, y) + takenInRow;
        }
    }
}

bool FreeSquareTable::isFree(const Vec2i &pos, int size) const {
    const int x = pos.x - origin.x;
    const int y = pos.y - origin.y;
    // The corner above and left is subtracted twice, so it is added back: size 2 at offset (1, 1)
    // takes the sums at (3, 3), (1, 3), (3, 1) and (1, 1).
    return takenBefore(x + size, y + size) - takenBefore(x, y + size) - takenBefore(x + size, y) + takenBefore(x, y) ==
           0;
}

}}  // namespace Zorvan::Game
