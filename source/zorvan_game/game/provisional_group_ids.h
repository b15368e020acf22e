#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zorvan { namespace Game {

// The world group id given to each computer player's own group number in
// one key frame, found by faction and number. An open table of slots that
// is emptied for the next key frame without giving its room back: a map
// took a node for every group of every key frame.
class ProvisionalGroupIds {
public:
    // The id kept for the faction's group in worldId; false when none is.
    bool find(int factionIndex, int groupId, int &worldId) const;
    // Keeps the id for a group that has none.
    void add(int factionIndex, int groupId, int worldId);
    // Forgets every group; the room stays.
    void clear();

private:
    struct Slot {
        uint64_t key = 0;
        int worldId = 0;
        uint32_t round = 0;
    };

    static uint64_t keyOf(int factionIndex, int groupId);
    std::size_t firstSlotOf(uint64_t key) const;
    void grow();

    std::vector<Slot> slots;
    std::size_t used = 0;
    // Slots of another round are empty.
    uint32_t round = 1;
};

}}  // namespace Zorvan::Game
