#include "ai/path_finder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/common/file_utils.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/field.h"
#include "types/skill_class.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The neighbour order of one expansion, drawn 1 to 4: x offsets (outer) and
// y offsets (inner).
const int expansionOrder[4][2][3] = {
    {{1, 0, -1}, {1, 0, -1}},
    {{-1, 0, 1}, {-1, 0, 1}},
    {{-1, 0, 1}, {1, 0, -1}},
    {{1, 0, -1}, {-1, 0, 1}},
};

// Searches of at least this many passes may load up to longPathCellCount
// cells into the unit's path.
const uint32_t longSearchPasses = 25;
const std::size_t longPathCellCount = UnitPathBasic::maxKeptCells;
// The square around the goal that the nearest free position is looked for in.
const int nearestFreeRadius = 10;
// Beyond this block count a stuck unit is answered at once whatever its goal.
const int hopelessBlockCount = 500;

float distance(const Vec2i &a, const Vec2i &b) { return Map::cellDistance(a, b); }

// The integer part of value x 10^6 (64 bits), back to six decimals.
float truncateToSixDecimals(float value) {
    const int64_t scaled = static_cast<int64_t>(static_cast<double>(value) * 1000000.0);
    return static_cast<float>(static_cast<double>(scaled) / 1000000.0);
}

// A caught failure: written to the error log, then raised as the program's
// own error with the same text.
void logCaught(const char *function, int line, const char *what) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n",
                                 extractFileNameFromPath(__FILE__).c_str(), function, line, what);
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n",
                                 extractFileNameFromPath(__FILE__).c_str(), function, line);
    }
}

template <typename Action>
auto rethrowAsOwnError(const char *function, int line, Action action) -> decltype(action()) {
    try {
        return action();
    } catch (const talvor_runtime_error &error) {
        logCaught(function, line, error.what());
        throw;
    } catch (const std::exception &error) {
        logCaught(function, line, error.what());
        throw talvor_runtime_error(error.what());
    } catch (...) {
        char text[512];
        std::snprintf(text, sizeof(text), "In [%s::%s %d] UNKNOWN error\n",
                      extractFileNameFromPath(__FILE__).c_str(), function, line);
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "%s", text);
        }
        throw talvor_runtime_error(text);
    }
}

// Sets the unit's bail-out flag for the life of the guard: the flag never
// stays set behind a search that failed.
class BailOutFlag {
public:
    explicit BailOutFlag(Unit *unit) : unit(unit) { unit->setInBailOutAttempt(true); }
    ~BailOutFlag() { unit->setInBailOutAttempt(false); }
    BailOutFlag(const BailOutFlag &) = delete;
    BailOutFlag &operator=(const BailOutFlag &) = delete;

private:
    Unit *unit;
};

// Empties a faction's search lists when a search ends, also by an error.
class SearchScope {
public:
    explicit SearchScope(PathFinder::FactionState &faction) : faction(faction) { faction.startSearch(); }
    ~SearchScope() { faction.endSearch(); }
    SearchScope(const SearchScope &) = delete;
    SearchScope &operator=(const SearchScope &) = delete;

private:
    PathFinder::FactionState &faction;
};

UnitPathBasic *basicPathOf(const Unit *unit) {
    UnitPathBasic *path = dynamic_cast<UnitPathBasic *>(unit->getPath());
    if (path == nullptr) {
        throw talvor_runtime_error("unsupported or missing path finder detected!");
    }
    return path;
}

bool mayKeepCell(std::size_t index, std::size_t refreshCount, bool longPath) {
    return index < refreshCount || (longPath && index < longPathCellCount);
}

bool mayBlockForHarvest(const Unit *unit) {
    // The harvest test reads the bad-harvest records of the unit and of its
    // peers, which the main thread's updates change before the unit's turn.
    const Command *command = unit->getCurrCommand();
    return command != nullptr && command->getCommandType() != nullptr &&
           command->getCommandType()->getClass() == ccHarvest;
}

// What the step tests of a search read of a cell's occupants, four bits a
// field (the rest they read, a solid object and what the team sees and has
// seen, the area digest takes from the map's planes): whether a unit stands
// there, whether its dead count is 0, whether it moves (Map::occupantStateOf)
// and whether it is the searcher. The units of a cell by field and their
// states, as the map's column copies keep them.
uint32_t occupantsState(const Unit *const *units, const unsigned char *states, const Unit *searcher) {
    static_assert(Map::occupantPresent == 1 && Map::occupantNotDead == 2 && Map::occupantMoves == 4,
                  "the searcher's bit above the map's three");
    uint32_t state = 0;
    for (int field = 0; field < fieldCount; ++field) {
        const uint32_t code = states[field] | (units[field] != nullptr && units[field] == searcher ? 8u : 0u);
        state = state << 4 | code;
    }
    return state;
}

// A cell of an area digest's occupied list: its column in the high half,
// its row in the low one, so that the occupants' digest finds the cell's
// column copies without a division.
std::size_t packedCell(int x, int y) {
    return static_cast<std::size_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
}
int packedCellX(std::size_t cell) { return static_cast<int>(cell >> 32); }
int packedCellY(std::size_t cell) { return static_cast<int>(cell & 0xffffffffu); }

// The occupied cells of an area digest, per thread (every faction's
// worker digests areas at the same time); it keeps its room.
std::vector<std::size_t> &occupiedScratch() {
    thread_local std::vector<std::size_t> occupied;
    occupied.clear();
    return occupied;
}

