/*
 * Keeps sight circles in two maps that must agree: items finds a circle by position and then
 * sight, ages finds the same circle by its age number. Each stored circle owns exactly one entry
 * in ages, so store() and refresh() drop the old number when they take a new one, and makeRoom()
 * follows the highest number back to its circle. store() does not look at the limit; a caller that
 * wants it kept calls makeRoom() first. Dropped map nodes wait in the spare vectors, from which
 * sightsAt(), insertSight() and takeAge() draw before they allocate.
 */
#include "world/explored_cells_lookup_item_cache.h"

#include <cstdio>
#include <iterator>

#include "util/conversion.h"

namespace Zorvan { namespace Game {

ExploredCellsLookupItemCache::ExploredCellsLookupItemCache(int itemLimit) : itemLimit(itemLimit) {}

bool ExploredCellsLookupItemCache::makeRoom() {
    if (getItemCount() < itemLimit || ages.empty()) {
        return false;
    }
    const Ages::iterator newest = std::prev(ages.end());
    // Copied first, since dropAge() extracts the node that newest points to.
    const AgeKey key = newest->second;
    dropAge(newest->first);
    const auto position = items.find(Vec2i(key.x, key.y));
    if (position != items.end()) {
        const auto sight = position->second.find(key.sightRange);
        if (sight != position->second.end()) {
            spareSights.push_back(position->second.extract(sight));
        }
        // A position leaves with its last circle, so getPositionCount() counts no empty ones and
        // sightsAt() gets back a node whose inner map is empty.
        if (position->second.empty()) {
            spareItems.push_back(items.extract(position));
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
    // Dropped before the new number is taken, so that takeAge() can reuse the node: with nextAge
    // at 9, an item of age 4 becomes 9 and the next one gets 10.
    dropAge(item->second.ageNumber);
    item->second.ageNumber = takeAge(pos, sightRange, teamIndex);
}

void ExploredCellsLookupItemCache::store(const Vec2i &pos, int sightRange, int teamIndex,
                                         ExploredCellsLookupItem &item) {
    SightItems &sights = sightsAt(pos);
    const SightItems::iterator replaced = sights.find(sightRange);
    if (replaced != sights.end()) {
        // A replaced item leaves no age number behind that could later drop
        // its successor.
        dropAge(replaced->second.ageNumber);
    }
    // Set before the copy below, so that the caller's item and the stored one carry the same
    // number.
    item.ageNumber = takeAge(pos, sightRange, teamIndex);
    if (replaced != sights.end()) {
        replaced->second = item;
    } else {
        insertSight(sights, sightRange, item);
    }
}

ExploredCellsLookupItemCache::SightItems &ExploredCellsLookupItemCache::sightsAt(const Vec2i &pos) {
    const PositionItems::iterator found = items.find(pos);
    if (found != items.end()) {
        return found->second;
    }
    if (spareItems.empty()) {
        return items[pos];
    }
    PositionItems::node_type node = std::move(spareItems.back());
    spareItems.pop_back();
    // A node's key may be changed only while it is outside the map; the search above found no
    // entry for pos, so the insert cannot be refused.
    node.key() = pos;
    return items.insert(std::move(node)).position->second;
}

void ExploredCellsLookupItemCache::insertSight(SightItems &sights, int sightRange,
                                               const ExploredCellsLookupItem &item) {
    if (spareSights.empty()) {
        sights.emplace(sightRange, item);
        return;
    }
    SightItems::node_type node = std::move(spareSights.back());
    spareSights.pop_back();
    node.key() = sightRange;
    // Assigned, not built anew: the lists keep the room they had.
    node.mapped() = item;
    sights.insert(std::move(node));
}

int32_t ExploredCellsLookupItemCache::takeAge(const Vec2i &pos, int sightRange, int teamIndex) {
    const int32_t age = nextAge++;
    const AgeKey key{pos.x, pos.y, sightRange, teamIndex};
    if (spareAges.empty()) {
        // Numbers only grow between clears, so the end is the right hint and spares the search for
        // the place.
        ages.emplace_hint(ages.end(), age, key);
        return age;
    }
    Ages::node_type node = std::move(spareAges.back());
    spareAges.pop_back();
    node.key() = age;
    node.mapped() = key;
    ages.insert(ages.end(), std::move(node));
    return age;
}

void ExploredCellsLookupItemCache::dropAge(int32_t age) {
    Ages::node_type node = ages.extract(age);
    // An age that is not in the map yields an empty node, which must not reach spareAges:
    // takeAge() writes to whatever it finds there.
    if (!node.empty()) {
        spareAges.push_back(std::move(node));
    }
}

void ExploredCellsLookupItemCache::clear(bool resetAge) {
    items.clear();
    ages.clear();
    // The spare nodes go too, which gives back the room their lists held.
    spareItems.clear();
    spareSights.clear();
    spareAges.clear();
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
    // Counts 8 bytes for each list entry and 1000 bytes to the KB, rounded down, without the map
    // nodes: 300 explored and 200 visible entries give 4.
    std::snprintf(text, sizeof(text), "pos [%d] sight [%d] [%llu][%llu] total KB: %s", getPositionCount(),
                  getItemCount(), static_cast<unsigned long long>(exploredTotal),
                  static_cast<unsigned long long>(visibleTotal),
                  Shared::Util::formatLargeCount((exploredTotal * 8 + visibleTotal * 8) / 1000).c_str());
    return text;
}

}}  // namespace Zorvan::Game
