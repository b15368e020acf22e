/*
 * Keeps one player's side of a match: its units, its resources and store limits, its upgrades, and
 * the checks and charges behind each order. init sets up the resource records first, then restores
 * a saved game if one is given, and starts the worker thread last. Costs, refunds and upkeep
 * change resources through incResourceAmount, which also enforces the store limit. Affordability
 * is judged on the team's pooled amounts when resource sharing is on, while the changes are made
 * to this faction's own records. The worker thread must be stopped before units are freed, which
 * end and the destructor both see to.
 */
#include "type_instances/faction.h"

#include <climits>
#include <cstdio>

#include "facilities/game_constants.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/sdl/mutex.h"
#include "type_instances/faction_thread.h"
#include "type_instances/unit.h"
#include "types/build_command_type.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/morph_command_type.h"
#include "types/requirable_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_type.h"
#include "util/talvor_runtime_error.h"
#include "world/unit_id_index.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// Marks that no override is set: getPersonalityType returns any other value of
// overridePersonalityType as it is, and with this one asks the faction type.
const int noPersonalityOverride = 2;
// The bound is inclusive: canUnitsPathfind still says yes with 10 units in the pathfinding list
// and says no from 11.
const int maxCpuPathfindingUnits = 10;

// Resource sums are done in 64 bits and brought back through here, so a total of 3000000000
// becomes INT_MAX instead of wrapping to a negative amount.
int clampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Both range tests rely on the control types of each family standing next to each other in the
// enum, from easy to mega. A value added between those ends counts as a CPU player at once.
bool isCpu(ControlType control) { return control >= ctCpuEasy && control <= ctCpuMega; }
bool isNetworkCpu(ControlType control) { return control >= ctNetworkCpuEasy && control <= ctNetworkCpuMega; }

void printResourceList(const char *label, const ResourceType *resourceType, const std::vector<Resource> &list) {
    std::printf("ERROR cannot find %s type [%s] in list:\n", label,
                resourceType != nullptr ? resourceType->getName(false).c_str() : "null");
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::printf("Index %d [%s]", static_cast<int>(i),
                    list[i].getType() != nullptr ? list[i].getType()->getName(false).c_str() : "null");
    }
}

// The frame is stored beside the unit ids in the moving and pathfinding lists; without a world it
// is 0.
int currentFrameCount(const World *world) { return world != nullptr ? world->getFrameCount() : 0; }

