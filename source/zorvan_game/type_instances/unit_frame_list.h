#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace Zorvan { namespace Game {

// Unit ids with a frame number each, kept in the order of the ids: the
// faction's lists of moving and path-searching units. A sorted list rather
// than a tree, so that units that come and go every step reuse its room
// instead of allocating a node each time.
class UnitFrameList {
public:
    using Entry = std::pair<int, int>;
    using const_iterator = std::vector<Entry>::const_iterator;

    void set(int unitId, int frame) {
        const auto place = lowerBound(unitId);
        if (place != entries.end() && place->first == unitId) {
            place->second = frame;
        } else {
            entries.insert(place, Entry(unitId, frame));
        }
    }
    void erase(int unitId) {
        const auto place = lowerBound(unitId);
        if (place != entries.end() && place->first == unitId) {
            entries.erase(place);
        }
    }
    bool contains(int unitId) const {
        const auto place = std::lower_bound(entries.begin(), entries.end(), unitId, idLess);
        return place != entries.end() && place->first == unitId;
    }
    void clear() { entries.clear(); }
    void reserve(std::size_t count) { entries.reserve(count); }
    int size() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

private:
    static bool idLess(const Entry &entry, int unitId) { return entry.first < unitId; }
    std::vector<Entry>::iterator lowerBound(int unitId) {
        return std::lower_bound(entries.begin(), entries.end(), unitId, idLess);
    }

    std::vector<Entry> entries;
};

}}  // namespace Zorvan::Game
