/*
 * Builds the map's grids, records which unit stands in which cell and answers whether cells,
 * squares and steps are free. initGrid comes first, as the free tests and placements read arrays
 * that it allocates. Placements go through occupyUnitCells and putUnitCells, removals through
 * releaseUnitCells, and both end in setCellUnit, which updates the cell, the presence counts, the
 * column copies and the bit planes together. The free tests read whichever copy is cheapest, so a
 * write that bypassed setCellUnit would make them disagree. Team-based tests look at the sight
 * planes first and at the real occupant only where the team sees the cell.
 */
#include "world/map.h"

#include <cstdio>

#include "graphics/particle_math.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/morph_command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// In surface samples, so a side has at most 8192 cells and the grid 67,108,864, which keeps flat
// indexes such as x + y * w within an int.
const int maxSurfaceSide = 4096;

std::string fieldError(int field) { return "Invalid field value" + std::to_string(field); }

// The two valid fields are 0 and 1. They also index the per-cell pairs in the column copies, where
// another value would reach a neighbouring cell's entries.
void checkField(int field) {
    if (field < 0 || field > 1) {
        throw talvor_runtime_error(fieldError(field));
    }
}

bool isBuilding(const UnitType *unitType) { return unitType->hasSkillClass(scBeBuilt); }

// A type without a cell map fills its whole size x size square; with one, the facing decides which
// cells of the square count.
bool inFootprint(const UnitType *unitType, int i, int j, int facing) {
    return !unitType->hasCellMap() || unitType->getCellMapCell(i, j, facing);
}

// All three conditions must hold before the holes of a cell map are recorded in the cells as well.
bool usesEmptyCellMap(const UnitType *unitType) {
    return unitType->hasCellMap() && unitType->getAllowEmptyCellMap() && unitType->hasEmptyCellMap();
}

// The morph order at the front of a morphing unit's queue, null otherwise.
const MorphCommandType *frontMorphOrder(const Unit *unit) {
    const Command *command = unit->getCurrCommand();
    // A unit may have no order, or an order without a type, so both are tested before the class is
    // read.
    if (command == nullptr || command->getCommandType() == nullptr ||
        command->getCommandType()->getClass() != ccMorph) {
        return nullptr;
    }
    // The cast gives null if the order's type is not a MorphCommandType after all, so callers test
    // the result even for the morph class.
    return dynamic_cast<const MorphCommandType *>(command->getCommandType());
}

}  // namespace

void Map::initGrid(int surfaceWidth, int surfaceHeight) {
    if (surfaceWidth < 1 || surfaceHeight < 1 || surfaceWidth > maxSurfaceSide || surfaceHeight > maxSurfaceSide) {
        throw talvor_runtime_error("Invalid map surface size " + std::to_string(surfaceWidth) + " x " +
                                   std::to_string(surfaceHeight));
    }
    // With cellScale 2, a surface of 64 x 32 samples gets 128 x 64 cells.
    const int cellWidth = surfaceWidth * cellScale;
    const int cellHeight = surfaceHeight * cellScale;
    // The grids are built in local owners first, so a failed allocation here frees them and leaves
    // the members untouched. The cast to size_t comes before the multiplication so that the
    // product is not formed as an int.
    std::unique_ptr<Cell[]> newCells(new Cell[static_cast<std::size_t>(cellWidth) * cellHeight]);
    std::unique_ptr<SurfaceCell[]> newSurfaceCells(
        new SurfaceCell[static_cast<std::size_t>(surfaceWidth) * surfaceHeight]);
    const std::size_t cellCount = static_cast<std::size_t>(surfaceWidth) * surfaceHeight;
    // Both made clear, as the new cells are.
    std::unique_ptr<bool[]> newSightFlags(new bool[cellCount * SurfaceCell::planeFlagCount]());
    std::unique_ptr<Object *[]> newSurfaceObjects(new Object *[cellCount]());
    for (std::size_t i = 0; i < cellCount; ++i) {
        // Binds surface cell i to slot i of the first flag plane, with cellCount as the distance
        // to the same cell's flag in the next plane. flagPlane relies on this layout: flag f of
        // cell i lies at f * surfaceSize + i.
        newSurfaceCells[i].bindNewCell(&newSightFlags[i], static_cast<std::ptrdiff_t>(cellCount), &newSurfaceObjects[i]);
    }
    // Moving the owners does not move the arrays, so the pointers bound into the surface cells
    // above stay valid.
    cells = std::move(newCells);
    surfaceCells = std::move(newSurfaceCells);
    surfaceSightFlags = std::move(newSightFlags);
    surfaceObjects = std::move(newSurfaceObjects);
    presence.reset(cellWidth, cellHeight);
    // Rounded up to whole 64-bit words: 100 cells need (100 + 63) / 64 = 2 words.
    occupiedCells.assign((static_cast<std::size_t>(cellWidth) * cellHeight + 63u) / 64u, 0u);
    occupiedColumns.assign(occupiedCells.size(), 0u);
    // One run of words per team slot, each as long as occupiedColumns, so that a cell has the same
    // bit position within its word in every plane.
    othersColumns.assign(occupiedColumns.size() * static_cast<std::size_t>(othersPlaneCount), 0u);
    columnUnits.assign(static_cast<std::size_t>(cellWidth) * cellHeight * fieldCount, nullptr);
    // As a new cell's.
    columnPresenceSlots.assign(columnUnits.size(), 0u);
    columnOccupantStates.assign(columnUnits.size(), 0u);
    // No footprint has been written on the new grid, so the side grows again from 1.
    largestFootprint = 1;
    surfaceW = surfaceWidth;
    surfaceH = surfaceHeight;
    surfaceSize = surfaceWidth * surfaceHeight;
    w = cellWidth;
    h = cellHeight;
    // Needs the new cells and the new w and h, so it must follow their assignment.
    refreshUnderWaterCellsOfFreshGrid();
    for (int sy = 0; sy < surfaceH; ++sy) {
        for (int sx = 0; sx < surfaceW; ++sx) {
            // Vertices are placed in cell units: sample (3, 2) stands at x 6, z 4, with height 0.
            surfaceCells[sx + sy * surfaceW].setVertex(
                Shared::Graphics::Vec3f(static_cast<float>(sx * cellScale), 0.0f, static_cast<float>(sy * cellScale)));
        }
    }
}

