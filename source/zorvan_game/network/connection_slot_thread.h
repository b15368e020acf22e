#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/base_thread.h"
#include "platform/sdl/semaphore.h"

namespace Zorvan { namespace Game {

class ConnectionSlot;
class ConnectionSlotCallbackInterface;

// One piece of work the server hands a slot's worker.
struct SlotEvent {
    // receive: a pass over the connection; startBarrierRead: one message read
    // for the start barrier, whose outcome the main thread takes later.
    enum Kind { none = 0, receive = 1, startBarrierRead = 2 };

    int64_t slotIndex = -1;
    ConnectionSlot *slot = nullptr;
    int32_t kind = none;
    // The server saw data waiting on the slot's socket.
    bool hasData = false;
    bool completed = false;
    // Positive ids come from the server; -1 is none.
    int64_t eventId = -1;
};

// The worker of one connection slot, so that reading a client never blocks the
// host's main loop. In the lobby and at the start barrier it sleeps until the
// server hands it an event (event mode), and the server never waits for it:
// a slot whose worker is still at a record that comes slowly is simply not
// handed more. During the match it waits on the slot's socket itself
// (socket-read mode, entered once and never left); while a running match lets
// players join and the slot has no client it looks for one every 100 ms.
//
// The worker runs only the update of the slot that owns it, and that slot
// waits for the worker to stop before it goes, so the slot it works on is
// always alive.
class ConnectionSlotThread : public Shared::PlatformCommon::BaseThread {
public:
    ConnectionSlotThread(ConnectionSlotCallbackInterface *slotCallback, ConnectionSlot *slot, int slotIndex);
    ~ConnectionSlotThread() override;

    void execute() override;
    void setQuitStatus(bool value) override;

    // Appends a copy of the event (when given) and wakes the worker once.
    void queueEvent(const SlotEvent *event);
    // Ids of 0 and below are ignored.
    void markEventCompleted(int64_t eventId);
    // Under the events lock: drop completed events, complete every event, or
    // ask whether the event of that id is completed.
    void purgeCompletedEvents();
    void completeAllEvents();
    bool isEventCompleted(int64_t eventId);
    // Whether an event waits or is being worked on.
    bool hasOpenEvent();
    std::size_t getQueuedEventCount();

    bool getSocketReadMode();
    // Turning it on wakes a worker that sleeps in event mode.
    void setSocketReadMode(bool value);
    void setSlotIndex(int value);
    int getSlotIndex();

private:
    void runJoinWaitStep();
    // False when the worker is to end.
    bool runSocketReadStep();
    void runEventStep();
    bool nextOpenEvent(SlotEvent &event);

    ConnectionSlotCallbackInterface *slotCallback;
    ConnectionSlot *slot;
    Shared::Platform::Semaphore wakeSemaphore;
    Shared::Platform::Mutex *eventsMutex;
    std::vector<SlotEvent> slotEvents;
    Shared::Platform::Mutex *stateMutex;
    int slotIndex;
    bool socketReadMode = false;
};

}}  // namespace Zorvan::Game
