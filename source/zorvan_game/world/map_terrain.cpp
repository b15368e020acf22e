// The terrain preparation of a match: smoothing with cliffs, normals, the
// finer cells' heights, near-water flags, ground colours and water waves; and
// the flattening under a new building. Every value the simulation reads is
// computed in single precision with the deterministic math, so all peers
// agree; the ground colours and waves only dress the picture.

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The rays of every cell near water, walked together: for one ray and one
// step, a 64-bit word answers 64 start cells of a row at once, from bit rows
// of the surface shifted by the step's offset. A map asks 315 rays of up to
// 100 steps of each of thousands of cells near water; one at a time that
// walk was most of a map's preparation. A start row band stops a ray as
// soon as none of its starts goes on, so the shores cost a few steps.
class WaveRaySweep {
public:
    // wet and asked: surfaceW x surfaceH flags, row by row, of the wet
    // cells and of the start cells whose rays are counted.
    WaveRaySweep(const std::vector<unsigned char> &wet, const std::vector<unsigned char> &asked, int surfaceW,
                 int surfaceH)
        : width(surfaceW), height(surfaceH), startWords((surfaceW + 63) / 64),
          // Columns and rows of the longest ray's reach beyond the map, one
          // word more for the high half of a shifted read.
          rowWords((surfaceW + 2 * waveMaxSteps + 63) / 64 + 1),
          dry(static_cast<std::size_t>(rowWords) * (surfaceH + 2 * waveMaxSteps), 0),
          offMap(dry.size(), ~std::uint64_t(0)),
          starts(static_cast<std::size_t>(startWords) * surfaceH, 0),
          alive(static_cast<std::size_t>(startWords) * bandRows) {
        for (int sy = 0; sy < surfaceH; ++sy) {
            for (int sx = 0; sx < surfaceW; ++sx) {
                const int bit = sx + waveMaxSteps;
                const std::size_t word = rowStart(sy) + static_cast<std::size_t>(bit / 64);
                const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
                offMap[word] &= ~mask;
                const std::size_t cell = static_cast<std::size_t>(sx + sy * surfaceW);
                if (wet[cell] == 0) {
                    dry[word] |= mask;
                }
                if (asked[cell] != 0) {
                    starts[static_cast<std::size_t>(sy * startWords + sx / 64)] |= std::uint64_t(1) << (sx % 64);
                }
            }
        }
    }

    // Start cells are taken this many rows at a time.
    static constexpr int bandRows = 4;

    // For every start cell (flag set in `asked`) of the rows from firstRow,
    // how many of its rays end after each number of steps 0 .. 99: a ray
    // goes on over wet cells and over its own start cell and ends at the
    // step onto a dry cell; the others leave the map or make all their steps
    // and count 100 (stepCountsOf). counts holds for each number of steps
    // the band's cells row by row, so that the rays of neighbouring cells
    // that end together are counted side by side. False when the band holds
    // no start cell.
    bool countBandSteps(int firstRow, std::vector<std::uint16_t> &counts) {
        const int rows = std::min(bandRows, height - firstRow);
        const std::size_t bandWords = static_cast<std::size_t>(startWords) * rows;
        const std::uint64_t *bandStarts = starts.data() + static_cast<std::size_t>(firstRow) * startWords;
        if (std::all_of(bandStarts, bandStarts + bandWords, [](std::uint64_t w) { return w == 0; })) {
            return false;
        }
        counts.assign(bandCellCount() * waveMaxSteps, 0);
        const WaveRays &rays = waveRays();
        for (int ray = 0; ray < waveRayCount; ++ray) {
            std::copy(bandStarts, bandStarts + bandWords, alive.begin());
            sweepRay(rays.dx[ray], rays.dy[ray], firstRow, rows, counts);
        }
        return true;
    }

    // The counts of one cell of the band (x + row * width) for 0 .. 100 steps.
    void stepCountsOf(const std::vector<std::uint16_t> &counts, std::size_t bandCell,
                      int stepCounts[waveMaxSteps + 1]) const {
        int ended = 0;
        for (int step = 0; step < waveMaxSteps; ++step) {
            stepCounts[step] = counts[static_cast<std::size_t>(step) * bandCellCount() + bandCell];
            ended += stepCounts[step];
        }
        stepCounts[waveMaxSteps] = waveRayCount - ended;
    }

private:
    std::size_t bandCellCount() const { return static_cast<std::size_t>(width) * bandRows; }

    std::size_t rowStart(int sy) const { return static_cast<std::size_t>(sy + waveMaxSteps) * rowWords; }

    // 64 flags of a bit row from bit `from` on.
    static std::uint64_t bitsFrom(const std::uint64_t *row, int from) {
        const int word = from / 64;
        const int shift = from % 64;
        if (shift == 0) {
            return row[word];
        }
        return (row[word] >> shift) | (row[word + 1] << (64 - shift));
    }

