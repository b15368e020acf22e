#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/stats.h"
#include "graphics/particle_system_type.h"
#include "network/network_marked_cell.h"
#include "type_instances/resource.h"
#include "types/command_class.h"
#include "util/checksum.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"
#include "world/explored_cells_lookup_item_cache.h"
#include "world/faction_worker_barrier.h"
#include "world/fog_of_war_minimap.h"
#include "world/fog_of_war_registry.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/unit_build_info.h"
#include "world/unit_id_index.h"
#include "world/unit_updater.h"
#include "world/scenario.h"
#include "world/script_sound_cache.h"
#include "world/tileset.h"
#include "world/time_flow.h"
#include "world/water_effects.h"

namespace Shared {
namespace Platform {
class Mutex;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class Command;
class CommandType;
class Faction;
class FactionType;
class FogOfWarSkillType;
class Game;
class GameSettings;
class Resource;
class ResourceType;
class ScriptManager;
class SurfaceCell;
class TechTree;
class Unit;
class UnitType;

// The settings a unit reads at construction.
struct UnitSettings {
    bool unitParticles = true;               // "UnitParticles"
    int maxQueuedCommandDisplayCount = 15;   // "MaxQueuedCommandDisplayCount"
};

// Everything one match simulates: the map and the tileset that dresses it,
// the tech tree, the day clock, the scenario, the factions with their units,
// the unit updater, the splash lists, the statistics, the simulation's random
// generator and the counters that keep every peer's run identical. It loads
// the match's content, sets the match up from its settings, and ends it.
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

    // The local player's team, -1 when there is none (8: an observer).
    int getThisTeamIndex() const { return thisTeamIndex; }
    void setThisTeamIndex(int value) { thisTeamIndex = value; }
    // Moves the faction to the team (0..8, else raises and changes nothing)
    // with everything the world keeps by team: its statistics' team, the
    // local team when it is the local faction, and the team-keyed state of
    // refreshTeamKeyedState. Every change of a faction's team in a running
    // match passes here, so that all peers' worlds follow it alike.
    void setFactionTeam(Faction *faction, int team);
    // Derives anew what the world keeps of its factions' teams beside the
    // factions themselves: the cells' presence slots (with their counts and
    // planes) and the local team. Changes nothing while every copy is right,
    // so a match without a team change runs as before; called after a
    // change and after a saved world is read.
    void refreshTeamKeyedState();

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
    // A tree the caller keeps owning (a tree the world loaded stays the
    // world's until the next loadTech or cleanup).
    void setTechTree(const TechTree *value) {
        techTree = value;
        forgetConsumableCosts();
    }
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

    // Fog-of-war skills in effect for units: a unit's new skill replaces its
    // old one (the fog is decided again, see the fog of war block).
    void addFogOfWarSkillUnit(const Unit *unit, const FogOfWarSkillType *skillType);
    void removeFogOfWarSkillUnit(const Unit *unit);
    const FogOfWarRegistry &getFogOfWarRegistry() const { return fogOfWarRegistry; }

    // The team's shared record of a resource type (sum of the factions'
    // amounts and balances) and of its stores.
    void initTeamResource(const ResourceType *resourceType, int teamIndex, int amount = 0);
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
    // The faction's next unit id, counting up from the faction index times
    // 100000 (ids a unit already holds are passed over). Raises once the
    // faction's range is used up, before it would reach the next faction's.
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
    // are found once. The frame leaves them in a headless process.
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
        // Units whose skill completed a cycle in the last unit phase: the
        // steps where most units take up their orders.
        int lastCompletedCycles = 0;
    };
    const FrameStepCounts &getFrameStepCounts() const { return frameStepCounts; }
    // The checksums peers compare after a frame: a faction's over its
    // resources, its stores and every unit's checksum in list order, and
    // the world's over the factions' in index order.
    uint32_t getFactionFrameCRC(int factionIndex) const;
    uint32_t getFrameCRC() const;