Cell *Map::getCell(int x, int y, bool throwOnError) const {
    if (!cells) {
        if (throwOnError) {
            throw talvor_runtime_error("cells == NULL");
        }
        return nullptr;
    }
    // Both coordinates are tested, not the flat index, because a negative x can still give an
    // index inside the array.
    if (!isInside(x, y)) {
        if (throwOnError) {
            // Widened to 64 bits because a wild position could overflow an int while the message
            // is being built.
            const int64_t arrayIndex = static_cast<int64_t>(x) + static_cast<int64_t>(y) * w;
            throw talvor_runtime_error("arrayIndex >= getCellArraySize(), arrayIndex = " + std::to_string(arrayIndex) +
                                       " w = " + std::to_string(w) + " h = " + std::to_string(h) +
                                       " x: " + std::to_string(x) + " y: " + std::to_string(y));
        }
        return nullptr;
    }
    return &cells[x + y * w];
}

SurfaceCell *Map::getSurfaceCell(int sx, int sy) const {
    if (!surfaceCells) {
        throw talvor_runtime_error("surfaceCells == NULL");
    }
    if (!isInsideSurface(sx, sy)) {
        const int64_t arrayIndex = static_cast<int64_t>(sx) + static_cast<int64_t>(sy) * surfaceW;
        throw talvor_runtime_error("arrayIndex >= getSurfaceCellArraySize(), arrayIndex = " +
                                   std::to_string(arrayIndex) + " surfaceW = " + std::to_string(surfaceW) +
                                   " surfaceH = " + std::to_string(surfaceH) + " sx: " + std::to_string(sx) +
                                   " sy: " + std::to_string(sy));
    }
    return &surfaceCells[sx + sy * surfaceW];
}

void Map::clampPos(Vec2i &pos) const {
    if (pos.x < 0) pos.x = 0;
    if (pos.y < 0) pos.y = 0;
    // For a map 100 cells wide, x = 120 becomes 99 and x = -3 becomes 0.
    if (pos.x >= w) pos.x = w - 1;
    if (pos.y >= h) pos.y = h - 1;
}

bool Map::isUnderWater(const Vec2i &pos) const {
    // Recomputes the answer from the cell's height and does not read the kept plane. getCell
    // raises for a position off the map, so the pointer difference is a valid index.
    return isUnderWaterAt(static_cast<std::size_t>(getCell(pos) - cells.get()));
}

