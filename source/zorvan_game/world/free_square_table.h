#pragma once

#include <vector>

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class Map;

// Whether squares of cells are wholly free in one field, for a search that
// tests many overlapping squares of one rectangle of the map: the taken cells
// are counted once into a table of running sums, and each square is then
// answered from four of them, however large it is.
class FreeSquareTable {
public:
    // Counts the rectangle of width x height cells from origin; a cell is
    // taken where Map::isFreeCell says it is not free, and every cell beyond
    // the map is taken.
    void count(const Map &map, const Vec2i &origin, int width, int height, int field);
    // Whether the size x size square from pos, which lies within the counted
    // rectangle, holds no taken cell: Map::isFreeCells' answer.
    bool isFree(const Vec2i &pos, int size) const;

private:
    int takenBefore(int x, int y) const { return sums[y * (width + 1) + x]; }

    Vec2i origin;
    int width = 0;
    // (width + 1) x (height + 1) entries: the taken cells of the counted
    // rectangle's part left of x and above y, for every x and y. Kept between
    // counts, so that a search reuses its memory.
    std::vector<int> sums;
    // One row's taken cells while counting.
    std::vector<unsigned char> rowTaken;
};

}}  // namespace Zorvan::Game
