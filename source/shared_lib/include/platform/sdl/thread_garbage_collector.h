#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/common/base_thread.h"
#include "platform/sdl/mutex.h"

namespace Shared { namespace Platform {

class Thread;

// Deletes the threads handed over at the end of their bodies, on its own thread,
// once each body has really finished. It is not in the thread list; Thread
// creates one on the first hand-over and shutdownThreads stops it.
class ThreadGarbageCollector : public Shared::PlatformCommon::BaseThread {
public:
    ThreadGarbageCollector();
    ~ThreadGarbageCollector() override;

    // Queues a thread whose owner has gone; the collector now owns it.
    void addThread(Thread *thread);
    // Deletes the thread when its body has finished and returns true; otherwise
    // asks a BaseThread to quit, keeps the thread and returns false. True for a
    // null pointer.
    static bool cleanupPendingThread(Thread *thread);
    // One pass over the queue; threads whose bodies still run stay queued.
    // Returns whether the queue was non-empty.
    bool cleanupAllPendingThreads();
    std::size_t getPendingCount();

    void execute() override;

private:
    // Repeats passes until the queue is empty or limitSeconds have passed.
    void drainPendingThreads(int64_t limitSeconds);

    Mutex mutexPendingThreads;
    std::vector<Thread *> pendingThreads;
};

}}  // namespace Shared::Platform
