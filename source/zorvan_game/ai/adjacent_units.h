#pragma once

#include <cstddef>
#include <cstdint>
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
// made once, when the orders are given. The pairs and the units are kept in
// open tables of slots side by side, where hash containers took an
// allocation for each of the thousands listed in an unblocking.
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
    struct Slot {
        uint64_t key;
        const Unit *unit;
        bool used;
    };
    struct SlotTable {
        std::vector<Slot> slots;
        std::size_t used = 0;
    };

    static uint64_t keyOf(float distance, int unitId);
    // Keeps the key with the unit unless it is kept already; true when it
    // was not.
    static bool insert(SlotTable &table, uint64_t key, const Unit *unit);
    // The slot of the key, or null.
    static const Slot *find(const SlotTable &table, uint64_t key);
    static std::size_t firstSlotOf(uint64_t key, std::size_t slotCount);

    std::vector<Entry> entries;
    SlotTable listedPairs;
    SlotTable listedUnits;
    bool ordered = true;
};

}}  // namespace Zorvan::Game
