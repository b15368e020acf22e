#include "type_instances/resource_target_cache.h"

namespace Zorvan { namespace Game {

bool ResourceTargetCache::contains(const Vec2i &pos) const { return isInside(pos) && isPresent(cellOf(pos)); }

int ResourceTargetCache::useCountOf(const Vec2i &pos) const {
    return contains(pos) ? useCounts[cellOf(pos)] : 0;
}

bool ResourceTargetCache::countUse(const Vec2i &pos) {
    if (!contains(pos)) {
        return false;
    }
    ++useCounts[cellOf(pos)];
    return true;
}

void ResourceTargetCache::set(const Vec2i &pos, int useCount, int w, int h) {
    if (present.empty() && w > 0 && h > 0) {
        width = w;
        height = h;
        const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        present.assign((cells + 63) / 64, 0);
        useCounts.assign(cells, 0);
    }
    if (!isInside(pos)) {
        return;
    }
    const std::size_t cell = cellOf(pos);
    if (!isPresent(cell)) {
        present[cell / 64] |= uint64_t(1) << (cell % 64);
        ++count;
    }
    useCounts[cell] = useCount;
}

void ResourceTargetCache::erase(const Vec2i &pos) {
    if (!contains(pos)) {
        return;
    }
    const std::size_t cell = cellOf(pos);
    present[cell / 64] &= ~(uint64_t(1) << (cell % 64));
    useCounts[cell] = 0;
    --count;
}

void ResourceTargetCache::clear() {
    width = 0;
    height = 0;
    count = 0;
    present.clear();
    present.shrink_to_fit();
    useCounts.clear();
    useCounts.shrink_to_fit();
}

}}  // namespace Zorvan::Game
