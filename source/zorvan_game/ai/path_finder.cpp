#include "ai/path_finder.h"

#include <cstdint>

#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "world/map.h"

namespace Zorvan { namespace Game {

namespace {

int64_t squaredDistance(const Vec2i &a, const Vec2i &b) {
    const int64_t dx = a.x - b.x;
    const int64_t dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

TravelState PathFinder::findPath(Unit *unit, const Vec2i &finalPos, bool *wasStuck, int frameIndex) {
    if (wasStuck != nullptr) {
        *wasStuck = false;
    }
    const Vec2i pos = unit->getPos();
    if (pos == finalPos) {
        return tsArrived;
    }
    // Neighbours in a fixed order so every peer picks the same cell.
    bool found = false;
    Vec2i best = pos;
    int64_t bestDistance = squaredDistance(pos, finalPos);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const Vec2i next(pos.x + dx, pos.y + dy);
            if ((dx == 0 && dy == 0) || map == nullptr || !map->isInside(next)) {
                continue;
            }
            const int64_t distance = squaredDistance(next, finalPos);
            if (distance < bestDistance && map->canMove(unit, pos, next)) {
                bestDistance = distance;
                best = next;
                found = true;
            }
        }
    }
    if (frameIndex >= 0) {
        return found ? tsMoving : tsBlocked;
    }
    UnitPathInterface *path = unit->getPath();
    if (!found) {
        if (path != nullptr) {
            path->incBlockCount();
            if (wasStuck != nullptr) {
                *wasStuck = path->isStuck();
            }
        }
        unit->setCurrSkill(scStop);
        return tsBlocked;
    }
    if (path != nullptr) {
        path->clearBlockCount();
    }
    unit->setTargetPos(best);
    return tsMoving;
}

}}  // namespace Zorvan::Game
