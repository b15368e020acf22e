// The map editor's operations on the map model: brushes, cell copies and
// swaps, whole-map mirrors, height import, random start locations and
// heights, resize and surface exchange.

#include <cmath>
#include <cstdlib>
#include <utility>

#include "map/map_preview.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Map {

namespace {

// Stands in for the height of a gradient sample that falls outside the map, so brushes near the
// edge still have something to slope towards.
const float gradientOutsideHeight = 10.0f;
// Roughly 1 / sqrt(2): it scales a corner offset of (radius, radius) down to a point about radius
// away from the centre.
const double circleCornerFactor = 0.707;
const double gradientColumnLimit = 0.33;
// Every pass visits the whole map, so this bounds the time a very large requested count can take.
const int maxSmoothPasses = 1000;
// A height a file or a wild scatter holds can lie far outside what an int
// takes; the smoothing truncates it in this range, which covers every value
// a scatter of 32-bit minimum and maximum heights can draw.
const double truncationLimit = 1.0e15;

// Drops the fraction toward zero, so 3.7 gives 3 and -3.7 gives -3. The limiting has to precede
// the cast, because converting a double that does not fit an int64_t is undefined. Nine values at
// the limit still sum to 9.0e15, well inside 64 bits.
int64_t truncatedHeight(float value) {
    double truncated = std::trunc(static_cast<double>(value));
    // Written as a negated comparison because every comparison with NaN is false; "truncated <=
    // -truncationLimit" would let NaN through to the cast.
    if (!(truncated > -truncationLimit)) {
        truncated = -truncationLimit;  // also NaN
    } else if (truncated > truncationLimit) {
        truncated = truncationLimit;
    }
    return static_cast<int64_t>(truncated);
}

// The column of a gradient sample for a brush-relative coordinate, and the
// neighbour column it blends with.
void gradientColumns(float position, int &column, int &neighbour) {
    const double value = position;
    // Position -0.5 gives column 0 blended with 1, -0.2 gives column 1 blended with 0, and 0.8
    // gives column 2 blended with 1. Exactly 0 names the middle column twice, so the blend has no
    // effect there.
    if (value < -gradientColumnLimit) {
        column = 0;
        neighbour = 1;
    } else if (value < 0.0) {
        column = 1;
        neighbour = 0;
    } else if (value == 0.0) {
        column = 1;
        neighbour = 1;
    } else if (value < gradientColumnLimit) {
        column = 1;
        neighbour = 2;
    } else {
        column = 2;
        neighbour = 1;
    }
}

}  // namespace

// Calls f for every cell inside the map whose rounded distance from the centre is below radius.
// Radius 1 is the centre alone and radius 2 a full 3 x 3 block, as the diagonal rounds to 1.
// Radius 3 is 5 x 5 without its four corners, whose distance rounds to 3. A radius of 0 or less
// calls f for nothing.
template <typename F>
void MapPreview::forEachFootprintCell(int cx, int cy, int radius, F f) {
    for (int x = cx - radius + 1; x < cx + radius; ++x) {
        for (int y = cy - radius + 1; y < cy + radius; ++y) {
            if (!isInside(x, y)) {
                continue;
            }
            const int distance = roundedDistance(x - cx, y - cy);
            if (distance < radius) {
                f(x, y, distance);
            }
        }
    }
}

bool MapPreview::isFreeGround(int x, int y) const {
    const MapPreviewCell &cell = cells[x][y];
    return cell.object == 0 && cell.resource == 0 && !isCliff(x, y) &&
           cell.height >= static_cast<float>(waterLevel) - 1.5f;
}

// Builds a cone on top of referenceHeight. With reference height 10, value 3 and radius 3, the
// target is 13 at the centre, 12 at distance 1 and 11 at distance 2. Value 0 levels the footprint
// to the reference height.
void MapPreview::brushHeight(int x, int y, int value, int radius) {
    forEachFootprintCell(x, y, radius, [&](int cellX, int cellY, int distance) {
        // The division is whole-number, and the extra step away from zero below makes even the
        // outermost ring move by one. Radius cannot be 0 here, since an empty footprint never
        // reaches this line.
        int step = (radius - distance - 1) * value / radius;
        if (value > 0) {
            ++step;
        } else if (value < 0) {
            --step;
        }
        const int target = referenceHeight + step;
        const float old = std::trunc(cells[cellX][cellY].height);
        const float targetHeight = static_cast<float>(target);
        // A raising brush never lowers a cell and a lowering one never raises it, so overlapping
        // strokes do not undo each other. The old height is compared without its fraction: 10.6
        // counts as 10.
        const bool wanted = (value > 0 && targetHeight > old) || (value < 0 && targetHeight < old) || value == 0;
        // A target outside the allowed heights leaves the cell as it was; brushGradient limits the
        // target instead.
        if (wanted && target >= MIN_MAP_CELL_HEIGHT && target <= MAX_MAP_CELL_HEIGHT) {
            cells[cellX][cellY].height = targetHeight;
            hasChanged = true;
        }
    });
}

