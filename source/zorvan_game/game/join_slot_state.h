#pragma once

#include "facilities/game_constants.h"
#include "game/join_batch.h"
#include "network/connection_slot.h"
#include "network/server_interface.h"
#include "platform/sdl/mutex.h"

namespace Zorvan { namespace Game {

// What the host reads of one slot for a join of the running match, read
// under the slot's lock; a slot index out of range or without a slot reads
// as nothing.
struct JoinSlotState {
    bool exists = false;
    bool connected = false;
    bool joining = false;
    bool readyToLaunch = false;
    bool savedGameSent = false;
    bool pauseRequested = false;
    bool unpauseRequested = false;

    static JoinSlotState read(ServerInterface &server, int slotIndex);
    // Whether any slot has the flag.
    static bool any(ServerInterface &server, bool JoinSlotState::*flag);
    // The part of it the join's batch goes by.
    JoinBatch::Seen seen() const;
    static JoinBatch::SeenOf seenOf(ServerInterface &server);

    // Changes the slot under its lock; nothing for an index out of range or
    // without a slot.
    template <typename Change>
    static void change(ServerInterface &server, int slotIndex, Change change) {
        if (slotIndex < 0 || slotIndex >= GameConstants::maxPlayers) {
            return;
        }
        Shared::Platform::MutexLocker lock(server.getSlotMutex(slotIndex), CODE_AT_LINE);
        if (ConnectionSlot *slot = server.getSlot(slotIndex, false)) {
            change(*slot);
        }
    }
};

}}  // namespace Zorvan::Game
