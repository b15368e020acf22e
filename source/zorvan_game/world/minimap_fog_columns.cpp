/*
 * Cuts a table of fog offsets into vertical runs in one pass. A cell extends the last run only
 * when it has the same dsx and the next dsy, so a table listed in another order gives more and
 * shorter runs.
 */
#include "world/minimap_fog_columns.h"

namespace Zorvan { namespace Game {

MinimapFogColumns::MinimapFogColumns(const FogSurfaceOffsets &table) {
    values.reserve(table.size());
    for (const FogSurfaceOffset &offset : table) {
        const bool continues = !columns.empty() && columns.back().dsx == offset.dsx &&
                               columns.back().firstDsy + static_cast<int>(columns.back().count) == offset.dsy;
        if (continues) {
            ++columns.back().count;
        } else {
            columns.push_back(Column{offset.dsx, offset.dsy, 1, static_cast<std::uint32_t>(values.size())});
        }
        values.push_back(pixelValue(offset.alpha));
    }
}

std::uint8_t MinimapFogColumns::pixelValue(float alpha) {
    // Negated so that NaN also becomes 0.
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 1.0f) return 255;
    return static_cast<std::uint8_t>(alpha * 255.0f);
}

}}  // namespace Zorvan::Game
