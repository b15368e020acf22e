/*
 * Works out which units, objects, pending builds and surface cells lie in the camera's view and
 * keeps them as lists. computeFrustumPlanes has to run before a rebuild that uses frustumCalcs,
 * because the box tests read the planes it stores. isStale then tells whether rebuild is due:
 * rebuild refreshes the unit lists on each call, but the object and cell lists only when the quad
 * differs from lastVisibleQuad. The lists hold borrowed pointers, so removeObject and removeUnit
 * must be called before an entry is destroyed, or a later pass would touch freed memory.
 */
#include "graphics/visible_area_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/particle_math.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec3f;

namespace {

// Negative when the point lies strictly on the inner side of a -> b.
int edgeValue(const Vec2i &a, const Vec2i &b, const Vec2i &point) {
    // For a = (0, 0) and b = (0, 10), the point (5, 5) gives 5 * 0 - 5 * 10 = -50, the inner side.
    // A point on the line gives 0, which quadContains counts as outside.
    return (point.y - a.y) * (b.x - a.x) - (point.x - a.x) * (b.y - a.y);
}

MapQuad quadOf(int value) {
    MapQuad quad;
    for (Vec2i &corner : quad.p) corner = Vec2i(value, value);
    return quad;
}

bool sameQuad(const MapQuad &a, const MapQuad &b) {
    for (int i = 0; i < 4; ++i) {
        if (a.p[i].x != b.p[i].x || a.p[i].y != b.p[i].y) return false;
    }
    return true;
}

// Turns a quad in map cells into one in surface cells. The integer division truncates towards
// zero: with a cellScale of 2, 7 becomes 3 and -1 becomes 0.
MapQuad halvedQuad(const MapQuad &quad) {
    MapQuad halved;
    for (int i = 0; i < 4; ++i) halved.p[i] = Vec2i(quad.p[i].x / Map::cellScale, quad.p[i].y / Map::cellScale);
    return halved;
}

float planeValue(const std::array<float, 4> &plane, float x, float y, float z) {
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

}  // namespace

// The reserved capacity outlives each rebuild, since clear() on a vector keeps it, so the lists
// seldom need to allocate again.
VisibleAreaCache::VisibleAreaCache() : lastVisibleQuad(quadOf(0)) {
    visibleObjects.reserve(objectReserve);
    quadUnits.reserve(unitReserve);
    visibleUnits.reserve(unitReserve);
    pendingBuilds.reserve(pendingBuildReserve);
    scaledCells.reserve(cellReserve);
}

bool VisibleAreaCache::quadContains(const MapQuad &quad, const Vec2i &pos) {
    const Vec2i *p = quad.p;
    // The cheap box test comes first and rejects most far cells. A quad whose corners all coincide
    // contains nothing, because its minimum equals its exclusive maximum.
    if (pos.x < std::min(p[0].x, p[1].x) || pos.y < std::min(p[0].y, p[2].y) || pos.x >= std::max(p[2].x, p[3].x) ||
        pos.y >= std::max(p[1].y, p[3].y)) {
        return false;
    }
    return edgeValue(p[0], p[1], pos) < 0 && edgeValue(p[1], p[3], pos) < 0 && edgeValue(p[3], p[2], pos) < 0 &&
           edgeValue(p[2], p[0], pos) < 0;
}

// A corner counts as in front only when its plane value is above zero. With the initial all-zero
// planes every value is 0, so nothing is visible until computeFrustumPlanes has stored real ones.
// With s = 0 the eight corners coincide and this becomes a point test.
bool VisibleAreaCache::isBoxVisible(const FrustumPlanes &planes, float x, float y, float z, float s) {
    for (const std::array<float, 4> &plane : planes) {
        bool anyInFront = false;
        for (int corner = 0; corner < 8 && !anyInFront; ++corner) {
            const float cx = (corner & 1) != 0 ? x + s : x - s;
            const float cy = (corner & 2) != 0 ? y + s : y - s;
            const float cz = (corner & 4) != 0 ? z + s : z - s;
            anyInFront = planeValue(plane, cx, cy, cz) > 0.0f;
        }
        if (!anyInFront) return false;
    }
    return true;
}

FrustumPlanes VisibleAreaCache::planesFromMatrices(const GlMatrix &p, const GlMatrix &m) {
    GlMatrix c{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Both arrays are column-major, so this sum yields projection times modelview in the
            // usual column-vector notation.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[4 * i + k] * p[4 * k + j];
            c[4 * i + j] = sum;
        }
    }
    // Column j of the clip matrix, taken with the sign of each plane.
    const auto plane = [&c](int column, float sign) {
        // Elements 3, 7, 11 and 15 form the clip w row. A point is inside when -w < x < w, and
        // likewise for y and z, so each plane is w plus or minus one coordinate. With two identity
        // matrices the right plane is (-1, 0, 0, 1), in front where x < 1.
        return std::array<float, 4>{c[3] + sign * c[column], c[7] + sign * c[4 + column],
                                    c[11] + sign * c[8 + column], c[15] + sign * c[12 + column]};
    };
    FrustumPlanes planes = {plane(0, -1.0f), plane(0, 1.0f), plane(1, 1.0f),
                            plane(1, -1.0f), plane(2, -1.0f), plane(2, 1.0f)};
    for (std::array<float, 4> &each : planes) {
        const float length = std::sqrt(each[0] * each[0] + each[1] * each[1] + each[2] * each[2]);
        // A plane without a normal stays as it is, since dividing by zero would fill it with NaN
        // or infinity. Scaling the others, d included, keeps their signs and turns plane values
        // into distances.
        if (length == 0.0f) continue;
        for (float &value : each) value /= length;
    }
    return planes;
}