    // --- Record, content loads and tear-down (world.cpp) ---
    Tileset *getTileset() { return &tileset; }
    const Tileset *getTileset() const { return &tileset; }
    WaterEffects *getWaterEffects() { return &waterEffects; }
    const WaterEffects *getWaterEffects() const { return &waterEffects; }
    WaterEffects *getAttackEffects() { return &attackEffects; }
    const WaterEffects *getAttackEffects() const { return &attackEffects; }
    // The simulation's generator. Drawn from on the main thread only: every
    // peer must draw the same numbers in the same order.
    Shared::Util::RandomGen *getRandom();
    Game *getGame() const { return game; }
    // The running match's settings, null without a game.
    const GameSettings *getGameSettings() const;
    void setLoadWorldNode(const Shared::Xml::XmlNode *node) { loadWorldNode = node; }
    const Shared::Xml::XmlNode *getLoadWorldNode() const { return loadWorldNode; }
    bool getFogOfWarSmoothing() const { return fogOfWarSmoothing; }
    int getFogOfWarSmoothingFrameSkip() const { return fogOfWarSmoothingFrameSkip; }
    void setFogOfWarSmoothing(bool value) { fogOfWarSmoothing = value; }
    void setFogOfWarSmoothingFrameSkip(int value) { fogOfWarSmoothingFrameSkip = value; }
    bool getUnitParticlesEnabled() const { return unitParticlesEnabled; }

    // Each load adds its files to checksum and answers its own content's.
    // The tileset comes from the first folder holding it (else raises), and
    // starts the day clock.
    Shared::Util::Checksum loadTileset(const std::vector<std::string> &folders, const std::string &name,
                                       Shared::Util::Checksum *checksum, LoadedFileList &loadedFiles);
    // A new tree replaces (and frees) the one loaded before; a tree that no
    // folder holds stays empty.
    Shared::Util::Checksum loadTech(const std::vector<std::string> &folders, const std::string &name,
                                    const std::set<std::string> &factionNames, Shared::Util::Checksum *checksum,
                                    LoadedFileList &loadedFiles, bool validationMode = false);
    Shared::Util::Checksum loadMap(const std::string &path, Shared::Util::Checksum *checksum);
    Shared::Util::Checksum loadScenario(const std::string &path, Shared::Util::Checksum *checksum,
                                        bool resetCurrentScenario = false,
                                        const Shared::Xml::XmlNode *savedGameNode = nullptr);
    // Ends the match: factions (their workers and units) and map effects go;
    // the tech tree, tileset and statistics stay. Calling it again, also
    // after cleanup, finds nothing more to end.
    void end();
    // Ends the scenario but keeps the factions, their units and the tech tree
    // for the next scenario's map. The units forget the surface cells they
    // explored, which the next map load frees.
    void endScenario();
    // Frees the factions and the tech tree; safe after end and again.
    void cleanup();
    // A new empty tileset in place of the loaded one.
    void resetTileset();

    // --- Match set-up (world_setup.cpp) ---
    // Turns the loaded content and the game's settings into a match: the
    // factions (initFactions), cells, textures, the unit updater, the
    // starting units (createUnits) and the first fog of war.
    void init(Game *game, bool createUnits, bool initFactions = true);
    // One faction per slot of the settings (2 to 8, no more than the map
    // holds); raises for a slot, local faction or faction type out of range.
    void initFactionTypes(const GameSettings *settings);
    void initCells(bool fogOfWar);
    void initSplattedTextures();
    // The starting units of every faction at its start location.
    void initUnits();
    // The kept units of a scenario that keeps its factions, on the new map.
    void initUnitsForScenario();
    // Places a new unit near location and creates it; a unit that finds no
    // room is deleted and the error names it.
    void placeUnitAtLocation(const Vec2i &location, Unit *unit, bool spaced);
    // The faction's operative unit nearest to pos that stores the resource,
    // null when it has none; raises for a faction index out of range.
    Unit *nearestStore(const Vec2i &pos, int factionIndex, const ResourceType *resourceType) const;