// The loader may set the water level or height factor before a grid exists; w and h are then 0 and
// the plane becomes empty. With water level 5 and height factor 3 the limit is 5 - 1.5 / 3 = 4.5,
// so a cell at height 4.2 is under water and one at 4.6 is not.
void Map::refreshUnderWaterCells() {
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    underWaterCells.resize(count);
    // Read once for the whole pass, as it is the same for every cell.
    const float limit = waterLimit();
    for (std::size_t i = 0; i < count; ++i) {
        underWaterCells[i] = liesUnderWater(limit, cells[i].getHeight()) ? 1 : 0;
    }
}

void Map::refreshUnderWaterCellsOfFreshGrid() {
    // Every cell of a new grid stands at height 0.
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Cells of equal height share one answer, so the first cell's is copied to the rest. The count
    // is tested first because an empty grid has no cell 0 to read.
    underWaterCells.assign(count, count > 0 && isUnderWaterAt(0) ? 1 : 0);
}

void Map::setCellHeight(const Vec2i &pos, float height) {
    Cell *cell = getCell(pos);
    cell->setHeight(height);
    const std::size_t index = static_cast<std::size_t>(cell - cells.get());
    // The byte must follow the height at once, since isGroundFree and markTakenCellsOfRow read the
    // plane and not the cell.
    underWaterCells[index] = isUnderWaterAt(index) ? 1 : 0;
}

Vec2i Map::getStartLocation(int locationIndex) const {
    // Tested before the index, so that a map without start locations gets its own message and not
    // one about the index.
    if (startLocations.empty()) {
        throw talvor_runtime_error("startLocations == NULL");
    }
    if (locationIndex < 0 || locationIndex >= getMaxPlayers()) {
        char text[128];
        std::snprintf(text, sizeof(text), "locationIndex >= maxPlayers [%d] [%d]", locationIndex, getMaxPlayers());
        std::printf("%s\n", text);
        throw talvor_runtime_error(text);
    }
    return startLocations[locationIndex];
}

// A type allowed in both fields gets land; one without land gets air, with no test that it can
// fly.
int Map::getDefaultField(const UnitType *unitType) { return unitType->getField(fLand) ? fLand : fAir; }

bool Map::isFreeCell(const Vec2i &pos, int field, bool buildingsOnly) const {
    if (!isInside(pos)) {
        return false;
    }
    const Unit *unit = getCell(pos)->getUnit(field);
    // A unit with a dead count other than 0 does not block. With buildingsOnly, a living unit that
    // is no building is passed over too, but the ground below is still tested.
    if (unit != nullptr && unit->getDeadCount() == 0 && (!buildingsOnly || isBuilding(unit->getType()))) {
        return false;
    }
    return isGroundFree(pos, field);
}

void Map::markTakenCellsOfRow(int x, int y, int count, int field, unsigned char *taken) const {
    // isFreeCell's tests in its order, with the row's and the map's values
    // read once: a placement search asks this of some 40,000 cells.
    const bool rowInside = y >= 0 && y < h;
    for (int i = 0; i < count; ++i) {
        const int cx = x + i;
        // The column test is per cell, so a row that overlaps the edge is marked correctly: from x
        // = -2 with count 4, the first two entries are taken and the last two are looked up.
        if (!rowInside || cx < 0 || cx >= w) {
            taken[i] = 1;
            continue;
        }
        // getUnitAt reads the cell only where the occupied bit is set, so empty cells cost no read
        // of the cell itself.
        const Unit *unit = getUnitAt(static_cast<std::size_t>(cx + y * w), field);
        if (unit != nullptr && unit->getDeadCount() == 0) {
            taken[i] = 1;
        } else if (field == fAir) {
            // In the air neither objects nor water block, so a cell without a living unit is free.
            taken[i] = 0;
        } else {
            taken[i] = hasSolidObjectOver(cx, y) || underWaterCells[static_cast<std::size_t>(cx + y * w)] != 0 ? 1 : 0;
        }
    }
}

bool Map::isGroundFree(const Vec2i &pos, int field) const {
    // Must come before the ground reads: solid objects and water stop land units only.
    if (field == fAir) {
        return true;
    }
    // Every caller has checked that pos lies on the map, and so does its
    // surface cell: both are read without the checked lookups, as the
    // computer players' step tests ask this of thousands of cells a second.
    if (hasSolidObjectOver(pos.x, pos.y)) {
        return false;
    }
    return underWaterCells[static_cast<std::size_t>(pos.x + pos.y * w)] == 0;
}

bool Map::isFreeCells(const Vec2i &pos, int size, int field, bool buildingsOnly) const {
    // A size of 0 or less tests no cell and gives true. The square extends right and down from
    // pos, its corner with the lowest coordinates.
    for (int i = pos.x; i < pos.x + size; ++i) {
        for (int j = pos.y; j < pos.y + size; ++j) {
            if (!isFreeCell(Vec2i(i, j), field, buildingsOnly)) {
                return false;
            }
        }
    }
    return true;
}

