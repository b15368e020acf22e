/*
 * Lets one computer player read the match and give orders to its units, and drives its steps. A
 * step raises the timer and then updates the Ai, on a worker thread or on the caller's thread
 * depending on what the step is expected to cost. During a step the rules call back into the
 * searches here, which look at the map, the explored plane and the visible enemies, and into the
 * order methods, which check the unit and then go through the commander or straight to the unit.
 * The worker and other threads share the log, which a mutex guards. Saving and loading carry the
 * timer, the generator state, the harvester cache and the alert positions, so that a resumed
 * player goes on from where it stood.
 */
#include "ai/ai_interface.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "ai/ai_interface_thread.h"
#include "ai/ai_step_batch.h"
#include "facilities/game_paths.h"
#include "game/commander.h"
#include "game/console/console.h"
#include "game/game.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "network/network_manager.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/formatted_text.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;
using Shared::Util::formatText;

namespace Zorvan { namespace Game {

namespace {

// Enemies seen together near home that make the place an alert position.
const int alertEnemyCount = 6;

// Tested before each trace call so that its arguments are not gathered when the trace is off.
bool systemTraceOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// A surface cell may have no object, and an object may carry no resource; both count as not
// holding it. Resource types are compared by pointer, so the type must be the instance that the
// map's resources refer to.
bool holdsResource(const SurfaceCell *surfaceCell, const ResourceType *resourceType) {
    const Object *object = surfaceCell->getObject();
    return object != nullptr && object->getResource() != nullptr &&
           object->getResource()->getType() == resourceType;
}

// Objects stand on surface cells, each of which covers a block of cellScale by cellScale cells, so
// the cells of one block give the same answer. The caller checks that cellPos is inside the map
// first.
bool holdsResourceOfType(const Map *map, const Vec2i &cellPos, const ResourceType *resourceType) {
    return holdsResource(map->getSurfaceCell(Map::toSurfCoords(cellPos)), resourceType);
}

// Whether a comes before b in a walk of the cells column by column.
bool isInColumnOrderBefore(const Vec2i &a, const Vec2i &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// The cell chosen among explored cells of a resource: the least of
// (distance from the search's start, x, y), whatever order the cells come
// in. Farther than 1000000 is never taken.
class NearestCellChoice {
public:
    explicit NearestCellChoice(const Vec2i &from) : from(from) {}
    // The surface cell's cells inside the map, x then y; with firstOnly
    // the first one taken ends it. True when one was taken.
    bool considerCellsOf(const Map *map, const Vec2i &surfacePos, bool firstOnly) {
        // The block's cell with the lowest x and y. At the right and lower edge the block can
        // reach past the map, hence the extra bounds in the loops.
        const Vec2i corner = Map::toUnitCoords(surfacePos);
        bool taken = false;
        for (int x = corner.x; x < corner.x + Map::cellScale && x < map->getW(); ++x) {
            for (int y = corner.y; y < corner.y + Map::cellScale && y < map->getH(); ++y) {
                // consider must stand on the left of the ||: with taken first, the remaining cells
                // would be skipped after the first hit and a nearer one in the same block would be
                // missed.
                taken = consider(Vec2i(x, y)) || taken;
                if (taken && firstOnly) {
                    return true;
                }
            }
        }
        return taken;
    }
    // Whether every cell of the surface cell lies farther than the choice so
    // far: cellDistance grows with each coordinate's gap, so the gaps of the
    // block's nearest corner bound all of its cells from below.
    bool isBeyond(const Map *map, const Vec2i &surfacePos) const {
        const Vec2i corner = Map::toUnitCoords(surfacePos);
        // A lower bound, not the exact distance to a resource cell: a block that passes this test
        // may still offer nothing better, but one that fails it cannot.
        return isBeyondGaps(gapTo(from.x, corner.x, map->getW()), gapTo(from.y, corner.y, map->getH()));
    }
    bool isRowBeyond(const Map *map, int surfaceRow) const {
        // The column gap counts as 0 because a row runs across the whole width, so the row is
        // ruled out by its vertical gap alone.
        return isBeyondGaps(0, gapTo(from.y, surfaceRow * Map::cellScale, map->getH()));
    }
    bool isFound() const { return found; }
    const Vec2i &getCell() const { return cell; }

private:
    bool consider(const Vec2i &cellPos) {
        const float distance = Map::cellDistance(from, cellPos);
        // Breaks ties without regard to the walk's order. From (10,5) the cells (8,5) and (12,5)
        // are equally far; (8,5) wins whether it is met first or second, because its x is smaller.
        const bool tieBefore = found && distance == nearestDistance && isInColumnOrderBefore(cellPos, cell);
        // The comparison is strict and a tie needs an earlier find, so a cell exactly at the
        // starting limit of 1000000 is not taken either.
        if (distance < nearestDistance || tieBefore) {
            nearestDistance = distance;
            cell = cellPos;
            found = true;
            return true;
        }
        return false;
    }
    bool isBeyondGaps(int gapX, int gapY) const {
        // Strictly greater: a block exactly as far as the choice must still be looked at, since it
        // may hold a cell that wins the tie.
        return Map::cellDistance(Vec2i(0, 0), Vec2i(gapX, gapY)) > nearestDistance;
    }
    // How far `at` lies from the span of a surface cell's cells that starts
    // at first (cut at limit): 0 inside it.
    static int gapTo(int at, int first, int limit) {
        // Cutting at limit keeps cells past the map's edge from making the gap look smaller than
        // it is. With at = 10 and a block starting at 14 the gap is 4; a position inside the block
        // gives 0.
        const int last = std::min(first + Map::cellScale, limit) - 1;
        return at < first ? first - at : (at > last ? at - last : 0);
    }

    Vec2i from;
    // Shrinks with each nearer cell and never grows, which is what lets a walk close a side for
    // good.
    float nearestDistance = 1000000.0f;
    Vec2i cell{-1, -1};
    bool found = false;
};

// The team's explored flag of the surface cell, from the team's plane: read
// without touching the (large) cell, whose object is read only for explored
// cells.
bool isExploredAt(const Map *map, const bool *explored, const Vec2i &surfacePos) {
    // The plane is stored row by row, surfaceW flags to a row. There is no range check here:
    // surfacePos must lie within the surface map.
    return explored[surfacePos.x + surfacePos.y * map->getSurfaceW()];
}

// The nearest explored cell of the resource (see NearestCellChoice). The
// answer does not depend on the order of the walk, so the surface rows are
// walked outward from the start's row, and the walk on each side ends at the
// first row that lies wholly beyond the cell chosen so far: the computer
// players ask this for every harvester they send, and the nearest patch is
// mostly close by.
bool findNearestExploredResource(const Map *map, const bool *explored, const ResourceType *resourceType,
                                 const Vec2i &from, Vec2i *result) {
    // On an empty map the clamp below would still give row 0, which does not exist. The result is
    // left as the caller set it.
    const int rows = map->getSurfaceH();
    if (rows <= 0 || map->getSurfaceW() <= 0) {
        return false;
    }
    NearestCellChoice choice(from);
    // The start may lie outside the map, so its row is clamped to the nearest existing one; a
    // negative y is turned into 0 before the division.
    const int startRow = std::max(0, std::min(rows - 1, (from.y < 0 ? 0 : from.y / Map::cellScale)));
    const auto walkRow = [&](int sy) {
        for (int sx = 0; sx < map->getSurfaceW(); ++sx) {
            const Vec2i surfacePos(sx, sy);
            // Ordered by cost: the flag from the compact plane, then arithmetic on the distance,
            // and last the surface cell itself with its object.
            if (isExploredAt(map, explored, surfacePos) && !choice.isBeyond(map, surfacePos) &&
                holdsResource(map->getSurfaceCell(surfacePos), resourceType)) {
                choice.considerCellsOf(map, surfacePos, false);
            }
        }
    };
    bool upOpen = true;
    bool downOpen = true;
    // Each step takes one row above and one below. Starting at row 5 of 8 with nothing found, the
    // rows come as 5, 4, 6, 3, 7, 2, 1, 0. The loop ends when both sides are closed, either by the
    // map's edge or by distance.
    for (int step = 0; upOpen || downOpen; ++step) {
        const int up = startRow - step;
        // A closed side stays closed. That is correct because rows further out have larger gaps
        // while the chosen distance can only shrink, so a row once beyond the choice has nothing
        // but rows beyond it behind it.
        upOpen = upOpen && up >= 0 && !choice.isRowBeyond(map, up);
        if (upOpen) {
            walkRow(up);
        }
        const int down = startRow + step;
        downOpen = downOpen && down < rows && !choice.isRowBeyond(map, down);
        // Step 0 names the start row on both sides; the upward side has walked it already.
        if (downOpen && step > 0) {
            walkRow(down);
        }
    }
    *result = choice.getCell();
    // Without a find the cell handed back is (-1,-1).
    return choice.isFound();
}

// The first cell the nearest search would take in a walk of the surface
// cells row by row: the first cell of the first explored surface cell of the
// resource (within the map).
bool findFirstExploredResource(const Map *map, const bool *explored, const ResourceType *resourceType,
                               const Vec2i &from, Vec2i *result) {
    // Used here for its cutting at the map's edge and its distance limit; with firstOnly set, the
    // first cell within the limit ends the search, so the answer is any known deposit rather than
    // the nearest.
    NearestCellChoice choice(from);
    for (int sy = 0; sy < map->getSurfaceH(); ++sy) {
        for (int sx = 0; sx < map->getSurfaceW(); ++sx) {
            const Vec2i surfacePos(sx, sy);
            // The last condition matters too: a block whose cells are all refused does not end the
            // walk, and the next surface cell is tried.
            if (isExploredAt(map, explored, surfacePos) &&
                holdsResource(map->getSurfaceCell(surfacePos), resourceType) &&
                choice.considerCellsOf(map, surfacePos, true)) {
                *result = choice.getCell();
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// The order of the steps counts. The world and faction index come first because the team, the log
// header and the Ai depend on them, and the worker starts last because it may use everything set
// up before it.
AiInterface::AiInterface(Game *game, int factionIndex, int startLocation)
    : interfaceMutex(new Shared::Platform::Mutex(CODE_AT_LINE)) {
    if (game == nullptr || game->getWorld() == nullptr) {
        throw talvor_runtime_error("A computer player needs a running match (game or world == NULL)");
    }
    world = game->getWorld();
    commander = game->getCommander();
    console = game->getConsole();
    gameSettings = game->getGameSettings();
    this->factionIndex = factionIndex;
    timer = 0;
    // Checked before the first use of the faction. In a match of 4 factions the indices 0 to 3
    // pass, while 4 and -1 raise.
    if (factionIndex < 0 || factionIndex >= world->getFactionCount()) {
        throw talvor_runtime_error("A computer player for faction " + std::to_string(factionIndex) +
                                   " of a match of " + std::to_string(world->getFactionCount()) + " factions");
    }
    // A copy for the destructor's trace, which therefore need not ask the faction for its team at
    // that point. Searches use getTeamIndex instead.
    tracedTeamIndex = getTeamIndex();
    enemyAlertPositions.reserve(enemyAlertRoom);
    // The Ai receives a pointer to this object while it is still being built: the world, commander
    // and faction index are already valid, the log file and the worker are not there yet.
    ai.init(this, startLocation);
    const Config &config = Config::getInstance();
    logLevel = config.getInt("AiLog");
    redir = config.getBool("AiRedir");
    logFilePath = buildLogFilePath();
    openLog();
    if (config.getBool("EnableAIWorkerThreads", "true")) {
        aiThread = new AiInterfaceThread(this, interfaceMutex.get());
        // The system keeps fifteen characters of a thread's name.
        aiThread->setThreadName("ai_player_" + std::to_string(factionIndex));
        // When a constructor throws, the object's destructor does not run, so the raw thread
        // pointer and the log file have to be released here before the exception goes on.
        try {
            aiThread->start();
        } catch (...) {
            delete aiThread;
            aiThread = nullptr;
            if (logFile != nullptr) {
                std::fclose(logFile);
            }
            throw;
        }
    }
}

AiInterface::~AiInterface() {
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] deleting AI factionIndex = %d, teamIndex = %d\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, factionIndex, tracedTeamIndex);
    }
    cacheUnitHarvestResourceLookup.clear();
    // The worker goes before the log file is closed, since a step still in progress may be writing
    // to it.
    if (aiThread != nullptr) {
        // Detaching waits for a step in progress; deleting then waits for the
        // body to leave, so the worker never outlives the mutex and the Ai it
        // uses (a busy worker is never left to delete itself).
        aiThread->signalQuit();
        aiThread->shutdownAndWait();
        delete aiThread;
        aiThread = nullptr;
    }
    if (logFile != nullptr) {
        std::fclose(logFile);
        logFile = nullptr;
    }
}

// Prefers the game's logs folder, then the UserData_Root setting with a trailing slash ensured,
// and otherwise the bare name, which is relative to the working directory. Faction 2 writes to
// ai2.log, so players in one match do not share a file.
std::string AiInterface::buildLogFilePath() const {
    const std::string name = "ai" + std::to_string(factionIndex) + ".log";
    const std::string logsPath = getGameReadWritePath("logs");
    if (!logsPath.empty()) {
        return logsPath + name;
    }
    std::string userData = Config::getInstance().getString("UserData_Root", "");
    if (!userData.empty()) {
        Shared::PlatformCommon::ensureTrailingSlash(userData);
        return userData + name;
    }
    return name;
}

void AiInterface::openLog() {
    // At level 0 or below there is no file and logFile is not opened; writeLog copes with that by
    // testing the pointer.
    if (logLevel <= 0) {
        return;
    }
    // Opening for writing empties the file, so the log of an earlier match with the same faction
    // index is replaced.
    logFile = std::fopen(logFilePath.c_str(), "wt");
    if (logFile == nullptr) {
        throw talvor_runtime_error("Can't open file: [" + logFilePath + "]");
    }
    const FactionType *factionType = getMyFactionType();
    std::fprintf(logFile, "Talvor AI log file for Tech [%s] Faction [%s] #%d\n\n",
                 gameSettings != nullptr ? gameSettings->getTech().c_str() : "",
                 factionType != nullptr ? factionType->getName(false).c_str() : "", factionIndex);
}

// --- The AI step ---

void AiInterface::signalWorkerFrame(int frameIndex) {
    // Most steps run no rule: the worker is woken only for those that do, as
    // waking it and waiting for it cost more than such a step.
    if (nextStepWakesWorker()) {
        aiThread->signalFrame(frameIndex);
    } else {
        stepOnCaller(frameIndex);
    }
}

// Asks about timer + 1 because stepInline raises the timer before the rules look at it: with the
// timer at 79, the coming step runs the rules due at 80.
bool AiInterface::nextStepWakesWorker() const { return aiThread != nullptr && ai.hasRuleDueAt(timer + 1); }

// Weighs the last run times of the due rules against workerStepMicros: rules that took 300 and 500
// microseconds count as 800. A rule that has not run yet counts as a million, and a worker that
// has failed is not chosen.
bool AiInterface::nextStepPaysForWorker() const {
    // Asked for every player at every world step: the expected time alone
    // tells whether a rule is due, without a second walk over the rules.
    return aiThread != nullptr && !aiThread->hasFailed() && ai.expectedStepMicrosAt(timer + 1) >= workerStepMicros;
}

// Without a worker the step runs to its end inside this call, and an exception from it reaches the
// caller directly. With one, the call hands over the frame, and a failure shows up later through
// raiseStepFailure. The batch may be null.
void AiInterface::handStepToWorker(int frameIndex, AiStepBatch *batch) {
    if (aiThread != nullptr) {
        aiThread->signalFrame(frameIndex, batch);
        return;
    }
    // The batch hears of the end however the step ends.
    const auto tellBatch = [batch] {
        if (batch != nullptr) {
            batch->stepEnded();
        }
    };
    try {
        stepInline();
    } catch (...) {
        tellBatch();
        throw;
    }
    tellBatch();
}

void AiInterface::stepOnCaller(int frameIndex) {
    // With a worker present, the step still goes through the thread object although the caller
    // runs it, because isWorkerFrameDone asks that object which frames are done.
    if (aiThread != nullptr) {
        aiThread->stepOnCaller(frameIndex);
    } else {
        stepInline();
    }
}

void AiInterface::stepInline() {
    // Must come before the update: the rules' turns are reckoned from the raised value, and
    // nextStepWakesWorker and nextStepPaysForWorker look one ahead on that basis.
    ++timer;
    // A provisional group id serves the orders of one step: the world ids
    // they took need not be kept for the rest of the match.
    directCommandGroupIds.clear();
    ai.update();
}

// Without a worker a step has ended by the time its call returns, so any frame counts as done.
// With one, this raises if the worker has failed, even when the asked frame is not done yet.
bool AiInterface::isWorkerFrameDone(int frameIndex) const {
    if (aiThread == nullptr) {
        return true;
    }
    // Asked in this order: a step records its failure before it marks its
    // frame done, so a done frame is never taken for a good one.
    const bool done = aiThread->isFrameDone(frameIndex);
    raiseStepFailure();
    return done;
}

// Carries a failure from the worker over to the thread that asks, as an exception with the
// worker's error text; an exception cannot cross threads by itself.
void AiInterface::raiseStepFailure() const {
    if (aiThread != nullptr && aiThread->hasFailed()) {
        throw talvor_runtime_error("The computer player of faction " + std::to_string(factionIndex) +
                                   " failed: " + aiThread->getErrorText());
    }
}

// The answer comes from asking again after the wait, not from the wait itself, so a wait that ends
// early yields false and a failed step raises here.
bool AiInterface::waitWorkerFrameDone(int frameIndex, int64_t waitMillis) const {
    if (aiThread != nullptr) {
        aiThread->waitFrameDone(frameIndex, waitMillis);
    }
    return isWorkerFrameDone(frameIndex);
}

// --- Plain reads ---

Faction *AiInterface::getMyFaction() const { return world->getFaction(factionIndex); }

// Read from the faction on each call, so that after a change of team the visibility and explored
// tests follow the new team at once.
int AiInterface::getTeamIndex() const { return getMyFaction()->getTeam(); }

const FactionType *AiInterface::getMyFactionType() const { return getMyFaction()->getType(); }

int AiInterface::getMyUnitCount() const { return getMyFaction()->getUnitCount(); }

int AiInterface::getMyUpgradeCount() const { return getMyFaction()->getUpgradeManager()->getUpgradeCount(); }

int AiInterface::getControlType() const { return getMyFaction()->getControlType(); }

const Map *AiInterface::getMap() const { return world->getMap(); }

int AiInterface::getMaxPlayers() const { return world->getMap()->getMaxPlayers(); }

const TechTree *AiInterface::getTechTree() const { return world->getTechTree(); }

Vec2i AiInterface::getStartLocation(int locationIndex) const { return world->getMap()->getStartLocation(locationIndex); }

// Follows the start location index held by the faction, which need not equal the Ai's own
// startLoc.
Vec2i AiInterface::getHomePosition() const { return getStartLocation(getMyFaction()->getStartLocationIndex()); }

const Resource *AiInterface::getMyResource(const ResourceType *resourceType) const {
    return getMyFaction()->getResource(resourceType);
}

bool AiInterface::checkCosts(const ProducibleType *producible, const CommandType *commandType) const {
    return getMyFaction()->checkCosts(producible, commandType);
}

bool AiInterface::reqsOk(const CommandType *commandType) const { return getMyFaction()->reqsOk(commandType); }

bool AiInterface::reqsOk(const RequirableType *requirableType) const {
    return getMyFaction()->reqsOk(requirableType);
}

bool AiInterface::usesResourceType(const FactionType *factionType, const ResourceType *resourceType) const {
    return factionType->usesResourceType(resourceType);
}

bool AiInterface::isFreeCells(const Vec2i &pos, int size, Field field) const {
    return world->getMap()->isFreeCells(pos, size, field);
}

Unit *AiInterface::getMyUnitPtr(int unitIndex) const {
    const Faction *faction = getMyFaction();
    // Valid indices run from 0 to the unit count less one: with 5 units, 4 passes and 5 raises. A
    // faction without units accepts none.
    if (unitIndex < 0 || unitIndex >= faction->getUnitCount()) {
        throw talvor_runtime_error(formatText(
            "In [%s::%s Line: %d] unitIndex >= world->getFaction(factionIndex)->getUnitCount(), unitIndex = %d, "
            "world->getFaction(factionIndex)->getUnitCount() = %d",
            __FILE_NAME__, __FUNCTION__, __LINE__, unitIndex, faction->getUnitCount()));
    }
    return faction->getUnit(unitIndex);
}

const Unit *AiInterface::getMyUnit(int unitIndex) const { return getMyUnitPtr(unitIndex); }

// --- Searches ---

int AiInterface::cachedHarvesterOf(const ResourceType *resourceType) {
    Faction *faction = getMyFaction();
    const std::string key = resourceType->getName(false);
    const auto found = cacheUnitHarvestResourceLookup.find(key);
    // A remembered id may belong to a unit that has since gone, so it counts only while the
    // faction still finds it. Otherwise the scan below runs and overwrites the entry.
    if (found != cacheUnitHarvestResourceLookup.end() && faction->findUnit(found->second.second) != nullptr) {
        return found->second.second;
    }
    // Takes the first unit in the faction's order that has a harvest command for the resource.
    // Storing its id rather than its index keeps the entry valid when units before it leave the
    // list.
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        const Unit *unit = faction->getUnit(i);
        if (unit->getType()->getFirstHarvestCommand(resourceType, unit->getFaction()) != nullptr) {
            cacheUnitHarvestResourceLookup[key] = std::make_pair(resourceType, unit->getId());
            return unit->getId();
        }
    }
    // A failed scan is not remembered, so a harvester that joins later is found by the next call.
    return -1;
}

bool AiInterface::findNearestResource(const ResourceType *resourceType, const Vec2i &from, Vec2i *result,
                                      bool usableOnly) {
    return searchResource(resourceType, from, result, usableOnly, true);
}

// Answers whether a deposit can be named at all, without asking for a harvester. Leaving out the
// nearest search lets the walk stop at the first explored deposit; the position is discarded.
bool AiInterface::knowsResource(const ResourceType *resourceType, const Vec2i &from) {
    Vec2i unused;
    return searchResource(resourceType, from, &unused, false, false);
}

bool AiInterface::searchResource(const ResourceType *resourceType, const Vec2i &from, Vec2i *result,
                                 bool usableOnly, bool nearest) {
    *result = Vec2i(-1, -1);
    // With usableOnly set, a deposit no own unit could harvest is of no use, so the search ends
    // before looking at the map.
    if (usableOnly && cachedHarvesterOf(resourceType) < 0) {
        return false;
    }
    const Map *map = world->getMap();
    // The stages run from cheap to dear: the cells next to the start, the faction's cache, then
    // the walk over the map. Here the first hit wins, not the nearest: around (10,10) the order
    // begins at (9,9) and reaches (10,10) itself fifth.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const Vec2i cellPos(from.x + dx, from.y + dy);
            if (map->isInside(cellPos) && holdsResourceOfType(map, cellPos, resourceType)) {
                *result = cellPos;
                return true;
            }
        }
    }
    const Vec2i cached = getMyFaction()->getClosestResourceTypeTargetFromCache(from, resourceType);
    // A negative x from the cache means it has no target, and the walk over the map has to decide.
    if (cached.x >= 0) {
        *result = cached;
        return true;
    }
    const bool *explored = map->getExploredPlane(getTeamIndex());
    if (explored == nullptr) {
        return false;  // a team outside the map's teams has explored nothing
    }
    return nearest ? findNearestExploredResource(map, explored, resourceType, from, result)
                   : findFirstExploredResource(map, explored, resourceType, from, result);
}

bool AiInterface::findResourceNear(const Vec2i &pos, const ResourceType *resourceType, Vec2i *result,
                                   int radius) {
    // Both draws are made on each call before any cell is looked at, so the generator advances by
    // two whatever is found. The mirroring varies which corner is searched first: around (10,10)
    // with radius 2 the walk starts at (8,8), or at (12,8) when only x is mirrored.
    const bool mirrorX = platformRandom.next() % 2 == 1;
    const bool mirrorY = platformRandom.next() % 2 == 1;
    const Map *map = world->getMap();
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            const Vec2i cellPos(pos.x + (mirrorX ? -i : i), pos.y + (mirrorY ? -j : j));
            if (map->isInside(cellPos) && holdsResourceOfType(map, cellPos, resourceType)) {
                *result = cellPos;
                return true;
            }
        }
    }
    // The result is left untouched here, unlike in searchResource, so a caller must go by the
    // return value.
    return false;
}

