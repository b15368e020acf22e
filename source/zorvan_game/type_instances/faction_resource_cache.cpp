// The faction's resource-target cache and its worker thread's signals.

#include <cstdio>
#include <string>

#include "facilities/game_constants.h"
#include "type_instances/faction.h"
#include "type_instances/faction_thread.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "util/system_flags.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/world.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The square scanned around a position: -reach to +reach on both axes.
const int neighbourhoodReach = 5;
// A cache walk stops at the first target this close.
const float closeEnoughDistance = 10.0f;
// Frames between the clean-ups the cache log reports as due.
const int cleanupIntervalFrames = 5 * GameConstants::updateFps;

const char *const logStartFormat =
    "----------------------------------- START [%d] ------------------------------------------------\n";
const char *const logEndFormat =
    "------------------------------------ END [%d] -------------------------------------------------\n";

bool worldSynchLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled; }

// The resource on the object of the position's surface cell, null when
// there is none.
const Resource *resourceAt(const Map *map, const Vec2i &pos) {
    // Callers check Map::isInside before they get here, since the lookup itself tests for a
    // missing cell or object but not for the map's bounds.
    const SurfaceCell *surfaceCell = map->getSurfaceCell(Map::toSurfCoords(pos));
    if (surfaceCell == nullptr || surfaceCell->getObject() == nullptr) {
        return nullptr;
    }
    return surfaceCell->getObject()->getResource();
}

bool holdsResourceOfType(const Map *map, const Vec2i &pos, const ResourceType *resourceType) {
    // Types are compared by address, so resourceType has to be the very object that the resource's
    // getType returns.
    const Resource *resource = resourceAt(map, pos);
    return resource != nullptr && resource->getType() == resourceType;
}

// The neighbourhood in the scan order the drawn number chose: from +reach
// down with 1, from -reach up with 0. Calls visit(pos) for each offset
// until it answers true.
template <typename Visit>
void scanNeighbourhood(const Vec2i &center, int direction, Visit visit) {
    // The scan covers 11 x 11 cells, the centre included, with x in the outer loop. Around (20,
    // 30), direction 0 visits (15, 25), (15, 26) and so on up to (25, 35); direction 1 runs
    // exactly backwards. The first cell accepted wins even if a nearer one would follow.
    const int first = direction == 1 ? neighbourhoodReach : -neighbourhoodReach;
    const int step = direction == 1 ? -1 : 1;
    for (int i = 0, dx = first; i <= 2 * neighbourhoodReach; ++i, dx += step) {
        for (int j = 0, dy = first; j <= 2 * neighbourhoodReach; ++j, dy += step) {
            if (visit(Vec2i(center.x + dx, center.y + dy))) {
                return;
            }
        }
    }
}

// One framed block of the synchronisation log.
std::string cacheLogBlock(int frame, int line, const std::string &message) {
    char buffer[512];
    std::string block;
    std::snprintf(buffer, sizeof(buffer), logStartFormat, frame);
    block += buffer;
    // The line number comes in as an argument because __LINE__ here would name this helper instead
    // of the place that logs.
    std::snprintf(buffer, sizeof(buffer), "[%s::%d]\n", __FILE_NAME__, line);
    block += buffer;
    // The message is appended to the string directly, so the buffer's size limits only the framing
    // lines.
    block += message;
    block += "\n";
    std::snprintf(buffer, sizeof(buffer), logEndFormat, frame);
    block += buffer;
    return block;
}

void logCacheChange(int frame, int line, const char *operation, const Vec2i &pos, std::size_t size) {
    char message[256];
    std::snprintf(message, sizeof(message), "[%s] pos [%s]cacheResourceTargetList.size() [%zu]", operation,
                  cellPosText(pos).c_str(), size);
    // The finished block goes through "%s" so that a percent sign inside it is not read as a
    // format.
    SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", cacheLogBlock(frame, line, message).c_str());
}

int frameCountOf(const World *world) {
    // A missing world or a negative frame count is logged as frame 0.
    const int frame = world != nullptr ? world->getFrameCount() : 0;
    return frame > 0 ? frame : 0;
}

}  // namespace

bool Faction::isResourceTargetInCache(const Vec2i &pos, bool countUse) {
    // With countUse this lookup changes the cache, so it is not a pure query.
    return countUse ? cacheResourceTargetList.countUse(pos) : cacheResourceTargetList.contains(pos);
}