bool Map::footprintBlocksAt(const Vec2i &cellPos, const Unit *unit, int field) const {
    if (!isInside(cellPos)) {
        return true;
    }
    // The null test matters: without it, an empty cell would match a null unit and count as free
    // before its ground was tested. A cell the unit itself holds is passed without a ground test.
    if (unit != nullptr && getCell(cellPos)->getUnit(field) == unit) {
        return false;
    }
    return !isFreeCell(cellPos, field, false);
}

bool Map::isFreeCellsOrHasUnit(const Vec2i &pos, int size, int field, const Unit *unit) const {
    for (int i = pos.x; i < pos.x + size; ++i) {
        for (int j = pos.y; j < pos.y + size; ++j) {
            if (footprintBlocksAt(Vec2i(i, j), unit, field)) {
                return false;
            }
        }
    }
    return true;
}

bool Map::canMorph(const Vec2i &pos, const Unit *unit, const UnitType *unitType) const {
    // The target type's field is tested, not the unit's present one, so a land unit that morphs
    // into a flier is tested against what is in the air.
    const int field = getDefaultField(unitType);
    const int facing = unit->getModelFacing();
    const int size = unitType->getSize();
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const Vec2i cellPos(pos.x + i, pos.y + j);
            // Tested before the cell map, so the whole square must lie on the map, including its
            // holes.
            if (!isInside(cellPos)) {
                return false;
            }
            if (inFootprint(unitType, i, j, facing) && footprintBlocksAt(cellPos, unit, field)) {
                return false;
            }
        }
    }
    return true;
}

bool Map::isFreeCellForTeamInside(const Vec2i &pos, int field, int teamIndex) const {
    // pos lies on the map (the caller checked), so its surface cell does too.
    // The team's flags are read from their planes by the cell's index, the
    // same flags the surface cell is bound to: the computer players ask this
    // of thousands of random cells a second, and going through the cell read
    // one cache line more for each, and a cell that is not explored needs
    // none of its own.
    if (!SurfaceCell::isTeam(teamIndex)) {
        // Without a valid team there is no sight to judge by, and the cell counts as free.
        return true;
    }
    // Each surface cell covers 2 x 2 cells: position (7, 5) belongs to surface cell (3, 2), index
    // 3 + 2 * surfaceW.
    const std::size_t surfaceIndex =
        static_cast<std::size_t>(pos.x / cellScale) + static_cast<std::size_t>(pos.y / cellScale) * surfaceW;
    if (sightPlane(teamIndex)[surfaceIndex]) {
        // isFreeCell's tests, the map test done; the occupant's dead count
        // from the state kept beside the cells, not from the unit.
        Cell::checkField(field);
        // A cell is blocked only when both bits are set. A living mover has state 7 and 7 & 3 = 3,
        // so it blocks; once its dead count is no longer 0 the refreshed state is 5 and 5 & 3 = 1,
        // so the cell can be free.
        const unsigned char standing = occupantPresent | occupantNotDead;
        return (getColumnOccupantStates(pos.x, pos.y)[field] & standing) != standing && isGroundFree(pos, field);
    }
    // A cell the team explored but does not see now is judged by its ground alone, so hidden units
    // are not given away. An unexplored cell counts as free, whatever is there.
    return !sightPlane(SurfaceCell::teamCount + teamIndex)[surfaceIndex] || isGroundFree(pos, field);
}

bool Map::isFreeCellForTeam(const Vec2i &pos, int field, int teamIndex) const {
    return isInside(pos) && isFreeCellForTeamInside(pos, field, teamIndex);
}

bool Map::isFreeCellsForTeam(const Vec2i &pos, int size, int field, int teamIndex) const {
    for (int i = pos.x; i < pos.x + size; ++i) {
        for (int j = pos.y; j < pos.y + size; ++j) {
            if (!isFreeCellForTeam(Vec2i(i, j), field, teamIndex)) {
                return false;
            }
        }
    }
    return true;
}

// Looks at the current order alone, and an order without a type counts as no harvest.
bool Map::isHarvestOrder(const Unit *unit) {
    const Command *command = unit->getCurrCommand();
    return command != nullptr && command->getCommandType() != nullptr &&
           command->getCommandType()->getClass() == ccHarvest;
}

bool Map::isBlockedForHarvest(const Unit *unit, const Vec2i &pos2) const {
    return isHarvestOrder(unit) && unit->isBadHarvestTarget(pos2, true);
}

