#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/unit_fog_cells.h"

namespace Zorvan { namespace Game {

// A shared fog table as the minimap raises it: its cells in runs down a
// column of the pixmap (one x, y rising by one), each with its pixel value.
// The fog step raises every local unit's cells once a second, most of them
// from a few shared tables; a run is bounds-checked once and its pixels are
// one row apart, where the cells one by one each took a conversion, a check
// and an index. The runs follow the table's order, so raising them raises
// the cells in the order the table lists them.
class MinimapFogColumns {
public:
    struct Column {
        int dsx;
        int firstDsy;
        std::uint32_t count;
        std::uint32_t firstValue;
    };

    explicit MinimapFogColumns(const FogSurfaceOffsets &table);

    // A fog value as the pixmaps store it: the value times 255, cut toward
    // zero. Values outside 0..1 are held to it.
    static std::uint8_t pixelValue(float alpha);

    const std::vector<Column> &getColumns() const { return columns; }
    // The pixel values of the column's cells, count of them.
    const std::uint8_t *valuesOf(const Column &column) const { return values.data() + column.firstValue; }
    std::size_t getCellCount() const { return values.size(); }

private:
    std::vector<Column> columns;
    std::vector<std::uint8_t> values;
};

}}  // namespace Zorvan::Game