void Faction::addResourceTargetToCache(const Vec2i &pos, bool countUse) {
    // For a position already held, this call is what counts the further use: adding the same
    // position twice with countUse leaves it at 2, while countUse false leaves the count as it
    // was.
    if (isResourceTargetInCache(pos, countUse)) {
        return;
    }
    if (world == nullptr) {
        return;
    }
    // A new entry starts at 1 whatever countUse says. The map's size goes along with it, which is
    // why a world is needed to add but not to look up.
    cacheResourceTargetList.set(pos, 1, world->getMap()->getW(), world->getMap()->getH());
    if (worldSynchLogOn()) {
        logCacheChange(frameCountOf(world), __LINE__, "addResourceTargetToCache", pos,
                       static_cast<std::size_t>(cacheResourceTargetList.size()));
    }
}

void Faction::removeResourceTargetFromCache(const Vec2i &pos) {
    if (!cacheResourceTargetList.contains(pos)) {
        return;
    }
    cacheResourceTargetList.erase(pos);
    if (worldSynchLogOn()) {
        logCacheChange(frameCountOf(world), __LINE__, "removeResourceTargetFromCache", pos,
                       static_cast<std::size_t>(cacheResourceTargetList.size()));
    }
}

int Faction::getResourceTargetUseCount(const Vec2i &pos) const {
    return cacheResourceTargetList.useCountOf(pos);
}

void Faction::addCloseResourceTargetsToCache(const Vec2i &pos) {
    // A position scanned before is skipped even if resources have appeared around it since; only
    // emptying the lookup list makes it eligible again.
    if (world == nullptr || cachedCloseResourceTargetLookupList.contains(pos)) {
        return;
    }
    const Map *map = world->getMap();
    for (int dx = -neighbourhoodReach; dx <= neighbourhoodReach; ++dx) {
        for (int dy = -neighbourhoodReach; dy <= neighbourhoodReach; ++dy) {
            const Vec2i cellPos(pos.x + dx, pos.y + dy);
            // The bounds test has to stay ahead of resourceAt, because near the map's edge part of
            // the square lies outside.
            if (!cacheResourceTargetList.contains(cellPos) && map->isInside(cellPos) &&
                resourceAt(map, cellPos) != nullptr) {
                addResourceTargetToCache(cellPos, true);
            }
        }
    }
    // The position is marked even when the scan found nothing, so barren ground is not scanned
    // again.
    cachedCloseResourceTargetLookupList.insert(pos, map->getW(), map->getH());
}

Vec2i Faction::getClosestResourceTypeTargetFromCache(const Vec2i &pos, const ResourceType *resourceType) {
    Vec2i result(-1, -1);
    // This return comes before the draw, so an empty cache leaves the generator untouched. Moving
    // the draw would shift every later number taken from it.
    if (cacheResourceTargetList.empty() || world == nullptr) {
        return result;
    }
    const Map *map = world->getMap();
    const int direction = random.randRange(0, 1);
    scanNeighbourhood(pos, direction, [&](const Vec2i &cellPos) {
        // Only uncached cells count here, as the walk below covers the cached ones. An uncached
        // match at offset (5, 5) is therefore chosen over a cached one right beside pos.
        if (map->isInside(cellPos) && !cacheResourceTargetList.contains(cellPos) &&
            holdsResourceOfType(map, cellPos, resourceType)) {
            result = cellPos;
            return true;
        }
        return false;
    });
    if (result.x >= 0) {
        return result;
    }
    float resultDistance = 0.0f;
    cacheResourceTargetList.forEachUntil([&](const Vec2i &cellPos, int) {
        if (!map->isInside(cellPos) || !holdsResourceOfType(map, cellPos, resourceType)) {
            return false;
        }
        const float distance = Map::cellDistance(pos, cellPos);
        // resultDistance means nothing until result is set, hence the test of result.x first. With
        // distances 30, 12, 15 and 9 the walk takes 30, then 12, passes over 15, takes 9 and stops
        // there, so a later target at 3 is not seen. On a tie the earlier one stays.
        if (result.x < 0 || distance < resultDistance) {
            result = cellPos;
            resultDistance = distance;
            return distance <= closeEnoughDistance;
        }
        return false;
    });
    return result;
}