Map::Stepper::Stepper(const Unit *unit) : unit(unit) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    // These are copies: if the unit moves, changes type or gets another order, a new Stepper is
    // needed for current answers.
    pos = unit->getPos();
    size = unit->getType()->getSize();
    team = unit->getFaction()->getTeam();
    field = unit->getCurrField();
    harvesting = isHarvestOrder(unit);
}

// pos1 takes no part in the answer; it is only a key of the memo. Diagonal steps get no corner
// test here, unlike in isStepFreeForTeam.
bool Map::canMove(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2, MoveCache *lookupCache) const {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const int size = unit->getType()->getSize();
    const int field = unit->getCurrField();
    bool *cached = nullptr;
    if (lookupCache != nullptr) {
        auto &fieldCache = (*lookupCache)[pos1][pos2][size];
        const auto found = fieldCache.find(field);
        if (found != fieldCache.end()) {
            return found->second;
        }
        // The entry is created before the answer is known and filled in below. The pointer stays
        // good because a std::map does not move its elements, and nothing is inserted in between.
        cached = &fieldCache[field];
    }
    // Tests the present occupants and ground, whatever the team knows. Nothing here drops memo
    // entries, so their owner must discard them once the cells or the unit's order change.
    const bool result = isFreeCellsOrHasUnit(pos2, size, field, unit) && !isBlockedForHarvest(unit, pos2);
    if (cached != nullptr) {
        *cached = result;
    }
    return result;
}

bool Map::canMoveForTeam(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2, TeamMoveCache *lookupCache) const {
    // Comes before the memo, so off-map steps are refused without adding entries.
    if (!isInside(pos1) || !isInside(pos2)) {
        return false;
    }
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const int size = unit->getType()->getSize();
    const int team = unit->getFaction()->getTeam();
    const int field = unit->getCurrField();
    bool *cached = nullptr;
    if (lookupCache != nullptr) {
        auto &fieldCache = (*lookupCache)[pos1][pos2][team][size];
        const auto found = fieldCache.find(field);
        if (found != fieldCache.end()) {
            return found->second;
        }
        cached = &fieldCache[field];
    }
    const bool result = isStepFreeForTeam(Stepper(unit), pos1, pos2, false);
    if (cached != nullptr) {
        *cached = result;
    }
    return result;
}

bool Map::canMoveForTeam(const Stepper &stepper, const Vec2i &pos1, const Vec2i &pos2) const {
    return isInside(pos1) && isInside(pos2) && isStepFreeForTeam(stepper, pos1, pos2, false);
}

bool Map::isStepFreeForTeam(const Stepper &stepper, const Vec2i &pos1, const Vec2i &pos2, bool soon) const {
    const Unit *unit = stepper.unit;
    const int size = stepper.size;
    const int team = stepper.team;
    const int field = stepper.field;
    // Only the test of units that may walk away asks where the searcher is.
    const Vec2i origin = soon ? stepper.pos : Vec2i();
    // With soon set, units that may walk away are judged by their distance from the searcher;
    // otherwise the cell is judged as the team knows it now.
    const auto cellIsFree = [&](const Vec2i &cellPos) {
        return soon ? isAproxFreeCellOrMightBeFreeSoon(origin, cellPos, field, team)
                    : isFreeCellForTeam(cellPos, field, team);
    };
    if (size == 1) {
        if (!cellIsFree(pos2)) {
            return false;
        }
        // A diagonal step may not squeeze between two blocked corners: from (4, 4) to (5, 5), both
        // (4, 5) and (5, 4) must be free as well. Both corners lie on the map because pos1 and
        // pos2 do.
        if (pos1.x != pos2.x && pos1.y != pos2.y &&
            (!cellIsFree(Vec2i(pos1.x, pos2.y)) || !cellIsFree(Vec2i(pos2.x, pos1.y)))) {
            return false;
        }
    } else {
        for (int i = pos2.x; i < pos2.x + size; ++i) {
            for (int j = pos2.y; j < pos2.y + size; ++j) {
                const Vec2i cellPos(i, j);
                // Only pos2 is known to be on the map; the rest of the square may reach past the
                // edge, where getCell would raise.
                if (!isInside(cellPos)) {
                    return false;
                }
                // A large unit overlaps its own old square when it steps. With size 2, going from
                // (4, 4) to (5, 4), it already holds (5, 4) and (5, 5), so (6, 4) and (6, 5) are
                // what is left to test.
                if (getCell(cellPos)->getUnit(field) != unit && !cellIsFree(cellPos)) {
                    return false;
                }
            }
        }
    }
    // Comes last, so the unit's list of bad targets is consulted only for a harvester whose cells
    // are free.
    return !(stepper.harvesting && unit->isBadHarvestTarget(pos2, true));
}

