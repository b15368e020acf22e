/*
 * Keeps a presence bit and a use count for each map cell under one shared cell index. Lookups ask
 * the bits first and read a count only for a kept position.
 */
#include "type_instances/resource_target_cache.h"

namespace Zorvan { namespace Game {

int ResourceTargetCache::useCountOf(const Vec2i &pos) const {
    return contains(pos) ? useCounts[cells.cellIndex(pos)] : 0;
}

bool ResourceTargetCache::countUse(const Vec2i &pos) {
    if (!contains(pos)) {
        return false;
    }
    ++useCounts[cells.cellIndex(pos)];
    return true;
}

void ResourceTargetCache::set(const Vec2i &pos, int useCount, int w, int h) {
    cells.insert(pos, w, h);
    // A position the set refused has no valid index into the counts.
    if (!cells.contains(pos)) {
        return;
    }
    if (useCounts.empty()) {
        useCounts.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    }
    useCounts[cells.cellIndex(pos)] = useCount;
}

void ResourceTargetCache::erase(const Vec2i &pos) {
    if (contains(pos)) {
        useCounts[cells.cellIndex(pos)] = 0;
        cells.erase(pos);
    }
}

void ResourceTargetCache::clear() {
    cells.clear();
    // Emptied counts make the next set size them again, as a map of another size needs.
    useCounts.clear();
    useCounts.shrink_to_fit();
}

}}  // namespace Zorvan::Game
