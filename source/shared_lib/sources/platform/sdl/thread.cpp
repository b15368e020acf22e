#include "platform/sdl/thread.h"

#include <SDL_thread.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/common/base_thread.h"
#include "platform/common/chrono.h"
#include "platform/sdl/mutex.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::PlatformCommon::ThreadRunningGuard;

namespace {

// Deletes the threads handed over at the end of their bodies, on its own thread,
// once each body has really finished. Not in the thread list.
class ThreadGarbageCollector : public BaseThread {
public:
    ThreadGarbageCollector();
    ~ThreadGarbageCollector() override;

    void addThread(Thread *thread);
    // Deletes the thread when its body has finished; false (thread kept) otherwise.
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

// The process-wide state lives on the heap and is never freed, so that threads
// still finishing while the process exits find it intact.
Mutex &threadListLock() {
    static Mutex *lock = new Mutex();
    return *lock;
}

std::vector<Thread *> &threadList() {
    static std::vector<Thread *> *list = new std::vector<Thread *>();
    return *list;
}

Mutex &collectorLock() {
    static Mutex *lock = new Mutex(CODE_AT_LINE);
    return *lock;
}

ThreadGarbageCollector *collector = nullptr;
bool verboseEnabled = false;
SDL_threadID mainThreadId = 0;

// Makes the process-wide locks exist before any thread can race to create them.
const bool locksCreated = (threadListLock(), collectorLock(), true);

// Longest wait of the finishing collector for threads still leaving their bodies.
const int64_t drainLimitSeconds = 5;
// Pause of an idle collector.
const unsigned int collectorIdleMillis = 200;
// Pause before looking again at threads that had not quite finished.
const unsigned int collectorRetryMillis = 10;

void logError(const char *function, int line, const char *what) {
    BaseThread::logThreadError(__FILE_NAME__, function, line, what);
}

}  // namespace

Thread::Thread() : accessorMutex(new Mutex(CODE_AT_LINE)) {
    MutexLocker locker(&threadListLock(), CODE_AT_LINE);
    threadList().push_back(this);
}

Thread::~Thread() {
    removeThreadFromList(this);
    waitForBodyToEnd();
    SDL_Thread *handle = nullptr;
    {
        MutexLocker locker(accessorMutex, CODE_AT_LINE);
        handle = threadHandle;
        threadHandle = nullptr;
    }
    if (handle != nullptr) {
        if (SDL_ThreadID() == SDL_GetThreadID(handle)) {
            SDL_DetachThread(handle);
        } else {
            SDL_WaitThread(handle, nullptr);
        }
    }
    delete accessorMutex;
}

void Thread::waitForBodyToEnd() {
    if (!hasThreadHandle() || isExecutionComplete() || isCallingThread()) {
        return;
    }
    // A body that is just leaving needs no warning; give it a moment first.
    Shared::PlatformCommon::Chrono grace(true);
    while (!isExecutionComplete() && grace.getMillis() < 100) {
        sleepMillis(0);
    }
    if (isExecutionComplete()) {
        return;
    }
    std::printf("**WARNING** thread destructor delayed, trying to exit...\n");
    if (waitWhile([this] { return !isExecutionComplete(); }, 5, 0)) {
        return;
    }
    // Freeing the object under a running body would corrupt memory; waiting is
    // the only safe choice left.
    std::printf("**WARNING** thread destructor is still waiting for thread [%p] to exit...\n", static_cast<void *>(this));
    std::fflush(stdout);
    while (!isExecutionComplete()) {
        sleepMillis(10);
    }
}

bool Thread::isCallingThread() {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    return threadHandle != nullptr && SDL_ThreadID() == SDL_GetThreadID(threadHandle);
}

void Thread::start() {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    if (threadHandle != nullptr) {
        if (executionState != stateFinished) {
            char text[1024];
            std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] thread already running", __FILE_NAME__,
                          "Shared::Platform::Thread::start", __LINE__);
            throw talvor_runtime_error(text);
        }
        // A finished body may be run again; its SDL thread is reclaimed first.
        SDL_WaitThread(threadHandle, nullptr);
        threadHandle = nullptr;
    }
    executionState = stateStartEntered;
    BaseThread *base = dynamic_cast<BaseThread *>(this);
    std::string name = "new_base_thread_prev_null";
    if (base != nullptr) {
        base->setStarted(true);
        name = base->getUniqueID();
    }
    threadHandle = SDL_CreateThread(&Thread::beginExecution, name.c_str(), this);
    if (threadHandle == nullptr) {
        if (base != nullptr) {
            base->setStarted(false);
        }
        char text[1024];
        std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] thread == NULL", __FILE_NAME__,
                      "Shared::Platform::Thread::start", __LINE__);
        throw talvor_runtime_error(text);
    }
    if (verboseEnabled) {
        std::printf("In Thread::start Line: %d thread = %p [%s]\n", __LINE__, static_cast<void *>(this), name.c_str());
    }
}

