// The fog of war: what each team sees now and has seen of the map, the cache
// of sight circles, what the local player is to be shown, and the fog-of-war
// skills that may override the match's fog.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "global/game_settings.h"
#include "graphics/particle_system.h"
#include "platform/common/chrono.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/fog_of_war_skill_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/surface_cell.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// A unit reveals the ground a little beyond what it sees.
const int exploredBeyondVisible = 6;
// The minimap fades out towards the map's edge.
const float outerRingAlpha = 0.0f;
const float secondRingAlpha = 0.3f;
const float innerAlpha = 1.0f;
// A cell seen before and not now: what the fog step leaves of it.
const float exploredAlpha = 0.5f;
const uint32_t cacheSizeLogIntervalMs = 10000;

float edgeAlpha(int x, int y, int width, int height) {
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
        return outerRingAlpha;
    }
    if (x == 1 || y == 1 || x == width - 2 || y == height - 2) {
        return secondRingAlpha;
    }
    return innerAlpha;
}

bool isTeamSlot(int teamIndex) { return teamIndex >= 0 && teamIndex <= World::observerTeamIndex; }

std::string teamIndexError(int teamIndex) { return "Invalid value for teamIndex [" + std::to_string(teamIndex) + "]"; }

// A defeated player keeps playing on while one of its units can still move.
bool hasAliveMobileUnit(const Faction *faction) {
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        const Unit *unit = faction->getUnit(i);
        if (unit->isAlive() && unit->getType()->hasSkillClass(scMove)) {
            return true;
        }
    }
    return false;
}

// How many positions the circle cache holds, now and then, for whoever
// watches the system or the performance log.
void logCacheSizeNowAndThen(int positionCount) {
    const bool systemOn = SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled;
    const bool performanceOn = SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled;
    if (!systemOn && !performanceOn) {
        return;
    }
    static uint32_t lastLogTick = 0;
    static bool logged = false;
    const uint32_t now = Shared::PlatformCommon::Chrono::getTickCount();
    if (logged && now - lastLogTick < cacheSizeLogIntervalMs) {
        return;
    }
    logged = true;
    lastLogTick = now;
    for (const SystemFlags::DebugType type : {SystemFlags::debugSystem, SystemFlags::debugPerformance}) {
        if (SystemFlags::getFlagsForType(type).enabled) {
            SystemFlags::handleDebug(type, "In [%s::%s Line: %d] ExploredCellsLookupItemCache.size() = %d\n",
                                     __FILE__, __FUNCTION__, __LINE__, positionCount);
        }
    }
}

// The offsets of a sight circle's square that it explores or sees, with
// which of the two, in the walk's order (x offsets outer, y offsets inner).
// Measured once per pair of radii and thread instead of a root per cell on
// each search.
struct ExploreOffset {
    int i;
    int j;
    bool explored;
    bool visible;
};

// The x offsets of one row (one y offset) of a circle, first to last; none
// when first > last.
struct RowReach {
    int first = 1;
    int last = 0;
    int count = 0;

    void add(int i) {
        first = count == 0 ? i : std::min(first, i);
        last = count == 0 ? i : std::max(last, i);
        ++count;
    }
    bool isWhole() const { return count == 0 || count == last - first + 1; }
};

struct ExploreTable {
    std::vector<ExploreOffset> offsets;
    // By y offset + the explored radius.
    std::vector<RowReach> exploredRows;
    std::vector<RowReach> visibleRows;
    // Whether every row is one run of offsets (as a circle's rows are):
    // only then are the cells listed as runs too.
    bool rowsAreRuns = true;
};

