#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/stats.h"
#include "world/cell_pos.h"
#include "world/faction_worker_barrier.h"
#include "world/fog_of_war_registry.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/scenario.h"
#include "world/time_flow.h"

namespace Zorvan { namespace Game {

class Faction;
class FactionType;
class FogOfWarSkillType;
class ResourceType;
class ScriptManager;
class SurfaceCell;
class TechTree;
class Unit;
class UnitType;

// What a unit's exploration revealed, kept by the unit so that an unchanged
// position and sight re-apply it without a new search.
struct ExploredCellsLookupItem {
    std::vector<SurfaceCell *> exploredCellList;
    std::vector<SurfaceCell *> visibleCellList;
};

// The settings a unit reads at construction.
struct UnitSettings {
    bool unitParticles = true;               // "UnitParticles"
    int maxQueuedCommandDisplayCount = 15;   // "MaxQueuedCommandDisplayCount"
};

// The match's world as the units and factions reach it: the map, the
// factions by index, the frame count, the fog-of-war skill registry, the
// team resource totals, the statistics and the unit updater. The world issue replaces this stand-in with the world
// that loads the match, drives the frames and owns the unit updater.
class World {
public:
    World();
    ~World();
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    Map *getMap() { return &map; }
    const Map *getMap() const { return &map; }

    // Factions, owned by the world, in index order.
    Faction *addFaction();
    int getFactionCount() const { return static_cast<int>(factions.size()); }
    Faction *getFaction(int index) const;
    // The faction of the local player, -1 when there is none.
    int getThisFactionIndex() const { return thisFactionIndex; }
    void setThisFactionIndex(int value) { thisFactionIndex = value; }

    // The local player's team, -1 when there is none, and whether the whole
    // map is shown to a team (an observer's view).
    int getThisTeamIndex() const { return thisTeamIndex; }
    void setThisTeamIndex(int value) { thisTeamIndex = value; }
    bool isWholeMapShownTo(int teamIndex) const { return teamIndex >= 0 && teamIndex == wholeMapShownTeam; }
    void setWholeMapShownTo(int teamIndex) { wholeMapShownTeam = teamIndex; }

    Stats *getStats() { return &stats; }
    const Stats *getStats() const { return &stats; }
    UnitUpdater *getUnitUpdater() { return &unitUpdater; }
    // The day and night clock; the match starts it once the tileset is loaded.
    TimeFlow *getTimeFlow() { return &timeFlow; }
    const TimeFlow *getTimeFlow() const { return &timeFlow; }
    // The wait for the factions' workers that starts each frame of the units.
    FactionWorkerBarrier *getFactionWorkerBarrier() { return &factionWorkerBarrier; }

    int getFrameCount() const { return frameCount; }
    void setFrameCount(int value) { frameCount = value; }

    ScriptManager *getScriptManager() const { return scriptManager; }
    void setScriptManager(ScriptManager *value) { scriptManager = value; }
    // The match's scenario (empty without one) and the one a script asked to
    // switch to at the next frame (empty name: none).
    Scenario *getScenario() { return &scenario; }
    const Scenario *getScenario() const { return &scenario; }
    void setQueuedScenario(const std::string &name, bool keepFactions);
    const std::string &getQueuedScenarioName() const { return queuedScenarioName; }
    bool getQueuedScenarioKeepFactions() const { return queuedScenarioKeepFactions; }
    const TechTree *getTechTree() const { return techTree; }
    void setTechTree(const TechTree *value) { techTree = value; }
    const UnitSettings &getUnitSettings() const { return unitSettings; }
    void setUnitSettings(const UnitSettings &value) { unitSettings = value; }
    bool getFogOfWar() const { return fogOfWar; }
    void setFogOfWar(bool value) { fogOfWar = value; }
    // The tileset's flying height of air units.
    float getAirHeight() const { return airHeight; }
    void setAirHeight(float value) { airHeight = value; }