// Sets the centre to a target height and slopes from there towards the terrain around the brush.
// Eight points on the rim, plus the centre, are sampled as height change per cell, and each cell
// adds its distance times the blended slope. With target 10, radius 6 and a rim height of 4 on one
// side, the slope is -1, so the cell 3 steps that way becomes 7.
void MapPreview::brushGradient(int x, int y, int value, int radius) {
    int target = referenceHeight + value;
    target = target < MIN_MAP_CELL_HEIGHT ? MIN_MAP_CELL_HEIGHT : target;
    target = target > MAX_MAP_CELL_HEIGHT ? MAX_MAP_CELL_HEIGHT : target;
    const float targetHeight = static_cast<float>(target);
    // A single cell has no surroundings to blend with, so it takes the target directly, whichever
    // way the value points.
    if (radius == 1) {
        if (isInside(x, y)) {
            cells[x][y].height = targetHeight;
            hasChanged = true;
        }
        return;
    }
    if (radius < 1) {
        return;
    }
    const float radiusF = static_cast<float>(radius);
    // All samples are taken before any cell is written, so the result does not depend on the order
    // in which the cells are visited.
    float samples[3][3];
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            const int dx = (a - 1) * radius;
            const int dy = (b - 1) * radius;
            int sampleX = x + dx;
            int sampleY = y + dy;
            // Equal offsets occur at the centre and the four corners. With radius 10 around x =
            // 20, the corner columns become 27 and 13 after rounding, while the centre stays at
            // 20.
            if (std::abs(dx) == std::abs(dy)) {
                // The centre and the corners, pulled onto the circle.
                sampleX = static_cast<int>(dx * circleCornerFactor + x + 0.5);
                sampleY = static_cast<int>(dy * circleCornerFactor + y + 0.5);
            }
            const float sample = isInside(sampleX, sampleY) ? cells[sampleX][sampleY].height : gradientOutsideHeight;
            samples[a][b] = (sample - targetHeight) / radiusF;
        }
    }
    for (int cellX = x - radius; cellX <= x + radius; ++cellX) {
        for (int cellY = y - radius; cellY <= y + radius; ++cellY) {
            if (!isInside(cellX, cellY)) {
                continue;
            }
            const int distance = roundedDistance(cellX - x, cellY - y);
            if (distance >= radius) {
                continue;
            }
            // Offsets become fractions of the radius, between -1 and 1, which is the scale
            // gradientColumns expects.
            const float u = static_cast<float>(cellX - x) / radiusF;
            const float w = static_cast<float>(cellY - y) / radiusF;
            int a = 1, a2 = 1, b = 1, b2 = 1;
            gradientColumns(u, a, a2);
            gradientColumns(w, b, b2);
            const float absU = std::fabs(u);
            const float absW = std::fabs(w);
            float slope = samples[a][b];
            // The axis with the larger offset keeps its column, and the blend runs along the other
            // axis, with the smaller offset as the weight of samples[a][b]. For u = 0.8 and w =
            // 0.5 this is half of samples[2][1] and half of samples[2][2]. On an exact diagonal
            // samples[a][b] is used alone.
            if (absU > absW) {
                slope = (1.0f - absW) * samples[a][b2] + absW * samples[a][b];
            } else if (absW > absU) {
                slope = (1.0f - absU) * samples[a2][b] + absU * samples[a][b];
            }
            const float newHeight = static_cast<float>(distance) * slope + targetHeight;
            const float difference = newHeight - cells[cellX][cellY].height;
            // As in brushHeight, cells move only in the direction of the value's sign, and 0
            // applies the slope both ways.
            if ((difference > 0.0f && value > 0) || (difference < 0.0f && value < 0) || value == 0) {
                cells[cellX][cellY].height = newHeight;
                hasChanged = true;
            }
        }
    }
}

