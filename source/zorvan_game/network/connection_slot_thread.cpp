/*
 * Runs the loop that serves one connection slot and keeps the queue of events the server hands to
 * it. Each round of the loop picks one of three steps: looking for a joining client, waiting on
 * the socket, or sleeping on the semaphore until an event comes. One mutex guards the queue and
 * another guards the slot index and read mode; neither is held while the slot is updated. An event
 * stays in the queue while it is worked on, is marked completed afterwards, and leaves only
 * through a purge.
 */
#include "network/connection_slot_thread.h"

#include "network/connection_slot.h"
#include "network/connection_slot_callback_interface.h"
#include "platform/common/chrono.h"
#include "platform/posix/socket.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;

namespace Zorvan { namespace Game {

namespace {
const unsigned int joinWaitMillis = 100;
// Equals 150 ms, which also bounds how long a socket wait can delay the worker's notice of a quit
// request.
const int socketWaitMicroseconds = 150000;
}  // namespace

ConnectionSlotThread::ConnectionSlotThread(ConnectionSlotCallbackInterface *slotCallback, ConnectionSlot *slot,
                                           int slotIndex)
    : slotCallback(slotCallback),
      slot(slot),
      eventsMutex(new Mutex(CODE_AT_LINE)),
      stateMutex(new Mutex(CODE_AT_LINE)),
      slotIndex(slotIndex) {
    setThreadName("ConnectionSlotThread");
}

ConnectionSlotThread::~ConnectionSlotThread() {
    // Must come first: the body uses both mutexes, so it has to be over before they are deleted.
    endBodyBeforeDestruction();
    delete eventsMutex;
    delete stateMutex;
}

// The flag is set before the signal, so a worker sleeping without a time limit wakes to find it
// set. Without the signal it would sleep on in event mode.
void ConnectionSlotThread::setQuitStatus(bool value) {
    BaseThread::setQuitStatus(value);
    if (value) {
        wakeSemaphore.signal();
    }
}

// A null event adds nothing and merely wakes the worker.
void ConnectionSlotThread::queueEvent(const SlotEvent *event) {
    if (event != nullptr) {
        MutexLocker lock(eventsMutex, CODE_AT_LINE);
        slotEvents.push_back(*event);
    }
    wakeSemaphore.signal();
}

void ConnectionSlotThread::markEventCompleted(int64_t eventId) {
    if (eventId <= 0) {
        return;
    }
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    for (SlotEvent &event : slotEvents) {
        if (event.eventId == eventId) {
            event.completed = true;
            return;
        }
    }
}

void ConnectionSlotThread::purgeCompletedEvents() {
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    // Walking backwards keeps the indexes still to be visited valid after an erase. With
    // completed, open, completed, index 3 is erased, 2 is kept and 1 is erased, leaving the open
    // one.
    for (std::size_t index = slotEvents.size(); index > 0; --index) {
        if (slotEvents[index - 1].completed) {
            slotEvents.erase(slotEvents.begin() + static_cast<std::ptrdiff_t>(index - 1));
        }
    }
}

void ConnectionSlotThread::completeAllEvents() {
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    for (SlotEvent &event : slotEvents) {
        event.completed = true;
    }
}

// An unknown id also gives false, and so does one already purged, so the answer has to be fetched
// before the purge.
bool ConnectionSlotThread::isEventCompleted(int64_t eventId) {
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    for (const SlotEvent &event : slotEvents) {
        if (event.eventId == eventId) {
            return event.completed;
        }
    }
    return false;
}

bool ConnectionSlotThread::hasOpenEvent() {
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    for (const SlotEvent &event : slotEvents) {
        if (!event.completed) {
            return true;
        }
    }
    return false;
}

std::size_t ConnectionSlotThread::getQueuedEventCount() {
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    return slotEvents.size();
}

bool ConnectionSlotThread::getSocketReadMode() {
    MutexLocker lock(stateMutex, CODE_AT_LINE);
    return socketReadMode;
}

void ConnectionSlotThread::setSocketReadMode(bool value) {
    MutexLocker lock(stateMutex, CODE_AT_LINE);
    // Only a change to true signals. The worker then returns from its event step without taking an
    // event, and the main loop chooses the socket step.
    if (value != socketReadMode) {
        socketReadMode = value;
        if (value) {
            wakeSemaphore.signal();
        }
    }
}

void ConnectionSlotThread::setSlotIndex(int value) {
    MutexLocker lock(stateMutex, CODE_AT_LINE);
    slotIndex = value;
}

int ConnectionSlotThread::getSlotIndex() {
    MutexLocker lock(stateMutex, CODE_AT_LINE);
    return slotIndex;
}

void ConnectionSlotThread::execute() {
    setRunningStatus(true);
    Shared::PlatformCommon::ThreadRunningGuard running(this);
    while (slotCallback != nullptr && !getQuitStatus()) {
        // Looking for a joiner comes before the read mode, so an empty slot in a joinable match is
        // polled even when socket reading is on.
        if (slotCallback->getAllowInGameJoin() && !slotCallback->isClientConnected(getSlotIndex())) {
            runJoinWaitStep();
        } else if (getSocketReadMode()) {
            if (!runSocketReadStep()) {
                break;
            }
        } else {
            runEventStep();
        }
    }
}

void ConnectionSlotThread::runJoinWaitStep() {
    Shared::PlatformCommon::sleepMillis(joinWaitMillis);
    // Quit may have been asked for during the sleep; checking again avoids one more slot update
    // after that.
    if (getQuitStatus()) {
        return;
    }
    setExecutingTask(true);
    Shared::PlatformCommon::ThreadTaskGuard task(this);
    slot->updateSlot(false, -1);
}

bool ConnectionSlotThread::runSocketReadStep() {
    Socket *socket = slot->getSocket(true);
    if (socket == nullptr) {
        return false;
    }
    // Only the handle is waited on: the socket object may be replaced by the
    // slot's update meanwhile, the handle wait touches no object.
    const Shared::Platform::PLATFORM_SOCKET handle = slot->getSocketHandle();
    if (handle < 0) {
        // A socket closed under the slot (its peer went or stalled in a
        // record) stays until the server's update removes the slot; the
        // worker waits for that instead of spinning.
        Shared::PlatformCommon::sleepMillis(socketWaitMicroseconds / 1000);
    }
    // A negative handle skips the wait and gives false. The update below runs with or without
    // data, so the slot is still looked after when its client is silent.
    const bool hasData = handle >= 0 && Socket::hasDataToReadWithWait(handle, socketWaitMicroseconds);
    if (getQuitStatus()) {
        return false;
    }
    setExecutingTask(true);
    Shared::PlatformCommon::ThreadTaskGuard task(this);
    slot->updateSlot(hasData, -1);
    return true;
}

// Takes the oldest open event and copies it out, because the queue may grow or be purged once the
// lock is released.
bool ConnectionSlotThread::nextOpenEvent(SlotEvent &event) {
    MutexLocker lock(eventsMutex, CODE_AT_LINE);
    for (const SlotEvent &queued : slotEvents) {
        if (!queued.completed) {
            event = queued;
            return true;
        }
    }
    return false;
}

void ConnectionSlotThread::runEventStep() {
    // One wake-up handles at most one event. A signal that finds no open event simply leads back
    // to the main loop.
    wakeSemaphore.waitTillSignalled(-1);
    if (getQuitStatus() || getSocketReadMode()) {
        return;
    }
    SlotEvent event;
    if (!nextOpenEvent(event) || event.eventId <= 0) {
        return;
    }
    setExecutingTask(true);
    Shared::PlatformCommon::ThreadTaskGuard task(this);
    // The host only hands the event over and holds no slot mutex for the
    // pass: a broadcast of the pass takes this slot's mutex as every other's,
    // in their order.
    if (event.kind == SlotEvent::receive && event.slot != nullptr) {
        slot->updateSlot(event.hasData, -1);
    } else if (event.kind == SlotEvent::startBarrierRead && event.slot != nullptr) {
        slot->readAtStartBarrier(-1);
    }
    // Marked only after the work, so that hasOpenEvent() stays true throughout it. An event of
    // another kind, or without a slot, is completed with no work done.
    markEventCompleted(event.eventId);
}

}}  // namespace Zorvan::Game
