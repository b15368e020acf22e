// The slots' reading in the lobby: the host hands each slot with data (or
// without a client) to its worker, and collects what the workers reported.
#include <array>
#include <chrono>
#include <utility>

#include "network/connection_slot.h"
#include "network/connection_slot_thread.h"
#include "network/host_log.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::PlatformCommon::sleepMillis;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void ServerInterface::runSlotEvents() {
    if (matchStarted) {
        // During the match each worker reads its own socket.
        return;
    }
    // A fixed table: this runs on every update of the lobby.
    std::array<std::pair<ConnectionSlot *, int64_t>, slotCount> handed;
    int handedCount = 0;
    bool acceptTurnGiven = false;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot == nullptr) {
            continue;
        }
        const Shared::Platform::PLATFORM_SOCKET handle = slot->getSocketHandle();
        const bool hasData = handle != Shared::Platform::INVALID_PLATFORM_SOCKET && Socket::hasDataToRead(handle);
        if (!hasData && slot->isConnected()) {
            continue;
        }
        // All free slots listen on the one game port: were each offered the
        // waiting client, whichever worker ran first would take it. Only
        // the lowest free slot that takes players gets the turn, so joiners
        // fill the slots in order.
        if (handle == Shared::Platform::INVALID_PLATFORM_SOCKET && slot->getAcceptsConnections()) {
            if (acceptTurnGiven) {
                continue;
            }
            acceptTurnGiven = true;
        }
        handed[handedCount++] = std::make_pair(slot, handReceiveEvent(slot, index, hasData));
    }
    const int64_t deadline = nowMillis() + slotEventWaitMillis;
    for (int entryIndex = 0; entryIndex < handedCount; ++entryIndex) {
        const auto &entry = handed[entryIndex];
        while (!entry.first->isSlotEventDone(entry.second) && !serverExiting &&
               nowMillis() < deadline) {
            sleepMillis(1);
        }
    }
}

int64_t ServerInterface::handReceiveEvent(ConnectionSlot *slot, int index, bool hasData) {
    SlotEvent event;
    event.slotIndex = index;
    event.slot = slot;
    event.kind = SlotEvent::receive;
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