// Up to eight flag bytes of a plane from index on, as one word (none of a
// missing plane).
template <typename Flag>
uint64_t eightFlags(const Flag *plane, std::size_t index, std::size_t count) {
    static_assert(sizeof(Flag) == 1, "a plane holds a byte a flag");
    uint64_t word = 0;
    if (plane == nullptr) {
        return word;
    }
    // A whole word is one load; a copy of another size is not.
    if (count == sizeof(word)) {
        std::memcpy(&word, plane + index, sizeof(word));
    } else {
        std::memcpy(&word, plane + index, count);
    }
    return word;
}

uint64_t mixDigest(uint64_t digest, uint64_t value) {
    digest = (digest ^ value) * 0x9E3779B97F4A7C15ull;
    return digest ^ (digest >> 29);
}

// A digest of a stream of words and flag bytes (each 0 or 1) in four lanes
// mixed in turn, which the processor mixes side by side. Eight flag bytes
// pack to one byte; eight of those make a word.
class DigestLanes {
public:
    explicit DigestLanes(uint64_t seed) : first(seed), second(seed + 1), third(seed + 2), fourth(seed + 3) {}
    // The lanes take turns by moving up, so that they stay in registers.
    void addWord(uint64_t value) {
        const uint64_t mixed = mixDigest(first, value);
        first = second;
        second = third;
        third = fourth;
        fourth = mixed;
    }
    void addFlags(uint64_t eightFlagBytes) {
        // Bit 0 of each byte gathered into the top byte.
        const uint64_t packed = ((eightFlagBytes & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
        pending = pending << 8 | packed;
        if (++pendingBytes == 8) {
            addWord(pending);
            pending = 0;
            pendingBytes = 0;
        }
    }
    uint64_t digest() {
        if (pendingBytes != 0) {
            addWord(pending);
        }
        return mixDigest(mixDigest(mixDigest(mixDigest(0, first), second), third), fourth);
    }

private:
    uint64_t first;
    uint64_t second;
    uint64_t third;
    uint64_t fourth;
    uint64_t pending = 0;
    int pendingBytes = 0;
};

int linkIndexOf(const XmlNode *node, const char *name, int factionIndex, std::size_t nodeIndex) {
    const int index = node->getAttribute(name)->getIntValue();
    if (index >= PathFinder::pathFindNodesAbsoluteMax) {
        throw talvor_runtime_error("Saved path finder node " + std::to_string(nodeIndex) + " of faction " +
                                   std::to_string(factionIndex) + " links " + name + " = " + std::to_string(index) +
                                   ", beyond the pool of " + std::to_string(PathFinder::pathFindNodesAbsoluteMax) +
                                   " nodes");
    }
    return index < 0 ? -1 : index;
}

}  // namespace

// --- Faction state ---

PathFinder::FactionState::FactionState() : openPosList(pathFindNodesAbsoluteMax) {}

PathFinder::Node *PathFinder::FactionState::newNode(int maxNodeCount) {
    if (nodePoolCount >= static_cast<int>(nodePool.size()) || nodePoolCount >= maxNodeCount) {
        return nullptr;
    }
    Node *node = &nodePool[nodePoolCount++];
    *node = Node();
    return node;
}

void PathFinder::FactionState::startSearch() {
    nodePoolCount = 0;
    endSearch();
}

void PathFinder::FactionState::endSearch() {
    openNodesList.clear();
    openPosList.clear();
    closedNodeCount = 0;
    nearestClosedNode = nullptr;
}

void PathFinder::FactionState::closeNode(Node *node) {
    // The first node of the lowest heuristic: a later one of equal heuristic
    // does not replace it.
    if (nearestClosedNode == nullptr || node->heuristic < nearestClosedNode->heuristic) {
        nearestClosedNode = node;
    }
    ++closedNodeCount;
}

int PathFinder::FactionState::indexOf(const Node *node) const {
    if (node == nullptr || nodePool.empty() || node < nodePool.data() || node >= nodePool.data() + nodePool.size()) {
        return -1;
    }
    return static_cast<int>(node - nodePool.data());
}

// --- Life cycle and precache ---

PathFinder::PathFinder() : factions(factionStateCount) {}

void PathFinder::init(const Map *map) {
    for (FactionState &faction : factions) {
        faction.nodePool.assign(pathFindNodesAbsoluteMax, Node());
        faction.openNodesList.reserve(pathFindNodesAbsoluteMax);
        faction.useMaxNodeCount = pathFindNodesMax;
    }
    this->map = map;
}

const PathFinder::FactionState &PathFinder::getFactionState(int factionIndex) const {
    if (factionIndex < 0 || factionIndex >= factionStateCount) {
        throw talvor_runtime_error("Invalid faction index " + std::to_string(factionIndex) +
                                   " for the path finder, which keeps factions 0 to " +
                                   std::to_string(factionStateCount - 1));
    }
    return factions[factionIndex];
}

PathFinder::FactionState &PathFinder::factionStateOf(const Unit *unit) {
    return const_cast<FactionState &>(getFactionState(unit->getFactionIndex()));
}

void PathFinder::invalidateUnitPrecache(const Unit *unit) {
    if (unit == nullptr || unit->getFactionIndex() < 0 || unit->getFactionIndex() >= factionStateCount) {
        return;
    }
    FactionState &faction = factions[unit->getFactionIndex()];
    faction.precachedTravelState[unit->getId()] = tsImpossible;
    faction.precachedPath[unit->getId()].clear();
}

void PathFinder::eraseUnitPrecache(const Unit *unit) {
    if (unit == nullptr || unit->getFactionIndex() < 0 || unit->getFactionIndex() >= factionStateCount) {
        return;
    }
    FactionState &faction = factions[unit->getFactionIndex()];
    faction.precachedTravelState.erase(unit->getId());
    faction.precachedPath.erase(unit->getId());
    faction.precachedSearch.erase(unit->getId());
}

void PathFinder::clearAllUnitPrecaches() {
    for (FactionState &faction : factions) {
        faction.precachedTravelState.clear();
        faction.precachedPath.clear();
        faction.precachedSearch.clear();
    }
}

// --- One step ---

TravelState PathFinder::findPath(Unit *unit, const Vec2i &finalPos, bool *wasStuck, int frameIndex) {
    if (map == nullptr) {
        throw talvor_runtime_error("map == NULL");
    }
    return rethrowAsOwnError("Zorvan::Game::PathFinder::findPath", __LINE__,
                             [&] { return findPathStep(unit, finalPos, wasStuck, frameIndex); });
}

TravelState PathFinder::findPathStep(Unit *unit, const Vec2i &finalPos, bool *wasStuck, int frameIndex) {
    const bool mainThread = frameIndex < 0;
    FactionState &faction = factionStateOf(unit);
    // A worker changes nothing of the unit: what it prepares is only taken
    // where the main thread would have decided the same.
    if (mainThread) {
        unit->setCurrentPathFinderDesiredFinalPos(finalPos);
    } else {
        invalidateUnitPrecache(unit);
    }
    if (!unit->getFaction()->canUnitsPathfind()) {
        return tsBlocked;
    }
    unit->getFaction()->addUnitToPathfindingList(unit->getId());

    const Vec2i unitPos = unit->getPos();
    if (unitPos == finalPos) {
        if (mainThread) {
            unit->setCurrSkill(scStop);
        }
        return tsArrived;
    }

    // The cells left from the last search come first.
    UnitPathBasic *path = basicPathOf(unit);
    if (!path->isEmpty()) {
        const Vec2i front = path->pop(mainThread);
        if (map->canMove(unit, unitPos, front)) {
            if (mainThread) {
                unit->setTargetPos(front);
            }
            return tsMoving;
        }
    }

    // A unit that got stuck on the way to this goal lately is not searched
    // for again until its tolerance runs out.
    if (path->isStuck() && (unit->getLastStuckPos() == finalPos || path->getBlockCount() > hopelessBlockCount) &&
        unit->isLastStuckFrameRecent(!mainThread)) {
        return tsBlocked;
    }

    const int maxNodeCount = unit->getUsePathfinderExtendedMaxNodes() ? pathFindNodesAbsoluteMax : -1;
    TravelState ts = aStar(unit, finalPos, false, frameIndex, maxNodeCount);
    if (ts == tsMoving) {
        return stepOntoFoundPath(unit, path, faction, frameIndex);
    }
    // The way out changes the unit's stuck record: the main thread tries it.
    if (mainThread && !unit->getInBailOutAttempt() && path->isStuck()) {
        ts = bailOut(unit, finalPos, wasStuck, frameIndex);
        // The next call takes the first cell of the new path.
        if (ts == tsMoving) {
            return ts;
        }
    }
    if (mainThread) {
        unit->setCurrSkill(scStop);
    }
    return tsBlocked;
}

TravelState PathFinder::stepOntoFoundPath(Unit *unit, UnitPathBasic *path, FactionState &faction, int frameIndex) {
    const bool mainThread = frameIndex < 0;
    Vec2i next;
    if (mainThread) {
        next = path->pop(true);
    } else {
        const FactionState::Cells &cells = faction.precachedPath[unit->getId()];
        if (cells.empty()) {
            throw talvor_runtime_error("factions[unit->getFactionIndex()].precachedPath[unit->getId()].size() <= 0!");
        }
        next = cells.front();
    }
    if (!map->canMove(unit, unit->getPos(), next)) {
        if (mainThread) {
            unit->setCurrSkill(scStop);
        }
        return tsBlocked;
    }
    if (mainThread) {
        unit->setTargetPos(next);
    }
    return tsMoving;
}

TravelState PathFinder::bailOut(Unit *unit, const Vec2i &finalPos, bool *wasStuck, int frameIndex) {
    if (wasStuck != nullptr) {
        *wasStuck = true;
    }
    TravelState ts = tsBlocked;
    {
        BailOutFlag flag(unit);
        const Vec2i unitPos = unit->getPos();
        int refusedNeighbours = 0;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                if ((i != 0 || j != 0) && !map->canMoveForTeam(unit, unitPos, unitPos + Vec2i(i, j))) {
                    ++refusedNeighbours;
                }
            }
        }
        if (refusedNeighbours < 8) {
            // Both scan directions are drawn so that stuck units do not all
            // crowd toward the same corner.
            const int tryRadius = factionStateOf(unit).random.randRange(1, 2);
            const int first = tryRadius == 2 ? -bailOutRadius : bailOutRadius;
            const int step = tryRadius == 2 ? 1 : -1;
            for (int i = first; ts == tsBlocked && i != first + step * (2 * bailOutRadius + 1); i += step) {
                for (int j = first; ts == tsBlocked && j != first + step * (2 * bailOutRadius + 1); j += step) {
                    const Vec2i newFinalPos = finalPos + Vec2i(i, j);
                    if (map->canMove(unit, unitPos, newFinalPos)) {
                        ts = aStar(unit, newFinalPos, true, frameIndex, bailOutNodeLimit);
                    }
                }
            }
        }
    }
    if (ts == tsBlocked) {
        unit->setLastStuckFrameToCurrentFrame();
        unit->setLastStuckPos(finalPos);
    }
    return ts;
}