// Writes nothing and has three outcomes: true lets the placement go on, false drops it quietly,
// and an exception reports a clash or a position off the map.
bool Map::checkPutUnitCells(const Unit *unit, const Vec2i &pos, const UnitType *unitType, int field) const {
    const int size = unitType->getSize();
    const int facing = unit->getModelFacing();
    const bool unitIsBuilding = isBuilding(unit->getType());
    const bool moving = unit->getCurrSkill() != nullptr && unit->getCurrSkill()->getClass() == scMove;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const Vec2i cellPos(pos.x + i, pos.y + j);
            // Tested before the footprint, so after a true answer each cell of the square can be
            // fetched by putUnitCells without raising.
            if (!isInside(cellPos)) {
                throw talvor_runtime_error("isInside(currPos) == false");
            }
            if (!inFootprint(unitType, i, j, facing)) {
                continue;
            }
            checkField(field);
            const Unit *other = getCell(cellPos)->getUnit(field);
            if (other == nullptr || other == unit) {
                continue;
            }
            // A moving unit can find its target taken by the time it steps; that refuses the step
            // and is not an error.
            if (moving) {
                return false;
            }
            // Raises when both units are buildings or neither is.
            if (isBuilding(other->getType()) == unitIsBuilding) {
                char text[1024];
                std::snprintf(text, sizeof(text),
                              "Trying to move unit [%d - %s] into occupied cell [%s] and field = %d, unit already in "
                              "cell [%d - %s] ",
                              unit->getId(), unit->getType()->getName(false).c_str(), cellPosText(pos).c_str(), field,
                              other->getId(), other->getType()->getName(false).c_str());
                throw talvor_runtime_error(text);
            }
        }
    }
    return true;
}

void Map::putUnitCells(Unit *unit, const Vec2i &pos, const UnitType *unitType, bool isMorph, bool threaded) {
    if (unit == nullptr || unitType == nullptr) {
        throw talvor_runtime_error("ut == NULL");
    }
    const int field = getDefaultField(unitType);
    // Every cell is checked first, so that a refused step or a clash leaves
    // no part of the footprint written: such ghost cells would block other
    // units for the rest of the match.
    if (!checkPutUnitCells(unit, pos, unitType, field)) {
        return;
    }
    // A morph reservation goes into the target type's field, an ordinary placement into the field
    // the unit is in now.
    const int writeField = isMorph ? field : unit->getCurrField();
    // Checked before the loop, so that a bad field raises before a cell or the largest footprint
    // has changed.
    checkField(writeField);
    const int size = unitType->getSize();
    // It grows but does not shrink until the next initGrid. refreshOccupantStates depends on it
    // covering morph reservations too, so it is updated for both kinds of placement.
    largestFootprint = std::max(largestFootprint, size);
    const int facing = unit->getModelFacing();
    const bool emptyCellMap = usesEmptyCellMap(unitType);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            Cell *cell = getCell(pos.x + i, pos.y + j);
            if (inFootprint(unitType, i, j, facing)) {
                setCellUnit(Vec2i(pos.x + i, pos.y + j), writeField, unit);
            } else if (emptyCellMap) {
                cell->setUnitWithEmptyCellMap(unit->getCurrField(), unit);
            }
        }
    }
    // A reservation only claims cells and the unit stays where it is. For an ordinary placement
    // the position is set after the cells have been written.
    if (!isMorph) {
        unit->setPos(pos, false, threaded);
    }
}