    // --- The once-a-second step (world_tick.cpp) ---
    // Fog, every unit's per-second step, and each faction's running balance
    // of every consumable resource.
    void tick();

    // --- Simulation services (world_services.cpp) ---
    Unit *lookupUnitById(int id) const { return findUnitById(id); }
    // 1 for the first call; safe from the computer players' threads.
    uint32_t getNextCommandGroupId() { return ++nextCommandGroupId; }
    uint32_t getLastCommandGroupId() const { return nextCommandGroupId; }
    // The team's pooled record of the resource (recomputed at each call,
    // owned by the world); null for no type. A team outside 0..8 raises.
    const Resource *getResourceForTeam(const ResourceType *resourceType, int teamIndex);
    void removeResourceTargetFromCache(const Vec2i &pos);
    void refreshExploredCellsOfAllUnits();
    // The next unit id the faction of that index would get, or its first
    // when it has had none.
    int peekNextUnitId(int factionIndex) const;

    // --- Queries (world_queries.cpp) ---
    // Whether the faction has no unit left that counts for victory; false
    // without a game. Raises for an index out of range.
    bool factionLostGame(int factionIndex) const;
    // Whether one of the faction's units counts for victory: its type says
    // so, or, saying nothing, it is a building. False for none.
    static bool hasUnitCountingForVictory(const Faction *faction);
    bool factionUsesResource(const Faction *faction, const ResourceType *resourceType) const;
    bool teamUsesResource(const ResourceType *resourceType, int teamIndex) const;
    bool getAttackWarningsEnabled() const { return !disableAttackEffects; }

    // --- Script services (world_script_services.cpp) ---
    // What the scenario scripts' engine functions ask of the match. Units are
    // named by id, factions by index, content by its untranslated name; a
    // failure is a talvor_runtime_error for the script's error report. A
    // faction index at or beyond the faction count is refused like a
    // negative one. Main thread only.
    // A new unit of the faction's type of that name, placed near pos (with
    // two free cells around it when spaced), raising "unitCreated".
    void createUnit(const std::string &unitTypeName, int factionIndex, const Vec2i &pos, bool spaced);
    // Moves the unit into the cells at pos at once; taken cells leave the
    // unit where it was, unturned, and raise.
    void setUnitPosition(int unitId, const Vec2i &pos);
    void givePositionCommand(int unitId, const std::string &commandName, const Vec2i &pos);
    void giveAttackCommand(int unitId, int unitToAttackId);
    // An unknown unit to follow is no error: nothing happens.
    void moveToUnit(int unitId, int unitToFollowId);
    void giveStopCommand(int unitId);
    // No command of the unit matching the name: nothing happens.
    void giveProductionCommand(int unitId, const std::string &producedName);
    void giveUpgradeCommand(int unitId, const std::string &upgradeName);
    void giveAttackStoppedCommand(int unitId, const std::string &itemName, bool ignoreRequirements);
    // Through the commander, like a player's order; an unknown unit is no error.
    void morphToUnit(int unitId, const std::string &morphName, bool forceUpgradesIfRequired);
    void giveResource(const std::string &resourceName, int factionIndex, int amount);
    // The faction's (with team sharing, the team's) amount; 0 when the
    // faction keeps no record of the resource.
    int getResourceAmount(const std::string &resourceName, int factionIndex) const;
    // Unknown ids: false and -1.
    bool getIsUnitAlive(int unitId) const;
    int getUnitCurrentField(int unitId) const;
    int getUnitFactionIndex(int unitId) const;
    Vec2i getUnitPosition(int unitId) const;
    int getUnitCount(int factionIndex) const;
    int getUnitCountOfType(int factionIndex, const std::string &unitTypeName) const;
    // The ids of the faction's units, dead ones still listed included, that
    // have a command of the class (an empty name: that stand in the field; a
    // negative field: any).
    std::vector<int> getUnitsForFaction(int factionIndex, const std::string &commandClassName, int field) const;
    Vec2i getStartLocation(int factionIndex) const;
    std::string getPlayerName(int factionIndex) const;
    // A path placeholder's value, the scenario's folder for
    // "$SCENARIO_PATH", else empty.
    std::string getSystemMacroValue(const std::string &key) const;
    void togglePauseGame(bool pause, bool forceAllowPauseStateChange);
    void setAttackWarningsEnabled(bool enabled) { disableAttackEffects = !enabled; }

private:
    // The match the services act on: the one set up, else the running game
    // when this is its world; null outside a match.
    Game *scriptGame() const;
    const GameSettings *scriptSettings() const;
    Faction *requireScriptFaction(int factionIndex, const char *operation) const;
    Unit *requireScriptUnit(int unitId, const std::string &message) const;
    // The unit's type's first command type of the class whose name test holds.
    template <class NameTest>
    static const CommandType *findCommandType(const Unit *unit, CommandClass commandClass, NameTest matches);
    void giveScriptCommand(Unit *unit, Command *command);

public:
    // --- End of script services ---

