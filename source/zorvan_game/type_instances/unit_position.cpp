// Where a unit is: its cells and drawn position, its target and rally point,
// what it explores and the harvest targets it avoids.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "game/game.h"
#include "graphics/particle_math.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/object_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/surface_cell.h"

using Shared::Graphics::truncateDecimal;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const float degreesPerRadian = 360.0f / 6.283185f;
const float maxAirLift = 15.0f;
// Bad harvest targets are forgotten after this many frames (5 s), checked
// on frames that are a multiple of it.
const int badHarvestPurgeFrames = 200;

std::string positionError(const char *label, const Vec2i &pos) {
    return std::string(label) + " Invalid path position = " + cellPosText(pos);
}

// A unit's position changes only on the main thread, which also packs it in
// one word for the faction workers that read it meanwhile: a read is one
// load on every thread. The range searches read every candidate's position
// in every frame, and a lock for each was a good part of their cost.
uint64_t packPos(const Vec2i &pos) {
    return static_cast<uint64_t>(static_cast<uint32_t>(pos.x)) << 32 | static_cast<uint32_t>(pos.y);
}

Vec2i readPos(const std::atomic<uint64_t> &sharedPos) {
    const uint64_t packed = sharedPos.load(std::memory_order_acquire);
    return Vec2i(static_cast<int32_t>(static_cast<uint32_t>(packed >> 32)),
                 static_cast<int32_t>(static_cast<uint32_t>(packed)));
}

}  // namespace

void Unit::storePos(const Vec2i &value) {
    pos = value;
    sharedPos.store(packPos(value), std::memory_order_release);
}

Vec2i Unit::getPos() const { return readPos(sharedPos); }

Vec2i Unit::getCenteredPos() const {
    checkType(__FUNCTION__, __LINE__);
    const Vec2i cell = readPos(sharedPos);
    const int half = type->getSize() / 2;
    return Vec2i(cell.x + half, cell.y + half);
}

Vec2f Unit::getFloatCenteredPos() const {
    checkType(__FUNCTION__, __LINE__);
    const Vec2i cell = readPos(sharedPos);
    const float half = static_cast<float>(type->getSize()) * 0.5f;
    return Vec2f(truncateDecimal(static_cast<float>(cell.x) - 0.5f + half),
                 truncateDecimal(static_cast<float>(cell.y) - 0.5f + half));
}

Vec2i Unit::getCellPos() const {
    checkType(__FUNCTION__, __LINE__);
    if (!type->hasCellMap() || (type->hasEmptyCellMap() && !type->getAllowEmptyCellMap())) {
        return pos;
    }
    const Vec2i center = getCenteredPos();
    const int size = type->getSize();
    bool found = false;
    float nearest = 0.0f;
    Vec2i best = pos;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            if (!type->getCellMapCell(i, j, modelFacing)) {
                continue;
            }
            const int x = pos.x + i;
            const int y = pos.y + j;
            const int64_t dx = static_cast<int64_t>(center.x) - x;
            const int64_t dy = static_cast<int64_t>(center.y) - y;
            const float distance = Shared::Util::streflopSqrtf(static_cast<float>(dy * dy + dx * dx));
            if (!found || distance < nearest) {
                found = true;
                nearest = distance;
                best = Vec2i(x, y);
            }
        }
    }
    return best;
}

Vec2i Unit::getFirstFootprintCellPos() const {
    if (type == nullptr || !type->hasCellMap()) {
        return pos;
    }
    const int size = type->getSize();
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            if (type->getCellMapCell(i, j, 0)) {
                return Vec2i(pos.x + i, pos.y + j);
            }
        }
    }
    return pos;
}