void MapPreview::brushSurface(int x, int y, int surface, int radius) {
    forEachFootprintCell(x, y, radius, [&](int cellX, int cellY, int) {
        cells[cellX][cellY].surface = surface;
        hasChanged = true;
    });
}

// Without overwrite only free ground is filled; with it, object 0 clears both objects and
// resources. A cell may hold only one of the two, because the file has a single byte for both and
// mapFileBytes would drop the object.
void MapPreview::brushObject(int x, int y, int object, int radius, bool overwrite) {
    forEachFootprintCell(x, y, radius, [&](int cellX, int cellY, int) {
        if (overwrite || isFreeGround(cellX, cellY)) {
            cells[cellX][cellY].object = object;
            cells[cellX][cellY].resource = 0;
            hasChanged = true;
        }
    });
}

void MapPreview::brushResource(int x, int y, int resource, int radius, bool overwrite) {
    forEachFootprintCell(x, y, radius, [&](int cellX, int cellY, int) {
        if (overwrite || isFreeGround(cellX, cellY)) {
            cells[cellX][cellY].resource = resource;
            cells[cellX][cellY].object = 0;
            hasChanged = true;
        }
    });
}

// An unknown player or a position outside the map is ignored without an error and without marking
// a change. Players count from 0 here.
void MapPreview::setStartLocation(int x, int y, int player) {
    if (player < 0 || player >= maxFactions || !isInside(x, y)) {
        return;
    }
    startLocations[static_cast<size_t>(player)].x = x;
    startLocations[static_cast<size_t>(player)].y = y;
    hasChanged = true;
}

// Copies from the second position to the first. Both must lie inside the map, as nothing is
// checked here, unlike in swapCells.
void MapPreview::copyCell(int x1, int y1, int x2, int y2) {
    cells[x1][y1] = cells[x2][y2];
    hasChanged = true;
}

void MapPreview::swapCells(int x1, int y1, int x2, int y2) {
    if (!isInside(x1, y1) || !isInside(x2, y2)) {
        return;
    }
    std::swap(cells[x1][y1], cells[x2][y2]);
    hasChanged = true;
}

// Whole columns change places, so no cell is copied singly. With w = 5, columns 0 and 4 and
// columns 1 and 3 swap while column 2 stays, and a start at x = 1 moves to 5 - 1 - 1 = 3.
void MapPreview::flipX() {
    for (int x = 0; x < w / 2; ++x) {
        std::swap(cells[x], cells[w - 1 - x]);
    }
    for (int player = 0; player < maxFactions; ++player) {
        startLocations[static_cast<size_t>(player)].x = w - 1 - startLocations[static_cast<size_t>(player)].x;
    }
    hasChanged = true;
}

// Rows are spread across the column vectors, so the swap has to be made cell by cell within each
// column. Start locations are mirrored too, to stay on the same terrain.
void MapPreview::flipY() {
    for (std::vector<MapPreviewCell> &column : cells) {
        for (int y = 0; y < h / 2; ++y) {
            std::swap(column[y], column[h - 1 - y]);
        }
    }
    for (int player = 0; player < maxFactions; ++player) {
        startLocations[static_cast<size_t>(player)].y = h - 1 - startLocations[static_cast<size_t>(player)].y;
    }
    hasChanged = true;
}

// Expects three bytes per pixel, row by row, in the map's own size, and uses only the first byte
// of each pixel. 0 becomes height 0, 51 becomes 4 and 255 becomes 20. Too small a buffer throws
// before any cell changes; surplus bytes are ignored.
void MapPreview::importHeights(const uint8_t *pixels, size_t byteCount) {
    const size_t needed = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    if (pixels == nullptr || byteCount < needed) {
        throw talvor_runtime_error("Height image holds " + std::to_string(byteCount) + " bytes, the map needs " +
                                   std::to_string(needed));
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t offset = 3 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
            cells[x][y].height = static_cast<float>(pixels[offset]) * 20.0f / 255.0f;
        }
    }
    hasChanged = true;
}