    // --- Fog of war and exploration (world_fog.cpp) ---
    // Team slots 0..7 are the players' teams, 8 the observers'.
    static const int observerTeamIndex = 8;
    static constexpr int exploredCellsCacheLimit = ExploredCellsLookupItemCache::defaultItemLimit;
    // Marks the circle of surface cells around a cell position explored (the
    // outer circle, six surface cells wider) and visible (the inner one, of
    // sight / 2 + 1 surface cells) for the team, and returns them for the
    // unit to keep. A circle met before comes from the cache. The unit may be
    // null. A team outside 0..8 is refused before anything is marked.
    ExploredCellsLookupItem exploreCells(const Vec2i &center, int sight, int teamIndex, const Unit *unit);
    // The same into the unit's own item, whose lists keep their room from
    // call to call.
    void exploreCellsInto(const Vec2i &center, int sight, int teamIndex, ExploredCellsLookupItem &item);
    void applyExploredCellsLookupItem(const ExploredCellsLookupItem &item, int teamIndex);
    // Marks only the item's visible cells: for a unit whose explored cells
    // were marked for the team since the explored flags last went down.
    void applyVisibleCellsOf(const ExploredCellsLookupItem &item, int teamIndex);
    // Changes whenever explored flags may have been lowered (the cells set
    // up, a saved game's cells read back); explored flags only ever rise in
    // between, so a circle marked explored since the last change is still
    // marked.
    uint32_t getExploredFlagsEpoch() const { return exploredFlagsEpoch; }
    // Recomputes what every team sees: clears the visibility of each team
    // that has a faction, marks it again from every unit, fills the
    // minimap's fog pixmaps and switches burning units' fires on and off.
    void computeFow();
    // Empties the circle cache and the path finder's per-unit precaches.
    void clearCaches();
    // Whether the faction's player sees the whole map: -1 (no local player)
    // never; another index outside the factions is refused.
    bool isWholeMapShownTo(int factionIndex) const;
    // Whether the local team is to see the unit (its cell, or the cell it
    // attacks, visible and explored); false without a local team.
    bool isUnitShownToLocalTeam(const Unit *unit) const;
    // Whether the local team is to see the ghost of a building not placed yet.
    bool isUnitToBuildShown(const UnitBuildInfo &buildInfo) const;
    std::string getExploredCellsCacheStats() const;
    // "surface count [%d] total KB: %s" over the local team's units.
    std::string getFowAlphaCellsCacheStats() const;
    const ExploredCellsLookupItemCache &getExploredCellsCache() const { return exploredCellsCache; }
    // The fog-of-war skills: add records the unit's skill and lets it decide
    // the local player's fog; remove forgets it and lets the remaining
    // skills decide (none: the settings' fog again); FromList forgets it
    // without deciding and answers whether the unit had one.
    void addFogOfWarSkillType(const Unit *unit, const FogOfWarSkillType *skillType);
    void removeFogOfWarSkillType(const Unit *unit);
    bool removeFogOfWarSkillTypeFromList(const Unit *unit);
    // A fog-of-war skill decides the local fog; its value is 1 fog on, 0
    // fog off (the whole map shown), -1 none.
    bool getFogOfWarOverride() const { return fogOfWarOverride; }
    int getFogOfWarSkillTypeValue() const { return fogOfWarSkillTypeValue; }
    // The minimap whose fog pixmaps the fog feeds; null for none.
    void setFogOfWarMinimap(FogOfWarMinimap *value) { fogOfWarMinimap = value; }

