// The world's side of moving units: their cells, new places, new ids and
// the frame loop over all units.

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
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
    // The workers prepare the frame's searches; no unit is updated before
    // every one of them has ended its pass.
    factionWorkerBarrier.runWorkerPass(*this, frameCount);
    int completed = 0;
    for (const auto &faction : factions) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            completed += unitUpdater.updateUnit(faction->getUnit(i)) ? 1 : 0;
        }
    }
    unitUpdater.updateHeadlessParticles();
    ++frameCount;
    return completed;
}

void World::addAttackEffects(const Unit * /*unit*/) { ++attackEffectCount; }

// ---- Stores and resource targets for harvesters ----

Unit *World::nearestStore(const Vec2i &pos, int factionIndex, const ResourceType *resourceType) const {
    if (factionIndex < 0 || factionIndex >= getFactionCount()) {
        throw talvor_runtime_error("factionIndex >= getFactionCount()");
    }
    const Faction *faction = factions[static_cast<std::size_t>(factionIndex)].get();
    Unit *nearest = nullptr;
    float nearestDistance = 0.0f;
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        Unit *unit = faction->getUnit(i);
        if (!unit->isOperative() || unit->getType()->getStore(resourceType) <= 0) {
            continue;
        }
        const float distance = Map::cellDistance(pos, unit->getPos());
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = unit;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void World::removeResourceTargetFromCache(const Vec2i &pos) {
    for (const auto &faction : factions) {
        faction->removeResourceTargetFromCache(pos);
    }
}

}}  // namespace Zorvan::Game
