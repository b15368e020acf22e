#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "global/control_type.h"
#include "type_instances/resource.h"
#include "type_instances/resource_target_cache.h"
#include "type_instances/switch_team_vote.h"
#include "type_instances/unit_frame_list.h"
#include "type_instances/upgrade_manager.h"
#include "util/checksum.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"
#include "world/cell_bit_set.h"

namespace Shared {
namespace Graphics {
class Texture2D;
}
namespace Platform {
class Mutex;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class CommandType;
class FactionThread;
class FactionType;
class GameSettings;
class Map;
class ProducibleType;
class RequirableType;
class ResourceType;
class ScriptManager;
class SkillType;
class TechTree;
class Unit;
class UnitIdIndex;
class UnitType;
class UpgradeType;
class World;

// One player's side in a running match: its faction type, control, team,
// resources and storage, the units it owns, its upgrades and its worker.
class Faction {
public:
    // The observer team: allied to everyone.
    static const int observerTeam = 8;
    // Room for the units a faction has in a match, taken at its start, so
    // that a unit produced in a fight grows none of its lists.
    static constexpr std::size_t unitRoom = 256;

    Faction();
    ~Faction();
    Faction(const Faction &) = delete;
    Faction &operator=(const Faction &) = delete;

    // Sets the faction up for a match. With giveResources each resource
    // starts at the faction type's starting amount (0 where it lists none).
    // startWorker creates and starts the worker thread (the path finder type
    // of the match is the built-in one).
    void init(const FactionType *factionType, ControlType control, const TechTree *techTree, World *world,
              int factionIndex, int teamIndex, int startLocationIndex, bool thisFaction, bool giveResources,
              const Shared::Xml::XmlNode *loadWorldNode = nullptr, bool startWorker = true);
    // Stops and joins the worker thread, then deletes every unit.
    void end();

    // --- Identity and control ---
    const FactionType *getType() const { return factionType; }
    int getIndex() const { return index; }
    int getTeam() const { return teamIndex; }
    void setTeam(int value) { teamIndex = value; }
    int getStartLocationIndex() const { return startLocationIndex; }
    bool getThisFaction() const { return thisFaction; }
    ControlType getControlType() const { return control; }
    // The computer takes over a gone player's faction.
    void setControlType(ControlType value) { control = value; }
    World *getWorld() const { return world; }
    // The team-colour texture, owned by the renderer; null headless.
    const Shared::Graphics::Texture2D *getTexture() const { return texture; }
    void setTexture(const Shared::Graphics::Texture2D *value) { texture = value; }
    // "data/core/faction_textures/faction<startLocation>.tga".
    static std::string teamColorTexturePath(int startLocation);
    // Drops the pixel copies of the faction type's unit images (the game's
    // set-up, once they are uploaded).
    void deletePixels();
    ScriptManager *getScriptManager() const { return scriptManager; }
    const TechTree *getTechTree() const { return techTree; }
    Shared::Util::RandomGen *getRandom() { return &random; }
    FactionThread *getWorkerThread() const { return workerThread; }
    bool isAlly(const Faction *faction) const;
    bool isCpuControlled(bool serverControlledAi, bool networkGame, int role) const;
    bool isAnyCpuControlled() const;
    int getPersonalityType() const;
    void setPersonalityType(int value) { overridePersonalityType = value; }
    int getAIBehaviorStaticValue(int category) const;

    // --- Units ---
    void addUnit(Unit *unit);
    // Raises "Could not remove unit from faction!" for a unit it lacks.
    void removeUnit(Unit *unit);
    Unit *findUnit(int id) const;
    // Changes whenever a unit is added or removed, so that a caller may keep
    // what findUnit answered while it stays the same.
    uint64_t getUnitListGeneration() const { return unitListGeneration; }
    // The world's index of unit ids that this faction's changes keep up to
    // date (none for a faction outside a world).
    void setUnitIdIndex(UnitIdIndex *index) { unitIdIndex = index; }
    int getUnitCount() const { return static_cast<int>(units.size()); }
    Unit *getUnit(int i) const { return units[i]; }
    // For a walk over the units at unit i: starts fetching the step state of
    // the unit a few places on, if there is one.
    void prefetchUnitAhead(int i) const;
    // The same for the world's once-a-second walks over the units.
    void prefetchUnitTickAhead(int i) const;
    int countUnitsOfType(const UnitType *unitType) const;
    bool countUnitsAbleToMake(const UnitType *unitType, bool byBuild, bool byProduce, bool byMorph) const;