// --- The search ---

TravelState PathFinder::aStar(Unit *unit, const Vec2i &target, bool inBailOut, int frameIndex, int maxNodeCount,
                              uint32_t *searchLoopCount) {
    if (map == nullptr) {
        throw talvor_runtime_error("map == NULL");
    }
    return rethrowAsOwnError("Zorvan::Game::PathFinder::aStar", __LINE__, [&] {
        return aStarSearch(unit, target, inBailOut, frameIndex, maxNodeCount, searchLoopCount);
    });
}

TravelState PathFinder::aStarSearch(Unit *unit, const Vec2i &target, bool inBailOut, int frameIndex,
                                    int maxNodeCount, uint32_t *searchLoopCount) {
    const bool mainThread = frameIndex < 0;
    FactionState &faction = factionStateOf(unit);
    UnitPathBasic *path = basicPathOf(unit);
    if (maxNodeCount < 0) {
        maxNodeCount = faction.useMaxNodeCount;
    }
    // After several cut searches in a row the limit falls; a smaller one (a
    // bail-out's) stays as it is.
    if (maxNodeCount >= 1 && unit->getPathfindFailedConsecutiveFrameCount() >= cutSearchesBeforeLowerLimit) {
        maxNodeCount = std::min(maxNodeCount, cutSearchNodeLimit);
    }
    SearchScope scope(faction);

    if (mainThread) {
        TravelState precached = tsImpossible;
        if (takePrecachedResult(unit, target, inBailOut, maxNodeCount, path, faction, precached)) {
            return precached;
        }
    } else {
        invalidateUnitPrecache(unit);
        if (mayBlockForHarvest(unit)) {
            return tsBlocked;
        }
        if (faction.workerFrame != frameIndex) {
            faction.workerFrame = frameIndex;
            faction.workerRandom.setLastNumber(faction.random.getLastNumber());
        }
    }
    Shared::Util::RandomGen &random = mainThread ? faction.random : faction.workerRandom;
    const int32_t randomBefore = random.getLastNumber();
    const uint32_t failedCountBefore = unit->getPathfindFailedConsecutiveFrameCount();

    Search search;
    search.maxNodeCount = maxNodeCount;
    search.finalPos = computeNearestFreePos(unit, target, &search.goalReadRadius);
    faction.useMaxNodeCount = pathFindNodesMax;

    const Vec2i unitPos = unit->getPos();
    search.firstNode = faction.newNode(maxNodeCount);
    if (search.firstNode == nullptr) {
        throw talvor_runtime_error("firstNode == NULL");
    }
    search.firstNode->pos = unitPos;
    search.firstNode->heuristic = distance(unitPos, search.finalPos);
    search.firstNode->exploredCell = true;
    faction.openNodesList.push(search.firstNode->heuristic, search.firstNode);
    faction.openPosList.insert(unitPos);

    // Made once the search starts: what the step tests ask of the unit.
    const Map::Stepper stepper(unit);
    if (!inBailOut && unitPos != search.finalPos && isStartOrGoalWalledIn(stepper, search.finalPos)) {
        search.nodeLimitReached = true;
        search.pathFound = false;
    }
    if (!search.nodeLimitReached) {
        doAStarPathSearch(search, stepper, faction, random);
        if (searchLoopCount != nullptr) {
            *searchLoopCount = search.whileLoopCount;
        }
        search.failedCountSet = true;
        search.failedCountAfter = search.nodeLimitReached ? failedCountBefore + 1 : 0;
        if (mainThread) {
            unit->setPathfindFailedConsecutiveFrameCount(search.failedCountAfter);
        }
    }

    // A cut search heads for the expanded node nearest the goal.
    if (search.nodeLimitReached && faction.closedNodeCount > 0 && search.lastNode != nullptr &&
        search.lastNode->heuristic > truncateToSixDecimals(faction.nearestClosedNode->heuristic)) {
        search.lastNode = faction.nearestClosedNode;
    }

    TravelState ts = tsBlocked;
    if (search.pathFound && search.lastNode != nullptr && search.lastNode != search.firstNode) {
        storeFoundPath(search, unit, path, faction, frameIndex);
        ts = tsMoving;
    } else if (mainThread) {
        unit->setUsePathfinderExtendedMaxNodes(false);
        path->incBlockCount();
    }
    if (!mainThread) {
        faction.precachedTravelState[unit->getId()] = ts;
        recordPrecachedSearch(search, unit, target, inBailOut, failedCountBefore, randomBefore, faction);
    }
    return ts;
}

