#include "world/world.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>

#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/surface_cell.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

World::World() : mutexFactionNextUnitId(new Shared::Platform::Mutex(CODE_AT_LINE)) {
    // Tools and tests make worlds before (or without) the game's settings:
    // the settings are read only when they exist, with the shipped defaults.
    const Config *config = Config::findInstance();
    if (config != nullptr) {
        unitParticlesEnabled = config->getBool("UnitParticles", "true");
        fogOfWarSmoothing = config->getBool("FogOfWarSmoothing", "true");
        fogOfWarSmoothingFrameSkip = config->getInt("FogOfWarSmoothingFrameSkip", "3");
    }
    unitSettings.unitParticles = unitParticlesEnabled;
}

World::~World() { cleanup(); }

void World::endFactions() {
    // Units point at the map, at each other and at their factions: every
    // faction is ended (its worker stopped, its units freed) before any
    // faction is destroyed, and a unit leaving takes its fog-of-war skill
    // with it.
    for (auto &faction : factions) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            removeFogOfWarSkillUnit(faction->getUnit(i));
        }
        faction->end();
    }
    // Destroyed factions tell the index nothing more.
    for (auto &faction : factions) {
        faction->setUnitIdIndex(nullptr);
    }
    unitIdIndex.clear();
    factions.clear();
}

Shared::Util::Checksum World::loadTileset(const std::vector<std::string> &folders, const std::string &name,
                                          Shared::Util::Checksum *checksum, LoadedFileList &loadedFiles) {
    Shared::Util::Checksum result = tileset.loadTileset(folders, name, checksum, loadedFiles);
    timeFlow.init(&tileset);
    airHeight = tileset.getAirHeight();
    return result;
}

Shared::Util::Checksum World::loadTech(const std::vector<std::string> &folders, const std::string &name,
                                       const std::set<std::string> &factionNames, Shared::Util::Checksum *checksum,
                                       LoadedFileList &loadedFiles, bool validationMode) {
    // The content tools load several trees into one world in turn; the
    // factions refer into the tree, so a loaded tree only goes with them.
    if (!factions.empty()) {
        throw talvor_runtime_error("A tech tree cannot be loaded while the factions of a match use the loaded one");
    }
    std::unique_ptr<TechTree> newTree(new TechTree(TechTree::SearchPaths(folders)));
    Shared::Util::Checksum result = newTree->loadByName(name, factionNames, checksum, loadedFiles, validationMode);
    if (newTree->getName(false).empty()) {
        std::printf(">>> techtree [%s] path not found.\n", name.c_str());
    }
    ownedTechTree = std::move(newTree);
    techTree = ownedTechTree.get();
    forgetConsumableCosts();
    return result;
}

Shared::Util::Checksum World::loadMap(const std::string &path, Shared::Util::Checksum *checksum) {
    if (checksum != nullptr) {
        checksum->addFile(path);
    }
    forgetMapCaches();
    return map.load(path, techTree, &tileset);
}

Shared::Util::Checksum World::loadScenario(const std::string &path, Shared::Util::Checksum *checksum,
                                           bool resetCurrentScenario, const Shared::Xml::XmlNode *savedGameNode) {
    if (checksum != nullptr) {
        checksum->addFile(path);
    }
    if (resetCurrentScenario) {
        scenario.~Scenario();
        new (&scenario) Scenario();
        if (scriptManager != nullptr && game != nullptr) {
            scriptManager->init(this, game->getGameCamera(), savedGameNode);
        }
    }
    return scenario.load(path);
}

void World::end() {
    endFactions();
    fogOfWarOverride = false;
    fogOfWarSkillTypeValue = -1;
    endMap();
}

void World::endScenario() {
    // The kept units still hold the surface cells they explored on this
    // map; the next map load frees those cells.
    forgetExploredCellsOfAllUnits();
    fogOfWarOverride = false;
    fogOfWarSkillTypeValue = -1;
    endMap();
}

void World::endMap() {
    forgetMapCaches();
    map.end();
}

void World::forgetMapCaches() {
    // The cached sight circles and range cells point into the map's cells,
    // the animated objects' list and the fog blend were worked out for it.
    exploredCellsCache.clear(true);
    unitUpdater.clearRangeCellsCache();
    animatedObjectCells.clear();
    animatedObjectCellsCached = false;
    fowAlphaCacheValid = false;
    fowAlphaCacheFogOfWar = false;
}

void World::forgetExploredCellsOfAllUnits() {
    for (const auto &faction : factions) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            faction->getUnit(i)->forgetExploredCells();
        }
    }
}

void World::cleanup() {
    forgetMapCaches();
    endFactions();
    // After the factions: their units and unit types refer into the tree.
    if (techTree == ownedTechTree.get()) {
        techTree = nullptr;
    }
    ownedTechTree.reset();
    forgetConsumableCosts();
}

