#include "ai/adjacent_units.h"

#include <algorithm>
#include <cstring>

namespace Zorvan { namespace Game {

uint64_t AdjacentUnits::keyOf(float distance, int unitId) {
    // Distances are found as distances are compared: by their value (the
    // two zeros alike).
    const float value = distance == 0.0f ? 0.0f : distance;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(unitId);
}

bool AdjacentUnits::add(float distance, int unitId, const Unit *unit) {
    if (!listedPairs.insert(keyOf(distance, unitId)).second) {
        return false;
    }
    entries.push_back(Entry{distance, unitId, unit});
    listedUnits.emplace(unitId, unit);
    ordered = false;
    return true;
}

bool AdjacentUnits::lists(int unitId, const Unit *unit) const {
    const auto listed = listedUnits.find(unitId);
    return listed != listedUnits.end() && listed->second == unit;
}

const std::vector<AdjacentUnits::Entry> &AdjacentUnits::inOrderOfOrders() {
    if (!ordered) {
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.distance != b.distance ? a.distance > b.distance : a.unitId < b.unitId;
        });
        ordered = true;
    }
    return entries;
}

}}  // namespace Zorvan::Game
