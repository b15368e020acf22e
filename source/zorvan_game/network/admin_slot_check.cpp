#include "network/admin_slot_check.h"

#include <algorithm>

#include "global/control_type.h"
#include "global/game_settings.h"

namespace Zorvan { namespace Game {

AdminSlotCheck::AdminSlotCheck(const bool (&connectedSlots)[GameConstants::maxPlayers]) {
    std::copy(std::begin(connectedSlots), std::end(connectedSlots), connected);
}

std::string AdminSlotCheck::reasonToRefuse(const GameSettings &received) const {
    const int count = received.getFactionCount();
    if (count < 0 || count > GameConstants::maxPlayers) {
        return "a faction count of " + std::to_string(count);
    }
    // Each slot holds one faction at most: the host finds a player's faction
    // by its slot.
    bool taken[GameConstants::maxPlayers] = {};
    int controlOfSlot[GameConstants::maxPlayers];
    std::fill(std::begin(controlOfSlot), std::end(controlOfSlot), ctClosed);
    for (int faction = 0; faction < count; ++faction) {
        const int slot = received.getStartLocationIndex(faction);
        if (slot < 0 || slot >= GameConstants::maxPlayers) {
            return "faction " + std::to_string(faction) + " at slot " + std::to_string(slot);
        }
        if (taken[slot]) return "two factions at slot " + std::to_string(slot + 1);
        taken[slot] = true;
        const int control = received.getFactionControl(faction);
        if (!isValidControlType(control) || control == ctClosed) {
            return "the control " + std::to_string(control) + " at slot " + std::to_string(slot + 1);
        }
        controlOfSlot[slot] = control;
    }
    // "NetworkUnassigned" keeps a player connected who sits beyond a smaller
    // map: the host gives it such a player itself.
    for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
        if (connected[slot] && controlOfSlot[slot] != ctNetwork && controlOfSlot[slot] != ctNetworkUnassigned) {
            return "slot " + std::to_string(slot + 1) + " is held by a connected player";
        }
    }
    return "";
}

}}  // namespace Zorvan::Game