bool AiInterface::isHiddenByEmptyCellMap(const Unit *unit) const {
    const UnitType *type = unit->getType();
    // All three conditions are needed: a unit whose type has an empty cell map but does not allow
    // one is not treated as hidden. Both enemy searches pass over hidden units.
    return type->hasCellMap() && type->getAllowEmptyCellMap() && type->hasEmptyCellMap();
}

// Asks for present sight, not for the explored flag: ground seen earlier but out of view now gives
// no enemies.
bool AiInterface::isVisibleToMySide(const Vec2i &cellPos) const {
    return world->getMap()->getSurfaceCell(Map::toSurfCoords(cellPos))->isVisible(getTeamIndex());
}

// Counts distinct living enemies in one field within a square around pos. A unit covering several
// cells is met once per cell, so ids already counted are kept and compared.
int AiInterface::countEnemiesAround(const Vec2i &pos, Field field) const {
    const Map *map = world->getMap();
    const Faction *myFaction = getMyFaction();
    // A member buffer reused between calls to avoid allocating; its contents mean something only
    // during this call.
    std::vector<int> &counted = countedEnemyIds;
    counted.clear();
    // The range is half open: for x = 50 it runs from 38 to 61, which is 24 columns, with one more
    // cell before the centre than after it.
    for (int x = pos.x - 12; x < pos.x + 12; ++x) {
        for (int y = pos.y - 12; y < pos.y + 12; ++y) {
            const Vec2i cellPos(x, y);
            // The bounds tests must precede the visibility test, which reads the surface cell
            // without checking the position. Near the map's edge part of the square is simply
            // skipped.
            if (!map->isInside(cellPos) || !map->isInsideSurface(Map::toSurfCoords(cellPos)) ||
                !isVisibleToMySide(cellPos)) {
                continue;
            }
            const Unit *unit = map->getCell(cellPos)->getUnit(field);
            if (unit == nullptr || isHiddenByEmptyCellMap(unit) || myFaction->isAlly(unit->getFaction()) ||
                !unit->isAlive()) {
                continue;
            }
            bool seen = false;
            for (int id : counted) {
                seen = seen || id == unit->getId();
            }
            if (!seen) {
                counted.push_back(unit->getId());
            }
        }
    }
    return static_cast<int>(counted.size());
}