// Puts players near the four corners, with p and q choosing who gets which. With both 0, players 0
// to 3 have sides (0,0), (1,0), (0,1) and (1,1). Later players repeat the corners and differ from
// the earlier ones only by their drawn margin.
void MapPreview::randomizeStartLocations() {
    const int p = random.randRange(0, 1);
    const int q = random.randRange(0, 1);
    for (int player = 0; player < maxFactions; ++player) {
        const float margin = random.randRange(0.5f, 0.8f);
        const float rest = 1.0f - margin;
        const int sideX = (player + p) % 2;
        const int sideY = ((2 * q + player) / 2) % 2;
        const float widthF = static_cast<float>(w);
        const float heightF = static_cast<float>(h);
        MapPreviewStartLocation &location = startLocations[static_cast<size_t>(player)];
        // The two sides lie symmetrically about the middle: for width 100 and margin 0.6, side 0
        // gives 20 and side 1 gives 80. Over the margin's range, positions stay between 10 and 25
        // or between 75 and 90 percent of the width, so they always fall inside the map.
        location.x = static_cast<int>(static_cast<float>(sideX) * (widthF * margin) + (rest * widthF) * 0.5f);
        location.y = static_cast<int>(static_cast<float>(sideY) * (heightF * margin) + (heightF * rest) * 0.5f);
    }
    hasChanged = true;
}

// A reset draws one level from 8 to 10 for the whole map; without it the scatter works on the
// present terrain. That level comes from the model's own generator and the scatter from std::rand,
// so repeating a result takes the same state of both.
void MapPreview::randomizeHeights(bool withReset, int minHeight, int maxHeight, int chanceDivider,
                                  int smoothRecursions) {
    if (withReset) {
        const float level = static_cast<float>(random.randRange(8, 10));
        for (std::vector<MapPreviewCell> &column : cells) {
            for (MapPreviewCell &cell : column) {
                cell.height = level;
            }
        }
        hasChanged = true;
    }
    scatterAndSmoothHeights(minHeight, maxHeight, chanceDivider, smoothRecursions);
    hasChanged = true;
}

void MapPreview::scatterAndSmoothHeights(int minHeight, int maxHeight, int chanceDivider, int smoothRecursions) {
    // In 64 bits: the difference of two 32-bit dialog values, and the lowest
    // one plus a draw below it, need 33 bits.
    int64_t range = static_cast<int64_t>(maxHeight) - static_cast<int64_t>(minHeight);
    range = range < 0 ? -range : range;
    // At least two heights can be drawn, so the remainder below never divides by zero: minimum and
    // maximum both 5 give 5 or 6. For 0 and 20 the draws run from 0 to 19.
    range = range < 2 ? 2 : range;
    // A remainder of 1 needs a divider of at least 2. A divider of 8 changes about one cell in
    // eight.
    const int divider = chanceDivider < 2 ? 2 : chanceDivider;
    int passes = smoothRecursions < 0 ? 0 : smoothRecursions;
    passes = passes > maxSmoothPasses ? maxSmoothPasses : passes;

    // The outermost cells are neither scattered nor smoothed, because the smoothing needs all
    // eight neighbours. They keep their height but still count in the averages of the cells beside
    // them.
    for (int x = 1; x < w - 1; ++x) {
        for (int y = 1; y < h - 1; ++y) {
            if (std::rand() % divider == 1) {
                const int64_t drawn = static_cast<int64_t>(minHeight) + static_cast<int64_t>(std::rand()) % range;
                cells[x][y].height = static_cast<float>(drawn);
            }
        }
    }

    // Each pass averages from this copy; reading cells directly would mix heights already smoothed
    // in the same pass into the next ones.
    std::vector<float> before(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int pass = 0; pass < passes; ++pass) {
        const bool lastPass = pass == passes - 1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                before[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = cells[x][y].height;
            }
        }
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                int64_t sum = 0;
                for (int j = -1; j <= 1; ++j) {
                    const float *row = &before[static_cast<size_t>(y + j) * static_cast<size_t>(w)];
                    for (int i = -1; i <= 1; ++i) {
                        int64_t value = truncatedHeight(row[x + i]);
                        // Limiting each value only in the last pass lets extreme heights spread
                        // through the earlier ones, yet keeps every final average within the
                        // allowed range.
                        if (lastPass) {
                            value = value < MIN_MAP_CELL_HEIGHT ? MIN_MAP_CELL_HEIGHT : value;
                            value = value > MAX_MAP_CELL_HEIGHT ? MAX_MAP_CELL_HEIGHT : value;
                        }
                        sum += value;
                    }
                }
                // The nine heights enter as whole numbers but the average keeps its fraction:
                // eight cells at 10 and one at 19 give 99 / 9 = 11.
                cells[x][y].height = static_cast<float>(sum) / 9.0f;
            }
        }
    }
}

