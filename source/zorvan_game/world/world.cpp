#include "world/world.h"

#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "world/surface_cell.h"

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

void World::addFogOfWarSkillUnit(const Unit *unit, const FogOfWarSkillType *skillType) {
    fogOfWarRegistry.removeUnit(unit);
    fogOfWarRegistry.registerSkill(unit, skillType);
}

void World::removeFogOfWarSkillUnit(const Unit *unit) { fogOfWarRegistry.removeUnit(unit); }

ExploredCellsLookupItem World::exploreCells(const Vec2i &center, int sight, int teamIndex, const Unit * /*unit*/) {
    ExploredCellsLookupItem item;
    if (map.getSurfaceW() == 0) {
        return item;
    }
    const Vec2i surfaceCenter = Map::toSurfCoords(center);
    const int radius = sight / Map::cellScale + 1;
    for (int sy = surfaceCenter.y - radius; sy <= surfaceCenter.y + radius; ++sy) {
        for (int sx = surfaceCenter.x - radius; sx <= surfaceCenter.x + radius; ++sx) {
            if (!map.isInsideSurface(sx, sy)) {
                continue;
            }
            const int dx = sx - surfaceCenter.x;
            const int dy = sy - surfaceCenter.y;
            if (Shared::Util::streflopSqrtf(static_cast<float>(dx * dx + dy * dy)) > static_cast<float>(radius)) {
                continue;
            }
            SurfaceCell *surfaceCell = map.getSurfaceCell(sx, sy);
            item.exploredCellList.push_back(surfaceCell);
            item.visibleCellList.push_back(surfaceCell);
        }
    }
    applyExploredCellsLookupItem(item, teamIndex);
    return item;
}

void World::applyExploredCellsLookupItem(const ExploredCellsLookupItem &item, int teamIndex) {
    for (SurfaceCell *surfaceCell : item.exploredCellList) {
        surfaceCell->setExplored(teamIndex, true);
    }
    for (SurfaceCell *surfaceCell : item.visibleCellList) {
        surfaceCell->setVisible(teamIndex, true);
    }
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