// Returns the first match in the order of factions and units, not the closest one. Both outputs
// are written for each visible enemy before its distance is tested, so after a null return they
// may describe an enemy outside the radius; only a non-null return makes them meaningful.
const Unit *AiInterface::findEnemyNearHome(Vec2i *pos, Field *field, int radius) {
    const Faction *myFaction = getMyFaction();
    const Vec2i home = getHomePosition();
    for (int f = 0; f < world->getFactionCount(); ++f) {
        const Faction *faction = world->getFaction(f);
        // No unit of an allied faction counts, and the tests of each unit
        // below change nothing: such a faction is passed over whole.
        if (myFaction->isAlly(faction)) {
            continue;
        }
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const Unit *unit = faction->getUnit(i);
            const Vec2i unitPos = unit->getPos();
            if (!isVisibleToMySide(unitPos) || isHiddenByEmptyCellMap(unit) || !unit->isAlive()) {
                continue;
            }
            *pos = unitPos;
            *field = static_cast<Field>(unit->getCurrField());
            // The radius itself is outside: with radius 20 an enemy at distance 20 is passed over,
            // and one just below it is reported.
            if (!(Map::cellDistance(home, unitPos) < static_cast<float>(radius))) {
                continue;
            }
            // Tested here as well as in writeLog so that the text is not put together when it
            // would be dropped.
            if (isLoggingAt(2)) {
                writeLog(2, "Being attacked at pos " + std::to_string(unitPos.x) + "," + std::to_string(unitPos.y) +
                                "\n");
            }
            // A lone raider is still returned but leaves no lasting mark; a group of six or more
            // is remembered for the scout patrol. Positions are compared exactly, so the same
            // group seen one cell further on makes a new entry.
            if (countEnemiesAround(unitPos, *field) >= alertEnemyCount) {
                bool known = false;
                for (const Vec2i &alert : enemyAlertPositions) {
                    known = known || alert == unitPos;
                }
                if (!known) {
                    enemyAlertPositions.push_back(unitPos);
                }
            }
            return unit;
        }
    }
    return nullptr;
}