// Stretches or shrinks the map by taking the nearest lower source cell, without blending. From
// width 64 to 128, new column 5 copies old column 2; from 128 to 64 it copies old column 10. The
// size is checked before the old cells are moved away, so a throw leaves the map intact.
void MapPreview::resize(int width, int height) {
    checkGridSize(width, height);
    const int oldWidth = w;
    const int oldHeight = h;
    std::vector<std::vector<MapPreviewCell>> old = std::move(cells);
    cells.assign(static_cast<size_t>(width), std::vector<MapPreviewCell>(static_cast<size_t>(height)));
    for (int x = 0; x < width; ++x) {
        const std::vector<MapPreviewCell> &source = old[static_cast<size_t>(x * oldWidth / width)];
        for (int y = 0; y < height; ++y) {
            cells[x][y] = source[static_cast<size_t>(y * oldHeight / height)];
        }
    }
    w = width;
    h = height;
    // Needs the old size, as w and h already hold the new one. Going from 64 to 128 columns, a
    // start at x = 10 moves to 20; fractions are cut off.
    const float scaleX = static_cast<float>(width) / static_cast<float>(oldWidth);
    const float scaleY = static_cast<float>(height) / static_cast<float>(oldHeight);
    for (int player = 0; player < maxFactions; ++player) {
        MapPreviewStartLocation &location = startLocations[static_cast<size_t>(player)];
        location.x = static_cast<int>(static_cast<float>(location.x) * scaleX);
        location.y = static_cast<int>(static_cast<float>(location.y) * scaleY);
    }
    hasChanged = true;
}

// Both numbers are checked before any cell changes. Each cell is visited once and the branches
// exclude each other, so a cell just turned into surfaceB is not turned back.
void MapPreview::switchSurfaces(int surfaceA, int surfaceB) {
    const auto valid = [](int surface) { return surface >= MIN_MAP_SURFACE && surface <= MAX_MAP_SURFACE; };
    if (!valid(surfaceA) || !valid(surfaceB)) {
        throw talvor_runtime_error("Incorrect surfaces");
    }
    for (std::vector<MapPreviewCell> &column : cells) {
        for (MapPreviewCell &cell : column) {
            if (cell.surface == surfaceA) {
                cell.surface = surfaceB;
                hasChanged = true;
            } else if (cell.surface == surfaceB) {
                cell.surface = surfaceA;
                hasChanged = true;
            }
        }
    }
}

// Stores the height as given, without the limits the brushes apply. This and the three setters
// below index the cell directly, so the position must lie inside the map.
void MapPreview::setHeight(int x, int y, float value) {
    cells[x][y].height = value;
    hasChanged = true;
}

void MapPreview::setSurface(int x, int y, int value) {
    cells[x][y].surface = value;
    hasChanged = true;
}

// A nonzero object pushes out the resource, but 0 removes only the object and leaves a resource
// standing. setResource mirrors this.
void MapPreview::setObject(int x, int y, int value) {
    cells[x][y].object = value;
    if (value != 0) {
        cells[x][y].resource = 0;
    }
    hasChanged = true;
}

void MapPreview::setResource(int x, int y, int value) {
    cells[x][y].resource = value;
    if (value != 0) {
        cells[x][y].object = 0;
    }
    hasChanged = true;
}

// The text is kept in full length here. mapFileBytes cuts it to one byte less than the header
// field when saving, and the same goes for author and description.
void MapPreview::setTitle(const std::string &text) {
    title = text;
    hasChanged = true;
}

void MapPreview::setAuthor(const std::string &text) {
    author = text;
    hasChanged = true;
}

void MapPreview::setDescription(const std::string &text) {
    desc = text;
    hasChanged = true;
}

// Takes effect at once in the editing rules: isFreeGround reads the water level, and a cliff level
// of 0 switches cliffs off.
void MapPreview::setAdvanced(int heightFactorValue, int waterLevelValue, int cliffLevelValue,
                             int cameraHeightValue) {
    heightFactor = heightFactorValue;
    waterLevel = waterLevelValue;
    cliffLevel = cliffLevelValue;
    cameraHeight = cameraHeightValue;
    hasChanged = true;
}

// The base to which brushHeight and brushGradient add their value. It is not part of the bytes
// mapFileBytes writes.
void MapPreview::setReferenceHeight(int value) {
    referenceHeight = value;
    hasChanged = true;
}

}}  // namespace Shared::Map
