#include "world/map.h"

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
    if (field == fAir) {
        return true;
    }
    const Object *object = getSurfaceCell(toSurfCoords(pos))->getObject();
    if (object != nullptr && !object->getWalkable()) {
        return false;
    }
    return !isUnderWater(pos);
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
    if (!surfaceCell->isExplored(teamIndex) || field == fAir) {
        return true;
    }
    const Object *object = surfaceCell->getObject();
    if (object != nullptr && !object->getWalkable()) {
        return false;
    }
    return !isUnderWater(pos);
}

bool Map::aproxCanMoveSoon(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2) const {
    if (!isInside(pos1) || !isInside(pos2)) {
        return false;
    }
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const int size = unit->getType()->getSize();
    const int team = unit->getFaction()->getTeam();
    const int field = unit->getCurrField();
    const Vec2i origin = unit->getPos();
    if (size == 1) {
        if (!isAproxFreeCellOrMightBeFreeSoon(origin, pos2, field, team)) {
            return false;
        }
        if (pos1.x != pos2.x && pos1.y != pos2.y &&
            (!isAproxFreeCellOrMightBeFreeSoon(origin, Vec2i(pos1.x, pos2.y), field, team) ||
             !isAproxFreeCellOrMightBeFreeSoon(origin, Vec2i(pos2.x, pos1.y), field, team))) {
            return false;
        }
    } else {
        for (int x = pos2.x; x < pos2.x + size; ++x) {
            for (int y = pos2.y; y < pos2.y + size; ++y) {
                const Vec2i cellPos(x, y);
                if (!isInside(cellPos)) {
                    return false;
                }
                if (getCell(cellPos)->getUnit(field) != unit &&
                    !isAproxFreeCellOrMightBeFreeSoon(origin, cellPos, field, team)) {
                    return false;
                }
            }
        }
    }
    return !isBlockedForHarvest(unit, pos2);
}

}}  // namespace Zorvan::Game