const ExploreTable &exploreTable(int visibleRadius, int exploredRadius) {
    thread_local std::map<std::pair<int, int>, ExploreTable> tables;
    const auto found = tables.find(std::make_pair(visibleRadius, exploredRadius));
    if (found != tables.end()) {
        return found->second;
    }
    ExploreTable &table = tables[std::make_pair(visibleRadius, exploredRadius)];
    const std::size_t rowCount = exploredRadius >= 0 ? static_cast<std::size_t>(2 * exploredRadius + 1) : 0;
    table.exploredRows.resize(rowCount);
    table.visibleRows.resize(rowCount);
    for (int i = -exploredRadius; i <= exploredRadius; ++i) {
        for (int j = -exploredRadius; j <= exploredRadius; ++j) {
            const int64_t squared = static_cast<int64_t>(i) * i + static_cast<int64_t>(j) * j;
            const float distance = Shared::Util::streflopSqrtf(static_cast<float>(squared));
            const bool explored = distance < static_cast<float>(exploredRadius);
            const bool visible = distance < static_cast<float>(visibleRadius);
            if (explored || visible) {
                table.offsets.push_back(ExploreOffset{i, j, explored, visible});
            }
            const std::size_t row = static_cast<std::size_t>(j + exploredRadius);
            if (explored) {
                table.exploredRows[row].add(i);
            }
            if (visible) {
                table.visibleRows[row].add(i);
            }
        }
    }
    for (std::size_t row = 0; row < rowCount; ++row) {
        table.rowsAreRuns = table.rowsAreRuns && table.exploredRows[row].isWhole() && table.visibleRows[row].isWhole();
    }
    return table;
}

// The table of the last radii asked for: the units of a match share a few
// sights, and every unit asks each second.
const ExploreTable &lastExploreTable(int visibleRadius, int exploredRadius) {
    thread_local const ExploreTable *last = nullptr;
    thread_local std::pair<int, int> lastRadii;
    if (last == nullptr || lastRadii != std::make_pair(visibleRadius, exploredRadius)) {
        last = &exploreTable(visibleRadius, exploredRadius);
        lastRadii = std::make_pair(visibleRadius, exploredRadius);
    }
    return *last;
}

// The offsets around the surface cell (x, y) that lie on a surfaceW x
// surfaceH map, from a square of that radius.
struct OffsetsOnMap {
    int firstI;
    int lastI;
    int firstJ;
    int lastJ;

    OffsetsOnMap(int x, int y, int radius, int surfaceW, int surfaceH)
        : firstI(std::max(-radius, -x)),
          lastI(std::min(radius, surfaceW - 1 - x)),
          firstJ(std::max(-radius, -y)),
          lastJ(std::min(radius, surfaceH - 1 - y)) {}
    bool isEmpty() const { return firstI > lastI || firstJ > lastJ; }
};

// Sets the flags of the item's circle rows (rows of its table) in a plane of
// the map the item was explored on.
void fillCircleRows(bool *plane, int surfaceW, int surfaceH, const ExploredCellsLookupItem &item,
                    const std::vector<RowReach> &rows) {
    const OffsetsOnMap on(item.surfaceX, item.surfaceY, item.exploredRadius, surfaceW, surfaceH);
    for (int j = on.firstJ; j <= on.lastJ; ++j) {
        const RowReach &row = rows[static_cast<std::size_t>(j + item.exploredRadius)];
        const int first = std::max(row.first, on.firstI);
        const int last = std::min(row.last, on.lastI);
        if (first <= last) {
            std::fill_n(plane + (item.surfaceY + j) * surfaceW + item.surfaceX + first, last - first + 1, true);
        }
    }
}

}  // namespace

// ---- Exploring ----

ExploredCellsLookupItem World::exploreCells(const Vec2i &center, int sight, int teamIndex, const Unit * /*unit*/) {
    ExploredCellsLookupItem item;
    exploreCellsInto(center, sight, teamIndex, item);
    return item;
}