int Thread::beginExecution(void *data) {
    Thread *thread = static_cast<Thread *>(data);
    if (thread == nullptr) {
        // Nothing to run and nobody to tell but the console; an exception here
        // would end the process.
        std::printf("In [%s::%s Line: %d] thread == NULL\n", __FILE_NAME__, "Shared::Platform::Thread::beginExecution",
                    __LINE__);
        return 0;
    }
    bool runBody = false;
    {
        MutexLocker locker(thread->accessorMutex, CODE_AT_LINE);
        thread->executionState = stateBodyBegun;
        runBody = thread->threadHandle != nullptr;
        if (runBody) {
            thread->executionState = stateExecuting;
        }
    }
    if (runBody) {
        // The last net under every body: an exception leaving a thread function
        // would end the whole process.
        try {
            thread->execute();
        } catch (const std::exception &ex) {
            logError("Shared::Platform::Thread::beginExecution", __LINE__, ex.what());
        } catch (...) {
            logError("Shared::Platform::Thread::beginExecution", __LINE__, "unknown error");
        }
    }
    bool handOver = false;
    {
        MutexLocker locker(thread->accessorMutex, CODE_AT_LINE);
        if (thread->threadHandle != nullptr) {
            thread->executionState = stateHandingOver;
            // Read together with the state change, so that deleteWhenFinished
            // and this thread agree on who deletes the object.
            handOver = thread->deleteAfterExecute;
        }
    }
    if (handOver) {
        handOverToCollector(thread);
    }
    MutexLocker locker(thread->accessorMutex, CODE_AT_LINE);
    if (thread->threadHandle != nullptr) {
        thread->executionState = stateFinished;
    }
    // From here on the object may be deleted by another thread.
    return 0;
}

void Thread::handOverToCollector(Thread *thread) {
    try {
        MutexLocker locker(&collectorLock(), CODE_AT_LINE);
        if (collector == nullptr) {
            collector = new ThreadGarbageCollector();
            collector->start();
        }
        // A collector already asked to quit still reclaims this thread: in its
        // final pass, or when shutdownThreads deletes it.
        collector->addThread(thread);
    } catch (const std::exception &ex) {
        // Without a collector the object is leaked rather than freed under its
        // own feet.
        logError("Shared::Platform::Thread::handOverToCollector", __LINE__, ex.what());
    }
    if (verboseEnabled) {
        std::printf("In Thread::handOverToCollector Line: %d thread = %p\n", __LINE__, static_cast<void *>(thread));
    }
}

bool Thread::deleteWhenFinished(Thread *thread) {
    if (thread == nullptr) {
        return false;
    }
    bool deleteNow = false;
    bool waitForFinish = false;
    {
        MutexLocker locker(thread->accessorMutex, CODE_AT_LINE);
        if (thread->threadHandle == nullptr) {
            deleteNow = true;
        } else if (thread->executionState < stateHandingOver) {
            thread->deleteAfterExecute = true;
        } else if (!thread->deleteAfterExecute) {
            // The body has passed its hand-over without one: it is about to
            // finish and nobody else will delete it.
            deleteNow = true;
            waitForFinish = thread->executionState != stateFinished;
        }
        // Otherwise the body has already handed itself to the collector.
    }
    if (!deleteNow) {
        BaseThread *base = dynamic_cast<BaseThread *>(thread);
        if (base != nullptr) {
            base->signalQuit();
        }
        return false;
    }
    if (waitForFinish) {
        while (!thread->isExecutionComplete()) {
            sleepMillis(0);
        }
    }
    delete thread;
    return true;
}