bool PathFinder::takePrecachedResult(Unit *unit, const Vec2i &target, bool inBailOut, int maxNodeCount,
                                     UnitPathBasic *path, FactionState &faction, TravelState &result) {
    const auto state = faction.precachedTravelState.find(unit->getId());
    if (state == faction.precachedTravelState.end()) {
        return false;
    }
    const TravelState precached = state->second;
    const auto record = faction.precachedSearch.find(unit->getId());
    if ((precached != tsMoving && precached != tsBlocked) || record == faction.precachedSearch.end() ||
        !precacheAnswers(unit, target, inBailOut, maxNodeCount, faction, record->second)) {
        invalidateUnitPrecache(unit);
        return false;
    }
    // The worker's search is the main thread's own: it leaves what that
    // search would have left.
    const PrecachedSearch &search = record->second;
    faction.random.setLastNumber(search.randomAfter);
    faction.useMaxNodeCount = pathFindNodesMax;
    if (search.failedCountSet) {
        unit->setPathfindFailedConsecutiveFrameCount(search.failedCountAfter);
    }
    if (precached == tsMoving) {
        const FactionState::Cells &cells = faction.precachedPath[unit->getId()];
        const std::size_t refreshCount = static_cast<std::size_t>(unit->getPathFindRefreshCellCount());
        const bool longSearch = search.whileLoopCount >= longSearchPasses;
        unit->setUsePathfinderExtendedMaxNodes(search.maxNodeCount == pathFindNodesAbsoluteMax);
        path->clear();
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (mayKeepCell(k, refreshCount, longSearch)) {
                path->add(cells[k]);
            }
        }
    } else {
        unit->setUsePathfinderExtendedMaxNodes(false);
        path->incBlockCount();
    }
    // An answer serves one search.
    invalidateUnitPrecache(unit);
    result = precached;
    return true;
}

