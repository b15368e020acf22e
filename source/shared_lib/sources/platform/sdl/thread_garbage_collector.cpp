/*
 * Deletes other threads in the background once their bodies have ended. Threads arrive through
 * addThread into a queue under a mutex; the body in execute takes the whole queue out, deletes the
 * finished threads and puts the rest back for the next pass. After a quit request, and once more
 * in the destructor, the queue is drained for a limited time. A queued thread belongs to the
 * collector, so the caller must not delete it.
 */
#include "platform/sdl/thread_garbage_collector.h"

#include <cstdio>
#include <exception>

#include "platform/common/chrono.h"
#include "platform/sdl/thread.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::sleepMillis;
using Shared::PlatformCommon::ThreadRunningGuard;

namespace {

// Longest wait of the finishing collector for threads still leaving their bodies.
const int64_t drainLimitSeconds = 5;
// Pause of an idle collector.
const unsigned int collectorIdleMillis = 200;
// Pause before looking again at threads that had not quite finished.
const unsigned int collectorRetryMillis = 10;

}  // namespace

ThreadGarbageCollector::ThreadGarbageCollector() {
    setThreadName("ThreadGarbageCollector");
    removeThreadFromList(this);
}

ThreadGarbageCollector::~ThreadGarbageCollector() {
    // The body works on the queue and the mutex of this object, so it has to be over before they
    // are destroyed.
    endBodyBeforeDestruction();
    // Threads handed over after the final pass of the body.
    drainPendingThreads(drainLimitSeconds);
    const std::size_t left = getPendingCount();
    if (left > 0) {
        std::printf("**WARNING** thread collector leaves %zu threads that never finished\n", left);
    }
    if (Thread::isVerboseEnabled()) {
        std::printf("In %s Line: %d this: %p stack: %s\n", __FUNCTION__, __LINE__, static_cast<void *>(this),
                    captureStackTrace().c_str());
    }
}

void ThreadGarbageCollector::addThread(Thread *thread) {
    MutexLocker locker(&mutexPendingThreads, CODE_AT_LINE);
    pendingThreads.push_back(thread);
}

bool ThreadGarbageCollector::cleanupPendingThread(Thread *thread) {
    if (thread == nullptr) {
        return true;
    }
    // A thread that is still running is only asked to quit and kept. The true result means the
    // entry can leave the queue, which is why null gives true as well.
    if (!thread->isExecutionComplete()) {
        BaseThread *base = dynamic_cast<BaseThread *>(thread);
        if (base != nullptr && (base->getRunningStatus() || base->getExecutingTask())) {
            base->signalQuit();
        }
        if (Thread::isVerboseEnabled()) {
            std::printf("!!!! cleanupPendingThread Line: %d thread = %p [not finished yet]\n", __LINE__,
                        static_cast<void *>(thread));
        }
        return false;
    }
    delete thread;
    return true;
}

bool ThreadGarbageCollector::cleanupAllPendingThreads() {
    std::vector<Thread *> batch;
    {
        MutexLocker locker(&mutexPendingThreads, CODE_AT_LINE);
        // The swap leaves an empty queue behind, so threads handed over during this pass wait for
        // the next one and do not disturb the loop below.
        batch.swap(pendingThreads);
    }
    if (batch.empty()) {
        return false;
    }
    // Deleting runs other code (destructors, callbacks) that may hand threads
    // over, so it happens without the queue's lock.
    std::vector<Thread *> unfinished;
    for (Thread *thread : batch) {
        if (!cleanupPendingThread(thread)) {
            unfinished.push_back(thread);
        }
    }
    if (!unfinished.empty()) {
        MutexLocker locker(&mutexPendingThreads, CODE_AT_LINE);
        // Older entries go back in front: with A unfinished and C added meanwhile, the queue
        // becomes A, C.
        pendingThreads.insert(pendingThreads.begin(), unfinished.begin(), unfinished.end());
    }
    // True means there was something to look at, even if nothing could be deleted yet.
    return true;
}

std::size_t ThreadGarbageCollector::getPendingCount() {
    MutexLocker locker(&mutexPendingThreads, CODE_AT_LINE);
    return pendingThreads.size();
}

void ThreadGarbageCollector::drainPendingThreads(int64_t limitSeconds) {
    waitWhile(
        [this] {
            // The condition does the work itself: each check runs a full pass and then asks
            // whether anything is left.
            cleanupAllPendingThreads();
            return getPendingCount() > 0;
        },
        limitSeconds, collectorRetryMillis);
}

void ThreadGarbageCollector::execute() {
    setRunningStatus(true);
    ThreadRunningGuard runningGuard(this);
    try {
        while (!getQuitStatus()) {
            cleanupAllPendingThreads();
            // A quit request that came during the cleanup skips the pause, which may be 200 ms
            // long.
            if (getQuitStatus()) {
                break;
            }
            sleepMillis(getPendingCount() > 0 ? collectorRetryMillis : collectorIdleMillis);
        }
        // An exception in the loop above skips this drain; the one in the destructor still
        // follows.
        drainPendingThreads(drainLimitSeconds);
    } catch (const std::exception &ex) {
        logThreadError(__FILE_NAME__, "Shared::Platform::ThreadGarbageCollector::execute", __LINE__, ex.what());
    }
}

}}  // namespace Shared::Platform
