#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/unit_fog_cells.h"

namespace Zorvan { namespace Game {

// A shared fog table as the minimap raises it: its cells in runs along a row
// of the pixmap (one y, x rising by one), each with its pixel value, a cell
// listed more than once with the highest of its values. The fog step raises
// every local unit's cells once a second, most of them from a few shared
// tables; a row's pixels lie side by side and are raised a lane of bytes at
// a time. A run's values are followed by zeros up to a whole number of
// lanes, which raise nothing. Raising takes the highest value, so the runs
// raise what the table's cells one by one would, in any order.
class MinimapFogRows {
public:
    struct Run {
        int dsy;
        int firstDsx;
        std::uint32_t count;
        // Its values and zeros, a whole number of lanes.
        std::uint32_t laneCount;
        std::uint32_t firstValue;
    };
    static const std::size_t laneBytes = 16;

    explicit MinimapFogRows(const FogSurfaceOffsets &table);

    // A fog value as the pixmaps store it: the value times 255, cut toward
    // zero. Values outside 0..1 are held to it.
    static std::uint8_t pixelValue(float alpha);

    const std::vector<Run> &getRuns() const { return runs; }
    // The pixel values of the run's cells, count of them, then zeros.
    const std::uint8_t *valuesOf(const Run &run) const { return values.data() + run.firstValue; }
    // The table's reach from the unit's surface cell (meaningless for an
    // empty table).
    int getMinDsx() const { return minDsx; }
    int getMaxDsx() const { return maxDsx; }
    int getMinDsy() const { return minDsy; }
    int getMaxDsy() const { return maxDsy; }

private:
    void addRow(int dsy, const std::vector<int> &rowValues);

    std::vector<Run> runs;
    std::vector<std::uint8_t> values;
    int minDsx = 0;
    int maxDsx = 0;
    int minDsy = 0;
    int maxDsy = 0;
};

}}  // namespace Zorvan::Game