    // --- Script services of the interface: console, sound, video, markers, selection ---
    // (world_script_interface.cpp) Each needs the running match; a faction
    // index at or beyond the faction count raises.
    // The console shows the scenario text of the key / the text as it is.
    void addConsoleText(const std::string &textKey);
    void addPlainConsoleText(const std::string &text);
    // Sound and video files must lie in the scenario's folder or the game's
    // data folders (else raises); each sound file is loaded once per match.
    void playStaticSound(const std::string &path);
    // Repeats until stopped.
    void playStreamingSound(const std::string &path);
    void stopStreamingSound(const std::string &path);
    void stopAllSound();
    // A path outside the folders is never handed on, and is no error.
    void playStaticVideo(const std::string &path);
    void stopAllVideo();
    // A negative faction index: the marker is every player's.
    void addCellMarker(const Vec2i &pos, int factionIndex, const std::string &note, const std::string &textureFile);
    void removeCellMarker(const Vec2i &pos, int factionIndex);
    void showMarker(const Vec2i &pos, int factionIndex, const std::string &note, const std::string &textureFile,
                    int flashCount);
    void highlightUnit(int unitId, float radius, float thickness, const Shared::Graphics::Vec4f &colour);
    void unhighlightUnit(int unitId);
    // False for an id that no unit has.
    bool selectUnit(int unitId);
    void unselectUnit(int unitId);
    void addUnitToGroupSelection(int unitId, int groupIndex);
    void recallGroupSelection(int groupIndex);
    void removeUnitFromGroupSelection(int unitId, int groupIndex);
    // The folder of the running scenario's file; empty without one.
    std::string getScenarioFolder() const;
    const ScriptSoundCache &getScriptSounds() const { return scriptSounds; }
    // --- End of script services of the interface ---


    // --- Saved game and world dump (world_save_game.cpp, world_dump.cpp) ---
    // Adds the "World" node to parentNode: the map, tech tree, day clock,
    // unit updater (holding the path finder), minimap, statistics and every
    // faction as children, the world's counters and switches as attributes.
    // Main thread only: it reads the whole world while nothing moves.
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Writes the factions' text dump and the units waiting for removal to
    // the debug world log, then has the match save itself as
    // "saved/talvor-saved.xml". Answers the dump's path, or empty when the
    // file could not be opened (that is logged) or when the call came from
    // another thread (a computer player's): the dump is then queued and the
    // main thread runs it at the start of its next World::update.
    std::string dumpWorldToLog();
    // The dump for a peer's command that does not fit the local world: at
    // most one per peerDumpIntervalMillis, so that a peer sending broken
    // commands cannot have every frame write the whole match to disk.
    // Empty when it was left out.
    std::string dumpWorldToLogForPeerCommand();
    static const int64_t peerDumpIntervalMillis = 5000;
    // The milliseconds clock the peer dump limit reads (tests set their own).
    void setDumpClock(std::function<int64_t()> clock) { dumpClock = std::move(clock); }
    bool isWorldDumpQueued() const { return worldDumpQueued; }
    // The dump file: the setting "DebugWorldLogFile" in the logs folder,
    // else under "UserData_Root", else in the working folder.
    static std::string getWorldDumpPath();
    // The overview picture of the map whose fog the world's fog feeds.
    Minimap *getMinimap() { return &minimap; }
    const Minimap *getMinimap() const { return &minimap; }
    // Creates the minimap's pixmaps and textures for the loaded map and
    // binds its fog to the world's fog computation.
    void initMinimap();

private:
    // Raises a clear error for a faction index outside the factions.
    void checkFactionIndex(int factionIndex, const char *operation) const;
    static void checkTeamIndex(int teamIndex, const char *operation);
    void endFactions();
    void forgetExploredCellsOfAllUnits();
    // Frees the map's cells and whatever points into them.
    void endMap();
    // Who plays the slot and how, into the match statistics.
    void recordSlotInStats(const GameSettings &settings, int factionIndex);
    void forgetMapCaches();
    void checkMainThreadForRandom() const;
    void placeKeptUnit(Faction *faction, Unit *unit);
    // The counters and switches of a saved "World" node (world_load_game.cpp).
    void loadSavedWorldValues(const Shared::Xml::XmlNode *node);
    // Every team sees every surface cell (a match without fog of war).
    void showWholeMap();