void World::exploreCellsInto(const Vec2i &center, int sight, int teamIndex, ExploredCellsLookupItem &item) {
    // Checked first: a refused call marks nothing and leaves no circle in the
    // cache.
    if (!isTeamSlot(teamIndex)) {
        throw talvor_runtime_error(teamIndexError(teamIndex));
    }
    if (exploredCellsCache.isEnabled()) {
        logCacheSizeNowAndThen(exploredCellsCache.getPositionCount());
        const bool dropped = exploredCellsCache.makeRoom();
        const ExploredCellsLookupItem *cached = exploredCellsCache.find(center, sight);
        if (cached != nullptr) {
            applyExploredCellsLookupItem(*cached, teamIndex);
            if (dropped) {
                exploredCellsCache.refresh(center, sight, teamIndex);
            }
            item = *cached;
            return;
        }
    }

    const int surfaceX = center.x / Map::cellScale;
    const int surfaceY = center.y / Map::cellScale;
    const int visibleRadius = sight / Map::cellScale + 1;
    const int exploredRadius = visibleRadius + exploredBeyondVisible;
    // The circles are gathered in lists kept from call to call and then
    // copied into the item's, which keep their room: a list grown step by
    // step would hold up to twice the cells in every unit.
    thread_local std::vector<SurfaceCell *> exploredCells;
    thread_local std::vector<SurfaceCell *> visibleCells;
    exploredCells.clear();
    visibleCells.clear();
    // Only the offsets that land on the map are walked, in the same order
    // (x offsets outer, y offsets inner) as the whole square would be.
    const OffsetsOnMap on(surfaceX, surfaceY, exploredRadius, map.getSurfaceW(), map.getSurfaceH());
    item.ageNumber = 0;
    item.surfaceX = 0;
    item.surfaceY = 0;
    item.visibleRadius = 0;
    item.exploredRadius = 0;
    item.sightRunsTable = nullptr;
    if (!on.isEmpty()) {
        const ExploreTable &table = lastExploreTable(visibleRadius, exploredRadius);
        for (const ExploreOffset &offset : table.offsets) {
            if (offset.i < on.firstI || offset.i > on.lastI || offset.j < on.firstJ || offset.j > on.lastJ) {
                continue;
            }
            SurfaceCell *surfaceCell = map.getSurfaceCell(surfaceX + offset.i, surfaceY + offset.j);
            if (surfaceCell == nullptr) {
                throw talvor_runtime_error("sc == NULL");
            }
            if (offset.explored) {
                surfaceCell->setExplored(teamIndex, true);
                exploredCells.push_back(surfaceCell);
            }
            if (offset.visible) {
                surfaceCell->setVisible(teamIndex, true);
                visibleCells.push_back(surfaceCell);
            }
        }
        if (table.rowsAreRuns && map.getVisiblePlane(0) != nullptr) {
            item.surfaceX = surfaceX;
            item.surfaceY = surfaceY;
            item.visibleRadius = visibleRadius;
            item.exploredRadius = exploredRadius;
            item.sightRunsTable = map.getVisiblePlane(0);
        }
    }
    item.exploredCellList.assign(exploredCells.begin(), exploredCells.end());
    item.visibleCellList.assign(visibleCells.begin(), visibleCells.end());
    if (exploredCellsCache.isEnabled() && (!item.exploredCellList.empty() || !item.visibleCellList.empty())) {
        exploredCellsCache.store(center, sight, teamIndex, item);
    }
}

// The marks go to the map's plane of the team's flags, found from where each
// cell lies, so that the large cells themselves are not read.
void World::markCells(const ExploredCellsLookupItem::CellList &cells, int teamIndex, bool explored) {
    bool *plane = explored ? map.getExploredPlane(teamIndex) : map.getVisiblePlane(teamIndex);
    for (SurfaceCell *surfaceCell : cells) {
        const int index = map.findSurfaceIndex(surfaceCell);
        if (index < 0 || plane == nullptr) {
            // Not a cell of this map: marked through the cell.
            explored ? surfaceCell->setExplored(teamIndex, true) : surfaceCell->setVisible(teamIndex, true);
        } else {
            plane[index] = true;
        }
    }
}

bool World::marksByRuns(const ExploredCellsLookupItem &item) const {
    return item.sightRunsTable != nullptr && item.sightRunsTable == map.getVisiblePlane(0);
}

void World::markRuns(const ExploredCellsLookupItem &item, int teamIndex, bool explored) {
    const ExploreTable &table = lastExploreTable(item.visibleRadius, item.exploredRadius);
    fillCircleRows(explored ? map.getExploredPlane(teamIndex) : map.getVisiblePlane(teamIndex), map.getSurfaceW(),
                   map.getSurfaceH(), item, explored ? table.exploredRows : table.visibleRows);
}

void World::applyExploredCellsLookupItem(const ExploredCellsLookupItem &item, int teamIndex) {
    if (!isTeamSlot(teamIndex)) {
        throw talvor_runtime_error(teamIndexError(teamIndex));
    }
    if (marksByRuns(item)) {
        markRuns(item, teamIndex, true);
        markRuns(item, teamIndex, false);
        return;
    }
    markCells(item.exploredCellList, teamIndex, true);
    markCells(item.visibleCellList, teamIndex, false);
}