void World::resetTileset() {
    tileset.~Tileset();
    new (&tileset) Tileset();
}

void World::setQueuedScenario(const std::string &name, bool keepFactions) {
    queuedScenarioName = name;
    queuedScenarioKeepFactions = keepFactions;
}

Faction *World::addFaction() {
    factions.emplace_back(new Faction());
    factions.back()->setUnitIdIndex(&unitIdIndex);
    return factions.back().get();
}

Faction *World::getFaction(int index) const {
    return index >= 0 && index < getFactionCount() ? factions[index].get() : nullptr;
}

const UnitType *World::findUnitTypeById(const FactionType *factionType, int id) {
    if (factionType == nullptr) {
        throw talvor_runtime_error("factionType == NULL");
    }
    return factionType->findUnitTypeById(id);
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

Unit *World::findUnitById(int id) const { return unitIdIndex.find(id); }

void World::checkFactionIndex(int factionIndex, const char *operation) const {
    if (factionIndex < 0 || factionIndex >= getFactionCount()) {
        throw talvor_runtime_error(std::string(operation) + ": faction index " + std::to_string(factionIndex) +
                                   " is outside the " + std::to_string(getFactionCount()) + " factions");
    }
}

void World::checkTeamIndex(int teamIndex, const char *operation) {
    if (teamIndex < 0 || teamIndex > Faction::observerTeam) {
        throw talvor_runtime_error(std::string(operation) + ": team index " + std::to_string(teamIndex) +
                                   " is outside 0.." + std::to_string(Faction::observerTeam));
    }
}

void World::setFactionTeam(Faction *faction, int team) {
    if (faction == nullptr) {
        throw talvor_runtime_error("faction == NULL");
    }
    checkTeamIndex(team, "setFactionTeam");
    faction->setTeam(team);
    stats.setTeam(faction->getIndex(), team);
    refreshTeamKeyedState();
}

void World::refreshTeamKeyedState() {
    // The presence slots are written as units enter cells: a unit that stood
    // still through its faction's change would keep its old team's slot, and
    // the range searches that trust the slots would take its new allies for
    // enemies and its old ones for friends.
    map.refreshPresenceSlots();
    if (thisTeamIndex >= 0 && thisFactionIndex >= 0 && thisFactionIndex < getFactionCount()) {
        thisTeamIndex = factions[thisFactionIndex]->getTeam();
    }
}

Shared::Util::RandomGen *World::getRandom() {
    checkMainThreadForRandom();
    return &random;
}

void World::checkMainThreadForRandom() const {
    if (!Shared::Platform::isMainThread()) {
        throw talvor_runtime_error("#1 Invalid access to World random from outside main thread current id = " +
                                   std::to_string(Shared::Platform::currentThreadId()) +
                                   " main = " + std::to_string(Shared::Platform::getMainThreadId()));
    }
}

const GameSettings *World::getGameSettings() const { return game != nullptr ? game->getGameSettings() : nullptr; }

void World::initTeamResource(const ResourceType *resourceType, int teamIndex, int amount) {
    if (resourceType == nullptr) {
        return;
    }
    checkTeamIndex(teamIndex, "initTeamResource");
    teamResources[teamIndex][resourceType->getName(false)].init(resourceType, amount);
}

const Resource *World::getResourceForTeam(const ResourceType *resourceType, int teamIndex) {
    if (resourceType == nullptr) {
        return nullptr;
    }
    checkTeamIndex(teamIndex, "getResourceForTeam");
    Resource &pooled = teamResources[teamIndex][resourceType->getName(false)];
    pooled.init(resourceType, 0);
    pooled.setBalance(0);
    int64_t amount = 0;
    int64_t balance = 0;
    for (const auto &faction : factions) {
        if (faction->getTeam() != teamIndex) {
            continue;
        }
        const Resource *own = faction->getResource(resourceType, true);
        if (own != nullptr && own->getType() != nullptr) {
            amount += own->getAmount();
            balance += own->getBalance();
        }
    }
    // Eight factions' amounts can pass the 32-bit range; the pool saturates
    // the same way on every peer.
    pooled.setAmount(static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, amount))));
    pooled.setBalance(static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, balance))));
    return &pooled;
}

int64_t World::getResourceAmountForTeam(const ResourceType *resourceType, int teamIndex) const {
    checkTeamIndex(teamIndex, "getResourceAmountForTeam");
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
    checkTeamIndex(teamIndex, "getResourceBalanceForTeam");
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
    checkTeamIndex(teamIndex, "getStoreAmountForTeam");
    int64_t total = 0;
    for (const auto &faction : factions) {
        if (faction->getTeam() == teamIndex) {
            total += faction->getStore(resourceType, true);
        }
    }
    return total;
}

}}  // namespace Zorvan::Game