    // --- Registries the units keep up to date ---
    void addExistingUnit(Unit *unit);
    void removeExistingUnitId(int unitId) { existingUnitIds.erase(unitId); }
    void removeExistingUnit(Unit *unit) { existingUnits.erase(unit); }
    bool isExistingUnit(const Unit *unit) const { return existingUnits.count(const_cast<Unit *>(unit)) != 0; }
    // Drops a unit that is being destroyed from the living, mobile, being-built
    // and moving registries, so none keeps a dangling pointer.
    void forgetUnit(const Unit *unit);
    void updateUnitLivingState(const Unit *unit);
    void updateUnitBeingBuiltState(const Unit *unit, const SkillType *newSkill);
    void updateUnitMobility(const Unit *unit, const UnitType *newType);
    bool hasAliveUnits(bool requireMobile, bool requireNoneBeingBuilt) const;
    void addUnitToMovingList(int unitId);
    void removeUnitFromMovingList(int unitId) { unitsMovingList.erase(unitId); }
    bool isUnitMoving(int unitId) const { return unitsMovingList.contains(unitId); }
    void addUnitToPathfindingList(int unitId);
    bool canUnitsPathfind() const;
    void clearUnitsPathfinding() { unitsPathfindingList.clear(); }
    void setLockedUnit(const UnitType *unitType, bool lock);
    // Whether the scenario locked the unit type for this faction.
    bool isUnitLocked(const UnitType *unitType) const { return lockedUnitList.count(unitType) != 0; }

    // --- Resources and stores ---
    // With team sharing and !localOnly: the team's record (a copy kept in the
    // faction); otherwise the faction's own. Null for a type it lacks.
    const Resource *getResource(const ResourceType *resourceType, bool localOnly = false) const;
    int getStore(const ResourceType *resourceType, bool localOnly = false) const;
    int getResourceCount() const { return static_cast<int>(resources.size()); }
    const Resource *getResource(int i) const { return &resources[i]; }
    // The addition is made in 64 bits and clamped to the 32-bit range (the
    // same on every peer), then capped by the store.
    void incResourceAmount(const ResourceType *resourceType, int amount);
    void setResourceBalance(const ResourceType *resourceType, int balance);
    void limitResourcesToStore();
    void addStore(const UnitType *unitType);
    void removeStore(const UnitType *unitType);
    void updateUnitTypeWithResourceCostCache(const ResourceType *resourceType);
    bool hasUnitTypeWithResourceCostInCache(const ResourceType *resourceType) const;

    // --- Costs ---
    bool checkCosts(const ProducibleType *producible, const CommandType *commandType) const;
    int getAmountOfProducible(const ProducibleType *producible, const CommandType *commandType) const;
    // Checks every entry (affordability and a resource type on each) before
    // it charges any: a refusal or an error charges nothing.
    bool applyCosts(const ProducibleType *producible, const CommandType *commandType);
    void deApplyCosts(const ProducibleType *producible, const CommandType *commandType);
    void applyDiscount(const ProducibleType *producible, int discount);
    void applyStaticCosts(const ProducibleType *producible, const CommandType *commandType);
    void applyStaticProduction(const ProducibleType *producible, const CommandType *commandType);
    void deApplyStaticCosts(const ProducibleType *producible, const CommandType *commandType);
    void deApplyStaticConsumption(const ProducibleType *producible, const CommandType *commandType);
    // The upkeep of a consumable resource; true when the player is to be
    // warned that it runs short.
    bool applyCostsOnInterval(const ResourceType *consumable);

    // --- Requirements ---
    bool reqsOk(const RequirableType *requirableType) const;
    bool reqsOk(const CommandType *commandType) const;

    // --- Upgrades ---
    UpgradeManager *getUpgradeManager() { return &upgradeManager; }
    const UpgradeManager *getUpgradeManager() const { return &upgradeManager; }
    void startUpgrade(const UpgradeType *upgradeType);
    void cancelUpgrade(const UpgradeType *upgradeType);
    void finishUpgrade(const UpgradeType *upgradeType);