void World::applyVisibleCellsOf(const ExploredCellsLookupItem &item, int teamIndex) {
    if (!isTeamSlot(teamIndex)) {
        throw talvor_runtime_error(teamIndexError(teamIndex));
    }
    if (marksByRuns(item)) {
        markRuns(item, teamIndex, false);
        return;
    }
    markCells(item.visibleCellList, teamIndex, false);
}

void World::clearCaches() {
    exploredCellsCache.clear(true);
    forgetConsumableCosts();
    unitUpdater.clearAllUnitPrecaches();
}

// ---- Recomputing the fog ----

void World::computeFow() {
    // Every team slot is checked before anything changes, so that a broken
    // faction leaves the fog as it was.
    for (const auto &faction : factions) {
        if (!isTeamSlot(faction->getTeam())) {
            throw talvor_runtime_error("Faction " + std::to_string(faction->getIndex()) + ": " +
                                       teamIndexError(faction->getTeam()));
        }
    }
    checkLocalTeamIndex();
    resetVisibilityAndMinimap();
    refreshUnitsVisibility();
}

void World::resetVisibilityAndMinimap() {
    if (fogOfWarMinimap != nullptr) {
        fogOfWarMinimap->resetFowTex();
    }
    if (fogOfWar && fowAlphaCacheValid) {
        if (fowAlphaCacheFogOfWar == fogOfWar) {
            if (fogOfWarMinimap != nullptr) {
                fogOfWarMinimap->restoreFowAlphaBackup();
            }
        } else {
            fowAlphaCacheValid = false;
        }
    }

    const int passes = std::min(getFactionCount(), observerTeamIndex + 1);
    if (fogOfWar) {
        clearVisibilityOfTeams(passes);
    }
    int wholeMapFactions = 0;
    for (int factionIndex = 0; factionIndex < passes; ++factionIndex) {
        const int team = factions[factionIndex]->getTeam();
        if (fogOfWar && team == thisTeamIndex) {
            if (isWholeMapShownTo(factionIndex) && !fowAlphaCacheValid) {
                drawWholeMapIntoMinimap();
            }
            continue;
        }
        const bool wholeMap = isWholeMapShownTo(factionIndex);
        if (wholeMap) {
            ++wholeMapFactions;
        }
        if (!fogOfWar || (!fowAlphaCacheValid && wholeMap && wholeMapFactions == 1)) {
            drawWholeMapIntoMinimap();
        }
    }
    if (fogOfWar && !fowAlphaCacheValid && wholeMapFactions > 0) {
        fowAlphaCacheValid = true;
        fowAlphaCacheFogOfWar = fogOfWar;
        if (fogOfWarMinimap != nullptr) {
            fogOfWarMinimap->saveFowAlphaBackup();
        }
    }
}

void World::clearVisibilityOfTeams(int factionCount) {
    // Factions of one team share its slot: clearing it once is enough.
    std::array<bool, SurfaceCell::teamCount> teamHasFaction{};
    for (int factionIndex = 0; factionIndex < factionCount; ++factionIndex) {
        teamHasFaction[factions[factionIndex]->getTeam()] = true;
    }
    std::array<int, SurfaceCell::teamCount> teams{};
    int teamCount = 0;
    for (int team = 0; team < SurfaceCell::teamCount; ++team) {
        if (teamHasFaction[team]) {
            teams[teamCount++] = team;
        }
    }
    // Each team's visible flags are one plane of the map.
    const int cellCount = map.getSurfaceW() * map.getSurfaceH();
    for (int t = 0; t < teamCount; ++t) {
        bool *plane = map.getVisiblePlane(teams[t]);
        if (plane != nullptr && cellCount > 0) {
            std::fill_n(plane, cellCount, false);
        }
    }
}

void World::drawWholeMapIntoMinimap() {
    if (fogOfWarMinimap == nullptr) {
        return;
    }
    const int surfaceW = map.getSurfaceW();
    const int surfaceH = map.getSurfaceH();
    for (int x = 0; x < surfaceW; ++x) {
        for (int y = 0; y < surfaceH; ++y) {
            fogOfWarMinimap->incFowTextureAlphaSurface(Vec2i(x, y), edgeAlpha(x, y, surfaceW, surfaceH), false);
        }
    }
}