void AiInterface::removeEnemyAlertPosition(const Vec2i &pos) {
    for (auto it = enemyAlertPositions.rbegin(); it != enemyAlertPositions.rend(); ++it) {
        if (*it == pos) {
            // A reverse iterator's base lies one element further on, so the step is taken before
            // converting. With entries A, B, C and it at B, it.base() is C while
            // std::next(it).base() is B. The erase invalidates iterators, hence the return
            // straight after; one call removes at most one entry.
            enemyAlertPositions.erase(std::next(it).base());
            return;
        }
    }
}

// --- Orders ---

int AiInterface::getNextCommandGroupId() { return ++nextCommandGroupToken; }

bool AiInterface::ordersGoOverNetwork() const {
    // Overrides the settings below: once set, orders take the commander's road in any kind of
    // match.
    if (ordersThroughCommander) {
        return true;
    }
    // Whether the match is a network one (a walk over the slots) matters
    // only with server-controlled computer players; every order asks this.
    const bool serverControlledAi = gameSettings != nullptr && gameSettings->getEnableServerControlledAI();
    // The short circuit skips the slot walk when server control is off; networkGame is then false
    // even in a network match, so it must not be used as a general answer.
    const bool networkGame = serverControlledAi && gameSettings->isNetworkMatch();
    return getMyFaction()->isCpuControlled(serverControlledAi, networkGame,
                                           NetworkManager::getInstance().getRole());
}

