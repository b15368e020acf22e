#include "world/explored_cells_lookup_item_cache.h"

#include <cstdio>
#include <iterator>

#include "util/conversion.h"

namespace Zorvan { namespace Game {

ExploredCellsLookupItemCache::ExploredCellsLookupItemCache(int positionLimit) : positionLimit(positionLimit) {}

bool ExploredCellsLookupItemCache::makeRoom() {
    if (getPositionCount() < positionLimit || ages.empty()) {
        return false;
    }
    const std::map<int32_t, AgeKey>::iterator newest = std::prev(ages.end());
    const AgeKey key = newest->second;
    ages.erase(newest);
    const auto position = items.find(Vec2i(key.x, key.y));
    if (position != items.end()) {
        position->second.erase(key.sightRange);
        if (position->second.empty()) {
            items.erase(position);
        }
    }
    return true;
}

const ExploredCellsLookupItem *ExploredCellsLookupItemCache::find(const Vec2i &pos, int sightRange) const {
    const auto position = items.find(pos);
    if (position == items.end()) {
        return nullptr;
    }
    const auto item = position->second.find(sightRange);
    return item == position->second.end() ? nullptr : &item->second;
}

void ExploredCellsLookupItemCache::refresh(const Vec2i &pos, int sightRange, int teamIndex) {
    const auto position = items.find(pos);
    if (position == items.end()) {
        return;
    }
    const auto item = position->second.find(sightRange);
    if (item == position->second.end()) {
        return;
    }
    ages.erase(item->second.ageNumber);
    item->second.ageNumber = takeAge(pos, sightRange, teamIndex);
}

void ExploredCellsLookupItemCache::store(const Vec2i &pos, int sightRange, int teamIndex,
                                         ExploredCellsLookupItem &item) {
    SightItems &sights = items[pos];
    const SightItems::iterator replaced = sights.find(sightRange);
    if (replaced != sights.end()) {
        // A replaced item leaves no age number behind that could later drop
        // its successor.
        ages.erase(replaced->second.ageNumber);
    }
    item.ageNumber = takeAge(pos, sightRange, teamIndex);
    sights[sightRange] = item;
}

int32_t ExploredCellsLookupItemCache::takeAge(const Vec2i &pos, int sightRange, int teamIndex) {
    const int32_t age = nextAge++;
    ages[age] = AgeKey{pos.x, pos.y, sightRange, teamIndex};
    return age;
}

void ExploredCellsLookupItemCache::clear(bool resetAge) {
    items.clear();
    ages.clear();
    if (resetAge) {
        nextAge = 0;
    }
}

std::string ExploredCellsLookupItemCache::getStatsText() const {
    uint64_t exploredTotal = 0;
    uint64_t visibleTotal = 0;
    for (const auto &position : items) {
        for (const auto &item : position.second) {
            exploredTotal += item.second.exploredCellList.size();
            visibleTotal += item.second.visibleCellList.size();
        }
    }
    char text[160];
    std::snprintf(text, sizeof(text), "pos [%d] sight [%d] [%llu][%llu] total KB: %s", getPositionCount(),
                  getItemCount(), static_cast<unsigned long long>(exploredTotal),
                  static_cast<unsigned long long>(visibleTotal),
                  Shared::Util::formatLargeCount((exploredTotal * 8 + visibleTotal * 8) / 1000).c_str());
    return text;
}

}}  // namespace Zorvan::Game