void World::drawLoadedSightIntoMinimap() {
    if (fogOfWarMinimap == nullptr || !fogOfWar || !isTeamSlot(thisTeamIndex)) {
        return;
    }
    const int surfaceW = map.getSurfaceW();
    const int surfaceH = map.getSurfaceH();
    for (int x = 0; x < surfaceW; ++x) {
        for (int y = 0; y < surfaceH; ++y) {
            const SurfaceCell *cell = map.getSurfaceCell(x, y);
            const float edge = edgeAlpha(x, y, surfaceW, surfaceH);
            if (cell->isVisible(thisTeamIndex)) {
                fogOfWarMinimap->incFowTextureAlphaSurface(Vec2i(x, y), edge, false);
            } else if (cell->isExplored(thisTeamIndex)) {
                fogOfWarMinimap->incFowTextureAlphaSurface(Vec2i(x, y), std::min(edge, exploredAlpha), false);
            }
        }
    }
}

void World::refreshUnitsVisibility() {
    // The minimap takes the lists after the walk, all together; nothing in
    // the walk reads its pixmaps or changes a unit's list.
    minimapFogLists.clear();
    for (const auto &faction : factions) {
        const bool wholeMapShown = isWholeMapShownTo(thisFactionIndex);
        const bool feedsMinimap = fogOfWar && fogOfWarMinimap != nullptr && faction->getTeam() == thisTeamIndex;
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            Unit *unit = faction->getUnit(i);
            faction->prefetchUnitTickAhead(i);
            unit->exploreCellsKeepFow(false);
            Shared::Graphics::ParticleSystem *fire = unit->getFire();
            if (fire != nullptr) {
                bool seen = wholeMapShown;
                if (!seen && thisTeamIndex >= 0) {
                    seen = map.getSurfaceCell(Map::toSurfCoords(unit->getPos()))->isVisible(thisTeamIndex);
                }
                fire->setActive(seen);
            }
            if (feedsMinimap && unit->isOperative()) {
                minimapFogLists.push_back(&unit->getCachedFow());
            }
        }
    }
    if (!minimapFogLists.empty()) {
        fogOfWarMinimap->incFowTextureAlphaSurfaceLists(minimapFogLists.data(), minimapFogLists.size(), true);
    }
}

// ---- What the local player is shown ----

void World::checkLocalTeamIndex() const {
    if (thisTeamIndex != -1 && !isTeamSlot(thisTeamIndex)) {
        throw talvor_runtime_error("Invalid value for thisTeamIndex [" + std::to_string(thisTeamIndex) + "]");
    }
}

const Game *World::getFogGame() const {
    const Game *game = Game::getInstance();
    return game != nullptr && game->getWorld() == this ? game : nullptr;
}

bool World::isWholeMapShownTo(int factionIndex) const {
    // A headless server has no local player: nothing is shown to it.
    if (factionIndex == -1) {
        return false;
    }
    checkFactionIndex(factionIndex, "isWholeMapShownTo");
    if (fogOfWarSkillTypeValue == 0 && fogOfWarOverride) {
        return true;
    }
    if (factionIndex != thisFactionIndex) {
        return false;
    }
    const Game *game = getFogGame();
    if (game == nullptr) {
        return false;
    }
    if (thisTeamIndex == observerTeamIndex) {
        return true;
    }
    if (!game->getGameOver()) {
        return false;
    }
    const GameSettings *settings = game->getGameSettings();
    if (!settings->isNetworkMatch()) {
        return true;
    }
    if (!settings->getEnableObserverModeAtEndGame()) {
        return false;
    }
    if (stats.getVictory(factionIndex)) {
        return true;
    }
    return !hasAliveMobileUnit(factions[factionIndex].get());
}

bool World::isCellShownToLocalTeam(const Vec2i &cellPos) const {
    checkLocalTeamIndex();
    if (thisTeamIndex == -1) {
        return false;
    }
    const SurfaceCell *surfaceCell = map.getSurfaceCell(Map::toSurfCoords(cellPos));
    return surfaceCell->isVisible(thisTeamIndex) && surfaceCell->isExplored(thisTeamIndex);
}

