/*
 * A hash table with linear probing from faction and group number to world id. A slot is filled
 * only if its round equals the table's, so clearing just advances the round. The slot count stays
 * a power of two, which lets a mask wrap the index.
 */
#include "game/provisional_group_ids.h"

namespace Zorvan { namespace Game {

// The casts through uint32_t stop a negative group id from overwriting the faction's half: faction
// 1, group -1 gives 0x00000001FFFFFFFF.
uint64_t ProvisionalGroupIds::keyOf(int factionIndex, int groupId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(factionIndex)) << 32) | static_cast<uint32_t>(groupId);
}

// Needs at least one slot: find returns early when nothing is used, and add grows first.
std::size_t ProvisionalGroupIds::firstSlotOf(uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
}

bool ProvisionalGroupIds::find(int factionIndex, int groupId, int &worldId) const {
    if (used == 0) {
        return false;
    }
    const uint64_t key = keyOf(factionIndex, groupId);
    for (std::size_t slot = firstSlotOf(key);; slot = (slot + 1) & (slots.size() - 1)) {
        if (slots[slot].round != round) {
            return false;
        }
        if (slots[slot].key == key) {
            worldId = slots[slot].worldId;
            return true;
        }
    }
}

void ProvisionalGroupIds::add(int factionIndex, int groupId, int worldId) {
    // At most half full, so that a search always meets an empty slot soon.
    if ((used + 1) * 2 > slots.size()) {
        // With 64 slots the 33rd group gets here, as 33 * 2 is 66.
        grow();
    }
    const uint64_t key = keyOf(factionIndex, groupId);
    std::size_t slot = firstSlotOf(key);
    while (slots[slot].round == round) {
        // The first id given to a group stays; a later one is ignored.
        if (slots[slot].key == key) {
            return;
        }
        slot = (slot + 1) & (slots.size() - 1);
    }
    slots[slot].key = key;
    slots[slot].worldId = worldId;
    slots[slot].round = round;
    ++used;
}

void ProvisionalGroupIds::clear() {
    used = 0;
    if (++round == 0) {
        // After 2^32 rounds the old rounds' marks could come back.
        for (Slot &slot : slots) {
            slot.round = 0;
        }
        round = 1;
    }
}

void ProvisionalGroupIds::grow() {
    std::vector<Slot> kept;
    kept.swap(slots);
    slots.assign(kept.empty() ? 64 : kept.size() * 2, Slot());
    used = 0;
    const uint32_t keptRound = round;
    // New slots carry round 0, so starting again at 1 leaves them empty.
    round = 1;
    for (const Slot &slot : kept) {
        if (slot.round == keptRound) {
            std::size_t index = firstSlotOf(slot.key);
            while (slots[index].round == round) {
                index = (index + 1) & (slots.size() - 1);
            }
            slots[index] = slot;
            slots[index].round = round;
            ++used;
        }
    }
}

}}  // namespace Zorvan::Game
