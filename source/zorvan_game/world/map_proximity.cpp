// The map's proximity searches: footprints and their neighbourhoods, where a
// builder should stand, which selected unit is nearest a site, the middle of
// a selection and the nearest resource of a kind. None changes the map.

#include "gui/selection.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const char *const missingSelectedUnit = "selection == NULL || selection->getUnit(i) == NULL";

// Throws on a null selection or a null entry and otherwise hands the same pointer back, so callers
// can then loop over the units without testing each one. The selection itself has to be tested
// first, as the loop already reads its count. An empty selection passes, and each caller deals
// with that itself.
const Selection *checkedSelection(const Selection *selection) {
    if (selection == nullptr) {
        throw talvor_runtime_error("selection == NULL");
    }
    for (int i = 0; i < selection->getCount(); ++i) {
        if (selection->getUnit(i) == nullptr) {
            throw talvor_runtime_error(missingSelectedUnit);
        }
    }
    return selection;
}

}  // namespace

// Straight-line distance in cells: (0, 0) to (3, 4) gives 5. The coordinates are widened before
// the subtraction because squares soon outgrow an int: a difference of 50000 squares to
// 2500000000. The root comes from the deterministic math, so that peers comparing distances reach
// the same choice.
float Map::cellDistance(const Vec2i &a, const Vec2i &b) {
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dy = static_cast<int64_t>(a.y) - b.y;
    return Shared::Util::streflopSqrtf(static_cast<float>(dx * dx + dy * dy));
}

// The footprint is the square that starts at pos and runs toward higher x and y, with its far edge
// excluded: size 2 at (4, 4) covers 4 and 5 on both axes. A test position off the map is never in
// it, even where the square hangs over the border.
bool Map::isInUnitTypeCells(const UnitType *unitType, const Vec2i &pos, const Vec2i &testPos) const {
    if (unitType == nullptr) {
        throw talvor_runtime_error("ut == NULL");
    }
    if (!isInside(testPos)) {
        return false;
    }
    const int size = unitType->getSize();
    return testPos.x >= pos.x && testPos.x < pos.x + size && testPos.y >= pos.y && testPos.y < pos.y + size;
}

bool Map::isNextToCell(const Vec2i &pos, const Vec2i &testPos) const {
    // Positions are compared, not flat indexes: an index alone would take
    // (w, 0), off the map, for (0, 1).
    getCell(testPos);
    // The middle step, i and j both 0, is included, so a cell counts as next to itself.
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            const Vec2i cellPos(pos.x + i, pos.y + j);
            if (isInside(cellPos) && cellPos == testPos) {
                return true;
            }
        }
    }
    return false;
}

// False inside the footprint. Outside it, the walk covers the footprint with a ring of one cell,
// and isNextToCell reaches one cell further. For size 2 at (10, 10) the walk spans 9 to 12, so
// test positions from 8 to 13 on both axes are accepted.
bool Map::isNextToUnitTypeCells(const UnitType *unitType, const Vec2i &pos, const Vec2i &testPos) const {
    if (isInUnitTypeCells(unitType, pos, testPos)) {
        return false;
    }
    const int size = unitType->getSize();
    for (int i = -1; i <= size; ++i) {
        for (int j = -1; j <= size; ++j) {
            const Vec2i cellPos(pos.x + i, pos.y + j);
            if (isInside(cellPos) && isNextToCell(testPos, cellPos)) {
                return true;
            }
        }
    }
    return false;
}

bool Map::isNextTo(const Unit *unit, const Unit *otherUnit) const {
    const Vec2i pos = unit->getPos();
    const int size = unit->getType()->getSize();
    for (int j = -1; j <= size; ++j) {
        for (int i = -1; i <= size; ++i) {
            const Vec2i cellPos(pos.x + i, pos.y + j);
            if (!isInside(cellPos)) {
                continue;
            }
            const Cell *cell = getCell(cellPos);
            // A match in either lookup is enough. Both ask for the land field alone, so an
            // occupant of another field is not considered.
            if (cell->getUnit(fLand) == otherUnit || cell->getUnitWithEmptyCellMap(fLand) == otherUnit) {
                return true;
            }
        }
    }
    return false;
}