bool World::isUnitShownToLocalTeam(const Unit *unit) const {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    if (isWholeMapShownTo(thisFactionIndex) || isCellShownToLocalTeam(unit->getCenteredPos())) {
        return true;
    }
    // An attacker standing in the dark is seen by the cell it strikes.
    const SkillType *skill = unit->getCurrSkill();
    return skill != nullptr && skill->getClass() == scAttack && isCellShownToLocalTeam(unit->getTargetPos());
}

bool World::isUnitToBuildShown(const UnitBuildInfo &buildInfo) const {
    if (buildInfo.unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    if (isWholeMapShownTo(thisFactionIndex)) {
        return true;
    }
    if (buildInfo.unit->getFaction()->getTeam() != thisTeamIndex) {
        return false;
    }
    return isCellShownToLocalTeam(buildInfo.pos);
}

// ---- Statistics texts ----

std::string World::getExploredCellsCacheStats() const { return exploredCellsCache.getStatsText(); }

std::string World::getFowAlphaCellsCacheStats() const {
    uint64_t cellCount = 0;
    for (const auto &faction : factions) {
        if (faction->getTeam() != thisTeamIndex) {
            continue;
        }
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            cellCount += faction->getUnit(i)->getCachedFow().size();
        }
    }
    char text[96];
    std::snprintf(text, sizeof(text), "surface count [%llu] total KB: %s", static_cast<unsigned long long>(cellCount),
                  Shared::Util::formatLargeCount(cellCount * 12 / 1000).c_str());
    return text;
}

// ---- Fog-of-war skills ----

bool World::fogSkillAppliesToLocalPlayer(const Unit *unit, const FogOfWarSkillType *skillType) const {
    const Faction *faction = unit->getFaction();
    return skillType->getApplyToTeam() ? faction->getTeam() == thisTeamIndex
                                       : faction->getIndex() == thisFactionIndex;
}

void World::setFogOfWarSkillTypeValue(int value) {
    if (fogOfWarSkillTypeValue == value) {
        return;
    }
    // The settings' fog comes back when the last override ends.
    if (!fogOfWarOverride && fogOfWarMinimap != nullptr) {
        fogOfWarMinimap->saveFowPixmaps();
    }
    fogOfWarSkillTypeValue = value;
    fogOfWarOverride = true;
}

void World::addFogOfWarSkillType(const Unit *unit, const FogOfWarSkillType *skillType) {
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL");
    }
    if (skillType == nullptr) {
        throw talvor_runtime_error("fogOfWarSkillType == NULL");
    }
    fogOfWarRegistry.registerSkill(unit, skillType);
    if (fogSkillAppliesToLocalPlayer(unit, skillType)) {
        setFogOfWarSkillTypeValue(skillType->getFowEnable() ? 1 : 0);
    }
}

bool World::removeFogOfWarSkillTypeFromList(const Unit *unit) {
    const bool had = fogOfWarRegistry.getSkillType(unit) != nullptr;
    fogOfWarRegistry.removeUnit(unit);
    return had;
}

void World::removeFogOfWarSkillType(const Unit *unit) {
    fogOfWarRegistry.removeUnit(unit);
    bool anyApplies = false;
    bool anyEnablesFog = false;
    for (const auto &entry : fogOfWarRegistry.getSkills()) {
        if (fogSkillAppliesToLocalPlayer(entry.first, entry.second)) {
            anyApplies = true;
            anyEnablesFog = anyEnablesFog || entry.second->getFowEnable();
        }
    }
    if (anyApplies) {
        setFogOfWarSkillTypeValue(anyEnablesFog ? 1 : 0);
        return;
    }
    // Only an override that was in force has fog pixmaps saved to go back to:
    // every other unit's change of skill passes here too.
    if (fogOfWarOverride && fogOfWarMinimap != nullptr) {
        fogOfWarMinimap->restoreFowPixmaps();
    }
    fogOfWarSkillTypeValue = -1;
    fogOfWarOverride = false;
}

void World::addFogOfWarSkillUnit(const Unit *unit, const FogOfWarSkillType *skillType) {
    removeFogOfWarSkillTypeFromList(unit);
    addFogOfWarSkillType(unit, skillType);
}

void World::removeFogOfWarSkillUnit(const Unit *unit) { removeFogOfWarSkillType(unit); }

}}  // namespace Zorvan::Game
