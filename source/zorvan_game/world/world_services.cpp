// Services the world offers the simulation over all its factions.

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

void World::removeResourceTargetFromCache(const Vec2i &pos) {
    for (const auto &faction : factions) {
        faction->removeResourceTargetFromCache(pos);
    }
}

void World::refreshExploredCellsOfAllUnits() {
    for (const auto &faction : factions) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            faction->getUnit(i)->exploreCells(false);
        }
    }
}

}}  // namespace Zorvan::Game