    void checkLocalTeamIndex() const;
    // The running game whose world this is, null outside one.
    const Game *getFogGame() const;
    bool fogSkillAppliesToLocalPlayer(const Unit *unit, const FogOfWarSkillType *skillType) const;
    void setFogOfWarSkillTypeValue(int value);
    // Whether the surface cell under the cell position is visible and
    // explored for the local team.
    bool isCellShownToLocalTeam(const Vec2i &cellPos) const;
    void resetVisibilityAndMinimap();
    // Clears the visibility of every team that one of the first
    // factionCount factions plays on.
    void clearVisibilityOfTeams(int factionCount);
    // Marks the cells explored (or visible) for the team.
    void markCells(const ExploredCellsLookupItem::CellList &cells, int teamIndex, bool explored);
    // Whether the item's runs lie on this map's sight records.
    bool marksByRuns(const ExploredCellsLookupItem &item) const;
    // Marks the item's circle for the team row by row.
    void markRuns(const ExploredCellsLookupItem &item, int teamIndex, bool explored);
    void drawWholeMapIntoMinimap();
    // What the local team sees and has seen of the map, as the fog step
    // leaves it, into the minimap's target; the map's sight stays.
    void drawLoadedSightIntoMinimap();
    void refreshUnitsVisibility();
    // The fog lists of the local team's operative units, gathered by
    // refreshUnitsVisibility for the minimap (kept from step to step so as
    // not to allocate).
    std::vector<const UnitFogCells *> minimapFogLists;
    // Each unit type's cost in each consumable resource, for the balance
    // the tick works out: looked up once per type, not per unit and tick.
    // The costs are the tech tree's and never change while it is loaded;
    // the cache belongs to costCacheTree and starts afresh for another.
    using ResourceCosts = std::map<const ResourceType *, const Resource *>;
    const Resource *consumableCostOf(const UnitType *unitType, const ResourceType *resourceType);
    std::map<const UnitType *, ResourceCosts> consumableCostCache;
    const TechTree *costCacheTree = nullptr;
    // For a new tech tree, which may come at the last one's address.
    void forgetConsumableCosts() {
        consumableCostCache.clear();
        costCacheTree = nullptr;
    }

    ExploredCellsLookupItemCache exploredCellsCache{exploredCellsCacheLimit};
    FogOfWarMinimap *fogOfWarMinimap = nullptr;
    bool fogOfWarOverride = false;
    int fogOfWarSkillTypeValue = -1;
    bool fowAlphaCacheValid = false;
    bool fowAlphaCacheFogOfWar = false;
    uint32_t exploredFlagsEpoch = 0;
    // --- End of fog of war and exploration ---