void AiInterface::checkUnitHasCommandType(const Unit *unit, const CommandType *commandType) const {
    // The command type is looked up by id in the unit's own type, so one that belongs to another
    // unit type is caught. A null command type is treated as the same failure.
    if (commandType != nullptr && unit->getType()->getCommandTypeById(commandType->getId()) != nullptr) {
        return;
    }
    const std::string text = formatText(
        "In [%s::%s Line: %d]\nCan not find AI command type for:\nunit = %d\n[%s]\n[%s]\nactual local factionIndex = "
        "%d.\nGame out of synch.",
        __FILE_NAME__, __FUNCTION__, __LINE__, unit->getId(), unit->getFullName(false).c_str(),
        unit->getDesc(false).c_str(), unit->getFactionIndex());
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", text.c_str());
    }
    // From the AI's thread the dump is queued for the main thread and its
    // path is not known yet; it is written before the next frame.
    const std::string worldLog = world != nullptr ? world->dumpWorldToLog() : std::string();
    throw talvor_runtime_error("worldLog = " + worldLog + " " + text);
}

// The gate for the orders that name a unit by index together with a command type: it returns a
// unit that exists, has a type and owns the command, or raises. An index out of range raises
// earlier, in getMyUnitPtr.
Unit *AiInterface::checkedUnit(int unitIndex, const CommandType *commandType) const {
    Unit *unit = getMyUnitPtr(unitIndex);
    if (unit == nullptr) {
        throw talvor_runtime_error(formatText(
            "In [%s::%s Line: %d] Can not find AI unit with index: %d, AI factionIndex = %d. Game out of synch.",
            __FILE_NAME__, __FUNCTION__, __LINE__, unitIndex, factionIndex));
    }
    if (unit->getType() == nullptr) {
        throw talvor_runtime_error(formatText(
            "In [%s::%s Line: %d] Can not find AI unittype with unit index: %d, AI factionIndex = %d. Game out of "
            "synch.",
            __FILE_NAME__, __FUNCTION__, __LINE__, unitIndex, factionIndex));
    }
    checkUnitHasCommandType(unit, commandType);
    return unit;
}

