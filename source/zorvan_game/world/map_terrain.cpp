// The terrain preparation of a match: smoothing with cliffs, normals, the
// finer cells' heights, near-water flags, ground colours and water waves; and
// the flattening under a new building. Every value the simulation reads is
// computed in single precision with the deterministic math, so all peers
// agree; the ground colours and waves only dress the picture.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/particle_math.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "types/object_type.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/tileset.h"

using Shared::Graphics::truncateDecimal;
using Shared::Graphics::Vec3f;
using Shared::Util::streflopFabsf;
using Shared::Util::streflopSqrtf;

namespace Zorvan { namespace Game {

namespace {

// Smoothing turns a cell with a steep neighbour into a cliff: the cliff
// surface and an object of the tileset's tenth kind.
const int cliffSurfaceType = 5;
const int cliffObjectKind = 9;

const int waveRayCount = 315;  // angles 0, 0.02 .. while <= 2 pi
const int waveMaxSteps = 100;

Vec3f cross(const Vec3f &a, const Vec3f &b) {
    return Vec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vec3f normalised(const Vec3f &v) {
    const float length = streflopSqrtf(v.y * v.y + v.x * v.x + v.z * v.z);
    return v / length;
}

// The normal of the triangle p, a, b.
Vec3f triangleNormal(const Vec3f &p, const Vec3f &a, const Vec3f &b) { return normalised(cross(b - p, a - p)); }

// The cell offsets of every wave ray step, the same for every map: angle by
// angle, step 1 .. 99 (double-precision sine and cosine, cut toward zero).
struct WaveRays {
    int dx[waveRayCount][waveMaxSteps];
    int dy[waveRayCount][waveMaxSteps];

    WaveRays() {
        double angle = 0.0;
        for (int ray = 0; ray < waveRayCount; ++ray) {
            for (int step = 1; step < waveMaxSteps; ++step) {
                dx[ray][step] = static_cast<int>(std::cos(angle) * step);
                dy[ray][step] = static_cast<int>(std::sin(angle) * step);
            }
            angle += 0.02;
        }
    }
};

const WaveRays &waveRays() {
    static const WaveRays rays;
    return rays;
}

// What a wave ray meets on a cell of the surface, or beyond it.
enum WaveCell : unsigned char { waveDry, waveWet, waveOffMap };

// The surface as a ray sees it, in bytes with a border of the longest ray
// around it, so that a step needs neither a bounds test nor a cell's height,
// and each ray's steps as offsets into it. A map asks 315 rays of up to 100
// steps of every cell near water: the walk is the whole of its cost.
class WaveGrid {
public:
    WaveGrid(int surfaceW, int surfaceH) : stride(surfaceW + 2 * waveMaxSteps) {
        cells.assign(static_cast<std::size_t>(stride) * (surfaceH + 2 * waveMaxSteps), waveOffMap);
        const WaveRays &rays = waveRays();
        for (int ray = 0; ray < waveRayCount; ++ray) {
            offsets[ray][0] = 0;
            for (int step = 1; step < waveMaxSteps; ++step) {
                offsets[ray][step] = rays.dy[ray][step] * stride + rays.dx[ray][step];
            }
        }
    }

    void setWet(int sx, int sy, bool wet) { cells[indexOf(sx, sy)] = wet ? waveWet : waveDry; }

    // The steps of the ray from (sx, sy) over open water: it goes on over
    // wet cells and over its own start cell, and counts the full length
    // when it leaves the map.
    int raySteps(int sx, int sy, int ray) const {
        const unsigned char *start = cells.data() + indexOf(sx, sy);
        const int *rayOffsets = offsets[ray];
        int steps = 0;
        int offset = 0;
        for (;;) {
            const unsigned char cell = start[offset];
            if (cell == waveOffMap) return waveMaxSteps;
            // Only the start cell has offset 0: a step moves less than a row.
            if (cell != waveWet && offset != 0) return steps;
            if (++steps >= waveMaxSteps) return steps;
            offset = rayOffsets[steps];
        }
    }

private:
    std::size_t indexOf(int sx, int sy) const {
        return static_cast<std::size_t>(sy + waveMaxSteps) * stride + static_cast<std::size_t>(sx + waveMaxSteps);
    }

    int stride;
    std::vector<unsigned char> cells;
    int offsets[waveRayCount][waveMaxSteps];
};

// How far open water reaches from the cell: the mean of the longer half of
// 315 rays of at most 100 steps, as a fraction of 100 capped at 0.8.
float waterWaveFactorAt(const WaveGrid &grid, int sx, int sy) {
    int stepCounts[waveMaxSteps + 1] = {0};
    for (int ray = 0; ray < waveRayCount; ++ray) {
        ++stepCounts[grid.raySteps(sx, sy, ray)];
    }
    // The values sorted ascending are summed from position 157 on.
    const int firstSummed = waveRayCount / 2;
    float sum = 0.0f;
    int position = 0;
    for (int value = 0; value <= waveMaxSteps; ++value) {
        for (int k = 0; k < stepCounts[value]; ++k, ++position) {
            if (position >= firstSummed) sum += static_cast<float>(value);
        }
    }
    return std::min(80.0f, sum / static_cast<float>(firstSummed)) / 100.0f;
}

}  // namespace

void Map::init(const Tileset *tileset) {
    maxMapHeight = 0.0f;
    smoothSurface(tileset);
    computeNormals();
    computeInterpolatedHeights();
    computeNearSubmerged();
    computeCellColors();
    computeWaterWaves();
}

void Map::smoothSurface(const Tileset *tileset) {
    if (tileset == nullptr) {
        throw Shared::Platform::talvor_runtime_error("tileset == NULL");
    }
    std::vector<float> heights(static_cast<size_t>(surfaceSize));
    for (int i = 0; i < surfaceSize; ++i) {
        heights[static_cast<size_t>(i)] = surfaceCells[i].getVertex().y;
    }
    for (int sx = 1; sx < surfaceW - 1; ++sx) {
        for (int sy = 1; sy < surfaceH - 1; ++sy) {
            smoothCell(sx, sy, heights, tileset);
        }
    }
}

void Map::smoothCell(int sx, int sy, const std::vector<float> &heights, const Tileset *tileset) {
    const auto heightAt = [&](int x, int y) { return heights[static_cast<size_t>(x + y * surfaceW)]; };
    const float own = heightAt(sx, sy);
    float sum = 0.0f;
    int n = 0;
    for (int y = sy - 1; y <= sy + 1; ++y) {
        for (int x = sx - 1; x <= sx + 1; ++x) {
            const float neighbour = heightAt(x, y);
            if (cliffLevel <= 0.1f || cliffLevel > streflopFabsf(own - neighbour)) {
                sum += neighbour;
                ++n;
            } else {
                putCliffObject(sx, sy, tileset);
            }
        }
    }
    const float average = sum / static_cast<float>(n);
    if (average > maxMapHeight) maxMapHeight = average;
    SurfaceCell &surfaceCell = surfaceCellAt(sx, sy);
    Vec3f vertex = surfaceCell.getVertex();
    vertex.y = truncateDecimal(average);
    surfaceCell.setVertex(vertex);
    if (Object *object = surfaceCell.getObject()) {
        object->setHeight(average);
    }
}

void Map::putCliffObject(int sx, int sy, const Tileset *tileset) {
    SurfaceCell &surfaceCell = surfaceCellAt(sx, sy);
    surfaceCell.setSurfaceType(cliffSurfaceType);
    const Object *object = surfaceCell.getObject();
    const ObjectType *cliffKind = tileset->getObjectType(cliffObjectKind);
    // A cliff object this step already put here for another steep neighbour
    // stays: its replacement would be the same object (the dressing depends
    // on the position alone), only made again.
    const bool ownCliffObject = object != nullptr && object->getType() == cliffKind &&
                                object->getResource() == nullptr && object->getMapPos() == Vec2i(sx, sy);
    if (object != nullptr && !ownCliffObject && (object->getWalkable() || object->getResource() != nullptr)) {
        surfaceCell.setObject(nullptr);
    }
    if (surfaceCell.getObject() == nullptr) {
        // The cliff object keeps the surface coordinates as its map position.
        const Vec2i mapPos(sx, sy);
        surfaceCell.setObject(std::unique_ptr<Object>(
            new Object(cliffKind, surfaceCell.getVertex(), mapPos)));
    }
}

void Map::computeNormals() {
    for (int sx = 1; sx < surfaceW - 1; ++sx) {
        for (int sy = 1; sy < surfaceH - 1; ++sy) {
            const Vec3f &p = surfaceCellAt(sx, sy).getVertex();
            const Vec3f &u = surfaceCellAt(sx, sy - 1).getVertex();
            const Vec3f &r = surfaceCellAt(sx + 1, sy).getVertex();
            const Vec3f &d = surfaceCellAt(sx, sy + 1).getVertex();
            const Vec3f &l = surfaceCellAt(sx - 1, sy).getVertex();
            Vec3f n = triangleNormal(p, u, r);
            n += triangleNormal(p, r, d);
            n += triangleNormal(p, d, l);
            n += triangleNormal(p, l, u);
            surfaceCellAt(sx, sy).setNormal(normalised(n));
        }
    }
}

void Map::computeInterpolatedHeights() {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            cells[x + y * w].setHeight(surfaceCellAt(x / cellScale, y / cellScale).getVertex().y);
        }
    }
    for (int sx = 1; sx < surfaceW - 1; ++sx) {
        for (int sy = 1; sy < surfaceH - 1; ++sy) {
            const float here = surfaceCellAt(sx, sy).getVertex().y;
            const float right = surfaceCellAt(sx + 1, sy).getVertex().y;
            const float below = surfaceCellAt(sx, sy + 1).getVertex().y;
            const float diagonal = surfaceCellAt(sx + 1, sy + 1).getVertex().y;
            const int x = sx * cellScale;
            const int y = sy * cellScale;
            cells[x + y * w].setHeight(here);
            cells[x + 1 + y * w].setHeight((right + here) * 0.5f);
            cells[x + (y + 1) * w].setHeight((below + here) * 0.5f);
            cells[x + 1 + (y + 1) * w].setHeight((((here + below) + right) + diagonal) * 0.25f);
        }
    }
}

void Map::computeNearSubmerged() {
    for (int sx = 0; sx < surfaceW - 1; ++sx) {
        for (int sy = 0; sy < surfaceH - 1; ++sy) {
            bool near = false;
            for (int x = std::max(sx - 1, 0); x <= std::min(sx + 2, surfaceW - 1) && !near; ++x) {
                for (int y = std::max(sy - 1, 0); y <= std::min(sy + 2, surfaceH - 1) && !near; ++y) {
                    near = waterLevel > surfaceCellAt(x, y).getVertex().y;
                }
            }
            surfaceCellAt(sx, sy).setNearSubmerged(near);
        }
    }
}

void Map::computeCellColors() {
    const float underWater = waterLevel - 1.5f / heightFactor;
    for (int i = 0; i < surfaceSize; ++i) {
        const float height = surfaceCells[i].getVertex().y;
        float c = 1.0f;
        if (underWater > height) {
            c = 1.0f / std::min(std::max(waterLevel - 1.5f * height, 1.0f), 1.5f);
        }
        surfaceCells[i].setColor(Vec3f(c, c, c));
    }
}

void Map::computeWaterWaves() {
    const auto grid = std::make_unique<WaveGrid>(surfaceW, surfaceH);
    for (int sy = 0; sy < surfaceH; ++sy) {
        for (int sx = 0; sx < surfaceW; ++sx) {
            grid->setWet(sx, sy, waterLevel > surfaceCellAt(sx, sy).getVertex().y);
        }
    }
    for (int sx = 0; sx < surfaceW; ++sx) {
        for (int sy = 0; sy < surfaceH; ++sy) {
            if (surfaceCellAt(sx, sy).getNearSubmerged()) {
                surfaceCellAt(sx, sy).setWaterWaveFactor(waterWaveFactorAt(*grid, sx, sy));
            }
        }
    }
}

void Map::flattenTerrain(const Unit *unit) {
    const Vec2i centre = toSurfCoords(unit->getCenteredPos());
    const float level = truncateDecimal(getSurfaceCell(centre)->getVertex().y);
    const Vec2i origin = unit->getPos();
    const int size = unit->getType()->getSize();
    for (int i = -1; i <= size; ++i) {
        for (int j = -1; j <= size; ++j) {
            const Vec2i pos(origin.x + i, origin.y + j);
            if (!isInside(pos)) continue;
            SurfaceCell &surfaceCell = surfaceCellAt(pos.x / cellScale, pos.y / cellScale);
            const Unit *standing = cells[pos.x + pos.y * w].getUnit(0);
            if (surfaceCell.getObject() != nullptr || (standing != nullptr && standing != unit)) continue;
            Vec3f vertex = surfaceCell.getVertex();
            vertex.y = level;
            surfaceCell.setVertex(vertex);
            surfaceCell.setCellChangedFromOriginalMapLoad(true);
        }
    }
}

void Map::prepareTerrain(const Unit *unit) {
    flattenTerrain(unit);
    computeNormals();
    computeInterpolatedHeights();
}

void Map::end() {
    for (int i = 0; i < surfaceSize; ++i) {
        if (Object *object = surfaceCells[i].getObject()) {
            object->end();
        }
    }
}

}}  // namespace Zorvan::Game
