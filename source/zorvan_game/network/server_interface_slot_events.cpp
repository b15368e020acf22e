// The slots' reading in the lobby: the host hands each slot with data (or
// without a client) to its worker, never waiting for the worker, and
// collects what the workers reported.
#include "network/connection_slot.h"
#include "network/connection_slot_thread.h"
#include "network/host_log.h"
#include "network/server_interface.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;

}  // namespace

void ServerInterface::runSlotEvents() {
    if (matchStarted) {
        // During the match each worker reads its own socket.
        return;
    }
    bool acceptTurnGiven = false;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot == nullptr) {
            continue;
        }
        const bool hasData = slot->hasDataToRead();
        if (!hasData && slot->isConnected()) {
            continue;
        }
        // All free slots listen on the one game port: were each offered the
        // waiting client, whichever worker ran first would take it. Only
        // the lowest free slot that takes players gets the turn, so joiners
        // fill the slots in order.
        if (!slot->hasValidSocketHandle() && slot->getAcceptsConnections()) {
            if (acceptTurnGiven) {
                continue;
            }
            acceptTurnGiven = true;
        }
        // The host's frame never waits for a peer: a slot whose worker is
        // still at its last pass (a record that comes slowly, which the worker
        // finishes or gives up within the record's bound) is simply not
        // handed another one this frame.
        if (!slot->hasOpenSlotEvent()) {
            handSlotEvent(slot, index, SlotEvent::receive, hasData);
        }
    }
}

int64_t ServerInterface::handSlotEvent(ConnectionSlot *slot, int index, int kind, bool hasData) {
    SlotEvent event;
    event.slotIndex = index;
    event.slot = slot;
    event.kind = kind;
    event.hasData = hasData;
    event.eventId = lastSlotEventId++;
    slot->queueSlotEvent(&event);
    return event.eventId;
}

void ServerInterface::collectSlotErrors(std::vector<std::string> &errors) {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr) {
            for (const std::string &text : slots[index]->copyThreadErrorList()) {
                errors.push_back(text);
            }
        }
    }
    for (const std::string &text : errors) {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, text);
    }
    MutexLocker lock(serverAccessMutex, CODE_AT_LINE);
    lastSlotErrors = errors;
}

}}  // namespace Zorvan::Game