void Map::setCellUnit(const Vec2i &pos, int field, Unit *unit) {
    checkField(field);
    Cell *cell = getCell(pos);
    // The old occupant must leave the counts before the cell is overwritten. It is removed under
    // the slot stored with it, not its team's slot now, because that is the one it was counted
    // under.
    if (cell->getUnit(field) != nullptr) {
        presence.remove(pos.x, pos.y, cell->getPresenceSlot(field));
    }
    const unsigned char slot = UnitPresenceGrid::slotOf(unit);
    cell->setUnit(field, unit, slot);
    const std::size_t columnSlot = columnSlotIndex(pos.x, pos.y) + static_cast<std::size_t>(field);
    columnUnits[columnSlot] = unit;
    columnPresenceSlots[columnSlot] = slot;
    columnOccupantStates[columnSlot] = occupantStateOf(unit);
    if (unit != nullptr) {
        presence.add(pos.x, pos.y, slot);
    }
    // The same cell has two indexes, one row by row and one column by column. On a 100 x 100 map,
    // cell (3, 2) has row index 203, bit 11 of word 3, and column index 302, bit 46 of word 4.
    const std::size_t index = static_cast<std::size_t>(cell - cells.get());
    const std::size_t columnIndex = static_cast<std::size_t>(pos.x) * static_cast<std::size_t>(h) +
                                    static_cast<std::size_t>(pos.y);
    const uint64_t bit = uint64_t(1) << (index & 63u);
    const uint64_t columnBit = uint64_t(1) << (columnIndex & 63u);
    // The bit stands for both fields, so it may be cleared only when neither holds a unit:
    // removing a land unit under a flier leaves it set.
    if (cell->getUnit(fLand) != nullptr || cell->getUnit(fAir) != nullptr) {
        occupiedCells[index >> 6] |= bit;
        occupiedColumns[columnIndex >> 6] |= columnBit;
    } else {
        occupiedCells[index >> 6] &= ~bit;
        occupiedColumns[columnIndex >> 6] &= ~columnBit;
    }
    // Must follow setUnit, as the planes are worked out from the units and slots now in the cell.
    writeOthersPlanes(*cell, columnIndex);
}

void Map::writeOthersPlanes(const Cell &cell, std::size_t columnIndex) {
    const uint64_t columnBit = uint64_t(1) << (columnIndex & 63u);
    const unsigned planes = othersPlanesOf(cell);
    for (int team = 0; team < othersPlaneCount; ++team) {
        // On a 100 x 100 map a plane takes 157 words, or 10,048 bits, so team 1's bit for column
        // index 302 is bit 10,350: word 161, bit 46. The bit within the word is the same as in
        // team 0's plane, which is why one mask serves all of them.
        uint64_t &word = othersColumns[(othersPlaneStart(team) + columnIndex) >> 6];
        if (((planes >> team) & 1u) != 0) {
            word |= columnBit;
        } else {
            word &= ~columnBit;
        }
    }
}

void Map::refreshPresenceSlots() {
    // Besides having nothing to refresh, an empty grid would make cellCount - 1 below wrap around
    // to a huge index.
    if (!cells || w <= 0 || h <= 0) {
        return;
    }
    const std::size_t cellCount = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Rewriting slots leaves the occupied bits alone, so the walk over those bits is not disturbed
    // by its own changes.
    forEachOccupiedAt(0, cellCount - 1, [this](std::size_t index) {
        Cell &cell = cells[index];
        const int x = static_cast<int>(index % static_cast<std::size_t>(w));
        const int y = static_cast<int>(index / static_cast<std::size_t>(w));
        bool changed = false;
        for (int field = fLand; field <= fAir; ++field) {
            Unit *unit = cell.getUnit(field);
            if (unit == nullptr) {
                continue;
            }
            const unsigned char slot = UnitPresenceGrid::slotOf(unit);
            const unsigned char written = cell.getPresenceSlot(field);
            if (slot == written) {
                continue;
            }
            // Moves the unit from the old slot's count to the new one's. The stored slot must be
            // read before setUnit replaces it, or the old count would keep a unit too many.
            presence.remove(x, y, written);
            presence.add(x, y, slot);
            cell.setUnit(field, unit, slot);
            columnPresenceSlots[columnSlotIndex(x, y) + static_cast<std::size_t>(field)] = slot;
            changed = true;
        }
        // The planes depend on both fields, so they are written once after both slots are right.
        if (changed) {
            writeOthersPlanes(cell, static_cast<std::size_t>(x) * static_cast<std::size_t>(h) +
                                        static_cast<std::size_t>(y));
        }
    });
}

unsigned char Map::occupantStateOf(const Unit *unit) {
    if (unit == nullptr) {
        return 0;
    }
    // A living unit that can move gives 1 + 2 + 4 = 7, a living one without a move skill gives 3,
    // and one with a move skill and a dead count other than 0 gives 5.
    return static_cast<unsigned char>(occupantPresent | (unit->getDeadCount() == 0 ? occupantNotDead : 0) |
                                      (unit->getType()->hasSkillClass(scMove) ? occupantMoves : 0));
}

