#include "platform/common/base_thread.h"

#include <cstdio>

#include "platform/common/chrono.h"
#include "util/system_flags.h"

namespace Shared { namespace PlatformCommon {

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {

// The registry of live BaseThread objects by address. Kept on the heap and never
// freed, so that threads finishing during process exit still find it.
Mutex &registryLock() {
    static Mutex *lock = new Mutex();
    return *lock;
}

std::map<void *, int> &liveThreads() {
    static std::map<void *, int> *registry = new std::map<void *, int>();
    return *registry;
}

const bool registryCreated = (registryLock(), liveThreads(), true);

// Time limits of shutdownAndWait, in whole seconds.
const int64_t idleShutdownLimitSeconds = 5;
const int64_t busyShutdownLimitSeconds = 2;

}  // namespace

BaseThread::BaseThread()
    : mutexRunning(new Mutex(CODE_AT_LINE)),
      mutexQuit(new Mutex(CODE_AT_LINE)),
      mutexBeginExecution(new Mutex(CODE_AT_LINE)),
      mutexDeleteSelfOnExecutionDone(new Mutex(CODE_AT_LINE)),
      mutexSharedData(new Mutex(CODE_AT_LINE)),
      mutexThreadOwnerValid(new Mutex(CODE_AT_LINE)),
      mutexExecutingTask(new Mutex(CODE_AT_LINE)),
      mutexStarted(new Mutex(CODE_AT_LINE)) {
    logTrace(__FUNCTION__, __LINE__);
    registerThis();
    uniqueID = "base_thread";
    setQuitStatus(false);
    setRunningStatus(false);
    setStarted(false);
    setHasBeginExecution(false);
    setExecutingTask(false);
    setDeleteSelf(false);
    setOwnerValid(true);
    logTrace(__FUNCTION__, __LINE__);
}

BaseThread::~BaseThread() {
    logTrace(__FUNCTION__, __LINE__);
    endBodyBeforeDestruction();
    // A thread that was never started has no body to wait for: waiting for a
    // start and then for a stop would only hold the owner for seconds.
    if (getStarted()) {
        const bool stopped = shutdownAndWait();
        logTraceEnd(__FUNCTION__, __LINE__, stopped);
    }
    unregisterThis();
    delete mutexRunning;
    delete mutexQuit;
    delete mutexBeginExecution;
    delete mutexDeleteSelfOnExecutionDone;
    delete mutexSharedData;
    delete mutexThreadOwnerValid;
    delete mutexExecutingTask;
    delete mutexStarted;
}

void BaseThread::endBodyBeforeDestruction() {
    removeThreadFromList(this);
    if (!hasThreadHandle() || isExecutionComplete()) {
        return;
    }
    signalQuit();
    waitForBodyToEnd();
}

void BaseThread::registerThis() {
    ptrToThis = this;
    MutexLocker locker(&registryLock(), CODE_AT_LINE);
    ++liveThreads()[ptrToThis];
}

void BaseThread::unregisterThis() {
    MutexLocker locker(&registryLock(), CODE_AT_LINE);
    std::map<void *, int> &registry = liveThreads();
    const auto found = registry.find(ptrToThis);
    if (found == registry.end()) {
        // A destructor must not throw; the double delete is reported instead.
        std::fprintf(stderr, "invalid thread delete for ptr: %p\n", ptrToThis);
        return;
    }
    if (--found->second < 1) {
        registry.erase(found);
    }
}

bool BaseThread::isThreadDeleted(const void *address) {
    MutexLocker locker(&registryLock(), CODE_AT_LINE);
    const std::map<void *, int> &registry = liveThreads();
    const auto found = registry.find(const_cast<void *>(address));
    return found == registry.end() || found->second < 1;
}

bool BaseThread::readFlag(Mutex *mutex, const bool &flag) {
    MutexLocker locker(mutex, CODE_AT_LINE);
    return flag;
}

void BaseThread::writeFlag(Mutex *mutex, bool &flag, bool value) {
    MutexLocker locker(mutex, CODE_AT_LINE);
    flag = value;
}

void BaseThread::logTrace(const char *function, int line) { logTrace(__FILE_NAME__, function, line, ""); }

void BaseThread::logTrace(const char *sourceFile, const char *function, int line, const char *suffix) {
    if (!isSystemTraceEnabled()) {
        return;
    }
    try {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] uniqueID [%s]%s\n", sourceFile, function,
                                 line, uniqueID.c_str(), suffix);
    } catch (...) {
        // A trace line is not worth a failed shutdown.
    }
}

void BaseThread::logTraceEnd(const char *function, int line, bool result) {
    if (!isSystemTraceEnabled()) {
        return;
    }
    try {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] uniqueID [%s] ret [%d] END\n",
                                 __FILE_NAME__, function, line, uniqueID.c_str(), result);
    } catch (...) {
    }
}