CommandResult AiInterface::executeCommand(Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                          const UnitType *unitType, const Unit *targetUnit, int commandGroupId) {
    // On the commander's road the caller's group token is passed on unchanged, and a missing unit
    // type is replaced by the unit's own type.
    if (ordersGoOverNetwork()) {
        return commander->tryGiveCommand(unit, commandType, pos, unitType != nullptr ? unitType : unit->getType(), 0,
                                         false, targetUnit, commandGroupId, Commander::osComputerPlayer);
    }
    // The order of the choice matters: a target unit wins over a unit type, and a plain position
    // comes last. With a target, pos and unitType play no part in the command built here.
    Command *command = targetUnit != nullptr ? new Command(commandType, targetUnit)
                       : unitType != nullptr ? new Command(commandType, pos, unitType, 0)
                                             : new Command(commandType, pos);
    // Group numbers start at 1, so the -1 passed by the overloads without a group, and 0, leave
    // the command ungrouped.
    if (commandGroupId > 0) {
        // The direct road gives the order at once: its group takes a world id
        // now, the same one for every order of the group.
        auto found = directCommandGroupIds.find(commandGroupId);
        // The first order of a group fetches the world id and the later ones find it. If token 7
        // receives world id 31, each further order with token 7 in this step carries 31 too.
        if (found == directCommandGroupIds.end()) {
            found = directCommandGroupIds.emplace(commandGroupId, static_cast<int>(world->getNextCommandGroupId())).first;
        }
        command->setUnitCommandGroupId(found->second);
    }
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] giving unit %d a command\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, unit->getId());
    }
    // The command is handed over here and not touched afterwards; the trace below reads the result
    // alone.
    const CommandResult result = unit->giveCommand(command, false);
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] result code %d\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, static_cast<int>(result.code));
    }
    return result;
}

