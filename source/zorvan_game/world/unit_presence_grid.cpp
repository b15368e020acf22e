/*
 * Keeps a flat table with one run of team counts and a total for each block of cells. add and
 * remove change a slot and the total together, so mayHoldOthersThan gets the number of others by
 * subtraction. reset sizes the table and has to come first, and a remove must name the cell and
 * slot of an earlier add, or the counts drift.
 */
#include "world/unit_presence_grid.h"

#include <algorithm>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "world/surface_cell.h"

namespace Zorvan { namespace Game {

namespace {

const int observerTeam = Faction::observerTeam;

}  // namespace

// Does no range check, so callers test the cell first. Cell (17, 9) lies in block 2 of row 1.
int *UnitPresenceGrid::countsAt(int x, int y) {
    return &counts[static_cast<std::size_t>((x / blockSide + (y / blockSide) * blocksW) * countsPerBlock)];
}

void UnitPresenceGrid::reset(int width, int height) {
    cellW = std::max(0, width);
    cellH = std::max(0, height);
    // Rounds up so that a partial block at the edge is counted too: 20 cells make 3 blocks, the
    // last holding 4.
    blocksW = (cellW + blockSide - 1) / blockSide;
    blocksH = (cellH + blockSide - 1) / blockSide;
    counts.assign(static_cast<std::size_t>(blocksW) * blocksH * countsPerBlock, 0);
}

unsigned char UnitPresenceGrid::slotOf(const Unit *unit) {
    const Faction *faction = unit != nullptr ? unit->getFaction() : nullptr;
    if (faction == nullptr || faction->getTeam() < 0 || faction->getTeam() >= noTeamSlot) {
        return static_cast<unsigned char>(noTeamSlot);
    }
    return static_cast<unsigned char>(faction->getTeam());
}

void UnitPresenceGrid::add(int x, int y, unsigned char slot) {
    if (x < 0 || y < 0 || x >= cellW || y >= cellH) {
        return;
    }
    int *block = countsAt(x, y);
    ++block[slot];
    ++block[countsPerBlock - 1];
}

void UnitPresenceGrid::remove(int x, int y, unsigned char slot) {
    if (x < 0 || y < 0 || x >= cellW || y >= cellH) {
        return;
    }
    int *block = countsAt(x, y);
    --block[slot];
    --block[countsPerBlock - 1];
}

// Looks at whole blocks, so true may come from a unit just outside the rectangle, while false is
// certain.
bool UnitPresenceGrid::mayHoldOthersThan(int x0, int y0, int x1, int y1, int team) const {
    if (team < 0 || team >= noTeamSlot) {
        return true;
    }
    const int firstX = std::max(0, x0) / blockSide;
    const int firstY = std::max(0, y0) / blockSide;
    const int lastX = std::min(cellW - 1, x1);
    const int lastY = std::min(cellH - 1, y1);
    // Needed because division rounds towards zero: a lastX of -5 would give block 0 and search a
    // block the rectangle does not touch.
    if (lastX < 0 || lastY < 0) {
        return false;
    }
    for (int by = firstY; by <= lastY / blockSide; ++by) {
        for (int bx = firstX; bx <= lastX / blockSide; ++bx) {
            const int *block = &counts[static_cast<std::size_t>((bx + by * blocksW) * countsPerBlock)];
            int others = block[countsPerBlock - 1] - block[team];
            // An observer's own slot has already been subtracted; taking it off twice would hide
            // other units.
            if (team != observerTeam) {
                others -= block[observerTeam];
            }
            if (others > 0) {
                return true;
            }
        }
    }
    return false;
}

}}  // namespace Zorvan::Game