    // --- Script services of the interface (world_script_interface.cpp) ---
    Game &requireScriptGame(const char *operation) const;
    // None for a negative index; raises at or beyond the faction count.
    const Faction *findMarkerFaction(int factionIndex, const char *operation) const;
    NetworkMarkedCell makeMarkedCell(const Vec2i &pos, int factionIndex, const std::string &note, int displayCount,
                                     const char *operation) const;
    ScriptSoundCache scriptSounds;
    // --- End of script services of the interface ---

    Map map;
    Tileset tileset;
    // The tree loadTech made; techTree points at it or at a caller's tree.
    std::unique_ptr<TechTree> ownedTechTree;
    std::vector<std::unique_ptr<Faction>> factions;
    // Kept up to date by every faction of the list above.
    UnitIdIndex unitIdIndex{factions};
    int thisFactionIndex = -1;
    int thisTeamIndex = -1;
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

    WaterEffects waterEffects;
    WaterEffects attackEffects;
    Shared::Util::RandomGen random;
    Game *game = nullptr;
    const Shared::Xml::XmlNode *loadWorldNode = nullptr;
    std::unique_ptr<Shared::Platform::Mutex> mutexFactionNextUnitId;
    std::atomic<uint32_t> nextCommandGroupId{0};
    bool fogOfWarSmoothing = true;
    int fogOfWarSmoothingFrameSkip = 3;
    bool unitParticlesEnabled = true;
    // Team index -> resource type name -> the pooled record.
    std::map<int, std::map<std::string, Resource>> teamResources;

    // --- The frame update (world_update.cpp) ---
    // The unit phase of a frame: the script timers, the workers' pass, then
    // every faction's units as they stood when it began. Answers how many
    // completed a skill cycle.
    int updateUnitsOfFrame();
    // The minimap's fog-of-war texture blend; counted until the minimap
    // comes with the world.
    void blendFogOfWarTexture(float phase);
    // Where the surface cells that held an animated object when the list was
    // made lie in the map's arrays.
    std::vector<std::size_t> animatedObjectCells;
    bool animatedObjectCellsCached = false;
    FrameStepCounts frameStepCounts;

    // --- Saved game and world dump ---
    std::string writeWorldDump();
    // The report alone; false (logged) when the file could not be written.
    bool writeWorldDumpFile(const std::string &path) const;
    void runQueuedWorldDump();
    // Refuses a saved "World" node that could not come from a match.
    void checkSavedWorldNode(const Shared::Xml::XmlNode *node) const;
    // Minimap's fog behind the interface the fog computation speaks.
    class MinimapFog : public FogOfWarMinimap {
    public:
        explicit MinimapFog(Minimap *value) : minimap(value) {}
        void resetFowTex() override { minimap->resetFowTex(); }
        void incFowTextureAlphaSurface(const Vec2i &surfacePos, float alpha, bool incremental) override {
            minimap->raiseFowAlpha(surfacePos, alpha, incremental);
        }
        void incFowTextureAlphaSurfaces(const FogCellAlphas &cells, bool incremental) override {
            minimap->raiseFowAlphas(cells, incremental);
        }
        void incFowTextureAlphaSurfaceLists(const UnitFogCells *const *lists, std::size_t count,
                                            bool incremental) override {
            minimap->raiseFowAlphaLists(lists, count, incremental);
        }
        void saveFowAlphaBackup() override { minimap->cacheFowPixmaps(); }
        void restoreFowAlphaBackup() override { minimap->restoreCachedFowPixmaps(); }
        void saveFowPixmaps() override { minimap->saveFowPixmaps(); }
        void restoreFowPixmaps() override { minimap->restoreFowPixmaps(); }

    private:
        Minimap *minimap;
    };
    Minimap minimap;
    MinimapFog minimapFog{&minimap};
    std::atomic<bool> worldDumpQueued{false};
    std::function<int64_t()> dumpClock;
    int64_t lastPeerDumpMillis = 0;
    bool peerDumpDone = false;
    // --- End of saved game and world dump ---
};

}}  // namespace Zorvan::Game