float Unit::computeHeight(const Vec2i &cellPos) const {
    if (!map->isInside(cellPos) || !map->isInsideSurface(Map::toSurfCoords(cellPos))) {
        throw talvor_runtime_error(positionError("#7", cellPos));
    }
    const Cell *cell = map->getCell(cellPos);
    const float height = truncateDecimal(cell->getHeight());
    if (currField != fAir) {
        return height;
    }
    const World *world = getWorld();
    const float airHeight = truncateDecimal(world != nullptr ? world->getAirHeight() : 0.0f);
    float lifted = truncateDecimal(airHeight + height);
    const Unit *landUnit = cell->getUnit(fLand);
    // Air units fly over what stands tall below them: a land unit, or else
    // an object such as a tree.
    const Object *object = map->getSurfaceCell(Map::toSurfCoords(cellPos))->getObject();
    const ObjectType *objectType = object != nullptr ? object->getType() : nullptr;
    const bool tallUnit = landUnit != nullptr && static_cast<float>(landUnit->getType()->getHeight()) > airHeight;
    if (tallUnit || (objectType != nullptr && static_cast<float>(objectType->getHeight()) > airHeight)) {
        const int below = tallUnit ? landUnit->getType()->getHeight() : objectType->getHeight();
        lifted = truncateDecimal(std::fmin(maxAirLift, static_cast<float>(below)) - airHeight + lifted);
    }
    const float aboveWater = truncateDecimal(map->getWaterLevel()) + airHeight;
    return lifted > aboveWater ? lifted : aboveWater;
}

Vec3f Unit::getCurrVector() const {
    const float from = computeHeight(lastPos);
    const float to = computeHeight(pos);
    float x;
    float y;
    float z;
    if (currSkill != nullptr && currSkill->getClass() == scMove) {
        const float fraction = truncateDecimal(static_cast<float>(progress) / 100000.0f);
        y = truncateDecimal((to - from) * fraction + from);
        x = truncateDecimal(static_cast<float>(pos.x - lastPos.x) * fraction + static_cast<float>(lastPos.x));
        z = static_cast<float>(pos.y - lastPos.y) * fraction + static_cast<float>(lastPos.y);
    } else {
        y = truncateDecimal(to);
        x = truncateDecimal(static_cast<float>(pos.x));
        z = static_cast<float>(pos.y);
    }
    const float offset = static_cast<float>(type->getSize()) * 0.5f - 0.5f;
    return Vec3f(truncateDecimal(offset + x), y, truncateDecimal(offset + truncateDecimal(z)));
}

namespace {

// The fog circle of a radius, as cell offsets from the unit with their
// distance: the cells of the square whose distance is within the radius, in
// rows of ascending y and cells of ascending x. Each radius is measured once
// per thread instead of a root per cell each time a unit moves.
struct FogCircleOffset {
    int dx;
    int dy;
    float distance;
};

const int maxTabledFogRadius = 64;

float fogDistance(int64_t dx, int64_t dy) { return Shared::Util::streflopSqrtf(static_cast<float>(dx * dx + dy * dy)); }

const std::vector<FogCircleOffset> &fogCircleOffsets(int radius) {
    thread_local std::map<int, std::vector<FogCircleOffset>> circles;
    const auto found = circles.find(radius);
    if (found != circles.end()) {
        return found->second;
    }
    std::vector<FogCircleOffset> &offsets = circles[radius];
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const float distance = fogDistance(dx, dy);
            if (distance <= static_cast<float>(radius)) {
                offsets.push_back(FogCircleOffset{dx, dy, distance});
            }
        }
    }
    return offsets;
}

// A unit's minimap alphas where its whole fog square lies on the map and
// inside its two faded outer rings: they then depend only on the sight and on
// where in its surface cell the unit stands. Listed once per sight and
// parity as surface offsets from the unit's surface cell, in the list's order
// (x, then y), each with the alpha of the cell walked last in it.
float fadedAlpha(float distance, int sight) {
    if (distance <= static_cast<float>(sight)) {
        return 1.0f;
    }
    const float faded = 1.0f - (distance - static_cast<float>(sight)) / 5.0f;
    return faded < 0.0f ? 0.0f : (faded > 1.0f ? 1.0f : faded);
}

// Floor division by the cell scale, for offsets that may be negative.
int surfaceOffset(int cellOffset) {
    return cellOffset >= 0 ? cellOffset / Map::cellScale : -((-cellOffset + Map::cellScale - 1) / Map::cellScale);
}