    // Counts the steps of the rays that end on dry cells; the others, which
    // leave the map or make all their steps, are what is left of the 315.
    void sweepRay(const int *dx, const int *dy, int band, int rows, std::vector<std::uint16_t> &counts) {
        int lastX = 0;
        int lastY = 0;
        bool any = true;
        for (int step = 1; step < waveMaxSteps && any; ++step) {
            // The cell the step before passed (at first the start cell)
            // decides nothing new.
            if (dx[step] == lastX && dy[step] == lastY) {
                continue;
            }
            lastX = dx[step];
            lastY = dy[step];
            any = false;
            for (int r = 0; r < rows; ++r) {
                const int sy = band + r;
                const std::uint64_t *dryRow = dry.data() + rowStart(sy + lastY);
                const std::uint64_t *offRow = offMap.data() + rowStart(sy + lastY);
                for (int w = 0; w < startWords; ++w) {
                    std::uint64_t &going = alive[static_cast<std::size_t>(r * startWords + w)];
                    if (going == 0) {
                        continue;
                    }
                    const int from = waveMaxSteps + lastX + 64 * w;
                    const std::uint64_t endsDry = going & bitsFrom(dryRow, from);
                    going &= ~(endsDry | bitsFrom(offRow, from));
                    count(endsDry, r, w, step, counts);
                    any = any || going != 0;
                }
            }
        }
    }

    // Counts the ended rays of the marked starts of a band row.
    void count(std::uint64_t ended, int row, int word, int steps, std::vector<std::uint16_t> &counts) const {
        while (ended != 0) {
            const int sx = word * 64 + __builtin_ctzll(ended);
            ended &= ended - 1;
            ++counts[static_cast<std::size_t>(steps) * bandCellCount() + static_cast<std::size_t>(sx) +
                     static_cast<std::size_t>(row) * width];
        }
    }

    int width;
    int height;
    int startWords;
    int rowWords;
    // Bit rows with the border: dry cells of the map, and the cells beyond it.
    std::vector<std::uint64_t> dry;
    std::vector<std::uint64_t> offMap;
    // The start cells' bits, startWords a row, and those of the band whose
    // ray is still going.
    std::vector<std::uint64_t> starts;
    std::vector<std::uint64_t> alive;
};

// How far open water reaches from a cell, from the step counts of its rays:
// the mean of the longer half of the 315 rays, as a fraction of 100 capped at
// 0.8.
float waterWaveFactorOf(const int stepCounts[waveMaxSteps + 1]) {
    // The values sorted ascending are summed from position 157 on. The sum
    // of at most 158 values of at most 100 is a whole number that a float
    // holds exactly at every partial sum, so summing whole numbers gives the
    // float sum to the bit.
    const int firstSummed = waveRayCount / 2;
    int sum = 0;
    int position = 0;
    for (int value = 0; value <= waveMaxSteps; ++value) {
        const int count = stepCounts[value];
        sum += std::max(0, std::min(count, position + count - firstSummed)) * value;
        position += count;
    }
    return std::min(80.0f, static_cast<float>(sum) / static_cast<float>(firstSummed)) / 100.0f;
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

// Each of these computations writes every cell from values it does not
// write, so the order of the cells is free: row by row, as the cells lie in
// memory.
void Map::computeNormals() {
    for (int sy = 1; sy < surfaceH - 1; ++sy) {
        for (int sx = 1; sx < surfaceW - 1; ++sx) {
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
    // The cells of the outer surface cells take their surface cell's height;
    // all others are interpolated below. Each is written once: a write cuts
    // the height to six decimals, the most of this function's time.
    const int innerEndX = (surfaceW - 1) * cellScale;
    const int innerEndY = (surfaceH - 1) * cellScale;
    const auto takeSurfaceHeight = [this](int x, int y) {
        cells[x + y * w].setHeight(surfaceCellAt(x / cellScale, y / cellScale).getVertex().y);
    };
    for (int y = 0; y < h; ++y) {
        const bool outerRow = y < cellScale || y >= innerEndY;
        const int leftEnd = outerRow ? w : std::min(cellScale, w);
        for (int x = 0; x < leftEnd; ++x) {
            takeSurfaceHeight(x, y);
        }
        for (int x = std::max(leftEnd, innerEndX); x < w; ++x) {
            takeSurfaceHeight(x, y);
        }
    }
    for (int sy = 1; sy < surfaceH - 1; ++sy) {
        for (int sx = 1; sx < surfaceW - 1; ++sx) {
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
    refreshUnderWaterCells();
}

void Map::computeNearSubmerged() {
    for (int sy = 0; sy < surfaceH - 1; ++sy) {
        for (int sx = 0; sx < surfaceW - 1; ++sx) {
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
    std::vector<unsigned char> wet(static_cast<std::size_t>(surfaceSize));
    std::vector<unsigned char> nearWater(static_cast<std::size_t>(surfaceSize));
    for (int i = 0; i < surfaceSize; ++i) {
        wet[static_cast<std::size_t>(i)] = waterLevel > surfaceCells[i].getVertex().y ? 1 : 0;
        nearWater[static_cast<std::size_t>(i)] = surfaceCells[i].getNearSubmerged() ? 1 : 0;
    }
    WaveRaySweep sweep(wet, nearWater, surfaceW, surfaceH);
    std::vector<std::uint16_t> bandCounts;
    for (int band = 0; band < surfaceH; band += WaveRaySweep::bandRows) {
        if (!sweep.countBandSteps(band, bandCounts)) {
            continue;
        }
        for (int sy = band; sy < std::min(surfaceH, band + WaveRaySweep::bandRows); ++sy) {
            for (int sx = 0; sx < surfaceW; ++sx) {
                if (nearWater[static_cast<std::size_t>(sx + sy * surfaceW)] != 0) {
                    int stepCounts[waveMaxSteps + 1];
                    sweep.stepCountsOf(bandCounts, static_cast<std::size_t>(sx + (sy - band) * surfaceW), stepCounts);
                    surfaceCellAt(sx, sy).setWaterWaveFactor(waterWaveFactorOf(stepCounts));
                }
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