VisibleAreaCache::MatrixPairBits VisibleAreaCache::toBits(const GlMatrix &projection, const GlMatrix &modelview) {
    MatrixPairBits bits;
    std::memcpy(bits.data(), projection.data(), sizeof(projection));
    std::memcpy(bits.data() + 16, modelview.data(), sizeof(modelview));
    return bits;
}

// NaN is never equal, so a matrix holding one always counts as changed.
bool VisibleAreaCache::sameMatrix(const GlMatrix &a, const GlMatrix &b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

// planeCache and planeCacheOrder must hold the same keys, so a known key is not queued twice.
// Eviction goes by insertion, and a later hit does not renew an entry. At 64 entries the oldest
// goes, and the new one brings the size back to 64.
void VisibleAreaCache::rememberPlanes(const MatrixPairBits &key) {
    if (planeCache.count(key) != 0) return;
    while (planeCache.size() >= planeCacheLimit && !planeCacheOrder.empty()) {
        // The erase reads the front key, so the pop has to come after it.
        planeCache.erase(planeCacheOrder.front());
        planeCacheOrder.pop_front();
    }
    planeCache.emplace(key, frustumPlanes);
    planeCacheOrder.push_back(key);
}

// The return value compares with the matrices of the previous call, not with the cache: a cache
// hit still returns true when the camera changed. Unchanged matrices that miss the cache return
// false and are not added to it.
bool VisibleAreaCache::computeFrustumPlanes(const GlMatrix &projection, const GlMatrix &modelview, bool useCache) {
    const bool changed = !sameMatrix(projection, projectionMatrix) || !sameMatrix(modelview, modelviewMatrix);
    MatrixPairBits key{};
    if (useCache) {
        key = toBits(projection, modelview);
        const auto cached = planeCache.find(key);
        if (cached != planeCache.end()) {
            frustumPlanes = cached->second;
            if (!changed) return false;
            // The stored matrices must follow the planes on a hit as well, since the next call
            // measures change against them.
            projectionMatrix = projection;
            modelviewMatrix = modelview;
            return true;
        }
    }
    if (!changed) return false;
    projectionMatrix = projection;
    modelviewMatrix = modelview;
    frustumPlanes = planesFromMatrices(projection, modelview);
    if (useCache) rememberPlanes(key);
    return true;
}

// Only the frame number and the quad count here; new frustum planes with the same quad do not make
// the lists stale.
bool VisibleAreaCache::isStale(int frameCount, const MapQuad &quad) const {
    return cacheFrame != frameCount || !sameQuad(quad, lastVisibleQuad);
}

// The values -1 act as marks that a real frame count and quad are not expected to equal. The lists
// stay filled, because rebuildObjects still needs the old objects to clear their flags.
void VisibleAreaCache::invalidate() {
    cacheFrame = -1;
    lastVisibleQuad = quadOf(-1);
}

void VisibleAreaCache::rebuild(const World &world, const MapQuad &quad, bool frustumCalcs,
                               const MarkedCells *markedCells, const Projector &projector) {
    rebuildUnits(world, quad, frustumCalcs);
    if (!sameQuad(quad, lastVisibleQuad)) {
        rebuildObjects(world, quad, frustumCalcs);
        rebuildCells(world, quad, frustumCalcs, markedCells, projector);
    }
    // Stored last, because the comparison above needs the quad of the previous rebuild.
    cacheFrame = world.getFrameCount();
    lastVisibleQuad = quad;
}

// Each shown unit enters visibleUnits, in view or not; quadUnits is the subset that also passes
// the frustum and quad tests. A shown unit outside the quad is thus in visibleUnits alone, with
// its visible flag cleared.
void VisibleAreaCache::rebuildUnits(const World &world, const MapQuad &quad, bool frustumCalcs) {
    visibleUnits.clear();
    quadUnits.clear();
    pendingBuilds.clear();
    for (int f = 0; f < world.getFactionCount(); ++f) {
        const Faction *faction = world.getFaction(f);
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            Unit *unit = faction->getUnit(i);
            const bool shown = world.isUnitShownToLocalTeam(unit);
            // Without frustumCalcs this stays false, and only the team's sight and the quad
            // decide.
            bool outsideFrustum = false;
            if (frustumCalcs) {
                const Vec3f middle = unit->getCurrMidHeightVector();
                outsideFrustum = !isBoxVisible(frustumPlanes, middle.x, middle.y, middle.z,
                                               static_cast<float>(unit->getType()->getRenderSize()));
            }
            if (!outsideFrustum && shown && quadContains(quad, unit->getPos())) {
                quadUnits.push_back(unit);
                visibleUnits.push_back(unit);
            } else {
                unit->setVisible(false);
                if (shown) visibleUnits.push_back(unit);
            }
            listPendingBuild(world, unit, quad, frustumCalcs);
        }
    }
}