    // --- Resource-target cache and worker thread ---
    // Map cells where the faction's units found resources, with a use count,
    // so that harvesters look near a position or through the cache instead
    // of over the whole map. Positions outside the map are never examined.
    // Whether the cache holds the position; with countUse a held position's
    // use count rises by one.
    bool isResourceTargetInCache(const Vec2i &pos, bool countUse = false);
    // Enters the position with use count 1 unless the cache holds it.
    void addResourceTargetToCache(const Vec2i &pos, bool countUse = true);
    void removeResourceTargetFromCache(const Vec2i &pos);
    // Once per position: caches every uncached cell within 5 of it whose
    // object holds any resource.
    void addCloseResourceTargetsToCache(const Vec2i &pos);
    // A cell holding a resource of that type near pos, else the nearest
    // cached one; (-1, -1) for none. Draws one number from the faction's
    // generator when the cache is not empty.
    Vec2i getClosestResourceTypeTargetFromCache(const Vec2i &pos, const ResourceType *resourceType);
    // The same for a harvester, skipping its bad harvest positions, and
    // dropping cached positions found used up. frameIndex >= 0: called on
    // the worker thread (log texts are kept for the main thread).
    Vec2i getClosestResourceTypeTargetFromCache(const Unit *unit, const ResourceType *resourceType,
                                                int frameIndex);
    void cleanupResourceTypeTargetCache(const std::vector<Vec2i> &deleteList, int frameIndex);
    // Empties both caches and every unit's own.
    void clearCaches();
    int getCacheResourceTargetListSize() const { return cacheResourceTargetList.size(); }
    // The use count of a cached position, 0 when it is not cached.
    int getResourceTargetUseCount(const Vec2i &pos) const;

    void signalWorkerThread(int frameIndex);
    // True when the worker ended its pass for that frame, or has none.
    bool isWorkerThreadSignalCompleted(int frameIndex) const;
    // Held by the worker over its pass; addUnit and removeUnit wait for it.
    Shared::Platform::Mutex *getUnitsMutex() const { return unitsMutex; }
    // Writes the texts the worker kept for the synchronisation log, on the
    // main thread, and empties the list.
    void flushWorldSynchThreadedLog();
    // Queues a world-synch log entry made on the faction's worker thread.
    void addWorldSynchThreadedLog(const std::string &entry) { worldSynchThreadedLogList.push_back(entry); }

    // --- Switch-team votes, saved game and text dump (faction_votes.cpp,
    // faction_save_game.cpp, faction_dump.cpp) ---
    // Stores a copy under the asking faction's index, replacing an older one.
    void setSwitchTeamVote(const SwitchTeamVote &vote);
    // The stored vote of that asking faction, null when there is none; the
    // answer is filled in through it.
    SwitchTeamVote *getSwitchTeamVote(int askingFactionIndex);
    // The vote of the lowest asking faction index not answered yet, or null.
    SwitchTeamVote *getFirstOpenSwitchTeamVote();
    int getCurrentSwitchTeamVoteFactionIndex() const { return currentSwitchTeamVoteFactionIndex; }
    void setCurrentSwitchTeamVoteFactionIndex(int value) { currentSwitchTeamVoteFactionIndex = value; }
    bool getAllowSharedTeamUnits() const { return allowSharedTeamUnits; }
    void setAllowSharedTeamUnits(bool value) { allowSharedTeamUnits = value; }
    // The factions restored as allies from a saved game.
    int getAllyCount() const { return static_cast<int>(allies.size()); }
    Faction *getAlly(int i) const { return allies[i]; }

    // Adds the "Faction" child to the world's node.
    void saveGame(Shared::Xml::XmlNode *worldNode) const;
    // Restores the faction from the "Faction" child of worldNode whose
    // "index" is factionIndex (nothing changes without one). Values the live
    // calls could never make (an ally that is no faction of the world, a
    // control, team or generator state out of range, a resource record of
    // another type, a cached position off the map) raise
    // talvor_runtime_error; so do the unit, resource and upgrade readers.
    void loadGame(const Shared::Xml::XmlNode *worldNode, int factionIndex, const GameSettings *settings,
                  World *matchWorld);

