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
    if (!insert(listedPairs, keyOf(distance, unitId), unit)) {
        return false;
    }
    entries.push_back(Entry{distance, unitId, unit});
    // The first unit listed under an id stays its unit.
    insert(listedUnits, static_cast<uint32_t>(unitId), unit);
    ordered = false;
    return true;
}

bool AdjacentUnits::lists(int unitId, const Unit *unit) const {
    const Slot *listed = find(listedUnits, static_cast<uint32_t>(unitId));
    return listed != nullptr && listed->unit == unit;
}

std::size_t AdjacentUnits::firstSlotOf(uint64_t key, std::size_t slotCount) {
    // The keys' bits mixed, so that neighbouring ids and equal distances
    // spread over the table (its size is a power of two).
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & (slotCount - 1);
}

const AdjacentUnits::Slot *AdjacentUnits::find(const SlotTable &table, uint64_t key) {
    if (table.slots.empty()) {
        return nullptr;
    }
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t at = firstSlotOf(key, table.slots.size());; at = (at + 1) & mask) {
        const Slot &slot = table.slots[at];
        if (!slot.used) {
            return nullptr;
        }
        if (slot.key == key) {
            return &slot;
        }
    }
}

bool AdjacentUnits::insert(SlotTable &table, uint64_t key, const Unit *unit) {
    // At most half the slots are used, so a search always meets a free one.
    if (2 * (table.used + 1) > table.slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * table.slots.size()), Slot{0, nullptr, false});
        old.swap(table.slots);
        table.used = 0;
        for (const Slot &slot : old) {
            if (slot.used) {
                insert(table, slot.key, slot.unit);
            }
        }
    }
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t at = firstSlotOf(key, table.slots.size());; at = (at + 1) & mask) {
        Slot &slot = table.slots[at];
        if (!slot.used) {
            slot = Slot{key, unit, true};
            ++table.used;
            return true;
        }
        if (slot.key == key) {
            return false;
        }
    }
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
