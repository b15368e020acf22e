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
#include "world/water_effects.h"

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

    // --- The frame update (world_update.cpp) ---
    // One world frame, in this order: the frame count, the day clock and its
    // script trigger, the splashes and warning rings, the tileset objects;
    // then, only when there are factions, the units (the factions' workers
    // first), the removal of the dead, the consumables' upkeep, the
    // fog-of-war blend and, every 40 frames, the tick. Main thread only.
    void update();
    // The removal of the units whose death has run its course: each
    // faction's from last to first, so that neighbours both go in one frame.
    void underTakeDeadFactionUnits();
    // The animated tileset objects advance one frame; the cells holding one
    // are found once.
    void updateAllTilesetObjects();
    // Charges every faction for each consumable due in this frame; the alert
    // sounds once however many run short. Answers whether it did.
    bool updateAllFactionConsumableCosts();
    // A consumable charged every intervalSeconds is due in the frame; an
    // interval of 0 or below is never due (the content check reports it).
    static bool isConsumableDue(int intervalSeconds, int frame);
    // The fog-of-war texture blends in frames f where f + 1 is a multiple of
    // frameSkip + 1 (a negative skip counts as 0: every frame), ...
    static bool isFogOfWarBlendDue(int frame, int frameSkip);
    // ... at this phase of the second, within [0, 1].
    static float fogOfWarBlendPhase(int frame);
    // The content check of the world's tech tree (empty without one).
    std::vector<std::string> validateFactionTypes() const;
    std::vector<std::string> validateResourceTypes() const;
    // What the frames did, for the report and the checks of the order.
    struct FrameStepCounts {
        int unitPhases = 0;
        int ticks = 0;
        int fogOfWarBlends = 0;
        float lastFogOfWarBlendPhase = -1.0f;
        int alerts = 0;
    };
    const FrameStepCounts &getFrameStepCounts() const { return frameStepCounts; }
    // The checksums peers compare after a frame: a faction's over its
    // resources, its stores and every unit's checksum in list order, and
    // the world's over the factions' in index order.
    uint32_t getFactionFrameCRC(int factionIndex) const;
    uint32_t getFrameCRC() const;

    // --- Stand-ins until the world record lands (world.cpp, world_tick.cpp) ---
    WaterEffects *getWaterEffects() { return &waterEffects; }
    const WaterEffects *getWaterEffects() const { return &waterEffects; }
    WaterEffects *getAttackEffects() { return &attackEffects; }
    const WaterEffects *getAttackEffects() const { return &attackEffects; }
    bool getFogOfWarSmoothing() const { return fogOfWarSmoothing; }
    int getFogOfWarSmoothingFrameSkip() const { return fogOfWarSmoothingFrameSkip; }
    void setFogOfWarSmoothing(bool value) { fogOfWarSmoothing = value; }
    void setFogOfWarSmoothingFrameSkip(int value) { fogOfWarSmoothingFrameSkip = value; }
    // The once-a-second step.
    void tick();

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

    // --- The frame update (world_update.cpp) ---
    // The unit phase of a frame: the script timers, the workers' pass, then
    // every faction's units as they stood when it began. Answers how many
    // completed a skill cycle.
    int updateUnitsOfFrame();
    // The minimap's fog-of-war texture blend; counted until the minimap
    // comes with the world.
    void blendFogOfWarTexture(float phase);
    std::vector<Vec2i> animatedObjectPositions;
    bool animatedObjectPositionsCached = false;
    FrameStepCounts frameStepCounts;

    // --- Stand-ins until the world record lands ---
    WaterEffects waterEffects;
    WaterEffects attackEffects;
    bool fogOfWarSmoothing = true;
    int fogOfWarSmoothingFrameSkip = 3;
};

}}  // namespace Zorvan::Game