CommandResult AiInterface::giveCommand(int unitIndex, const CommandType *commandType, const Vec2i &pos,
                                       int commandGroupId) {
    Unit *unit = checkedUnit(unitIndex, commandType);
    return executeCommand(unit, commandType, pos, nullptr, nullptr, commandGroupId);
}

CommandResult AiInterface::giveCommand(int unitIndex, const CommandType *commandType, const Vec2i &pos,
                                       const UnitType *unitType) {
    Unit *unit = checkedUnit(unitIndex, commandType);
    return executeCommand(unit, commandType, pos, unitType, nullptr, -1);
}

CommandResult AiInterface::giveCommand(int unitIndex, const CommandType *commandType, const Unit *targetUnit) {
    Unit *unit = checkedUnit(unitIndex, commandType);
    // The position is a filler: the direct road builds the command from the target unit alone.
    return executeCommand(unit, commandType, Vec2i(0, 0), nullptr, targetUnit, -1);
}

CommandResult AiInterface::giveCommand(int unitIndex, CommandClass commandClass, const Vec2i &pos) {
    Unit *unit = getMyUnitPtr(unitIndex);
    const CommandType *commandType = unit->getType()->getFirstCommandTypeOfClass(commandClass);
    // A unit without a command of the class is an ordinary outcome, reported through the result
    // instead of raised. checkUnitHasCommandType is not needed here, since the command type comes
    // from the unit's own type.
    if (commandType == nullptr) {
        CommandResult result;
        result.code = crFailUndefined;
        result.text = "Unit " + std::to_string(unit->getId()) + " [" + unit->getType()->getName(false) +
                      "] has no command of class " + std::to_string(static_cast<int>(commandClass));
        return result;
    }
    return executeCommand(unit, commandType, pos, nullptr, nullptr, -1);
}

// Takes a unit by pointer, perhaps one of another faction, and so tells two cases apart: null
// pointers or a foreign command raise, whereas a unit of another faction gets a failure result.
CommandResult AiInterface::giveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                       int commandGroupId) {
    if (unit == nullptr) {
        throw talvor_runtime_error(
            formatText("In [%s::%s Line: %d] Can not find AI unit in AI factionIndex = %d. Game out of synch.",
                          __FILE_NAME__, __FUNCTION__, __LINE__, factionIndex));
    }
    if (unit->getType() == nullptr) {
        throw talvor_runtime_error(formatText(
            "In [%s::%s Line: %d] Can not find AI unittype with unit id: %d, AI factionIndex = %d. Game out of synch.",
            __FILE_NAME__, __FUNCTION__, __LINE__, unit->getId(), factionIndex));
    }
    if (commandType == nullptr) {
        throw talvor_runtime_error(formatText(
            "In [%s::%s Line: %d] commandType == NULL, unit id: %d, AI factionIndex = %d. Game out of synch.",
            __FILE_NAME__, __FUNCTION__, __LINE__, unit->getId(), factionIndex));
    }
    checkUnitHasCommandType(unit, commandType);
    // The lookup by id serves two ends: it proves that the unit belongs to this faction, and it
    // yields the modifiable unit that executeCommand needs without casting away const.
    Unit *own = getMyFaction()->findUnit(unit->getId());
    if (own == nullptr) {
        // Only the AI's own units take its orders.
        CommandResult result;
        result.code = crFailUndefined;
        result.text = "Unit " + std::to_string(unit->getId()) + " is not a unit of AI faction " +
                      std::to_string(factionIndex);
        return result;
    }
    return executeCommand(own, commandType, pos, nullptr, nullptr, commandGroupId);
}