void Thread::setDeleteAfterExecute(bool value) {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    deleteAfterExecute = value;
}

bool Thread::getDeleteAfterExecute() {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    return deleteAfterExecute;
}

bool Thread::hasThreadHandle() {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    return threadHandle != nullptr;
}

bool Thread::isExecutionComplete() {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    return executionState == stateFinished;
}

int32_t Thread::getExecutionState() {
    MutexLocker locker(accessorMutex, CODE_AT_LINE);
    return executionState;
}

bool Thread::removeThreadFromList(Thread *thread) {
    MutexLocker locker(&threadListLock(), CODE_AT_LINE);
    std::vector<Thread *> &list = threadList();
    const auto found = std::find(list.begin(), list.end(), thread);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

std::vector<Thread *> Thread::getThreadList() {
    MutexLocker locker(&threadListLock(), CODE_AT_LINE);
    return threadList();
}

void Thread::shutdownThreads() {
    {
        MutexLocker locker(&threadListLock(), CODE_AT_LINE);
        for (Thread *thread : threadList()) {
            BaseThread *base = dynamic_cast<BaseThread *>(thread);
            if (base != nullptr && base->getRunningStatus()) {
                base->signalQuit();
            }
        }
    }
    ThreadGarbageCollector *finishing = nullptr;
    {
        MutexLocker locker(&collectorLock(), CODE_AT_LINE);
        finishing = collector;
        collector = nullptr;
    }
    if (finishing == nullptr) {
        return;
    }
    sleepMillis(0);
    finishing->signalQuit();
    waitWhile([finishing] { return finishing->getRunningStatus(); }, 5, 100);
    // Deleted outside the collector lock: the threads it still deletes may hand
    // further threads over, which then start a new collector.
    delete finishing;
}

bool Thread::isVerboseEnabled() { return verboseEnabled; }

void Thread::setVerboseEnabled(bool enabled) { verboseEnabled = enabled; }

bool Thread::waitWhile(const std::function<bool()> &condition, int64_t limitSeconds, unsigned int sleepFor) {
    const int64_t begin = currentTime();
    while (condition()) {
        if (currentTime() - begin > limitSeconds) {
            return false;
        }
        sleepMillis(sleepFor);
    }
    return true;
}

ThreadGarbageCollector::ThreadGarbageCollector() {
    setThreadName("ThreadGarbageCollector");
    removeThreadFromList(this);
}

ThreadGarbageCollector::~ThreadGarbageCollector() {
    endBodyBeforeDestruction();
    // Threads handed over after the final pass of the body.
    drainPendingThreads(drainLimitSeconds);
    const std::size_t left = getPendingCount();
    if (left > 0) {
        std::printf("**WARNING** thread collector leaves %zu threads that never finished\n", left);
    }
    if (verboseEnabled) {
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
    if (!thread->isExecutionComplete()) {
        BaseThread *base = dynamic_cast<BaseThread *>(thread);
        if (base != nullptr && (base->getRunningStatus() || base->getExecutingTask())) {
            base->signalQuit();
        }
        if (verboseEnabled) {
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
        pendingThreads.insert(pendingThreads.begin(), unfinished.begin(), unfinished.end());
    }
    return true;
}

std::size_t ThreadGarbageCollector::getPendingCount() {
    MutexLocker locker(&mutexPendingThreads, CODE_AT_LINE);
    return pendingThreads.size();
}

void ThreadGarbageCollector::drainPendingThreads(int64_t limitSeconds) {
    waitWhile(
        [this] {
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
            if (getQuitStatus()) {
                break;
            }
            sleepMillis(getPendingCount() > 0 ? collectorRetryMillis : collectorIdleMillis);
        }
        drainPendingThreads(drainLimitSeconds);
    } catch (const std::exception &ex) {
        logError("Shared::Platform::ThreadGarbageCollector::execute", __LINE__, ex.what());
    }
}

void setMainThreadId() { mainThreadId = SDL_ThreadID(); }

bool isMainThread() { return SDL_ThreadID() == mainThreadId; }

unsigned long currentThreadId() { return static_cast<unsigned long>(SDL_ThreadID()); }

unsigned long getMainThreadId() { return static_cast<unsigned long>(mainThreadId); }

}}  // namespace Shared::Platform
