/*
 * Copies a slot's join flags while holding the slot's mutex, so callers work on plain values after
 * the lock is gone. The batch's view and the scan over the slots both go through that one read.
 */
#include "game/join_slot_state.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

JoinSlotState JoinSlotState::read(ServerInterface &server, int slotIndex) {
    JoinSlotState state;
    if (slotIndex < 0 || slotIndex >= GameConstants::maxPlayers) {
        return state;
    }
    MutexLocker lock(server.getSlotMutex(slotIndex), CODE_AT_LINE);
    ConnectionSlot *slot = server.getSlot(slotIndex, false);
    if (slot == nullptr) {
        return state;
    }
    state.exists = true;
    state.connected = slot->isConnected();
    state.joining = slot->getJoiningRunningMatch();
    // A launch request outlives its connection: once the player has gone
    // it asks for nothing (the match would be saved for nobody).
    state.readyToLaunch = slot->getJoinLaunchReceived() && state.connected;
    state.savedGameSent = slot->getJoinReadySent();
    state.pauseRequested = slot->getRejoinedSlot();
    state.unpauseRequested = slot->getReadyToResume();
    return state;
}

bool JoinSlotState::any(ServerInterface &server, bool JoinSlotState::*flag) {
    // Slots are locked one after another, so the answer does not describe a single moment across
    // them.
    for (int i = 0; i < GameConstants::maxPlayers; ++i) {
        if (read(server, i).*flag) {
            return true;
        }
    }
    return false;
}

JoinBatch::Seen JoinSlotState::seen() const {
    JoinBatch::Seen seen;
    seen.connected = connected;
    seen.asked = readyToLaunch;
    seen.saveSent = savedGameSent;
    return seen;
}

JoinBatch::SeenOf JoinSlotState::seenOf(ServerInterface &server) {
    // The callable holds a reference to server and must not outlive it; it takes a fresh snapshot
    // per call, so two calls can differ.
    return [&server](int slot) { return read(server, slot).seen(); };
}

}}  // namespace Zorvan::Game