// A vote goes through the commander even when unit orders take the direct road. The result
// returned is a default one and says nothing about how the vote fared.
CommandResult AiInterface::sendSwitchTeamVote(const Faction *faction, const SwitchTeamVote *vote) {
    commander->trySwitchTeamVote(faction, vote, Commander::osComputerPlayer);
    return CommandResult();
}

// --- Log, save and load ---

void AiInterface::writeLog(int level, const std::string &text) {
    // Lower levels matter more: with logLevel 1, texts of level 0 and 1 are written and those of
    // level 2 dropped.
    if (logLevel < level) {
        return;
    }
    const std::string line = "(" + std::to_string(factionIndex) + ") " + text;
    // Keeps lines from the worker and other threads from mixing. The line is composed beforehand
    // so that the lock is held only for the output.
    MutexLocker locker(interfaceMutex.get(), CODE_AT_LINE);
    if (logFile != nullptr) {
        std::fprintf(logFile, "%s\n", line.c_str());
    }
    // Independent of the file: with redir set, a text that passed the level test reaches the
    // console even if no log file is open.
    if (redir && console != nullptr) {
        console->addLine(line, false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f), false);
    }
}

void AiInterface::saveGame(XmlNode *gameNode) const {
    // Each computer player adds a node of the same name; loadGame tells them apart by the
    // factionIndex attribute.
    XmlNode *node = gameNode->addChild("AiInterface");
    ai.saveGame(node);
    node->addAttribute("timer", std::to_string(timer));
    node->addAttribute("factionIndex", std::to_string(factionIndex));
    // Written for the file's readers; the faction's own team decides.
    node->addAttribute("teamIndex", std::to_string(getTeamIndex()));
    node->addAttribute("redir", redir ? "1" : "0");
    node->addAttribute("logLevel", std::to_string(logLevel));
    // Keeps the mirroring draws of findResourceNear in step with the saved match after a resume.
    node->addAttribute("platformRandom", std::to_string(platformRandom.getState()));
    for (const auto &entry : cacheUnitHarvestResourceLookup) {
        XmlNode *cacheNode = node->addChild("cacheUnitHarvestResourceLookup");
        // The key is the resource's name and the value the harvester's unit id. The type pointer
        // is not written; loading finds it again by the name.
        cacheNode->addAttribute("key", entry.first);
        cacheNode->addAttribute("value", std::to_string(entry.second.second));
    }
    // The scout patrol visits these: a resumed player must go where the
    // saved one would have gone.
    for (const Vec2i &pos : enemyAlertPositions) {
        node->addChild("enemyAlertPositions")->addAttribute("pos", pos.toText());
    }
}

void AiInterface::loadHarvesterCache(const XmlNode *node) {
    cacheUnitHarvestResourceLookup.clear();
    for (const XmlNode *cacheNode : node->getChildList("cacheUnitHarvestResourceLookup")) {
        const std::string &key = cacheNode->getAttribute("key")->getValue();
        // Raises for a resource the tree lacks.
        const ResourceType *resourceType = world->getTechTree()->getResourceType(key);
        // The id is taken as it stands, without looking for the unit: cachedHarvesterOf checks at
        // its first use and searches again if the unit is gone.
        cacheUnitHarvestResourceLookup[key] =
            std::make_pair(resourceType, cacheNode->getAttribute("value")->getIntValue());
    }
}

void AiInterface::loadEnemyAlertPositions(const XmlNode *node) {
    enemyAlertPositions.clear();
    for (const XmlNode *posNode : node->getChildList("enemyAlertPositions")) {
        const Vec2i pos = Vec2i::fromText(posNode->getAttribute("pos")->getValue());
        // A position that does not fit the map is refused at load, before the patrol could use it
        // as a destination. Those accepted keep their saved order.
        if (!world->getMap()->isInside(pos)) {
            throw talvor_runtime_error("A saved enemy alert position " + pos.toText() + " lies outside the map");
        }
        enemyAlertPositions.push_back(pos);
    }
}

void AiInterface::loadGame(const XmlNode *gameNode, const Faction *faction) {
    for (const XmlNode *node : gameNode->getChildList("AiInterface")) {
        // Nodes of other computer players are skipped. If none matches, the interface stays as the
        // constructor left it.
        if (node->getAttribute("factionIndex")->getIntValue() != faction->getIndex()) {
            continue;
        }
        factionIndex = node->getAttribute("factionIndex")->getIntValue();
        // Serves the trace alone; the team used in searches still comes from the faction.
        tracedTeamIndex = node->getAttribute("teamIndex")->getIntValue();
        ai.loadGame(node, faction);
        timer = node->getAttribute("timer")->getIntValue();
        redir = node->getAttribute("redir")->getIntValue() != 0;
        // Replaces the configured level as the filter in writeLog. Whether a log file is open was
        // settled in the constructor and does not change here.
        logLevel = node->getAttribute("logLevel")->getIntValue();
        loadHarvesterCache(node);
        loadEnemyAlertPositions(node);
        // Games saved before the platform generator travelled with them
        // leave it as a new computer player starts it.
        if (node->hasAttribute("platformRandom")) {
            // The state is read within the limits of firstState to lastState and only then
            // converted to unsigned, so a negative number cannot turn into a huge state.
            platformRandom.setState(static_cast<uint32_t>(node->getAttribute("platformRandom")->getIntValueInRange(
                static_cast<int>(AiPlatformRandom::firstState), static_cast<int>(AiPlatformRandom::lastState))));
        }
        return;
    }
}

}}  // namespace Zorvan::Game