// Units keep a pointer to their table (UnitFogCells) and a unit's table may
// be made on a faction's worker thread: the tables are the process's, made
// once under a lock and never dropped, and each thread remembers the last
// one it asked for, as units of one sight come in runs.
const FogSurfaceOffsets &fogSurfaceOffsets(int sight, int parityX, int parityY,
                                           const std::vector<FogCircleOffset> &circle, int radius) {
    const int key = (sight * Map::cellScale + parityX) * Map::cellScale + parityY;
    thread_local const FogSurfaceOffsets *lastTable = nullptr;
    thread_local int lastKey = 0;
    if (lastTable != nullptr && lastKey == key) {
        return *lastTable;
    }
    static std::mutex tablesMutex;
    static std::map<int, FogSurfaceOffsets> tables;
    std::lock_guard<std::mutex> lock(tablesMutex);
    const auto found = tables.find(key);
    if (found != tables.end()) {
        lastTable = &found->second;
        lastKey = key;
        return found->second;
    }
    const int reach = surfaceOffset(parityX + radius) + 1;
    const int span = 2 * reach + 1;
    std::vector<float> grid(static_cast<std::size_t>(span) * span, 0.0f);
    std::vector<unsigned char> written(grid.size(), 0);
    for (const FogCircleOffset &offset : circle) {
        const int dsx = surfaceOffset(parityX + offset.dx);
        const int dsy = surfaceOffset(parityY + offset.dy);
        const std::size_t at = static_cast<std::size_t>(dsx + reach) + static_cast<std::size_t>(dsy + reach) * span;
        grid[at] = fadedAlpha(offset.distance, sight);
        written[at] = 1;
    }
    FogSurfaceOffsets &table = tables[key];
    for (int i = 0; i < span; ++i) {
        for (int j = 0; j < span; ++j) {
            const std::size_t at = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * span;
            if (written[at] != 0) {
                table.push_back(FogSurfaceOffset{i - reach, j - reach, grid[at]});
            }
        }
    }
    lastTable = &table;
    lastKey = key;
    return table;
}

Vec3f raised(const Vec3f &v, int height) {
    return Vec3f(truncateDecimal(v.x), truncateDecimal(v.y + static_cast<float>(height) * 0.5f), truncateDecimal(v.z));
}

}  // namespace

Vec3f Unit::getCurrMidHeightVector() const {
    checkType(__FUNCTION__, __LINE__);
    return raised(getCurrVector(), type->getHeight());
}

Vec3f Unit::getCurrBurnVector() const {
    checkType(__FUNCTION__, __LINE__);
    return raised(getCurrVector(), type->getBurnHeight());
}

Vec3f Unit::getCurrVectorAsTarget() const {
    checkType(__FUNCTION__, __LINE__);
    return raised(getCurrVector(), type->getTargetHeight());
}

void Unit::setPos(const Vec2i &newPos, bool clearPath, bool /*threaded*/) {
    if (!map->isInside(newPos) || !map->isInsideSurface(Map::toSurfCoords(newPos))) {
        throw talvor_runtime_error(positionError("#3", newPos));
    }
    {
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        if (clearPath) {
            unitPath->clear();
        }
        lastPos = pos;
        storePos(map->getClampedPos(newPos));
        meetingPos = map->getClampedPos(newPos - Vec2i(1, 1));
    }
    exploreCells(false);
}

void Unit::setTargetPos(const Vec2i &cellPos, bool /*threaded*/) {
    if (!map->isInside(cellPos) || !map->isInsideSurface(Map::toSurfCoords(cellPos))) {
        throw talvor_runtime_error(positionError("#4", cellPos));
    }
    targetRotation = truncateDecimal(Shared::Util::streflopAtan2f(static_cast<float>(cellPos.x - pos.x),
                                                                  static_cast<float>(cellPos.y - pos.y)) *
                                     degreesPerRadian);
    targetRef.clear();
    targetPos = map->getClampedPos(cellPos);
}

void Unit::setTarget(const Unit *unit) {
    if (unit == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "unit == NULL"));
    }
    setTargetPos(unit->getCellPos(), false);
    targetField = unit->getCurrField();
    targetVec = unit->getCurrVectorAsTarget();
    targetRef.set(unit);
}

void Unit::setMeetingPos(const Vec2i &cellPos) {
    meetingPos = map->getClampedPos(cellPos);
    if (!map->isInside(meetingPos) || !map->isInsideSurface(Map::toSurfCoords(meetingPos))) {
        throw talvor_runtime_error(positionError("#8", meetingPos));
    }
}