bool PathFinder::precacheAnswers(const Unit *unit, const Vec2i &target, bool inBailOut, int maxNodeCount,
                                 const FactionState &faction, const PrecachedSearch &search) const {
    return search.unitPos == unit->getPos() && search.target == target && search.inBailOut == inBailOut &&
           search.maxNodeCount == maxNodeCount &&
           search.failedCountBefore == unit->getPathfindFailedConsecutiveFrameCount() &&
           search.size == unit->getType()->getSize() && search.field == unit->getCurrField() &&
           search.team == unit->getFaction()->getTeam() && search.randomBefore == faction.random.getLastNumber() &&
           !mayBlockForHarvest(unit) && areasUnchanged(unit, search);
}

bool PathFinder::areasUnchanged(const Unit *unit, const PrecachedSearch &search) const {
    std::vector<std::size_t> &occupied = occupiedScratch();
    return digestLayouts(unit, search, occupied) == search.layoutDigest &&
           digestOccupants(unit, occupied) == search.occupantsDigest;
}

void PathFinder::recordPrecachedSearch(const Search &search, const Unit *unit, const Vec2i &target, bool inBailOut,
                                       uint32_t failedCountBefore, int32_t randomBefore, FactionState &faction) {
    PrecachedSearch &record = faction.precachedSearch[unit->getId()];
    const int size = unit->getType()->getSize();
    record.unitPos = unit->getPos();
    record.target = target;
    record.inBailOut = inBailOut;
    record.maxNodeCount = search.maxNodeCount;
    record.failedCountBefore = failedCountBefore;
    record.size = size;
    record.field = unit->getCurrField();
    record.team = unit->getFaction()->getTeam();
    record.randomBefore = randomBefore;
    record.randomAfter = faction.workerRandom.getLastNumber();
    record.failedCountSet = search.failedCountSet;
    record.failedCountAfter = search.failedCountAfter;
    record.whileLoopCount = search.whileLoopCount;
    // The cells read: around every node the steps out of it (a footprint
    // reaches size cells on) and around the start the walled-in test; around
    // the goal the walled-in test and the positions the nearest free
    // position's test tried (amid a crowd a few rings, not the whole
    // square of every position it may try: a goal in a battle is mostly
    // amid a crowd, and the square was most of the digests' cells). A search
    // cut short by its node limit ends far from a goal
    // across the map: the two areas are kept apart, so that a digest does
    // not read the whole map between them.
    Vec2i low = unit->getPos() - Vec2i(1, 1);
    Vec2i high = unit->getPos() + Vec2i(size, size);
    const auto extend = [](Vec2i &areaLow, Vec2i &areaHigh, const Vec2i &from, const Vec2i &to) {
        areaLow = Vec2i(std::min(areaLow.x, from.x), std::min(areaLow.y, from.y));
        areaHigh = Vec2i(std::max(areaHigh.x, to.x), std::max(areaHigh.y, to.y));
    };
    for (int i = 0; i < faction.nodePoolCount; ++i) {
        const Vec2i &pos = faction.nodePool[i].pos;
        extend(low, high, pos - Vec2i(1, 1), pos + Vec2i(size, size));
    }
    Vec2i goalLow = search.finalPos - Vec2i(1, 1);
    Vec2i goalHigh = search.finalPos + Vec2i(size, size);
    const int goalRead = search.goalReadRadius;
    extend(goalLow, goalHigh, target - Vec2i(goalRead, goalRead),
           target + Vec2i(goalRead + size - 1, goalRead + size - 1));
    const auto clamped = [this](const Vec2i &areaLow, const Vec2i &areaHigh, Vec2i &areaMin, Vec2i &areaMax) {
        areaMin = Vec2i(std::max(areaLow.x, 0), std::max(areaLow.y, 0));
        areaMax = Vec2i(std::min(areaHigh.x, map->getW() - 1), std::min(areaHigh.y, map->getH() - 1));
    };
    clamped(low, high, record.areaMin, record.areaMax);
    clamped(goalLow, goalHigh, record.goalAreaMin, record.goalAreaMax);
    std::vector<std::size_t> &occupied = occupiedScratch();
    record.layoutDigest = digestLayouts(unit, record, occupied);
    record.occupantsDigest = digestOccupants(unit, occupied);
}

uint64_t PathFinder::digestLayouts(const Unit *unit, const PrecachedSearch &search,
                                   std::vector<std::size_t> &occupied) const {
    return mixDigest(digestAreaLayout(unit, search.areaMin, search.areaMax, occupied),
                     digestAreaLayout(unit, search.goalAreaMin, search.goalAreaMax, occupied));
}

