#include "world/map.h"

#include "type_instances/faction.h"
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
    const SurfaceCell *surfaceCell = getSurfaceCell(toSurfCoords(pos));
    if (surfaceCell->isVisible(teamIndex)) {
        return isFreeCellOrMightBeFreeSoon(originPos, pos, field);
    }
    return !surfaceCell->isExplored(teamIndex) || isGroundFree(pos, field);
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