bool BaseThread::isSystemTraceEnabled() noexcept {
    try {
        return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled;
    } catch (...) {
        return false;
    }
}

void BaseThread::logThreadError(const char *sourceFile, const char *function, int line, const char *what) noexcept {
    try {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", sourceFile, function, line,
                                     what);
        }
    } catch (...) {
        std::fprintf(stderr, "In [%s::%s Line: %d] Error [%s]\n", sourceFile, function, line, what);
    }
}

void BaseThread::setQuitStatus(bool value) {
    logTrace(__FUNCTION__, __LINE__);
    writeFlag(mutexQuit, quit, value);
    logTrace(__FUNCTION__, __LINE__);
}

void BaseThread::signalQuit() { setQuitStatus(true); }

bool BaseThread::getQuitStatus() { return readFlag(mutexQuit, quit); }

bool BaseThread::getRunningStatus() {
    // The running lock is let go before the begin-execution lock is taken, so
    // the two are never held in the order setRunningStatus does not use.
    if (readFlag(mutexRunning, running)) {
        return true;
    }
    if (!getHasBeginExecution()) {
        return true;
    }
    // The body may have begun between the two looks (it sets running before
    // it records the beginning): only a second look at running tells a body
    // that has ended from one that just began.
    return readFlag(mutexRunning, running);
}

bool BaseThread::getStarted() { return readFlag(mutexStarted, started); }

void BaseThread::setStarted(bool value) {
    logTrace(__FUNCTION__, __LINE__);
    writeFlag(mutexStarted, started, value);
    logTrace(__FUNCTION__, __LINE__);
}

bool BaseThread::getHasBeginExecution() { return readFlag(mutexBeginExecution, hasBeginExecution); }

void BaseThread::setHasBeginExecution(bool value) {
    logTrace(__FUNCTION__, __LINE__);
    writeFlag(mutexBeginExecution, hasBeginExecution, value);
    logTrace(__FUNCTION__, __LINE__);
}

void BaseThread::setRunningStatus(bool value) {
    MutexLocker locker(mutexRunning, CODE_AT_LINE);
    running = value;
    if (value) {
        setHasBeginExecution(true);
    }
}

bool BaseThread::getDeleteSelf() { return readFlag(mutexDeleteSelfOnExecutionDone, deleteSelf); }

void BaseThread::setDeleteSelf(bool value) { writeFlag(mutexDeleteSelfOnExecutionDone, deleteSelf, value); }

bool BaseThread::getExecutingTask() { return readFlag(mutexExecutingTask, executingTask); }

void BaseThread::setExecutingTask(bool value) { writeFlag(mutexExecutingTask, executingTask, value); }

Mutex *BaseThread::getOwnerValid() { return readFlag(mutexThreadOwnerValid, threadOwnerValid) ? mutexThreadOwnerValid : nullptr; }

void BaseThread::setOwnerValid(bool value) { writeFlag(mutexThreadOwnerValid, threadOwnerValid, value); }

bool BaseThread::canShutdown(bool) { return true; }

bool BaseThread::canShutdownWhenIdle(bool deleteSelfIfShutdownDelayed) {
    const bool busy = getExecutingTask();
    if (busy && deleteSelfIfShutdownDelayed) {
        setDeleteSelf(true);
        markForSelfDeletion();
        signalQuit();
    }
    return !busy;
}

void BaseThread::markForSelfDeletion() {
    if (getDeleteSelf() && !isThreadDeleted(ptrToThis)) {
        setDeleteAfterExecute(true);
    }
}

bool BaseThread::shutdownAndWait() {
    logTrace(__FUNCTION__, __LINE__);
    bool stopped = true;
    if (getRunningStatus()) {
        logTrace(__FUNCTION__, __LINE__);
        signalQuit();
        sleepMillis(0);
        const int64_t limit = canShutdown(false) ? idleShutdownLimitSeconds : busyShutdownLimitSeconds;
        stopped = waitWhile([this] { return getRunningStatus(); }, limit, 0);
        logTrace(__FUNCTION__, __LINE__);
        sleepMillis(0);
    }
    logTraceEnd(__FUNCTION__, __LINE__, stopped);
    return stopped;
}

bool shutdownThreadAndWait(BaseThread *thread) { return thread != nullptr && thread->shutdownAndWait(); }

ThreadRunningGuard::~ThreadRunningGuard() {
    if (thread != nullptr) {
        thread->setRunningStatus(false);
    }
}

ThreadTaskGuard::~ThreadTaskGuard() {
    if (thread != nullptr) {
        thread->setExecutingTask(false);
    }
}

}}  // namespace Shared::PlatformCommon