uint64_t PathFinder::digestAreaLayout(const Unit *unit, const Vec2i &areaMin, const Vec2i &areaMax,
                                      std::vector<std::size_t> &occupied) const {
    const int team = unit->getFaction()->getTeam();
    uint64_t digest = mixDigest(0, (static_cast<uint64_t>(static_cast<uint32_t>(areaMin.x)) << 32) |
                                       static_cast<uint32_t>(areaMin.y));
    digest = mixDigest(digest, (static_cast<uint64_t>(static_cast<uint32_t>(areaMax.x)) << 32) |
                                   static_cast<uint32_t>(areaMax.y));
    if (areaMin.x > areaMax.x || areaMin.y > areaMax.y) {
        return digest;
    }
    // Both corners on the map put every cell of the area on it (a corner off
    // it raises the map's own error).
    map->getCell(areaMin);
    map->getCell(areaMax);
    // A team outside the map's has no planes: it sees and has explored
    // nothing.
    const bool *visible = map->getVisiblePlane(team);
    const bool *explored = map->getExploredPlane(team);
    const bool *solid = map->getSolidObjectPlane();
    const unsigned char *underWater = map->getUnderWaterPlane();
    const std::size_t surfaceW = static_cast<std::size_t>(map->getSurfaceW());
    const std::size_t w = static_cast<std::size_t>(map->getW());
    const int surfaceMinX = areaMin.x / Map::cellScale;
    const int surfaceMaxX = areaMax.x / Map::cellScale;
    // Everything the step tests read, from the map's planes in the order the
    // memory lies: a digest only ever meets another digest of this function.
    // The surface cells' flags (each surface row once) and the cells' water
    // flags (the map keeps them through every change of a height or of the
    // water) go in as packed bits, in independent lanes, so that the mixing
    // of one word does not wait for the one before; then the index of each
    // occupied cell.
    DigestLanes lanes(digest);
    for (int sy = areaMin.y / Map::cellScale; sy <= areaMax.y / Map::cellScale; ++sy) {
        const std::size_t surfaceRow = static_cast<std::size_t>(sy) * surfaceW;
        for (int sx = surfaceMinX; sx <= surfaceMaxX; sx += 8) {
            const std::size_t index = surfaceRow + static_cast<std::size_t>(sx);
            const std::size_t count = static_cast<std::size_t>(std::min(8, surfaceMaxX - sx + 1));
            lanes.addFlags(eightFlags(solid, index, count));
            lanes.addFlags(eightFlags(visible, index, count));
            lanes.addFlags(eightFlags(explored, index, count));
        }
    }
    for (int y = areaMin.y; y <= areaMax.y; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w;
        for (int x = areaMin.x; x <= areaMax.x; x += 8) {
            const std::size_t count = static_cast<std::size_t>(std::min(8, areaMax.x - x + 1));
            lanes.addFlags(eightFlags(underWater, row + static_cast<std::size_t>(x), count));
        }
    }
    for (int y = areaMin.y; y <= areaMax.y; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w;
        map->forEachOccupiedAt(row + static_cast<std::size_t>(areaMin.x), row + static_cast<std::size_t>(areaMax.x),
                               [&](std::size_t index) {
                                   occupied.push_back(packedCell(static_cast<int>(index - row), y));
                                   lanes.addWord(index);
                               });
    }
    return lanes.digest();
}

uint64_t PathFinder::digestOccupants(const Unit *unit, const std::vector<std::size_t> &occupied) const {
    // The occupants lie far apart in memory: their states are read from the
    // map's column copies beside their units, and no unit is read. There the
    // cells of a few rows of one column share a cache line, where each cell
    // is a line of its own.
    DigestLanes lanes(occupied.size());
    for (const std::size_t cell : occupied) {
        const int x = packedCellX(cell);
        const int y = packedCellY(cell);
        lanes.addWord(occupantsState(map->getColumnUnits(x, y), map->getColumnOccupantStates(x, y), unit));
    }
    return lanes.digest();
}

bool PathFinder::isStartOrGoalWalledIn(const Map::Stepper &stepper, const Vec2i &finalPos) const {
    const Vec2i unitPos = stepper.pos;
    int refusedFromStart = 0;
    int refusedIntoGoal = 0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if ((i != 0 || j != 0) && !map->aproxCanMoveSoon(stepper, unitPos, unitPos + Vec2i(i, j))) {
                ++refusedFromStart;
            }
        }
    }
    if (refusedFromStart == 8) {
        return true;
    }
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if ((i != 0 || j != 0) && !map->aproxCanMoveSoon(stepper, finalPos + Vec2i(i, j), finalPos)) {
                ++refusedIntoGoal;
            }
        }
    }
    return refusedIntoGoal == 8;
}

void PathFinder::doAStarPathSearch(Search &search, const Map::Stepper &stepper, FactionState &faction,
                                   Shared::Util::RandomGen &random) {
    if (search.nodeLimitReached) {
        return;
    }
    for (;;) {
        ++search.whileLoopCount;
        if (faction.openNodesList.empty()) {
            search.pathFound = false;
            return;
        }
        Node *node = faction.openNodesList.pop();
        search.lastNode = node;
        // The search need not look further than the team knows the land.
        if (node->pos == search.finalPos || !node->exploredCell) {
            search.pathFound = true;
            return;
        }
        // Its cell is in the open positions since the node was made.
        faction.closeNode(node);

        const int tryDirection = random.randRange(1, 4);
        const int(&order)[2][3] = expansionOrder[tryDirection - 1];
        for (int a = 0; a < 3 && !search.nodeLimitReached; ++a) {
            for (int b = 0; b < 3 && !search.nodeLimitReached; ++b) {
                processNode(stepper, faction, node, search.finalPos, order[0][a], order[1][b],
                            search.nodeLimitReached, search.maxNodeCount);
            }
        }
        if (search.nodeLimitReached) {
            return;
        }
    }
}

