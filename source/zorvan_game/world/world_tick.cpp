// The world's once-a-second step: fog, every unit's per-second step and the
// running balance of each faction's consumable resources.

#include <cstdint>
#include <map>

#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

// Steps the fog and the units first, then sums the balances, so these already reflect what the
// units' step changed, such as a unit that is no longer operative. update() calls this on frames
// divisible by framesPerSecond, after the frame's unit phase.
void World::tick() {
    computeFow();
    const int factionCount = getFactionCount();
    for (int f = 0; f < factionCount; ++f) {
        Faction *faction = factions[f].get();
        // Read once, so units added to the list during this pass get no tick now; the balance loop
        // below reads the count afresh and does include them.
        const int unitCount = faction->getUnitCount();
        for (int i = 0; i < unitCount; ++i) {
            Unit *unit = faction->getUnit(i);
            if (unit == nullptr) {
                throw talvor_runtime_error("unit == NULL");
            }
            faction->prefetchUnitTickAhead(i);
            unit->tick();
        }
    }
    if (techTree == nullptr) {
        return;
    }
    // The cache is keyed by type pointers, which mean nothing under another tech tree, so a
    // changed tree empties it before any lookup.
    if (costCacheTree != techTree) {
        consumableCostCache.clear();
        costCacheTree = techTree;
    }
    for (int f = 0; f < factionCount; ++f) {
        Faction *faction = factions[f].get();
        for (int k = 0; k < techTree->getResourceTypeCount(); ++k) {
            const ResourceType *resourceType = techTree->getResourceType(k);
            if (resourceType->getClass() != rcConsumable) {
                continue;
            }
            // Summed in 64 bits and clamped only after the last unit. Costs are subtracted, so
            // amounts of 3 and -10 give -3 + 10 = 7.
            int64_t balance = 0;
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                const Unit *unit = faction->getUnit(i);
                if (unit == nullptr || !unit->isOperative()) {
                    continue;
                }
                const Resource *cost = consumableCostOf(unit->getType(), resourceType);
                if (cost != nullptr) {
                    balance -= cost->getAmount();
                }
            }
            // The balance is a 32-bit value on every peer.
            if (balance > INT32_MAX) balance = INT32_MAX;
            if (balance < INT32_MIN) balance = INT32_MIN;
            faction->setResourceBalance(resourceType, static_cast<int>(balance));
        }
    }
}

const Resource *World::consumableCostOf(const UnitType *unitType, const ResourceType *resourceType) {
    ResourceCosts &byResource = consumableCostCache[unitType];
    auto cached = byResource.find(resourceType);
    if (cached == byResource.end()) {
        // A null cost is stored too, so a type without this cost is asked only once.
        cached = byResource.emplace(resourceType, unitType->getCost(resourceType)).first;
    }
    return cached->second;
}

}}  // namespace Zorvan::Game