// Picks the candidate cell nearest the builder's present position, or returns pos itself when none
// qualifies. On equal distances the first in scan order stays, x being the outer loop.
Vec2i Map::findBestBuildApproach(const Unit *unit, const Vec2i &pos, const UnitType *unitType) const {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    if (unitType == nullptr) {
        throw talvor_runtime_error("ut == NULL");
    }
    const Vec2i builderPos = unit->getPos();
    const int builderSize = unit->getType()->getSize();
    const int siteSize = unitType->getSize();
    const int field = getDefaultField(unit->getType());
    Vec2i best = pos;
    float bestDistance = -1.0f;
    // A unit's position is the low corner of its footprint, so the scan starts a whole builder
    // size before the site but ends just one cell past it. A builder of size 2 at a site of size 3
    // on (10, 10) tries 8 to 13 on each axis.
    for (int x = pos.x - builderSize; x <= pos.x + siteSize; ++x) {
        for (int y = pos.y - builderSize; y <= pos.y + siteSize; ++y) {
            const Vec2i cellPos(x, y);
            if (isInUnitTypeCells(unitType, pos, cellPos)) {
                continue;
            }
            const float distance = cellDistance(cellPos, builderPos);
            // A negative best distance means nothing is chosen yet. The inside test must stay
            // ahead of getCell. The builder's own cell is accepted explicitly, since its presence
            // there must not rule out staying put.
            if ((bestDistance < 0.0f || distance < bestDistance) && isInside(cellPos) &&
                (getCell(cellPos)->getUnit(field) == unit || isFreeCell(cellPos, field, false))) {
                best = cellPos;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// Measures from each unit to the cells around the site and keeps the unit with the shortest
// distance. On a tie the unit earlier in the selection wins, and an empty selection gives null.
Unit *Map::findClosestUnitToPos(const Selection *selection, const Vec2i &pos, const UnitType *unitType) const {
    checkedSelection(selection);
    Unit *closest = nullptr;
    float bestDistance = -1.0f;
    for (int i = 0; i < selection->getCount(); ++i) {
        Unit *unit = selection->getUnit(i);
        const Vec2i unitPos = getClampedPos(unit->getPos());
        const int size = unitType != nullptr ? unitType->getSize() : 0;
        for (int x = pos.x - 1; x <= pos.x + size; ++x) {
            for (int y = pos.y - 1; y <= pos.y + size; ++y) {
                const Vec2i cellPos(x, y);
                if (isInUnitTypeCells(unitType, pos, cellPos)) {
                    continue;
                }
                const float distance = cellDistance(cellPos, unitPos);
                if (bestDistance < 0.0f || distance < bestDistance) {
                    bestDistance = distance;
                    closest = unit;
                }
            }
        }
    }
    return closest;
}

std::optional<Vec2i> Map::computeSelectionCenter(const Selection *selection) const {
    checkedSelection(selection);
    const int count = selection->getCount();
    // An empty selection has no middle; answering one would divide by zero.
    if (count == 0) {
        return std::nullopt;
    }
    // The sums are 64-bit so that adding many positions cannot overflow an int. The division drops
    // the fraction: x values 3 and 4 sum to 7 and give 3.
    int64_t sumX = 0;
    int64_t sumY = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2i unitPos = selection->getUnit(i)->getPos();
        sumX += unitPos.x;
        sumY += unitPos.y;
    }
    return Vec2i(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

// Scans the square of cells up to size away from pos on each axis, then may fall back to the
// faction's cached target. resourcePos can be overwritten even when the answer is false, so
// callers may rely on it only after true.
bool Map::isResourceNear(int frameIndex, const Vec2i &pos, const ResourceType *resourceType, Vec2i &resourcePos,
                         int size, Unit *unit, bool fallbackToPeersHarvestingSameResource) const {
    bool found = false;
    float bestUnitDistance = -1.0f;
    for (int dx = -size; dx <= size; ++dx) {
        for (int dy = -size; dy <= size; ++dy) {
            const Vec2i cellPos(pos.x + dx, pos.y + dy);
            if (!isInside(cellPos)) {
                continue;
            }
            const Object *object = getSurfaceCell(toSurfCoords(cellPos))->getObject();
            const Resource *resource = object != nullptr ? object->getResource() : nullptr;
            if (resource == nullptr || resource->getType() != resourceType) {
                continue;
            }
            // With no unit there is no distance to compare, and the scan does not stop at a hit:
            // the last matching cell, by dx and then dy, is the one reported.
            if (unit == nullptr) {
                resourcePos = cellPos;
                found = true;
                continue;
            }
            // Equal distances are not skipped: the last of them in scan
            // order wins, as every peer scans the same way.
            const float distance = cellDistance(cellPos, unit->getCenteredPos());
            if (bestUnitDistance >= 0.0f && distance > bestUnitDistance) {
                continue;
            }
            bestUnitDistance = distance;
            resourcePos = cellPos;
            if (unit->isBadHarvestTarget(cellPos, true)) {
                continue;
            }
            found = true;
        }
    }
    if (found) {
        return true;
    }
    if (fallbackToPeersHarvestingSameResource && unit != nullptr) {
        const Vec2i cached = unit->getFaction()->getClosestResourceTypeTargetFromCache(unit, resourceType, frameIndex);
        // A negative x from the cache stands for no target.
        if (cached.x >= 0) {
            resourcePos = cached;
            // Here the limit is a circle around the unit's position, not the square around pos:
            // with size 10, a target 10 cells off on both axes is about 14.1 away and is refused.
            return cellDistance(resourcePos, unit->getPos()) <= static_cast<float>(size);
        }
    }
    return false;
}

}}  // namespace Zorvan::Game