bool PathFinder::processNode(const Map::Stepper &stepper, FactionState &faction, Node *node, const Vec2i &finalPos,
                             int i, int j, bool &nodeLimitReached, int maxNodeCount) {
    const Vec2i sucPos = node->pos + Vec2i(i, j);
    // A cell that has a node (the node's own among them) needs no step test:
    // the test changes nothing, and in a search most neighbours have one.
    // The set is probed once for the test and the insertion.
    const std::size_t slot = faction.openPosList.slotOf(sucPos);
    if (faction.openPosList.holds(slot) || !map->aproxCanMoveSoon(stepper, node->pos, sucPos)) {
        return false;
    }
    Node *successor = faction.newNode(maxNodeCount);
    if (successor == nullptr) {
        nodeLimitReached = true;
        return false;
    }
    successor->pos = sucPos;
    successor->heuristic = distance(sucPos, finalPos);
    successor->prev = node;
    successor->exploredCell =
        map->getSurfaceCell(Map::toSurfCoords(sucPos))->isExplored(stepper.team);
    faction.openNodesList.push(successor->heuristic, successor);
    faction.openPosList.insertAt(slot, sucPos);
    return true;
}

void PathFinder::storeFoundPath(const Search &search, Unit *unit, UnitPathBasic *path, FactionState &faction,
                                int frameIndex) {
    const bool mainThread = frameIndex < 0;
    for (Node *node = search.lastNode; node->prev != nullptr; node = node->prev) {
        node->prev->next = node;
    }
    FactionState::Cells *precached = nullptr;
    if (mainThread) {
        unit->setUsePathfinderExtendedMaxNodes(search.maxNodeCount == pathFindNodesAbsoluteMax);
        path->clear();
    } else {
        precached = &faction.precachedPath[unit->getId()];
        if (precached->capacity() < UnitPathBasic::maxKeptCells) {
            precached->reserve(UnitPathBasic::maxKeptCells);
        }
    }
    const std::size_t refreshCount = static_cast<std::size_t>(unit->getPathFindRefreshCellCount());
    const bool longSearch = search.whileLoopCount >= longSearchPasses;
    std::size_t k = 0;
    for (const Node *node = search.firstNode->next; node != nullptr; node = node->next, ++k) {
        checkPathPos(node->pos, k);
        if (!mayKeepCell(k, refreshCount, longSearch)) {
            continue;
        }
        // The worker keeps what the main thread will keep of its answer:
        // the path's first cells, as many as a path takes.
        if (!mainThread) {
            precached->push_back(node->pos);
        } else {
            path->add(node->pos);
        }
    }
}

void PathFinder::checkPathPos(const Vec2i &pos, std::size_t index) const {
    if (!map->isInside(pos)) {
        throw talvor_runtime_error("Pathfinder invalid node path position = " + cellPosText(pos) +
                                   " i = " + std::to_string(index));
    }
}

// --- Nearest free position ---

Vec2i PathFinder::computeNearestFreePos(const Unit *unit, const Vec2i &finalPos, int *readRadius) const {
    if (map == nullptr) {
        throw talvor_runtime_error("map == NULL");
    }
    if (readRadius != nullptr) {
        *readRadius = 0;
    }
    return rethrowAsOwnError("Zorvan::Game::PathFinder::computeNearestFreePos", __LINE__, [&] {
        const int size = unit->getType()->getSize();
        const int field = unit->getCurrField();
        const int teamIndex = unit->getFaction()->getTeam();
        if (map->isFreeCellsForTeam(finalPos, size, field, teamIndex)) {
            return finalPos;
        }
        // The free position of the square nearest finalPos, and of those
        // equally near the one nearest the unit (the first of the square's
        // rows and columns among equals), when it is nearer than the unit.
        // The square's offsets by their distance from its middle: the first
        // ring that holds a free position decides, so a goal amid a crowd
        // tests a few rings, not the whole square.
        const Vec2i unitPos = unit->getPos();
        const float unitDist = distance(finalPos, unitPos);
        const std::vector<NearOffset> &offsets = nearOffsets();
        Vec2i nearestPos = unitPos;
        bool found = false;
        for (std::size_t k = 0; k < offsets.size() && !found && offsets[k].dist < unitDist;) {
            const float ringDist = offsets[k].dist;
            float nearestUnitDist = 0.0f;
            for (; k < offsets.size() && offsets[k].dist == ringDist; ++k) {
                const Vec2i candidate = finalPos + offsets[k].offset;
                if (readRadius != nullptr) {
                    const Vec2i &offset = offsets[k].offset;
                    *readRadius = std::max(*readRadius, std::max(std::abs(offset.x), std::abs(offset.y)));
                }
                if (!map->isFreeCellsForTeam(candidate, size, field, teamIndex)) {
                    continue;
                }
                const float candidateUnitDist = distance(unitPos, candidate);
                if (!found || candidateUnitDist < nearestUnitDist) {
                    nearestPos = candidate;
                    nearestUnitDist = candidateUnitDist;
                    found = true;
                }
            }
        }
        return nearestPos;
    });
}

const std::vector<PathFinder::NearOffset> &PathFinder::nearOffsets() {
    static const std::vector<NearOffset> offsets = [] {
        std::vector<NearOffset> square;
        for (int i = -nearestFreeRadius; i <= nearestFreeRadius; ++i) {
            for (int j = -nearestFreeRadius; j <= nearestFreeRadius; ++j) {
                square.push_back(NearOffset{Vec2i(i, j), distance(Vec2i(0, 0), Vec2i(i, j))});
            }
        }
        // Stable: equals keep the square's order, rows (x) outer.
        std::stable_sort(square.begin(), square.end(),
                         [](const NearOffset &a, const NearOffset &b) { return a.dist < b.dist; });
        return square;
    }();
    return offsets;
}

