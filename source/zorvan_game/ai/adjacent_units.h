#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvan { namespace Game {

class Unit;

// The units a computer player finds around its blocked units, each listed
// at the distances it was found at from the unit that found it. They are
// given their orders farthest first, and at one distance by unit id.
//
// The gathering asks for every neighbour of every unit of a group whether
// it is listed at that distance already: a hash of the pairs answers that
// where a map of maps walked two trees for each question, and the order is
// made once, when the orders are given.
class AdjacentUnits {
public:
    struct Entry {
        float distance;
        int unitId;
        const Unit *unit;
    };

    // Lists the unit (of that id) at the distance; false when it is listed
    // there already.
    bool add(float distance, int unitId, const Unit *unit);
    // Whether the unit of that id is listed at any distance.
    bool lists(int unitId, const Unit *unit) const;
    bool empty() const { return entries.empty(); }
    // The entries farthest first, and at one distance by ascending unit id.
    const std::vector<Entry> &inOrderOfOrders();

private:
    static uint64_t keyOf(float distance, int unitId);

    std::vector<Entry> entries;
    std::unordered_set<uint64_t> listedPairs;
    std::unordered_map<int, const Unit *> listedUnits;
    bool ordered = true;
};

}}  // namespace Zorvan::Game
