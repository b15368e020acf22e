#include "world/unit_id_index.h"

#include "type_instances/faction.h"

namespace Zorvan { namespace Game {

void UnitIdIndex::refresh(int id) {
    for (const auto &faction : factions) {
        if (Unit *unit = faction->findUnit(id)) {
            units[id] = unit;
            return;
        }
    }
    units.erase(id);
}

}}  // namespace Zorvan::Game
