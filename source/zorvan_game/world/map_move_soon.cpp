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
    // order, from the map's planes and the occupant states kept beside the
    // cells: a path search asks this of every neighbour of every node, and
    // the surface cell, the cell and its unit were three cache lines far
    // apart for each, where the planes hold neighbours side by side. Teams
    // outside the flags' range see and have explored nothing.
    if (!SurfaceCell::isTeam(teamIndex)) {
        return true;
    }
    const std::size_t surfaceIndex =
        static_cast<std::size_t>(pos.x / cellScale) + static_cast<std::size_t>(pos.y / cellScale) * surfaceW;
    const bool groundFree =
        field == fAir || (!flagPlane(SurfaceCell::solidObjectFlag)[surfaceIndex] &&
                          underWaterCells[static_cast<std::size_t>(pos.x + pos.y * w)] == 0);
    if (sightPlane(teamIndex)[surfaceIndex]) {
        Cell::checkField(field);
        const unsigned char occupant = getColumnOccupantStates(pos.x, pos.y)[field];
        const unsigned char standing = occupantPresent | occupantNotDead;
        if ((occupant & standing) == standing &&
            ((occupant & occupantMoves) == 0 || cellDistance(originPos, pos) <= nearUnitDistance)) {
            return false;
        }
        return groundFree;
    }
    return !sightPlane(SurfaceCell::teamCount + teamIndex)[surfaceIndex] || groundFree;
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
