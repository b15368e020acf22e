// The least fog pass the set-up and the tick need: every team's visibility
// cleared and marked again from each living unit. The full fog of war (its
// circle cache, burning units and the minimap) replaces this file.

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "world/surface_cell.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

void World::computeFow() {
    if (fogOfWar) {
        for (int sy = 0; sy < map.getSurfaceH(); ++sy) {
            for (int sx = 0; sx < map.getSurfaceW(); ++sx) {
                SurfaceCell *cell = map.getSurfaceCell(sx, sy);
                for (int team = 0; team < Faction::observerTeam; ++team) {
                    cell->setVisible(team, false);
                }
            }
        }
    }
    for (const auto &faction : factions) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            Unit *unit = faction->getUnit(i);
            if (unit->isAlive()) {
                unit->exploreCells(false);
            }
        }
    }
}

}}  // namespace Zorvan::Game
