// Small questions other parts of the game ask the world: whether a faction
// has lost, and whether a faction or a team uses a resource.

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

namespace {

// A unit counts for victory when its type says so, or, saying nothing, when
// it is a building.
bool countsForVictory(const UnitType *type) {
    switch (type->getCountInVictoryConditions()) {
    case vcsCounts:
        return true;
    case vcsDoesNotCount:
        return false;
    default:
        return type->hasSkillClass(scBeBuilt);
    }
}

}  // namespace

bool World::factionLostGame(int factionIndex) const {
    if (game == nullptr) {
        return false;
    }
    checkFactionIndex(factionIndex, "factionLostGame");
    return !hasUnitCountingForVictory(factions[factionIndex].get());
}

bool World::hasUnitCountingForVictory(const Faction *faction) {
    if (faction == nullptr) {
        return false;
    }
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        if (countsForVictory(faction->getUnit(i)->getType())) {
            return true;
        }
    }
    return false;
}

bool World::factionUsesResource(const Faction *faction, const ResourceType *resourceType) const {
    const FactionType *factionType = faction != nullptr ? faction->getType() : nullptr;
    if (factionType == nullptr || resourceType == nullptr) {
        return false;
    }
    for (int i = 0; i < factionType->getUnitTypeCount(); ++i) {
        if (factionType->getUnitType(i)->getCost(resourceType) != nullptr) {
            return true;
        }
    }
    return false;
}

bool World::teamUsesResource(const ResourceType *resourceType, int teamIndex) const {
    checkTeamIndex(teamIndex, "teamUsesResource");
    if (resourceType == nullptr) {
        return false;
    }
    for (const auto &faction : factions) {
        if (faction != nullptr && faction->getTeam() == teamIndex &&
            faction->hasUnitTypeWithResourceCostInCache(resourceType)) {
            return true;
        }
    }
    return false;
}

}}  // namespace Zorvan::Game
