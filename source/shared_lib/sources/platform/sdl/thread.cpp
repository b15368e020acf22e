#include "platform/sdl/thread.h"

#include <SDL_thread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/common/base_thread.h"
#include "platform/common/chrono.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/thread_garbage_collector.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;

namespace {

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

const int64_t defaultWaitMillis = 5000;
std::atomic<int64_t> destructorWaitMillis{defaultWaitMillis};
std::atomic<int64_t> stillWaitingLogMillis{defaultWaitMillis};
std::atomic<int> abandonedBodies{0};

void logError(const char *function, int line, const char *what) {
    BaseThread::logThreadError(__FILE_NAME__, function, line, what);
}

}  // namespace

// Shared by the object and its running thread function; the function's share
// keeps it alive after a destructor that gave up waiting.
struct Thread::RunState {
    Mutex mutex{CODE_AT_LINE};
    SDL_Thread *handle = nullptr;
    int32_t executionState = stateConstructed;
    bool deleteAfterExecute = false;
    // The object whose execute runs; null once its destructor has left the
    // body running, so that the function no longer touches the object.
    Thread *owner = nullptr;
    // Set when the destructor gave up waiting; counted in abandonedBodies.
    bool leftRunning = false;
};

Thread::Thread() : run(std::make_shared<RunState>()) {
    run->owner = this;
    MutexLocker locker(&threadListLock(), CODE_AT_LINE);
    threadList().push_back(this);
}

Thread::~Thread() {
    removeThreadFromList(this);
    SDL_Thread *handle = nullptr;
    {
        MutexLocker locker(&run->mutex, CODE_AT_LINE);
        handle = run->handle;
    }
    if (handle == nullptr) {
        return;
    }
    if (SDL_ThreadID() == SDL_GetThreadID(handle)) {
        // Deleted by its own body: nobody can join it, and the function's share
        // of the run state outlives this object.
        MutexLocker locker(&run->mutex, CODE_AT_LINE);
        run->owner = nullptr;
        run->handle = nullptr;
        SDL_DetachThread(handle);
        return;
    }
    // A body that is just leaving needs no warning; give it a moment first.
    bool finished = waitForBodyWithin(100);
    if (!finished) {
        std::printf("**WARNING** thread destructor delayed, trying to exit...\n");
        finished = waitForBodyWithin(destructorWaitMillis);
    }
    bool leftRunning = false;
    if (!finished) {
        MutexLocker locker(&run->mutex, CODE_AT_LINE);
        // Past execute the function only finishes off its own state, which
        // takes no time: that body is joined like a finished one.
        leftRunning = run->executionState <= stateExecuting;
        if (leftRunning) {
            run->owner = nullptr;
            run->handle = nullptr;
            run->leftRunning = true;
            ++abandonedBodies;
        }
    }
    if (leftRunning) {
        // The warning's words are the established ones; nothing kills the
        // thread, it is only left to end on its own.
        std::printf("**WARNING** thread destructor will KILL thread [%p]...\n", static_cast<void *>(this));
        std::fflush(stdout);
        SDL_DetachThread(handle);
        return;
    }
    {
        MutexLocker locker(&run->mutex, CODE_AT_LINE);
        run->handle = nullptr;
    }
    SDL_WaitThread(handle, nullptr);
}

bool Thread::waitForBodyWithin(int64_t limitMillis) {
    Shared::PlatformCommon::Chrono clock(true);
    while (!isExecutionComplete()) {
        if (clock.getMillis() > limitMillis) {
            return false;
        }
        sleepMillis(1);
    }
    return true;
}

void Thread::waitForBodyToEnd() {
    if (!hasThreadHandle() || isExecutionComplete() || isCallingThread()) {
        return;
    }
    // A body that is just leaving needs no warning; give it a moment first.
    if (waitForBodyWithin(100)) {
        return;
    }
    std::printf("**WARNING** thread destructor delayed, trying to exit...\n");
    std::fflush(stdout);
    // Freeing the object under a running body would corrupt memory; waiting is
    // the only safe choice, so it goes on and says so now and then.
    int64_t waitedMillis = 100;
    while (!waitForBodyWithin(stillWaitingLogMillis)) {
        waitedMillis += stillWaitingLogMillis;
        std::printf("**WARNING** thread destructor is still waiting for thread [%p] to exit (%lld ms)...\n",
                    static_cast<void *>(this), static_cast<long long>(waitedMillis));
        std::fflush(stdout);
    }
}

bool Thread::isCallingThread() {
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    return run->handle != nullptr && SDL_ThreadID() == SDL_GetThreadID(run->handle);
}