    // The unit type of that id in the faction type, null when it has none.
    static const UnitType *findUnitTypeById(const FactionType *factionType, int id);
    // The first unit type named unitTypeName in the type of a faction whose
    // type is named factionTypeName (any faction for an empty name); null
    // when none has it.
    const UnitType *findUnitTypeByName(const std::string &factionTypeName, const std::string &unitTypeName) const;
    // The unit of that id in any faction, null when there is none.
    Unit *findUnitById(int id) const;

    // Fog-of-war skills in effect for units.
    void addFogOfWarSkillUnit(const Unit *unit, const FogOfWarSkillType *skillType);
    void removeFogOfWarSkillUnit(const Unit *unit);
    const FogOfWarRegistry &getFogOfWarRegistry() const { return fogOfWarRegistry; }

    // Marks the surface cells within sight of a cell position explored and
    // visible for the team, and returns them for the unit to keep.
    ExploredCellsLookupItem exploreCells(const Vec2i &center, int sight, int teamIndex, const Unit *unit);
    void applyExploredCellsLookupItem(const ExploredCellsLookupItem &item, int teamIndex);

    // The team's shared record of a resource type (sum of the factions'
    // amounts and balances) and of its stores.
    void initTeamResource(const ResourceType *resourceType, int teamIndex);
    int64_t getResourceAmountForTeam(const ResourceType *resourceType, int teamIndex) const;
    int64_t getResourceBalanceForTeam(const ResourceType *resourceType, int teamIndex) const;
    int64_t getStoreAmountForTeam(const ResourceType *resourceType, int teamIndex) const;

    // --- Units on the move (world_units.cpp) ---
    // Moves the unit's cells from its position to its target position; a
    // step into cells that are not free leaves it where it was.
    void moveUnitCells(Unit *unit, bool threaded);
    // Puts the unit in the first free square around center within radius
    // (a ring two cells wider with spaced); false when none is free.
    bool placeUnit(const Vec2i &center, int radius, Unit *unit, bool spaced = false, bool threaded = false);
    // The faction's next unfree-of-clash unit id, counting up from the
    // faction index times 100000.
    int getNextUnitId(const Faction *faction);
    // One world frame of the units: every unit of every faction, in faction
    // and unit order, then the flying projectiles; the frame count goes up.
    // Answers how many units completed a skill cycle.
    int updateAllFactionUnits();
    // Attack markers at warned positions, and the script switch for them.
    bool getDisableAttackEffects() const { return disableAttackEffects; }
    void setDisableAttackEffects(bool value) { disableAttackEffects = value; }
    void addAttackEffects(const Unit *unit);
    int getAttackEffectCount() const { return attackEffectCount; }

    // --- Stores and resource targets for harvesters (world_units.cpp) ---
    // The faction's operative unit nearest pos whose type stores more than 0
    // of resourceType; the first in unit order wins a tie; null for none.
    // Raises "factionIndex >= getFactionCount()" for an index outside the
    // factions.
    Unit *nearestStore(const Vec2i &pos, int factionIndex, const ResourceType *resourceType) const;
    // Every faction forgets the position as a resource target.
    void removeResourceTargetFromCache(const Vec2i &pos);

private:
    Map map;
    std::vector<std::unique_ptr<Faction>> factions;
    int thisFactionIndex = -1;
    int thisTeamIndex = -1;
    int wholeMapShownTeam = -1;
    Stats stats;
    UnitUpdater unitUpdater;
    TimeFlow timeFlow;
    FactionWorkerBarrier factionWorkerBarrier;
    int frameCount = 0;
    ScriptManager *scriptManager = nullptr;
    Scenario scenario;
    std::string queuedScenarioName;
    bool queuedScenarioKeepFactions = false;
    const TechTree *techTree = nullptr;
    UnitSettings unitSettings;
    bool fogOfWar = true;
    float airHeight = 5.0f;
    FogOfWarRegistry fogOfWarRegistry;
    std::map<int, int> nextUnitIds;
    bool disableAttackEffects = false;
    int attackEffectCount = 0;
};

}}  // namespace Zorvan::Game
