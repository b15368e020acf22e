/*
 * Works out single entries of the id lookup: refresh asks the factions in order, the first that
 * holds the id wins, and set stores that unit, or null, in a page or in the hash table.
 */
#include "world/unit_id_index.h"

#include "type_instances/faction.h"

namespace Zorvan { namespace Game {

void UnitIdIndex::refresh(int id) {
    for (const auto &faction : factions) {
        if (Unit *unit = faction->findUnit(id)) {
            set(id, unit);
            return;
        }
    }
    set(id, nullptr);
}

void UnitIdIndex::set(int id, Unit *unit) {
    if (id < 0 || id >= pagedIdLimit) {
        if (unit != nullptr) {
            others[id] = unit;
        } else {
            others.erase(id);
        }
        return;
    }
    const std::size_t page = static_cast<std::size_t>(id) / pageSize;
    if (page >= pages.size()) {
        // Clearing an id whose page was not made needs no work, as find answers null there. Id
        // 5000 belongs to page 4, entry 904.
        if (unit == nullptr) {
            return;
        }
        pages.resize(page + 1);
    }
    if (pages[page] == nullptr) {
        if (unit == nullptr) {
            return;
        }
        pages[page].reset(new Page());
        pages[page]->fill(nullptr);
    }
    (*pages[page])[id % pageSize] = unit;
}

void UnitIdIndex::clear() {
    pages.clear();
    others.clear();
}

}}  // namespace Zorvan::Game