void Map::refreshOccupantStates(const Unit *unit) {
    const Vec2i pos = unit->getPos();
    const unsigned char state = occupantStateOf(unit);
    // Clipped to the map: on a map 100 cells wide, with a largest footprint of 4, a unit at x = 98
    // is looked for in columns 98 and 99. The largest side is used because the unit's cells may
    // have been written for another type than its present one.
    const int lastX = std::min(pos.x + largestFootprint, w) - 1;
    const int lastY = std::min(pos.y + largestFootprint, h) - 1;
    for (int x = std::max(pos.x, 0); x <= lastX; ++x) {
        for (int y = std::max(pos.y, 0); y <= lastY; ++y) {
            for (int field = fLand; field <= fAir; ++field) {
                const std::size_t columnSlot = columnSlotIndex(x, y) + static_cast<std::size_t>(field);
                // The square may also hold other units, whose states must stay as they are.
                if (columnUnits[columnSlot] == unit) {
                    columnOccupantStates[columnSlot] = state;
                }
            }
        }
    }
}

unsigned Map::othersPlanesOf(const Cell &cell) {
    static_assert(othersPlaneCount < 32 && Faction::observerTeam < othersPlaneCount,
                  "a plane's bit for every team slot, the observers' among them");
    // One bit per team slot; the assertion above keeps the shift below the 32 bits of the mask.
    const unsigned allPlanes = (1u << othersPlaneCount) - 1u;
    unsigned planes = 0;
    for (int field = fLand; field <= fAir; ++field) {
        if (cell.getUnit(field) == nullptr) {
            continue;
        }
        const int slot = cell.getPresenceSlot(field);
        if (slot >= UnitPresenceGrid::noTeamSlot) {
            // No team claims the unit: an ally of no searcher.
            planes = allPlanes;
        } else if (slot != Faction::observerTeam) {
            // The observers are everyone's allies, the unit its own team's.
            planes |= allPlanes & ~(1u << slot);
        }
    }
    return planes;
}

void Map::occupyUnitCells(Unit *unit, const Vec2i &pos, bool ignoreMorph, bool threaded) {
    if (unit == nullptr) {
        throw talvor_runtime_error("ut == NULL");
    }
    // The unit's own footprint goes first. The reservation below then finds the unit in its own
    // cells, which checkPutUnitCells does not count as a clash.
    putUnitCells(unit, pos, unit->getType(), false, threaded);
    if (ignoreMorph || unit->getCurrSkill() == nullptr || unit->getCurrSkill()->getClass() != scMorph) {
        return;
    }
    const MorphCommandType *morph = frontMorphOrder(unit);
    if (morph != nullptr && morph->getMorphUnit() != nullptr) {
        putUnitCells(unit, pos, morph->getMorphUnit(), true, threaded);
        // Set after the reservation is written. A unit in a morph skill is not in a move skill, so
        // the call above cannot be refused quietly: it either writes the cells or raises.
        unit->setMorphCellsReserved(true);
    }
}

void Map::releaseUnitCells(Unit *unit, const Vec2i &pos, bool ignoreMorph) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const UnitType *unitType = unit->getType();
    int field = unit->getCurrField();
    if (!ignoreMorph && unit->getCurrSkill() != nullptr && unit->getCurrSkill()->getClass() == scMorph &&
        unit->getMorphCellsReserved()) {
        // The target footprint is looked up from the order at the front of the queue, so the cells
        // should be released before that order is removed.
        const MorphCommandType *morph = frontMorphOrder(unit);
        if (morph != nullptr && morph->getMorphUnit() != nullptr &&
            unitType->getSize() <= morph->getMorphUnit()->getSize()) {
            unitType = morph->getMorphUnit();
            field = getDefaultField(unitType);
            unit->setMorphCellsReserved(false);
        }
    }
    const int size = unitType->getSize();
    const int facing = unit->getModelFacing();
    const bool emptyCellMap = usesEmptyCellMap(unitType);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const Vec2i cellPos(pos.x + i, pos.y + j);
            if (!isInside(cellPos)) {
                throw talvor_runtime_error("isInside(currPos) == false");
            }
            Cell *cell = getCell(cellPos);
            if (inFootprint(unitType, i, j, facing)) {
                checkField(field);
                // Clears a cell only if it still holds this unit, so one that another unit has
                // since taken is left to that unit.
                if (cell->getUnit(field) == unit) {
                    // Goes through setCellUnit so that the counts, column copies and bit planes
                    // lose the unit along with the cell.
                    setCellUnit(cellPos, field, nullptr);
                }
            } else if (emptyCellMap) {
                cell->setUnitWithEmptyCellMap(field, nullptr);
            }
        }
    }
}

}}  // namespace Zorvan::Game
