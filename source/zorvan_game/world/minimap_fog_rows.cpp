/*
 * Turns a table of fog offsets into horizontal runs padded for raising by lanes. The constructor
 * finds the table's bounding box, spreads the cells over a dense grid of that size and gives the
 * grid row by row to addRow, which cuts each row at its gaps.
 */
#include "world/minimap_fog_rows.h"

#include <algorithm>

namespace Zorvan { namespace Game {

namespace {

// Lower than any pixel value, so a listed cell of value 0 still differs from a gap and std::max
// lets every listed value replace it.
const int notListed = -1;

}  // namespace

MinimapFogRows::MinimapFogRows(const FogSurfaceOffsets &table) {
    // An empty table has no front(): the bounds stay 0 and there are no runs.
    if (table.empty()) {
        return;
    }
    minDsx = maxDsx = table.front().dsx;
    minDsy = maxDsy = table.front().dsy;
    for (const FogSurfaceOffset &offset : table) {
        minDsx = std::min(minDsx, offset.dsx);
        maxDsx = std::max(maxDsx, offset.dsx);
        minDsy = std::min(minDsy, offset.dsy);
        maxDsy = std::max(maxDsy, offset.dsy);
    }
    const std::size_t width = static_cast<std::size_t>(maxDsx - minDsx + 1);
    const std::size_t height = static_cast<std::size_t>(maxDsy - minDsy + 1);
    std::vector<int> grid(width * height, notListed);
    for (const FogSurfaceOffset &offset : table) {
        int &cell = grid[static_cast<std::size_t>(offset.dsx - minDsx) +
                         static_cast<std::size_t>(offset.dsy - minDsy) * width];
        cell = std::max(cell, static_cast<int>(pixelValue(offset.alpha)));
    }
    for (std::size_t row = 0; row < height; ++row) {
        addRow(minDsy + static_cast<int>(row),
               std::vector<int>(grid.begin() + static_cast<std::ptrdiff_t>(row * width),
                                grid.begin() + static_cast<std::ptrdiff_t>((row + 1) * width)));
    }
}

void MinimapFogRows::addRow(int dsy, const std::vector<int> &rowValues) {
    for (std::size_t x = 0; x < rowValues.size();) {
        if (rowValues[x] == notListed) {
            ++x;
            continue;
        }
        Run run{dsy, minDsx + static_cast<int>(x), 0, 0, static_cast<std::uint32_t>(values.size())};
        for (; x < rowValues.size() && rowValues[x] != notListed; ++x) {
            values.push_back(static_cast<std::uint8_t>(rowValues[x]));
            ++run.count;
        }
        // Rounded up: 17 cells take 2 lanes, so 15 zeros follow them and the next run again starts
        // at a multiple of laneBytes.
        run.laneCount = static_cast<std::uint32_t>((run.count + laneBytes - 1) / laneBytes);
        values.resize(run.firstValue + run.laneCount * laneBytes, 0);
        runs.push_back(run);
    }
}

std::uint8_t MinimapFogRows::pixelValue(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 1.0f) return 255;
    return static_cast<std::uint8_t>(alpha * 255.0f);
}

}}  // namespace Zorvan::Game