    // The faction's text for the world's debug log; crcMode leaves out what
    // may differ between peers (the local player and control lines).
    std::string toString(bool crcMode = false) const;
    // The sums of every resource record, every store record and every unit,
    // in list order: peers compare it every frame.
    Shared::Util::Checksum getCRC() const;
    // Keeps toString(true) for the frame, clears each unit's generator
    // caller record, then drops the oldest texts beyond 500 (keepMore) or
    // 250.
    void addWorldFrameCRCDetails(int frame, bool keepMore);
    int getCRCDetailsCount() const { return static_cast<int>(crcWorldFrameDetails.size()); }
    // The entry at that position, oldest first; the position equal to the
    // count gives frame 0 and an empty text.
    std::pair<int, std::string> getCRCDetailsAt(int position) const;

private:
    void loadTeamColorTexture();
    Resource *findOwnResource(const ResourceType *resourceType);
    bool teamSharesResources() const;
    bool hasMorphSkip(const CommandType *commandType) const;
    // Each remembered consumer of a resource that ran out loses a third of
    // its maximum hp, while the script's consume switch is on.
    void starveConsumers();
    void stopWorkerThread();
    void deleteUnits();
    // Adds sign x the amount of every entry that pick accepts.
    template <typename Pick>
    void changeByCosts(const ProducibleType *producible, int sign, Pick pick);

    UpgradeManager upgradeManager;
    std::vector<Resource> resources;
    std::vector<Resource> store;
    Shared::Platform::Mutex *unitsMutex;
    std::vector<Unit *> units;
    // Hashed: units look their orders' and targets' units up all the time.
    std::unordered_map<int, Unit *> unitMap;
    // Changes whenever a unit joins or leaves: what findUnit answered holds
    // while it stays the same.
    uint64_t unitListGeneration = 0;
    UnitIdIndex *unitIdIndex = nullptr;
    World *world = nullptr;
    const Shared::Graphics::Texture2D *texture = nullptr;
    ScriptManager *scriptManager = nullptr;
    int overridePersonalityType = 2;
    ControlType control = ctClosed;
    const FactionType *factionType = nullptr;
    int index = 0;
    int teamIndex = 0;
    int startLocationIndex = 0;
    bool thisFaction = false;
    Shared::Util::RandomGen random;
    FactionThread *workerThread = nullptr;
    std::set<int> existingUnitIds;
    std::set<Unit *> existingUnits;
    UnitFrameList unitsMovingList;
    UnitFrameList unitsPathfindingList;
    std::set<const UnitType *> lockedUnitList;
    const TechTree *techTree = nullptr;
    const Shared::Xml::XmlNode *loadWorldNode = nullptr;
    using UnitsById = std::map<int, Unit *>;
    UnitsById livingUnits;
    UnitsById livingUnitsMobile;
    UnitsById unitsBeingBuilt;
    std::map<std::string, bool> resourceTypeCostCache;
    // The units that consumed in the last upkeep, once per cost entry; kept
    // between calls so the upkeep does not allocate.
    std::vector<Unit *> consumers;
    // The team record handed out by getResource with team sharing.
    mutable Resource teamResource;
    // Resource-target cache: position -> use count, and the positions whose
    // surroundings were scanned (in a long match, most of the cells the
    // faction's units crossed: a bit each).
    ResourceTargetCache cacheResourceTargetList;
    CellBitSet cachedCloseResourceTargetLookupList;
    // Positions a harvester search found used up; kept so searches do not
    // allocate.
    std::vector<Vec2i> resourceTargetDeleteList;
    // Synchronisation-log texts made on the worker thread.
    std::vector<std::string> worldSynchThreadedLogList;

    // --- Switch-team votes, saved game and text dump ---
    void readSavedResources(const Shared::Xml::XmlNode *factionNode);
    void readSavedSettings(const Shared::Xml::XmlNode *factionNode);
    void readSavedCaches(const Shared::Xml::XmlNode *factionNode, const Map *map);
    void readSavedUnitLists(const Shared::Xml::XmlNode *factionNode);
    void readSavedSwitchTeamVotes(const Shared::Xml::XmlNode *factionNode);

    std::vector<Faction *> allies;
    std::map<int, SwitchTeamVote> switchTeamVotes;
    int currentSwitchTeamVoteFactionIndex = -1;
    bool allowSharedTeamUnits = false;
    std::map<int, std::string> crcWorldFrameDetails;
};

}}  // namespace Zorvan::Game