// Lists the ghost of a building that the unit has been ordered to build but is not yet building.
void VisibleAreaCache::listPendingBuild(const World &world, Unit *unit, const MapQuad &quad, bool frustumCalcs) {
    const Command *command = unit->getCurrCommand();
    if (command == nullptr || command->getCommandType()->getClass() != ccBuild) return;
    const SkillType *skill = unit->getCurrSkill();
    // Once the build skill runs, the work has begun and the ghost is no longer wanted.
    if (skill != nullptr && skill->getClass() == scBuild) return;
    // The render size is read through this pointer further down, so a command without a unit type
    // stops here.
    if (command->getUnitType() == nullptr) return;
    PendingBuildInfo info;
    info.unit = unit;
    info.buildUnit = command->getUnitType();
    info.pos = command->getPos();
    info.facing = command->getFacing();
    const bool shown = world.isUnitToBuildShown(info);
    if (!shown) return;
    bool insideFrustum = true;
    if (frustumCalcs) {
        const Cell *cell = world.getMap()->getCell(info.pos, false);
        // Map y becomes world z in the box test, and the world y is the ground height, or 0 where
        // the map returns no cell.
        const float height = cell != nullptr ? Shared::Graphics::truncateDecimal(cell->getHeight()) : 0.0f;
        insideFrustum = isBoxVisible(frustumPlanes, static_cast<float>(info.pos.x), height,
                                     static_cast<float>(info.pos.y),
                                     static_cast<float>(info.buildUnit->getRenderSize()));
    }
    // A ghost that the frustum leaves out is still listed: the build ghost
    // pass draws what the team has ordered wherever it lies.
    if (!frustumCalcs || insideFrustum) {
        if (quadContains(quad, info.pos)) pendingBuilds.push_back(info);
    } else {
        pendingBuilds.push_back(info);
    }
}

