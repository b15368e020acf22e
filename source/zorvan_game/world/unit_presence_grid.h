#pragma once

#include <vector>

#include "world/surface_cell.h"

namespace Zorvan { namespace Game {

class Unit;

// How many cells of each 8 x 8 block of the cell grid hold a unit of each
// team, in either field. An idle unit looks for enemies in its whole sight
// every skill cycle; with this count a neighbourhood that holds only its own
// team's units (the usual case away from the front) is known to hold no enemy
// without visiting its cells. The counts change only with the cells'
// occupants, which the map writes on the main thread.
class UnitPresenceGrid {
public:
    // Cells per side of a block.
    static const int blockSide = 8;

    // Empties the grid for a cell grid of w x h cells.
    void reset(int cellW, int cellH);
    // The slot a unit is counted under: its faction's team, or the slot of
    // units no team claims (no faction, or a team outside the slots), which
    // is an ally of no searcher.
    static unsigned char slotOf(const Unit *unit);
    // The slot of units no team claims; every other slot is its team's.
    static const int noTeamSlot = SurfaceCell::teamCount;
    void add(int x, int y, unsigned char slot);
    void remove(int x, int y, unsigned char slot);
    // Whether a cell of the rectangle x0..x1, y0..y1 (inclusive, clipped to
    // the grid) may hold a unit that is no ally of team: a unit of another
    // team than team and the observers', or of no team. A team outside the
    // slots may see an enemy anywhere.
    bool mayHoldOthersThan(int x0, int y0, int x1, int y1, int team) const;

private:
    // Per block: the cells of every team slot, then the cells of all slots.
    static const int countsPerBlock = SurfaceCell::teamCount + 2;
    int *countsAt(int x, int y);

    int cellW = 0;
    int cellH = 0;
    int blocksW = 0;
    int blocksH = 0;
    std::vector<int> counts;
};

}}  // namespace Zorvan::Game