// An operative unit of each required unit type among the units, and each
// required upgrade done.
bool requirementsMet(const RequirableType &requirable, const std::vector<Unit *> &units,
                     const UpgradeManager &upgrades) {
    for (int i = 0; i < requirable.getUnitReqCount(); ++i) {
        const UnitType *required = requirable.getUnitReq(i);
        bool found = false;
        for (const Unit *unit : units) {
            // One operative unit is enough for each requirement, and the same unit may serve
            // several entries that name its type. The type is compared by pointer, so a different
            // type with an equal name does not count.
            if (unit->getType() == required && unit->isOperative()) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    for (int i = 0; i < requirable.getUpgradeReqCount(); ++i) {
        if (!upgrades.isUpgraded(requirable.getUpgradeReq(i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

Faction::Faction() : unitsMutex(new Shared::Platform::Mutex(CODE_AT_LINE)) {}

// The mutex goes last because deleteUnits locks it. After end() the first two calls find no worker
// and no units and do nothing more.
Faction::~Faction() {
    stopWorkerThread();
    deleteUnits();
    delete unitsMutex;
}

// Every resource type of the tech tree gets one record in resources and one in store, at the same
// index; limitResourcesToStore depends on that pairing. Without a tech tree both lists are empty.
// A null worldNode means a new match, any other a restored one.
void Faction::init(const FactionType *type, ControlType controlType, const TechTree *tree, World *matchWorld,
                   int factionIndex, int team, int startLocation, bool isThisFaction, bool giveResources,
                   const Shared::Xml::XmlNode *worldNode, bool startWorker) {
    techTree = tree;
    loadWorldNode = worldNode;
    control = controlType;
    factionType = type;
    startLocationIndex = startLocation;
    index = factionIndex;
    teamIndex = team;
    thisFaction = isThisFaction;
    world = matchWorld;
    scriptManager = world != nullptr ? world->getScriptManager() : nullptr;
    // Room is taken up front so that the containers need not grow while units are added, up to
    // unitRoom of them.
    units.reserve(unitRoom);
    unitMap.reserve(unitRoom);
    unitsMovingList.reserve(unitRoom);
    unitsPathfindingList.reserve(unitRoom);

    const int resourceTypeCount = techTree != nullptr ? techTree->getResourceTypeCount() : 0;
    resources.assign(resourceTypeCount, Resource());
    store.assign(resourceTypeCount, Resource());
    for (int i = 0; i < resourceTypeCount; ++i) {
        // A restored faction takes its amounts from the saved game; its
        // records still name their types, so that a saved game without this
        // faction leaves it sound.
        const ResourceType *resourceType = techTree->getResourceType(i);
        // Only a new match with giveResources set hands out the faction type's starting amounts;
        // otherwise the records start at 0. The store starts at 0 in either case and grows through
        // addStore.
        const bool startingAmount = loadWorldNode == nullptr && giveResources && factionType != nullptr;
        resources[i].init(resourceType, startingAmount ? factionType->getStartingResourceAmount(resourceType) : 0);
        store[i].init(resourceType, 0);
        if (loadWorldNode == nullptr && world != nullptr) {
            world->initTeamResource(resourceType, teamIndex);
        }
    }
    for (int i = 0; i < resourceTypeCount; ++i) {
        updateUnitTypeWithResourceCostCache(techTree->getResourceType(i));
    }
    loadTeamColorTexture();
    // The saved state is read once the resource and store records exist, since it fills in records
    // that already name their types.
    if (loadWorldNode != nullptr) {
        const Game *game = Game::getInstance();
        loadGame(loadWorldNode, index, game != nullptr ? game->getGameSettings() : nullptr, world);
    }
    // The worker reads this faction's units, so it starts only when everything above is in place.
    // Stopping first keeps a repeated init from leaving an earlier worker running with no pointer
    // to it.
    if (startWorker) {
        stopWorkerThread();
        workerThread = new FactionThread(this);
        workerThread->setThreadName("faction_thread_" + std::to_string(index));
        workerThread->start();
    }
}

std::string Faction::teamColorTexturePath(int startLocation) {
    return coreDataFolder + "faction_textures/faction" + std::to_string(startLocation) + ".tga";
}

// The colour follows the start location, not the faction index, so that a
// player keeps it in every match on the map. Drawing only: no peer ever sees
// it, and headless nothing is loaded.
void Faction::loadTeamColorTexture() {
    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    Shared::Graphics::Texture2D *teamTexture =
        renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    if (teamTexture == nullptr) return;
    teamTexture->load(getGameCustomCoreDataPath(CoreData::getDataPath(), teamColorTexturePath(startLocationIndex)));
    texture = teamTexture;
}

void Faction::deletePixels() {
    if (factionType != nullptr) const_cast<FactionType *>(factionType)->deletePixels();
}

// May be called at any time and more than once: without a worker it returns at once, and the
// pointer is cleared after the delete.
void Faction::stopWorkerThread() {
    if (workerThread == nullptr) {
        return;
    }
    // The worker reads this faction's units: it must have ended before they
    // or the faction are freed. Its only wait is a bounded one on its
    // semaphore, so waiting again until it has stopped always ends.
    workerThread->signalQuit();
    while (!workerThread->shutdownAndWait()) {
        workerThread->signalQuit();
    }
    delete workerThread;
    workerThread = nullptr;
}

void Faction::deleteUnits() {
    MutexLocker locker(unitsMutex, CODE_AT_LINE);
    // The ids are copied out because the map is cleared before the index is refreshed. Refreshing
    // has to wait until the units are gone from the map, or the index could pick up pointers to
    // freed units again.
    std::vector<int> ids;
    if (unitIdIndex != nullptr) {
        ids.reserve(unitMap.size());
        for (const auto &entry : unitMap) {
            ids.push_back(entry.first);
        }
    }
    // The faction owns the units in this list and frees them here. A unit taken out by removeUnit
    // is no longer freed by it.
    for (Unit *unit : units) {
        delete unit;
    }
    units.clear();
    unitMap.clear();
    ++unitListGeneration;
    for (const int id : ids) {
        unitIdIndex->refresh(id);
    }
}

void Faction::end() {
    stopWorkerThread();
    deleteUnits();
}

bool Faction::isAlly(const Faction *faction) const {
    // A faction on the observer team counts as an ally of whoever asks. The test looks only at the
    // other faction's team, so the answer need not be the same when the two are swapped.
    return faction != nullptr && (faction->teamIndex == teamIndex || faction->teamIndex == observerTeam);
}

bool Faction::isCpuControlled(bool serverControlledAi, bool networkGame, int role) const {
    // Only in a network game with server controlled AI does the role matter: role 0 answers for
    // the plain CPU controls, any other role for the network CPU controls. In every other case
    // only the plain CPU controls count.
    if (serverControlledAi && networkGame) {
        return role != 0 ? isNetworkCpu(control) : isCpu(control);
    }
    return isCpu(control);
}

bool Faction::isAnyCpuControlled() const { return isCpu(control) || isNetworkCpu(control); }

int Faction::getPersonalityType() const {
    if (overridePersonalityType != noPersonalityOverride || factionType == nullptr) {
        return overridePersonalityType;
    }
    return static_cast<int>(factionType->getPersonalityType());
}

int Faction::getAIBehaviorStaticValue(int category) const { return factionType->getAIBehaviorStaticValue(category); }

// The list, the id map, the generation and the id index change together under the mutex. The index
// is refreshed last, when the map already holds the unit.
void Faction::addUnit(Unit *unit) {
    MutexLocker locker(unitsMutex, CODE_AT_LINE);
    units.push_back(unit);
    unitMap[unit->getId()] = unit;
    ++unitListGeneration;
    if (unitIdIndex != nullptr) {
        unitIdIndex->refresh(unit->getId());
    }
}

void Faction::removeUnit(Unit *unit) {
    MutexLocker locker(unitsMutex, CODE_AT_LINE);
    for (auto it = units.begin(); it != units.end(); ++it) {
        // The match is by id, not by pointer, and erasing keeps the order of the remaining units.
        // The erase invalidates the iterator, so the method must return here. The unit itself is
        // not deleted; if no id matches, nothing has changed when the error is thrown.
        if ((*it)->getId() == unit->getId()) {
            unitMap.erase(unit->getId());
            units.erase(it);
            ++unitListGeneration;
            if (unitIdIndex != nullptr) {
                unitIdIndex->refresh(unit->getId());
            }
            return;
        }
    }
    throw talvor_runtime_error("Could not remove unit from faction!");
}

void Faction::prefetchUnitAhead(int i) const {
    // Far enough for the fetch to arrive, near enough to stay in the cache.
    const std::size_t distance = 2;
    // With 10 units, step 7 prefetches unit 9, while steps 8 and 9 find nothing ahead and skip it.
    // The tick variant below looks three ahead instead of two.
    const std::size_t ahead = static_cast<std::size_t>(i) + distance;
    if (ahead < units.size() && units[ahead] != nullptr) {
        units[ahead]->prefetchStepState();
    }
}

void Faction::prefetchUnitTickAhead(int i) const {
    const std::size_t distance = 3;
    const std::size_t ahead = static_cast<std::size_t>(i) + distance;
    if (ahead < units.size() && units[ahead] != nullptr) {
        units[ahead]->prefetchTickState();
    }
}

Unit *Faction::findUnit(int id) const {
    const auto found = unitMap.find(id);
    return found == unitMap.end() ? nullptr : found->second;
}

// Counts living units of the type plus those still queued for production by the faction's units.
// With 2 alive and 1 in a queue the result is 3, which lets reqsOk hold a unit limit before the
// last unit is finished.
int Faction::countUnitsOfType(const UnitType *unitType) const {
    int count = 0;
    for (const Unit *unit : units) {
        if (unit->getType() == unitType && unit->isAlive()) {
            ++count;
        }
        count += unit->countQueuedProductionOf(unitType);
    }
    return count;
}

// Answers yes or no, not a number, and stops at the first match. Units of the asked type itself
// are passed over, so a type able to make more of its own kind does not count. Products are
// compared by their untranslated names.
bool Faction::countUnitsAbleToMake(const UnitType *unitType, bool byBuild, bool byProduce, bool byMorph) const {
    const std::string name = unitType->getName(false);
    for (const Unit *unit : units) {
        const UnitType *type = unit->getType();
        if (type->getId() == unitType->getId()) {
            continue;
        }
        for (int i = 0; i < type->getCommandTypeCount(); ++i) {
            const CommandType *commandType = type->getCommandType(i);
            const CommandClass commandClass = commandType->getClass();
            if ((commandClass == ccProduce && byProduce) || (commandClass == ccMorph && byMorph)) {
                const ProducibleType *produced = commandType->getProducedType();
                if (produced != nullptr && produced->getName(false) == name) {
                    return true;
                }
            } else if (commandClass == ccBuild && byBuild) {
                // The static cast is sound only because the class code was checked just before; a
                // command type reporting ccBuild has to be a BuildCommandType.
                const BuildCommandType *build = static_cast<const BuildCommandType *>(commandType);
                for (int b = 0; b < build->getBuildingCount(); ++b) {
                    if (build->getBuilding(b)->getName(false) == name) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

void Faction::addExistingUnit(Unit *unit) {
    existingUnitIds.insert(unit->getId());
    existingUnits.insert(unit);
}

// Clears the unit's id from the lists of living, mobile, unfinished and moving units. The main
// list and the id map are left to removeUnit.
void Faction::forgetUnit(const Unit *unit) {
    const int id = unit->getId();
    livingUnits.erase(id);
    livingUnitsMobile.erase(id);
    unitsBeingBuilt.erase(id);
    unitsMovingList.erase(id);
}

void Faction::updateUnitLivingState(const Unit *unit) {
    if (unit == nullptr) {
        return;
    }
    const int id = unit->getId();
    if (unit->isAlive()) {
        livingUnits[id] = const_cast<Unit *>(unit);
        // A living unit without a move skill is not taken out of the mobile list here;
        // updateUnitMobility does that when the type changes.
        if (unit->getType()->hasSkillClass(scMove)) {
            livingUnitsMobile[id] = const_cast<Unit *>(unit);
        }
    } else {
        livingUnits.erase(id);
        livingUnitsMobile.erase(id);
        unitsBeingBuilt.erase(id);
    }
}

void Faction::updateUnitBeingBuiltState(const Unit *unit, const SkillType *newSkill) {
    if (unit == nullptr) {
        return;
    }
    // Call this before the unit switches skill: the unit must still show its old skill, with the
    // coming one passed in. Called afterwards, a finished building would no longer report being
    // built and would stay in the list. Erasing before inserting keeps a unit whose old and new
    // skills are both of that class.
    if (unit->getCurrSkill() != nullptr && unit->isBeingBuilt()) {
        unitsBeingBuilt.erase(unit->getId());
    }
    if (newSkill != nullptr && newSkill->getClass() == scBeBuilt) {
        unitsBeingBuilt[unit->getId()] = const_cast<Unit *>(unit);
    }
}

void Faction::updateUnitMobility(const Unit *unit, const UnitType *newType) {
    if (unit == nullptr) {
        return;
    }
    // Here too the unit must still have its old type. If a mobile unit had already become an
    // immobile type, this test would fail and its id would stay in the mobile list.
    if (unit->getType() != nullptr && unit->getType()->hasSkillClass(scMove)) {
        livingUnitsMobile.erase(unit->getId());
    }
    if (newType != nullptr && newType->hasSkillClass(scMove)) {
        livingUnitsMobile[unit->getId()] = const_cast<Unit *>(unit);
    }
}

bool Faction::hasAliveUnits(bool requireMobile, bool requireNoneBeingBuilt) const {
    // The conditions add up: there must be a living unit, a mobile one if asked for, and nothing
    // under construction if asked for. Both flags look at the faction as a whole, not at one unit
    // meeting both.
    if (livingUnits.empty()) return false;
    if (requireMobile && livingUnitsMobile.empty()) return false;
    if (requireNoneBeingBuilt) return unitsBeingBuilt.empty();
    return true;
}

void Faction::addUnitToMovingList(int unitId) { unitsMovingList.set(unitId, currentFrameCount(world)); }

void Faction::addUnitToPathfindingList(int unitId) { unitsPathfindingList.set(unitId, currentFrameCount(world)); }

bool Faction::canUnitsPathfind() const {
    // The limit applies to plain CPU control only; for humans and network CPU players the answer
    // is yes however long the list is.
    return !isCpu(control) || unitsPathfindingList.size() <= maxCpuPathfindingUnits;
}

void Faction::setLockedUnit(const UnitType *unitType, bool lock) {
    if (lock) {
        lockedUnitList.insert(unitType);
    } else {
        lockedUnitList.erase(unitType);
    }
}

// ---- Resources ----

bool Faction::teamSharesResources() const {
    const Game *game = Game::getInstance();
    return world != nullptr && game != nullptr && game->isFlagType1Set(Game::flagTeamResourceSharing);
}

Resource *Faction::findOwnResource(const ResourceType *resourceType) {
    for (Resource &resource : resources) {
        if (resource.getType() == resourceType) {
            return &resource;
        }
    }
    return nullptr;
}

// With sharing on and localOnly false, the result points to the single teamResource member, which
// the next such call overwrites, so take the numbers out before asking for another type. It is
// also a copy of the team's totals: changing a faction's holdings takes findOwnResource. A type
// without a record gives null and a printed list.
const Resource *Faction::getResource(const ResourceType *resourceType, bool localOnly) const {
    if (!localOnly && teamSharesResources()) {
        teamResource.init(resourceType, clampToInt(world->getResourceAmountForTeam(resourceType, teamIndex)));
        teamResource.setBalance(clampToInt(world->getResourceBalanceForTeam(resourceType, teamIndex)));
        return &teamResource;
    }
    for (const Resource &resource : resources) {
        if (resource.getType() == resourceType) {
            return &resource;
        }
    }
    printResourceList("resource", resourceType, resources);
    return nullptr;
}

int Faction::getStore(const ResourceType *resourceType, bool localOnly) const {
    if (!localOnly && teamSharesResources()) {
        return clampToInt(world->getStoreAmountForTeam(resourceType, teamIndex));
    }
    // A type without a record counts as a store of 0.
    for (const Resource &resource : store) {
        if (resource.getType() == resourceType) {
            return resource.getAmount();
        }
    }
    printResourceList("store", resourceType, store);
    return 0;
}

void Faction::incResourceAmount(const ResourceType *resourceType, int amount) {
    Resource *resource = findOwnResource(resourceType);
    if (resource == nullptr) {
        return;
    }
    // The sum is taken in 64 bits first, so neither a large gain nor a large loss can overflow.
    // The result may be negative; applyCostsOnInterval relies on this to see that upkeep could not
    // be paid.
    resource->setAmount(clampToInt(static_cast<int64_t>(resource->getAmount()) + amount));
    // Static resources have no store limit, so they skip the capping below.
    if (resourceType->getClass() == rcStatic) {
        return;
    }
    if (teamSharesResources()) {
        const int64_t teamTotal = getResource(resourceType, false)->getAmount();
        const int64_t teamStore = getStore(resourceType, false);
        if (teamTotal > teamStore) {
            // This faction gives up the team's whole excess. Say it holds 80 and gains 50 while
            // the others hold 100: the team has 230, and with a team store of 200 its own amount
            // becomes 130 + 200 - 230 = 100.
            resource->setAmount(clampToInt(resource->getAmount() + teamStore - teamTotal));
        }
    } else if (resource->getAmount() > getStore(resourceType, true)) {
        resource->setAmount(getStore(resourceType, true));
    }
}

void Faction::setResourceBalance(const ResourceType *resourceType, int balance) {
    Resource *resource = findOwnResource(resourceType);
    if (resource != nullptr) {
        resource->setBalance(balance);
    }
}

void Faction::limitResourcesToStore() {
    const bool sharing = teamSharesResources();
    for (std::size_t i = 0; i < resources.size() && i < store.size(); ++i) {
        const ResourceType *resourceType = resources[i].getType();
        if (resourceType == nullptr || resourceType->getClass() == rcStatic) {
            continue;
        }
        // As in incResourceAmount, the excess comes out of this faction alone. The team totals are
        // read anew for each type: with 300 held against a store of 250, an own amount of 120
        // drops to 70.
        if (sharing) {
            const int64_t teamTotal = getResource(resourceType, false)->getAmount();
            const int64_t teamStore = getStore(resourceType, false);
            if (teamStore < teamTotal) {
                resources[i].setAmount(clampToInt(resources[i].getAmount() - (teamTotal - teamStore)));
            }
        } else if (store[i].getAmount() < resources[i].getAmount()) {
            resources[i].setAmount(store[i].getAmount());
        }
    }
}

// Amounts are added to the matching store records; a stored type the faction has no record for is
// ignored.
void Faction::addStore(const UnitType *unitType) {
    for (int i = 0; i < unitType->getStoredResourceCount(); ++i) {
        const Resource *stored = unitType->getStoredResource(i);
        for (Resource &entry : store) {
            if (entry.getType() == stored->getType()) {
                entry.setAmount(clampToInt(static_cast<int64_t>(entry.getAmount()) + stored->getAmount()));
            }
        }
    }
}

void Faction::removeStore(const UnitType *unitType) {
    for (int i = 0; i < unitType->getStoredResourceCount(); ++i) {
        const Resource *stored = unitType->getStoredResource(i);
        for (Resource &entry : store) {
            if (entry.getType() == stored->getType()) {
                entry.setAmount(clampToInt(static_cast<int64_t>(entry.getAmount()) - stored->getAmount()));
            }
        }
    }
    // Losing a store building can leave more held than fits, so the excess is dropped at once
    // instead of at the next gain.
    limitResourcesToStore();
}

// Worked out once per resource name and kept, since it walks the faction's unit types; a second
// call for the same name returns at once. A name never entered reads as false in the lookup below.
void Faction::updateUnitTypeWithResourceCostCache(const ResourceType *resourceType) {
    const std::string name = resourceType->getName(false);
    if (resourceTypeCostCache.count(name) != 0) {
        return;
    }
    bool costs = false;
    for (int i = 0; factionType != nullptr && !costs && i < factionType->getUnitTypeCount(); ++i) {
        costs = factionType->getUnitType(i)->getCost(resourceType) != nullptr;
    }
    resourceTypeCostCache[name] = costs;
}

bool Faction::hasUnitTypeWithResourceCostInCache(const ResourceType *resourceType) const {
    const auto found = resourceTypeCostCache.find(resourceType->getName(false));
    return found != resourceTypeCostCache.end() && found->second;
}

// ---- Costs ----

bool Faction::hasMorphSkip(const CommandType *commandType) const {
    if (commandType == nullptr || commandType->getClass() != ccMorph) {
        return false;
    }
    const MorphCommandType *morph = dynamic_cast<const MorphCommandType *>(commandType);
    return morph != nullptr && morph->getIgnoreResourceRequirements();
}

// The scarcest resource decides: with 250 gold and 30 wood against a cost of 100 gold and 20 wood,
// the quotients are 2 and 1, so the result is 1. Zero and negative costs are skipped, and with no
// positive cost at all the result is INT_MAX. Consumable costs count here although applyCosts does
// not charge them.
int Faction::getAmountOfProducible(const ProducibleType *producible, const CommandType *commandType) const {
    if (hasMorphSkip(commandType)) {
        return INT_MAX;
    }
    int smallest = INT_MAX;
    for (int i = 0; i < producible->getCostCount(); ++i) {
        const Resource *cost = producible->getCost(i);
        if (cost->getType() == nullptr || cost->getAmount() <= 0) {
            continue;
        }
        const Resource *held = getResource(cost->getType(), false);
        const int quotient = held != nullptr ? held->getAmount() / cost->getAmount() : 0;
        if (quotient < smallest) {
            smallest = quotient;
        }
        if (smallest <= 0) {
            break;
        }
    }
    return smallest;
}

bool Faction::checkCosts(const ProducibleType *producible, const CommandType *commandType) const {
    return hasMorphSkip(commandType) || getAmountOfProducible(producible, commandType) > 0;
}

namespace {

// Whether applyCosts charges the entry (and deApplyCosts gives it back).
bool isChargedCost(const Resource *cost) {
    // Consumables are left to applyCostsOnInterval, and negative static costs, which stand for
    // production, to applyStaticProduction.
    const ResourceClass resourceClass = cost->getType()->getClass();
    return resourceClass != rcConsumable && (resourceClass != rcStatic || cost->getAmount() > 0);
}

}  // namespace

// With sign -1 the costs are charged and with 1 given back. A negative cost therefore turns into a
// gain when charged: -5 with sign -1 adds 5. The pick test sees only entries with a type, so it
// may read the type's class without a null check.
template <typename Pick>
void Faction::changeByCosts(const ProducibleType *producible, int sign, Pick pick) {
    for (int i = 0; i < producible->getCostCount(); ++i) {
        const Resource *cost = producible->getCost(i);
        if (cost->getType() != nullptr && pick(cost)) {
            incResourceAmount(cost->getType(), clampToInt(static_cast<int64_t>(sign) * cost->getAmount()));
        }
    }
}

bool Faction::applyCosts(const ProducibleType *producible, const CommandType *commandType) {
    if (hasMorphSkip(commandType)) {
        return true;
    }
    // Nothing is charged when the costs cannot be met. Entries without a type are skipped by that
    // check, which is why the loop below looks for them separately.
    if (producible->getCostCount() > 0 && !checkCosts(producible, commandType)) {
        return false;
    }
    // Every entry is checked before any is charged, so an error leaves the
    // faction's resources as they were.
    for (int i = 0; i < producible->getCostCount(); ++i) {
        const Resource *cost = producible->getCost(i);
        if (cost->getType() == nullptr) {
            char text[1024];
            std::snprintf(text, sizeof(text), "cannot apply costs for p [%s] %d of %d costs resourcetype [%s] is null",
                          producible->getName(false).c_str(), i, producible->getCostCount(),
                          cost->getDescription(false).c_str());
            throw talvor_runtime_error(text);
        }
    }
    changeByCosts(producible, -1, isChargedCost);
    return true;
}

void Faction::deApplyCosts(const ProducibleType *producible, const CommandType *commandType) {
    if (!hasMorphSkip(commandType)) {
        changeByCosts(producible, 1, isChargedCost);
    }
}

void Faction::applyDiscount(const ProducibleType *producible, int discount) {
    for (int i = 0; i < producible->getCostCount(); ++i) {
        const Resource *cost = producible->getCost(i);
        if (cost->getType() != nullptr && isChargedCost(cost)) {
            // The discount is a percentage of each charged cost, paid back as resources.
            // Multiplying before dividing keeps the fraction until the end, where it is cut: 15 at
            // 50 percent gives 7.
            incResourceAmount(cost->getType(), clampToInt(static_cast<int64_t>(cost->getAmount()) * discount / 100));
        }
    }
}

void Faction::applyStaticCosts(const ProducibleType *producible, const CommandType *commandType) {
    if (hasMorphSkip(commandType)) {
        return;
    }
    // As in applyCosts, all entries are checked before the first charge, so the error leaves the
    // resources unchanged.
    for (int i = 0; i < producible->getCostCount(); ++i) {
        if (producible->getCost(i)->getType() == nullptr) {
            throw talvor_runtime_error("Zorvan::Game::Faction::applyStaticCosts rt == NULL for ProducibleType [" +
                                       producible->getName(false) + "] index: " + std::to_string(i));
        }
    }
    changeByCosts(producible, -1, [](const Resource *cost) {
        return cost->getType()->getClass() == rcStatic && cost->getAmount() > 0;
    });
}

void Faction::applyStaticProduction(const ProducibleType *producible, const CommandType *commandType) {
    if (!hasMorphSkip(commandType)) {
        // The picked costs are negative, so charging them adds to the resource: a static cost of
        // -10 raises the amount by 10.
        changeByCosts(producible, -1, [](const Resource *cost) {
            return cost->getType()->getClass() == rcStatic && cost->getAmount() < 0;
        });
    }
}

void Faction::deApplyStaticCosts(const ProducibleType *producible, const CommandType *commandType) {
    if (!hasMorphSkip(commandType)) {
        changeByCosts(producible, 1, [](const Resource *cost) {
            return cost->getType()->getClass() == rcStatic && cost->getAmount() > 0;
        });
    }
}

void Faction::deApplyStaticConsumption(const ProducibleType *producible, const CommandType *commandType) {
    if (!hasMorphSkip(commandType)) {
        changeByCosts(producible, 1, [](const Resource *cost) {
            // The sign of the cost is not tested: a positive static cost is handed back and a
            // negative one, a former gain, is taken away again, provided the type has its cost
            // recouped.
            return cost->getType()->getClass() == rcStatic && cost->getType()->getRecoupCost();
        });
    }
}

// Settles one round of upkeep for one consumable. Operative units that cost it and those that
// yield it are summed first: two costing 3 and one with a cost of -4 change the amount by -2.
// Returns whether the local player should be warned of a coming shortage.
bool Faction::applyCostsOnInterval(const ResourceType *consumable) {
    int64_t sum = 0;
    bool contributed = false;
    consumers.clear();
    for (Unit *unit : units) {
        if (!unit->isOperative()) {
            continue;
        }
        const UnitType *type = unit->getType();
        for (int i = 0; i < type->getCostCount(); ++i) {
            const Resource *cost = type->getCost(i);
            if (cost->getType() != consumable || cost->getAmount() == 0) {
                continue;
            }
            // Set even if the sum ends at 0, since a balanced round still needs the checks below.
            contributed = true;
            sum -= cost->getAmount();
            if (cost->getAmount() > 0) {
                consumers.push_back(unit);
            }
        }
    }
    if (!contributed) {
        return false;
    }
    incResourceAmount(consumable, clampToInt(sum));
    bool warn = false;
    const Resource *held = getResource(consumable, false);
    // Warns when five more rounds at the present balance would bring the amount below 0: with a
    // balance of -3, an amount of 10 gives -5 and warns, an amount of 15 gives 0 and does not. An
    // amount already below 0 goes to starvation instead.
    if (held != nullptr && static_cast<int64_t>(held->getBalance()) * 5 + held->getAmount() < 0 &&
        held->getAmount() >= 0) {
        const Game *game = Game::getInstance();
        const bool sharing = game != nullptr && (game->isFlagType1Set(Game::flagTeamResourceSharing) ||
                                                 game->isFlagType1Set(Game::flagTeamUnitSharing));
        const Faction *local = world != nullptr && world->getThisFactionIndex() >= 0 &&
                                       world->getThisFactionIndex() < world->getFactionCount()
                                   ? world->getFaction(world->getThisFactionIndex())
                                   : nullptr;
        // Only the local player's own faction is warned about, or one on the same team if
        // resources or units are shared.
        warn = local == this || (local != nullptr && local->getTeam() == teamIndex && sharing);
    }
    held = getResource(consumable, false);
    // With sharing on this is the team's total, so a faction short by itself does not starve while
    // the team can cover it. The own amount is set back to 0 before the consumers are hurt, so the
    // debt is not carried into the next round.
    if (held != nullptr && held->getAmount() < 0) {
        Resource *own = findOwnResource(consumable);
        if (own != nullptr) {
            own->setAmount(0);
        }
        starveConsumers();
    }
    return warn;
}

void Faction::starveConsumers() {
    for (Unit *unit : consumers) {
        // The switch is read for each unit: a script may turn it while the
        // consumers are handled.
        if (scriptManager != nullptr && !scriptManager->getConsumeEnabled(index)) {
            continue;
        }
        // Each starving round takes a third of the unit's maximum hit points, upgrades included,
        // in whole numbers: 100 loses 33. When decHp returns true the death is recorded as
        // starvation.
        if (unit->decHp(unit->getType()->getTotalMaxHp(unit->getTotalUpgrade()) / 3)) {
            unit->recordDeath(Unit::causeStarvation);
        } else {
            unit->playDieSound();
        }
    }
    consumers.clear();
}

// ---- Requirements ----

bool Faction::reqsOk(const RequirableType *requirableType) const {
    if (requirableType == nullptr || !requirementsMet(*requirableType, units, upgradeManager)) {
        return false;
    }
    const UnitType *unitType = dynamic_cast<const UnitType *>(requirableType);
    if (unitType != nullptr) {
        if (unitType->getMaxUnitCount() > 0 && countUnitsOfType(unitType) >= unitType->getMaxUnitCount()) {
            return false;
        }
        if (lockedUnitList.count(unitType) != 0) {
            return false;
        }
    }
    return true;
}

// Unlike the overload above, null is an error here. The product's requirements are checked as well
// as the command's own, so a unit limit or lock on the product blocks the order too.
bool Faction::reqsOk(const CommandType *commandType) const {
    if (commandType == nullptr) {
        throw talvor_runtime_error("In [Faction::reqsOk] ct == NULL");
    }
    const ProducibleType *produced = commandType->getProducedType();
    if (produced != nullptr && !reqsOk(static_cast<const RequirableType *>(produced))) {
        return false;
    }
    if (commandType->getClass() == ccUpgrade) {
        const UpgradeCommandType *upgrade = static_cast<const UpgradeCommandType *>(commandType);
        // An upgrade still in progress refuses the order just as a finished one does, so the same
        // upgrade cannot be ordered twice.
        if (upgradeManager.isUpgradingOrUpgraded(upgrade->getProducedUpgrade())) {
            return false;
        }
    }
    // A command type is never a unit type, so the unit type's limits above
    // do not apply to it; the cast that looks for them cost more than the
    // rest of checking an order.
    return requirementsMet(*commandType, units, upgradeManager);
}

// ---- Upgrades ----

void Faction::startUpgrade(const UpgradeType *upgradeType) { upgradeManager.startUpgrade(upgradeType, index); }

void Faction::cancelUpgrade(const UpgradeType *upgradeType) { upgradeManager.cancelUpgrade(upgradeType); }

void Faction::finishUpgrade(const UpgradeType *upgradeType) {
    upgradeManager.finishUpgrade(upgradeType);
    Game *game = Game::getInstance();
    // The console line appears only when this is the local player's faction; the index is checked
    // against the faction count before it is used. The units below get the upgrade in either case.
    if (world != nullptr && game != nullptr && world->getThisFactionIndex() >= 0 &&
        world->getThisFactionIndex() < world->getFactionCount() &&
        world->getFaction(world->getThisFactionIndex())->getIndex() == index) {
        game->addConsoleLangLineWithSuffix("UpgradeFinished", ": " + upgradeType->getName(true));
    }
    for (Unit *unit : units) {
        unit->applyUpgrade(upgradeType);
    }
}

}}  // namespace Zorvan::Game
