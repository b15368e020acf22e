#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "graphics/vec.h"
#include "world/cell_pos.h"
#include "world/quad_cell_iterator.h"
#include "network/network_marked_cell.h"
#include "world/unit_build_info.h"

namespace Zorvan { namespace Game {

class Map;
class Object;
class Unit;
class World;

// The ground area the game camera sees: p0 and p1 the corners of lower x,
// p2 and p3 those of higher x, the lower y first in each pair, so that
// p0 -> p1 -> p3 -> p2 traces its outline.
using MapQuad = Quad2i;
// A building ordered but not begun, whose ghost the view shows.
using PendingBuildInfo = UnitBuildInfo;
// Six planes (a, b, c, d), in front where a·x + b·y + c·z + d > 0, in the
// order right, left, bottom, top, far, near.
using FrustumPlanes = std::array<std::array<float, 4>, 6>;
// An OpenGL matrix as glGetFloatv gives it (column-major).
using GlMatrix = std::array<float, 16>;

// What is on screen for one world frame and camera position: the units,
// objects, pending builds and surface cells in view, found once and shared
// by every drawing pass, the minimap and picking. Pointers are not owned;
// units and objects take themselves out when they are destroyed.
class VisibleAreaCache {
public:
    // Matrix pairs whose planes are remembered (EnableFrustrumCache): a camera
    // that glides passes through a new pair every frame, so the cache keeps
    // the most recent ones only.
    static constexpr std::size_t planeCacheLimit = 64;
    static constexpr int unitReserve = 500;
    static constexpr int objectReserve = 500;
    static constexpr int cellReserve = 500;
    static constexpr int pendingBuildReserve = 100;

    // The world position a marked surface cell's vertex shows at.
    using Projector = std::function<Shared::Graphics::Vec3f(const Shared::Graphics::Vec3f &)>;
    using ScreenPositions = std::map<Vec2i, Shared::Graphics::Vec3f, CellPosLess>;
    using MarkedCells = std::map<Vec2i, NetworkMarkedCell, CellPosLess>;

    VisibleAreaCache();

    // The strict containment test of a cell in the quad (integer arithmetic):
    // inside the bounding box (exclusive on the high sides) and strictly on
    // the inner side of each edge of p0 -> p1 -> p3 -> p2 -> p0.
    static bool quadContains(const MapQuad &quad, const Vec2i &pos);
    // The conservative frustum test of the cube of half size s around
    // (x, y, z): false only when all eight corners lie behind one plane.
    static bool isBoxVisible(const FrustumPlanes &planes, float x, float y, float z, float s);
    // The normalised planes of clip matrix M x P.
    static FrustumPlanes planesFromMatrices(const GlMatrix &projection, const GlMatrix &modelview);

    // Takes the planes for these matrices (from the plane cache when
    // useCache): true when they changed, false when the matrices equal the
    // stored ones.
    bool computeFrustumPlanes(const GlMatrix &projection, const GlMatrix &modelview, bool useCache);

    // Whether the lists are stale for this frame and quad.
    bool isStale(int frameCount, const MapQuad &quad) const;
    // Rebuilds what is stale: the unit lists always, the object and cell lists
    // when the quad moved. markedCells are the match's marked surface cells
    // (may be null); projector gives the screen position of each marked
    // cell in view.
    void rebuild(const World &world, const MapQuad &quad, bool frustumCalcs,
                 const MarkedCells *markedCells, const Projector &projector);
    // The next rebuild redoes everything.
    void invalidate();

    void removeObject(const Object *object);
    void removeUnit(const Unit *unit);
    // Found: the surface cell is listed; the position of a listed cell
    // without marker reads (0, 0, 0).
    bool findVisibleCellScreenPosition(const Vec2i &cell, Shared::Graphics::Vec3f &position);
    void setCellScreenPosition(const Vec2i &cell, const Shared::Graphics::Vec3f &position) {
        scaledCellScreenPositions[cell] = position;
    }

    int getCacheFrame() const { return cacheFrame; }
    const MapQuad &getLastVisibleQuad() const { return lastVisibleQuad; }
    const std::vector<Object *> &getVisibleObjects() const { return visibleObjects; }
    const std::vector<Unit *> &getQuadUnits() const { return quadUnits; }
    const std::vector<PendingBuildInfo> &getPendingBuilds() const { return pendingBuilds; }
    const std::vector<Unit *> &getVisibleUnits() const { return visibleUnits; }
    const std::vector<Vec2i> &getScaledCells() const { return scaledCells; }
    const ScreenPositions &getScaledCellScreenPositions() const { return scaledCellScreenPositions; }
    const FrustumPlanes &getFrustumPlanes() const { return frustumPlanes; }
    const GlMatrix &getProjectionMatrix() const { return projectionMatrix; }
    const GlMatrix &getModelviewMatrix() const { return modelviewMatrix; }
    std::size_t getPlaneCacheSize() const { return planeCache.size(); }

private:
    // Keys hold the matrices' bits: every NaN has one place in the order,
    // and a matrix is found again exactly as it was stored.
    using MatrixPairBits = std::array<uint32_t, 32>;
    static MatrixPairBits toBits(const GlMatrix &projection, const GlMatrix &modelview);
    static bool sameMatrix(const GlMatrix &a, const GlMatrix &b);
    void rememberPlanes(const MatrixPairBits &key);

    void rebuildUnits(const World &world, const MapQuad &quad, bool frustumCalcs);
    void listPendingBuild(const World &world, Unit *unit, const MapQuad &quad, bool frustumCalcs);
    void rebuildObjects(const World &world, const MapQuad &quad, bool frustumCalcs);
    void rebuildCells(const World &world, const MapQuad &quad, bool frustumCalcs,
                      const MarkedCells *markedCells, const Projector &projector);
    bool isSurfaceCellInView(const Map &map, int sx, int sy) const;

    int cacheFrame = 0;
    MapQuad lastVisibleQuad;
    std::vector<Object *> visibleObjects;
    std::vector<Unit *> quadUnits;
    std::vector<PendingBuildInfo> pendingBuilds;
    std::vector<Unit *> visibleUnits;
    std::vector<Vec2i> scaledCells;
    ScreenPositions scaledCellScreenPositions;
    FrustumPlanes frustumPlanes{};
    GlMatrix projectionMatrix{};
    GlMatrix modelviewMatrix{};
    std::map<MatrixPairBits, FrustumPlanes> planeCache;
    std::deque<MatrixPairBits> planeCacheOrder;
};

}}  // namespace Zorvan::Game