// --- Saved game ---

void PathFinder::saveGame(XmlNode *parent) const {
    XmlNode *node = parent->addChild("PathFinder");
    node->addAttribute("pathFindNodesMax", std::to_string(pathFindNodesMax));
    node->addAttribute("pathFindNodesAbsoluteMax", std::to_string(pathFindNodesAbsoluteMax));
    for (const FactionState &faction : factions) {
        XmlNode *factionNode = node->addChild("factions");
        factionNode->reserve(faction.nodePool.size(), 3);
        for (const Node &poolNode : faction.nodePool) {
            XmlNode *poolNodeNode = factionNode->addChild("nodePool");
            poolNodeNode->addAttribute("pos", cellPosText(poolNode.pos));
            poolNodeNode->addAttribute("next", std::to_string(faction.indexOf(poolNode.next)));
            poolNodeNode->addAttribute("prev", std::to_string(faction.indexOf(poolNode.prev)));
            poolNodeNode->addAttribute("heuristic", Shared::Util::formatFloat(poolNode.heuristic, 6));
            poolNodeNode->addAttribute("exploredCell", poolNode.exploredCell ? "1" : "0");
        }
        factionNode->addAttribute("nodePoolCount", std::to_string(faction.nodePoolCount));
        factionNode->addAttribute("random", std::to_string(faction.random.getLastNumber()));
        factionNode->addAttribute("useMaxNodeCount", std::to_string(faction.useMaxNodeCount));
    }
}

void PathFinder::loadGame(const XmlNode *parent) {
    // Everything is read and checked before any state changes, so a broken
    // saved game leaves the path finder as it was.
    struct SavedNode {
        Vec2i pos;
        int next;
        int prev;
        float heuristic;
        bool exploredCell;
    };
    struct SavedFaction {
        std::vector<SavedNode> nodes;
        int nodePoolCount;
        int32_t random;
    };
    const XmlNode *node = parent->getChild("PathFinder");
    const std::vector<XmlNode *> factionNodes = node->getChildList("factions");
    if (factionNodes.size() > static_cast<std::size_t>(factionStateCount)) {
        throw talvor_runtime_error("Saved path finder holds " + std::to_string(factionNodes.size()) +
                                   " \"factions\" elements, at most " + std::to_string(factionStateCount) +
                                   " are allowed");
    }
    std::vector<SavedFaction> saved(factionNodes.size());
    for (std::size_t i = 0; i < factionNodes.size(); ++i) {
        const int factionIndex = static_cast<int>(i);
        const std::vector<XmlNode *> poolNodes = factionNodes[i]->getChildList("nodePool");
        // Nodes beyond the pool have no place to go: they are ignored.
        for (std::size_t j = 0; j < poolNodes.size() && j < static_cast<std::size_t>(pathFindNodesAbsoluteMax); ++j) {
            const XmlNode *poolNode = poolNodes[j];
            SavedNode savedNode;
            savedNode.pos = cellPosFromText(poolNode->getAttribute("pos")->getValue());
            savedNode.next = linkIndexOf(poolNode, "next", factionIndex, j);
            savedNode.prev = linkIndexOf(poolNode, "prev", factionIndex, j);
            savedNode.heuristic = poolNode->getAttribute("heuristic")->getFloatValue();
            savedNode.exploredCell = poolNode->getAttribute("exploredCell")->getIntValue() != 0;
            saved[i].nodes.push_back(savedNode);
        }
        const int nodePoolCount = factionNodes[i]->getAttribute("nodePoolCount")->getIntValue();
        if (nodePoolCount < 0 || nodePoolCount > pathFindNodesAbsoluteMax) {
            throw talvor_runtime_error("Saved path finder node count " + std::to_string(nodePoolCount) +
                                       " of faction " + std::to_string(factionIndex) + " lies outside 0 to " +
                                       std::to_string(pathFindNodesAbsoluteMax));
        }
        const int random = factionNodes[i]->getAttribute("random")->getIntValue();
        if (!Shared::Util::RandomGen::isValidState(random)) {
            throw talvor_runtime_error("Saved path finder generator value " + std::to_string(random) +
                                       " of faction " + std::to_string(factionIndex) + " lies outside 0 to " +
                                       std::to_string(Shared::Util::RandomGen::modulus - 1));
        }
        saved[i].nodePoolCount = nodePoolCount;
        saved[i].random = random;
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        FactionState &faction = factions[i];
        if (faction.nodePool.size() != static_cast<std::size_t>(pathFindNodesAbsoluteMax)) {
            faction.nodePool.assign(pathFindNodesAbsoluteMax, Node());
        }
        for (std::size_t j = 0; j < saved[i].nodes.size(); ++j) {
            const SavedNode &savedNode = saved[i].nodes[j];
            Node &poolNode = faction.nodePool[j];
            poolNode.pos = savedNode.pos;
            poolNode.next = savedNode.next < 0 ? nullptr : &faction.nodePool[savedNode.next];
            poolNode.prev = savedNode.prev < 0 ? nullptr : &faction.nodePool[savedNode.prev];
            poolNode.heuristic = savedNode.heuristic;
            poolNode.exploredCell = savedNode.exploredCell;
        }
        faction.nodePoolCount = saved[i].nodePoolCount;
        faction.random.setLastNumber(saved[i].random);
        faction.useMaxNodeCount = pathFindNodesMax;
    }
}

}}  // namespace Zorvan::Game