void Unit::exploreCellsKeepFow(bool force) {
    if (!alive || isBeingBuilt()) {
        return;
    }
    const Vec2i center = getCenteredPos();
    const int sight = type->getTotalSight(&totalUpgrade);
    const int team = faction->getTeam();
    const Game *game = Game::getInstance();
    if (game == nullptr) {
        throw talvor_runtime_error("game == NULL");
    }
    World *world = game->getWorld();
    if (world == nullptr) {
        throw talvor_runtime_error("game->getWorld() == NULL");
    }
    if (force || center != cachedExploredPos || sight != cachedExploredSight) {
        world->exploreCellsInto(center, sight, team, cachedExploredCells);
        cachedExploredPos = center;
        cachedExploredSight = sight;
    } else if (team == cachedExploredTeam && world->getExploredFlagsEpoch() == cachedExploredEpoch) {
        world->applyVisibleCellsOf(cachedExploredCells, team);
        return;
    } else {
        world->applyExploredCellsLookupItem(cachedExploredCells, team);
    }
    cachedExploredTeam = team;
    cachedExploredEpoch = world->getExploredFlagsEpoch();
}

void Unit::forgetExploredCells() {
    cachedExploredCells = ExploredCellsLookupItem();
    cachedExploredPos = Vec2i(-1, -1);
    cachedExploredSight = -1;
    cachedExploredTeam = -1;
}

void Unit::exploreCells(bool force) {
    exploreCellsKeepFow(force);
    refreshCachedFow(force);
}

void Unit::refreshCachedFow(bool force) {
    const World *world = getWorld();
    if (world == nullptr || !world->getFogOfWar()) {
        return;
    }
    if (force || pos != cachedFowPos) {
        Vec2i surfacePos;
        const FogSurfaceOffsets *table = sharedFogTable(&surfacePos);
        if (table != nullptr) {
            cachedFow.share(*table, surfacePos);
        } else {
            computeFogCellAlphas(cachedFow.ownCells());
        }
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        cachedFowPos = pos;
    }
}

const FogSurfaceOffsets *Unit::sharedFogTable(Vec2i *surfacePos) const {
    const int sight = type->getTotalSight(&totalUpgrade);
    const int radius = sight + 5;
    // Every unit at the start of a match and each moving unit at each step:
    // off the map's edges and their two faded outer rings the list is the
    // sight's table moved to the unit.
    const int firstInnerSurface = 2;
    if (radius < 0 || radius > maxTabledFogRadius || pos.x - radius < 0 || pos.y - radius < 0 ||
        pos.x + radius > map->getW() - 1 || pos.y + radius > map->getH() - 1 ||
        (pos.x - radius) / Map::cellScale < firstInnerSurface || (pos.y - radius) / Map::cellScale < firstInnerSurface ||
        (pos.x + radius) / Map::cellScale >= map->getSurfaceW() - firstInnerSurface ||
        (pos.y + radius) / Map::cellScale >= map->getSurfaceH() - firstInnerSurface) {
        return nullptr;
    }
    *surfacePos = Vec2i(pos.x / Map::cellScale, pos.y / Map::cellScale);
    return &fogSurfaceOffsets(sight, pos.x % Map::cellScale, pos.y % Map::cellScale, fogCircleOffsets(radius),
                              radius);
}

