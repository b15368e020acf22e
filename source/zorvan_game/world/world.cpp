#include "world/world.h"

#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "types/unit_type.h"

namespace Zorvan { namespace Game {

World::World() = default;

World::~World() {
    // Units point at the map and at their factions: every faction is ended
    // (its worker stopped, its units freed) before any is destroyed.
    for (auto &faction : factions) {
        faction->end();
    }
    factions.clear();
}

void World::setQueuedScenario(const std::string &name, bool keepFactions) {
    queuedScenarioName = name;
    queuedScenarioKeepFactions = keepFactions;
}

Faction *World::addFaction() {
    factions.emplace_back(new Faction());
    return factions.back().get();
}

Faction *World::getFaction(int index) const {
    return index >= 0 && index < getFactionCount() ? factions[index].get() : nullptr;
}

const UnitType *World::findUnitTypeById(const FactionType *factionType, int id) {
    if (factionType == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < factionType->getUnitTypeCount(); ++i) {
        if (factionType->getUnitType(i)->getId() == id) {
            return factionType->getUnitType(i);
        }
    }
    return nullptr;
}

const UnitType *World::findUnitTypeByName(const std::string &factionTypeName,
                                          const std::string &unitTypeName) const {
    for (const auto &faction : factions) {
        const FactionType *factionType = faction->getType();
        if (factionType == nullptr || (!factionTypeName.empty() && factionType->getName(false) != factionTypeName)) {
            continue;
        }
        for (int i = 0; i < factionType->getUnitTypeCount(); ++i) {
            if (factionType->getUnitType(i)->getName(false) == unitTypeName) {
                return factionType->getUnitType(i);
            }
        }
    }
    return nullptr;
}

Unit *World::findUnitById(int id) const {
    for (const auto &faction : factions) {
        Unit *unit = faction->findUnit(id);
        if (unit != nullptr) {
            return unit;
        }
    }
    return nullptr;
}

void World::initTeamResource(const ResourceType * /*resourceType*/, int /*teamIndex*/) {}

int64_t World::getResourceAmountForTeam(const ResourceType *resourceType, int teamIndex) const {
    int64_t total = 0;
    for (const auto &faction : factions) {
        if (faction->getTeam() == teamIndex) {
            const Resource *resource = faction->getResource(resourceType, true);
            total += resource != nullptr ? resource->getAmount() : 0;
        }
    }
    return total;
}

int64_t World::getResourceBalanceForTeam(const ResourceType *resourceType, int teamIndex) const {
    int64_t total = 0;
    for (const auto &faction : factions) {
        if (faction->getTeam() == teamIndex) {
            const Resource *resource = faction->getResource(resourceType, true);
            total += resource != nullptr ? resource->getBalance() : 0;
        }
    }
    return total;
}

int64_t World::getStoreAmountForTeam(const ResourceType *resourceType, int teamIndex) const {
    int64_t total = 0;
    for (const auto &faction : factions) {
        if (faction->getTeam() == teamIndex) {
            total += faction->getStore(resourceType, true);
        }
    }
    return total;
}

}}  // namespace Zorvan::Game