void Thread::start() {
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    if (run->handle != nullptr) {
        if (run->executionState != stateFinished) {
            char text[1024];
            std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] thread already running", __FILE_NAME__,
                          "Shared::Platform::Thread::start", __LINE__);
            throw talvor_runtime_error(text);
        }
        // A finished body may be run again; its SDL thread is reclaimed first.
        SDL_WaitThread(run->handle, nullptr);
        run->handle = nullptr;
    }
    run->executionState = stateStartEntered;
    BaseThread *base = dynamic_cast<BaseThread *>(this);
    std::string name = "new_base_thread_prev_null";
    if (base != nullptr) {
        base->setStarted(true);
        name = base->getUniqueID();
    }
    // The thread function's own share of the run state; it frees it.
    std::unique_ptr<std::shared_ptr<RunState>> share(new std::shared_ptr<RunState>(run));
    run->handle = SDL_CreateThread(&Thread::beginExecution, name.c_str(), share.get());
    if (run->handle == nullptr) {
        if (base != nullptr) {
            base->setStarted(false);
        }
        char text[1024];
        std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] thread == NULL", __FILE_NAME__,
                      "Shared::Platform::Thread::start", __LINE__);
        throw talvor_runtime_error(text);
    }
    share.release();
    if (verboseEnabled) {
        std::printf("In Thread::start Line: %d thread = %p [%s]\n", __LINE__, static_cast<void *>(this), name.c_str());
    }
}

int Thread::beginExecution(void *data) {
    if (data == nullptr) {
        // Nothing to run and nobody to tell but the console; an exception here
        // would end the process.
        std::printf("In [%s::%s Line: %d] thread == NULL\n", __FILE_NAME__, "Shared::Platform::Thread::beginExecution",
                    __LINE__);
        return 0;
    }
    const std::unique_ptr<std::shared_ptr<RunState>> share(static_cast<std::shared_ptr<RunState> *>(data));
    const std::shared_ptr<RunState> state = *share;
    Thread *thread = nullptr;
    {
        MutexLocker locker(&state->mutex, CODE_AT_LINE);
        state->executionState = stateBodyBegun;
        if (state->handle != nullptr && state->owner != nullptr) {
            state->executionState = stateExecuting;
            thread = state->owner;
        }
    }
    if (thread != nullptr) {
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
    bool abandoned = false;
    bool leftRunning = false;
    {
        MutexLocker locker(&state->mutex, CODE_AT_LINE);
        abandoned = state->owner == nullptr;
        leftRunning = state->leftRunning;
        if (!abandoned && state->handle != nullptr) {
            state->executionState = stateHandingOver;
            // Read together with the state change, so that deleteWhenFinished
            // and this thread agree on who deletes the object.
            handOver = state->deleteAfterExecute;
        }
    }
    if (handOver) {
        handOverToCollector(thread);
    }
    {
        MutexLocker locker(&state->mutex, CODE_AT_LINE);
        if (state->handle != nullptr || abandoned) {
            state->executionState = stateFinished;
        }
    }
    // From here on the object may be deleted by another thread; only the run
    // state, which this function shares, is touched.
    if (leftRunning) {
        --abandonedBodies;
    }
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
        MutexLocker locker(&thread->run->mutex, CODE_AT_LINE);
        if (thread->run->handle == nullptr) {
            deleteNow = true;
        } else if (thread->run->executionState < stateHandingOver) {
            thread->run->deleteAfterExecute = true;
        } else if (!thread->run->deleteAfterExecute) {
            // The body has passed its hand-over without one: it is about to
            // finish and nobody else will delete it.
            deleteNow = true;
            waitForFinish = thread->run->executionState != stateFinished;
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
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    run->deleteAfterExecute = value;
}

bool Thread::getDeleteAfterExecute() {
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    return run->deleteAfterExecute;
}

bool Thread::hasThreadHandle() {
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    return run->handle != nullptr;
}

bool Thread::isExecutionComplete() {
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    return run->executionState == stateFinished;
}

int32_t Thread::getExecutionState() {
    MutexLocker locker(&run->mutex, CODE_AT_LINE);
    return run->executionState;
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

void Thread::setDestructorWaitMillis(int64_t millis) { destructorWaitMillis = millis; }

void Thread::setStillWaitingLogMillis(int64_t millis) { stillWaitingLogMillis = millis; }

int Thread::getAbandonedBodyCount() { return abandonedBodies; }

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

void setMainThreadId() { mainThreadId = SDL_ThreadID(); }

bool isMainThread() {
    // Asked of every position and order read of the simulation: the thread's
    // own id is looked up once, not through the library at each call.
    thread_local const SDL_threadID ownThreadId = SDL_ThreadID();
    return ownThreadId == mainThreadId;
}

unsigned long currentThreadId() { return static_cast<unsigned long>(SDL_ThreadID()); }

unsigned long getMainThreadId() { return static_cast<unsigned long>(mainThreadId); }

}}  // namespace Shared::Platform