void Unit::computeFogCellAlphas(FogCellAlphas &alphas) const {
    alphas.clear();
    Vec2i surfacePos;
    if (const FogSurfaceOffsets *table = sharedFogTable(&surfacePos)) {
        alphas.reserve(table->size());
        for (const FogSurfaceOffset &offset : *table) {
            alphas.emplace_back(Vec2i(surfacePos.x + offset.dsx, surfacePos.y + offset.dsy), offset.alpha);
        }
        return;
    }
    const int sight = type->getTotalSight(&totalUpgrade);
    const int radius = sight + 5;
    const int surfaceW = map->getSurfaceW();
    const int surfaceH = map->getSurfaceH();
    // Only the cells on the map count; they are walked in the same order
    // (rows of ascending y, cells of ascending x) as the whole square.
    const int firstX = std::max(pos.x - radius, 0);
    const int lastX = std::min(pos.x + radius, map->getW() - 1);
    const int firstY = std::max(pos.y - radius, 0);
    const int lastY = std::min(pos.y + radius, map->getH() - 1);
    if (firstX > lastX || firstY > lastY) {
        return;
    }
    // Several cells share a surface cell and the last one walked sets its
    // alpha. The alphas are gathered on a grid of the surface cells first
    // and then listed in the map's order (x, then y).
    const int firstSx = firstX / Map::cellScale;
    const int firstSy = firstY / Map::cellScale;
    const int spanSx = lastX / Map::cellScale - firstSx + 1;
    const int spanSy = lastY / Map::cellScale - firstSy + 1;
    thread_local std::vector<float> grid;
    thread_local std::vector<unsigned char> written;
    const std::size_t gridSize = static_cast<std::size_t>(spanSx) * static_cast<std::size_t>(spanSy);
    grid.assign(gridSize, 0.0f);
    written.assign(gridSize, 0);
    const auto markCell = [&](int x, int y, float distance) {
        const int sx = x / Map::cellScale;
        const int sy = y / Map::cellScale;
        float alpha = 0.0f;
        if (sx >= 2 && sy >= 2 && sx < surfaceW - 2 && sy < surfaceH - 2) {
            alpha = 1.0f;
        } else if (sx > 0 && sy > 0 && sx < surfaceW - 1 && sy < surfaceH - 1) {
            alpha = 0.3f;
        }
        if (distance > static_cast<float>(sight)) {
            const float faded = 1.0f - (distance - static_cast<float>(sight)) / 5.0f;
            alpha = faded < 0.0f ? 0.0f : (faded > alpha ? alpha : faded);
        }
        const std::size_t at = static_cast<std::size_t>(sx - firstSx) +
                               static_cast<std::size_t>(sy - firstSy) * static_cast<std::size_t>(spanSx);
        grid[at] = alpha;
        written[at] = 1;
    };
    if (radius <= maxTabledFogRadius) {
        for (const FogCircleOffset &offset : fogCircleOffsets(radius)) {
            const int x = pos.x + offset.dx;
            const int y = pos.y + offset.dy;
            if (x >= firstX && x <= lastX && y >= firstY && y <= lastY) {
                markCell(x, y, offset.distance);
            }
        }
    } else {
        for (int y = firstY; y <= lastY; ++y) {
            for (int x = firstX; x <= lastX; ++x) {
                const int64_t dx = static_cast<int64_t>(x) - pos.x;
                const int64_t dy = static_cast<int64_t>(y) - pos.y;
                const float distance = fogDistance(dx, dy);
                if (distance <= static_cast<float>(radius)) {
                    markCell(x, y, distance);
                }
            }
        }
    }
    // CellPosLess: by x, then y.
    for (int i = 0; i < spanSx; ++i) {
        for (int j = 0; j < spanSy; ++j) {
            const std::size_t at = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * spanSx;
            if (written[at] != 0) {
                alphas.emplace_back(Vec2i(firstSx + i, firstSy + j), grid[at]);
            }
        }
    }
}

bool Unit::isBadHarvestTarget(const Vec2i &cellPos, bool checkPeers) const {
    if (badHarvestPosList.empty()) {
        return false;
    }
    if (badHarvestPosList.count(cellPos) != 0) {
        return true;
    }
    if (checkPeers) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const Unit *peer = faction->getUnit(i);
            if (peer->getId() == id || peer->getType()->getSize() > type->getSize() ||
                peer->getType()->getFirstCommandTypeOfClass(ccHarvest) == nullptr) {
                continue;
            }
            if (peer->isBadHarvestTarget(cellPos, false)) {
                return true;
            }
        }
    }
    return false;
}

void Unit::purgeOldBadHarvestPositions() {
    const int frame = getWorldFrameCount();
    if (frame % badHarvestPurgeFrames != 0) {
        return;
    }
    for (auto it = badHarvestPosList.begin(); it != badHarvestPosList.end();) {
        if (frame - it->second >= badHarvestPurgeFrames) {
            it = badHarvestPosList.erase(it);
        } else {
            ++it;
        }
    }
}

}}  // namespace Zorvan::Game
