#include "world/map.h"

#include "graphics/particle_math.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/field.h"
#include "types/skill_class.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// A unit this near the searcher is taken as it stands: it will not be gone
// by the time the searcher arrives.
const float nearUnitDistance = 5.0f;

// Map::isGroundFree for a cell on the map, given with its surface cell and
// whether it lies under water.
bool isGroundFreeAt(const SurfaceCell &surfaceCell, int field, bool underWater) {
    if (field == fAir) {
        return true;
    }
    return !surfaceCell.hasSolidObject() && !underWater;
}

}  // namespace

bool Map::isFreeCellOrMightBeFreeSoon(const Vec2i &originPos, const Vec2i &pos, int field) const {
    if (!isInside(pos)) {
        return false;
    }
    const Unit *unit = getCell(pos)->getUnit(field);
    if (unit != nullptr && unit->getDeadCount() == 0) {
        if (cellDistance(originPos, pos) <= nearUnitDistance || !unit->getType()->hasSkillClass(scMove)) {
            return false;
        }
    }
    return isGroundFree(pos, field);
}

bool Map::isAproxFreeCellOrMightBeFreeSoon(const Vec2i &originPos, const Vec2i &pos, int field,
                                           int teamIndex) const {
    if (!isInside(pos)) {
        return false;
    }
    // The tests of isFreeCellOrMightBeFreeSoon and isGroundFree in their
    // order, with the cell, its surface cell and the water limit looked up
    // once: a path search asks this of every neighbour of every node.
    const std::size_t index = static_cast<std::size_t>(pos.x + pos.y * w);
    const SurfaceCell &surfaceCell = surfaceCellAt(pos.x / cellScale, pos.y / cellScale);
    const bool underWater = underWaterCells[index] != 0;
    if (surfaceCell.isVisible(teamIndex)) {
        const Unit *unit = getUnitAt(index, field);
        if (unit != nullptr && unit->getDeadCount() == 0 &&
            (cellDistance(originPos, pos) <= nearUnitDistance || !unit->getType()->hasSkillClass(scMove))) {
            return false;
        }
        return isGroundFreeAt(surfaceCell, field, underWater);
    }
    return !surfaceCell.isExplored(teamIndex) || isGroundFreeAt(surfaceCell, field, underWater);
}

bool Map::aproxCanMoveSoon(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2) const {
    if (!isInside(pos1) || !isInside(pos2)) {
        return false;
    }
    return isStepFreeForTeam(Stepper(unit), pos1, pos2, true);
}

bool Map::aproxCanMoveSoon(const Stepper &stepper, const Vec2i &pos1, const Vec2i &pos2) const {
    if (!isInside(pos1) || !isInside(pos2)) {
        return false;
    }
    return isStepFreeForTeam(stepper, pos1, pos2, true);
}

}}  // namespace Zorvan::Game