void VisibleAreaCache::rebuildObjects(const World &world, const MapQuad &quad, bool frustumCalcs) {
    // Objects that left the quad are not visited below, so their flags have to be cleared from the
    // old list before it is emptied.
    for (Object *object : visibleObjects) object->setVisible(false);
    visibleObjects.clear();
    const Map &map = *world.getMap();
    const int thisFaction = world.getThisFactionIndex();
    const bool wholeMapShown = world.isWholeMapShownTo(thisFaction);
    const int thisTeam = world.getThisTeamIndex();
    // Steps by cellScale map cells so that the walk advances one surface cell at a time.
    QuadCellIterator cells(&map, quad, Map::cellScale);
    while (cells.next()) {
        const Vec2i &pos = cells.getPos();
        // Has to precede the surface lookup, since the quad may reach past the map's edge.
        if (!map.isInside(pos)) continue;
        const SurfaceCell *surfaceCell = map.getSurfaceCell(Map::toSurfCoords(pos));
        Object *object = surfaceCell->getObject();
        if (object == nullptr) continue;
        const Vec3f &objectPos = object->getPos();
        if (frustumCalcs && !isBoxVisible(frustumPlanes, objectPos.x, objectPos.y, objectPos.z, 1.0f)) {
            object->setVisible(false);
            continue;
        }
        // Having explored the cell is enough; the team need not see it at present.
        if (wholeMapShown || surfaceCell->isExplored(thisTeam)) {
            visibleObjects.push_back(object);
            object->setVisible(true);
        }
    }
}

// One corner inside the frustum is enough. The corners at sx + 1 and sy + 1 are read too, so
// callers must stay off the last column and row.
bool VisibleAreaCache::isSurfaceCellInView(const Map &map, int sx, int sy) const {
    for (const Vec2i corner : {Vec2i(sx, sy), Vec2i(sx + 1, sy), Vec2i(sx, sy + 1), Vec2i(sx + 1, sy + 1)}) {
        const Vec3f &vertex = map.getSurfaceCell(corner)->getVertex();
        if (isBoxVisible(frustumPlanes, vertex.x, vertex.y, vertex.z, 0.0f)) return true;
    }
    return false;
}

void VisibleAreaCache::rebuildCells(const World &world, const MapQuad &quad, bool frustumCalcs,
                                    const MarkedCells *markedCells, const Projector &projector) {
    scaledCells.clear();
    scaledCellScreenPositions.clear();
    const Map &map = *world.getMap();
    QuadCellIterator cells(&map, halvedQuad(quad), 1);
    while (cells.next()) {
        const Vec2i &pos = cells.getPos();
        // On a surface 64 cells wide the last accepted x is 62, whose right corners are at 63.
        if (pos.x < 0 || pos.y < 0 || pos.x >= map.getSurfaceW() - 1 || pos.y >= map.getSurfaceH() - 1) continue;
        if (frustumCalcs && !isSurfaceCellInView(map, pos.x, pos.y)) continue;
        scaledCells.push_back(pos);
        // An empty projector is skipped, because calling an empty std::function throws.
        if (markedCells != nullptr && markedCells->count(pos) != 0 && projector) {
            scaledCellScreenPositions[pos] = projector(map.getSurfaceCell(pos)->getVertex());
        }
    }
}

void VisibleAreaCache::removeObject(const Object *object) {
    const auto found = std::find(visibleObjects.begin(), visibleObjects.end(), object);
    if (found != visibleObjects.end()) visibleObjects.erase(found);
}

void VisibleAreaCache::removeUnit(const Unit *unit) {
    // A unit may be in both lists, so both are searched; a unit in neither is no error.
    for (std::vector<Unit *> *list : {&quadUnits, &visibleUnits}) {
        const auto found = std::find(list->begin(), list->end(), unit);
        if (found != list->end()) list->erase(found);
    }
    // A pending ghost names its builder: it goes with it.
    pendingBuilds.erase(std::remove_if(pendingBuilds.begin(), pendingBuilds.end(),
                                       [unit](const PendingBuildInfo &info) { return info.unit == unit; }),
                        pendingBuilds.end());
}

bool VisibleAreaCache::findVisibleCellScreenPosition(const Vec2i &cell, Vec3f &position) {
    const auto listed = std::find_if(scaledCells.begin(), scaledCells.end(),
                                     [&cell](const Vec2i &each) { return each.x == cell.x && each.y == cell.y; });
    if (listed == scaledCells.end()) {
        position = Vec3f();
        return false;
    }
    // For a listed cell without a position, operator[] inserts a default one. The lookup can
    // therefore grow the map, which is why this method is not const.
    position = scaledCellScreenPositions[cell];
    return true;
}

}}  // namespace Zorvan::Game