Vec2i Faction::getClosestResourceTypeTargetFromCache(const Unit *unit, const ResourceType *resourceType,
                                                     int frameIndex) {
    Vec2i result(-1, -1);
    if (cacheResourceTargetList.empty() || world == nullptr || unit == nullptr) {
        return result;
    }
    const Map *map = world->getMap();
    const Vec2i pos = unit->getPos();
    const int direction = random.randRange(0, 1);
    // An uncached cell the scan finds empty has nothing to drop: the delete
    // list holds used-up cached positions alone.
    scanNeighbourhood(pos, direction, [&](const Vec2i &cellPos) {
        if (map->isInside(cellPos) && !cacheResourceTargetList.contains(cellPos) &&
            holdsResourceOfType(map, cellPos, resourceType) && !unit->isBadHarvestTarget(cellPos, true)) {
            result = cellPos;
            return true;
        }
        return false;
    });
    // The list is a member reused between searches. It is emptied even when the scan succeeded, or
    // positions left from the last search would reach the clean-up below.
    resourceTargetDeleteList.clear();
    if (result.x < 0) {
        float resultDistance = 0.0f;
        cacheResourceTargetList.forEachUntil([&](const Vec2i &cellPos, int) {
            if (!map->isInside(cellPos) || resourceAt(map, cellPos) == nullptr) {
                // Positions are only noted here and erased after the walk, so the cache does not
                // change while it is being walked. A walk that stops early leaves the rest
                // unchecked.
                resourceTargetDeleteList.push_back(cellPos);
                return false;
            }
            // A cell with another type of resource stays cached, since a search for that type can
            // still use it.
            if (!holdsResourceOfType(map, cellPos, resourceType)) {
                return false;
            }
            const float distance = Map::cellDistance(pos, cellPos);
            if ((result.x < 0 || distance < resultDistance) && !unit->isBadHarvestTarget(cellPos, true)) {
                result = cellPos;
                resultDistance = distance;
                return distance <= closeEnoughDistance;
            }
            return false;
        });
    }
    if (!resourceTargetDeleteList.empty()) {
        cleanupResourceTypeTargetCache(resourceTargetDeleteList, frameIndex);
    }
    return result;
}

void Faction::cleanupResourceTypeTargetCache(const std::vector<Vec2i> &deleteList, int frameIndex) {
    if (cacheResourceTargetList.empty() || deleteList.empty()) {
        return;
    }
    if (worldSynchLogOn()) {
        const int frame = frameCountOf(world);
        char message[256];
        // needToCleanup is only reported: the erasing below happens whatever its value.
        std::snprintf(message, sizeof(message),
                      "[cleaning old resource targets] deleteList.size() [%zu] cacheResourceTargetList.size() [%zu], "
                      "needToCleanup [%d]",
                      deleteList.size(), static_cast<std::size_t>(cacheResourceTargetList.size()), frame % cleanupIntervalFrames == 0 ? 1 : 0);
        std::string block = cacheLogBlock(frame, __LINE__, message);
        if (frameIndex < 0) {
            SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", block.c_str());
        } else {
            // The worker thread never writes the log: the main thread does, in
            // frame order, after the pass.
            worldSynchThreadedLogList.push_back(std::move(block));
        }
    }
    // Erasing directly, not through removeResourceTargetFromCache, gives one log block for the
    // whole list instead of one per position.
    for (const Vec2i &pos : deleteList) {
        cacheResourceTargetList.erase(pos);
    }
}

void Faction::clearCaches() {
    cacheResourceTargetList.clear();
    // Both have to be emptied together. If the scanned positions stayed,
    // addCloseResourceTargetsToCache would return early for them and not refill the cache.
    cachedCloseResourceTargetLookupList.clear();
    for (Unit *unit : units) {
        unit->clearCaches();
    }
}

void Faction::flushWorldSynchThreadedLog() {
    // The list has no lock of its own, so this must not run while the worker may still be adding
    // to it.
    if (worldSynchThreadedLogList.empty()) {
        return;
    }
    if (worldSynchLogOn()) {
        for (const std::string &text : worldSynchThreadedLogList) {
            SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", text.c_str());
        }
    }
    // The texts are dropped even if the log was switched off after they were made, so they cannot
    // pile up.
    worldSynchThreadedLogList.clear();
}

// ---- Worker thread ----

void Faction::signalWorkerThread(int frameIndex) {
    if (workerThread != nullptr) {
        workerThread->signalPathfinder(frameIndex);
    }
}

bool Faction::isWorkerThreadSignalCompleted(int frameIndex) const {
    // Without a worker each frame counts as completed, so a caller waiting on this answer does not
    // wait for a signal that cannot come.
    return workerThread == nullptr || workerThread->isSignalPathfinderCompleted(frameIndex);
}

}}  // namespace Zorvan::Game
