// The world's side of moving units: their cells, new places, new ids and
// the frame loop over all units.

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

void World::moveUnitCells(Unit *unit, bool threaded) {
    const Vec2i from = unit->getPos();
    const Vec2i to = unit->getTargetPos();
    if (from == to) {
        return;
    }
    map.releaseUnitCells(unit, from, false);
    map.occupyUnitCells(unit, to, false, threaded);
    if (unit->getPos() != to) {
        // The cells were taken since the step was chosen: stay put.
        map.occupyUnitCells(unit, from, false, threaded);
    }
}

bool World::placeUnit(const Vec2i &center, int radius, Unit *unit, bool spaced, bool threaded) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    const int size = unit->getType()->getSize();
    const int field = unit->getCurrField();
    for (int r = 1; r < radius; ++r) {
        for (int i = -r; i < r; ++i) {
            for (int j = -r; j < r; ++j) {
                const Vec2i pos = center + Vec2i(i, j);
                const bool free = spaced ? map.isFreeCells(pos - Vec2i(2, 2), size + 4, field)
                                         : map.isFreeCells(pos, size, field);
                if (free) {
                    unit->setPos(pos, false, threaded);
                    unit->setMeetingPos(pos - Vec2i(1, 1));
                    return true;
                }
            }
        }
    }
    return false;
}

int World::getNextUnitId(const Faction *faction) {
    const int index = faction->getIndex();
    auto found = nextUnitIds.find(index);
    if (found == nextUnitIds.end()) {
        found = nextUnitIds.emplace(index, index * 100000).first;
    }
    // Units placed by scripts or tests may already hold an id of the range.
    while (findUnitById(found->second) != nullptr) {
        ++found->second;
    }
    return found->second++;
}

int World::updateAllFactionUnits() {
    const int completed = updateUnitsOfFrame();
    ++frameCount;
    return completed;
}

void World::addAttackEffects(const Unit * /*unit*/) { ++attackEffectCount; }

}}  // namespace Zorvan::Game
