#include "platform/common/simple_task_thread.h"

#include <cstdint>
#include <exception>

#include "platform/common/chrono.h"

namespace Shared { namespace PlatformCommon {

using Shared::Platform::MutexLocker;

namespace {

const int64_t laggingLimitSeconds = 5;

}  // namespace

SimpleTaskThread::SimpleTaskThread(SimpleTaskCallbackInterface *simpleTaskInterface, uint32_t executionCount,
                                   uint32_t millisecsBetweenExecutions, bool needTaskSignal, void *userdata,
                                   bool wantSetupAndTearDown)
    : mutexSimpleTaskInterfaceValid(new Mutex(CODE_AT_LINE)),
      simpleTaskInterfaceValid(simpleTaskInterface != nullptr),
      simpleTaskInterface(simpleTaskInterface),
      executionCount(executionCount),
      millisecsBetweenExecutions(millisecsBetweenExecutions),
      mutexTaskSignaller(new Mutex(CODE_AT_LINE)),
      needTaskSignal(needTaskSignal),
      mutexLastExecuteTimestamp(new Mutex(CODE_AT_LINE)),
      lastExecuteTimestamp(currentTime()),
      userdata(userdata),
      wantSetupAndTearDown(wantSetupAndTearDown) {
    setThreadName("SimpleTaskThread");
    setTaskSignalled(false);
    if (wantSetupAndTearDown && isCallbackValid()) {
        simpleTaskInterface->setupTask(this, userdata);
    }
}

SimpleTaskThread::~SimpleTaskThread() {
    // The body reads this object's members, so it ends before they go; the
    // shutdown callback then cannot overlap a run either.
    endBodyBeforeDestruction();
    try {
        runShutdownTask();
    } catch (const std::exception &ex) {
        logError("Shared::PlatformCommon::SimpleTaskThread::~SimpleTaskThread", __LINE__, ex.what());
    } catch (...) {
        logError("Shared::PlatformCommon::SimpleTaskThread::~SimpleTaskThread", __LINE__, "unknown error");
    }
    delete mutexSimpleTaskInterfaceValid;
    delete mutexTaskSignaller;
    delete mutexLastExecuteTimestamp;
}

void SimpleTaskThread::runShutdownTask() {
    if (!wantSetupAndTearDown) {
        return;
    }
    if (overrideShutdownTask != nullptr) {
        ShutdownTaskFunction function = overrideShutdownTask;
        overrideShutdownTask = nullptr;
        function(this);
    } else if (simpleTaskInterface != nullptr && isCallbackValid()) {
        SimpleTaskCallbackInterface *callback = simpleTaskInterface;
        simpleTaskInterface = nullptr;
        callback->shutdownTask(this, userdata);
    }
}

bool SimpleTaskThread::canShutdown(bool deleteSelfIfShutdownDelayed) {
    return canShutdownWhenIdle(deleteSelfIfShutdownDelayed);
}

int SimpleTaskThread::getUserdataAsInt() { return static_cast<int>(reinterpret_cast<intptr_t>(userdata)); }

void SimpleTaskThread::setCallbackValid(bool value) {
    MutexLocker locker(mutexSimpleTaskInterfaceValid, CODE_AT_LINE);
    simpleTaskInterfaceValid = value;
}

bool SimpleTaskThread::isCallbackValid() {
    MutexLocker locker(mutexSimpleTaskInterfaceValid, CODE_AT_LINE);
    return simpleTaskInterfaceValid;
}

void SimpleTaskThread::setTaskSignalled(bool value) {
    MutexLocker locker(mutexTaskSignaller, CODE_AT_LINE);
    taskSignalled = value;
}

bool SimpleTaskThread::takeTaskSignal() {
    MutexLocker locker(mutexTaskSignaller, CODE_AT_LINE);
    const bool signalled = taskSignalled;
    taskSignalled = false;
    return signalled;
}

bool SimpleTaskThread::isThreadExecutionLagging() {
    MutexLocker locker(mutexLastExecuteTimestamp, CODE_AT_LINE);
    return currentTime() - lastExecuteTimestamp >= laggingLimitSeconds;
}

void SimpleTaskThread::setOverrideShutdownTask(ShutdownTaskFunction function) { overrideShutdownTask = function; }

void SimpleTaskThread::logError(const char *function, int line, const char *what) {
    logThreadError(__FILE_NAME__, function, line, what);
}


void SimpleTaskThread::execute() {
    setRunningStatus(true);
    if (getQuitStatus()) {
        finishBody();
        return;
    }
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
    try {
        runLoop();
    } catch (const std::exception &ex) {
        // A failed run ends this thread, never the process.
        logError("Shared::PlatformCommon::SimpleTaskThread::execute", __LINE__, ex.what());
        logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
    } catch (...) {
        logError("Shared::PlatformCommon::SimpleTaskThread::execute", __LINE__, "unknown error");
        logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
    }
    setExecutingTask(false);
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__, " END");
    finishBody();
}

void SimpleTaskThread::runLoop() {
    uint32_t passes = 0;
    while (simpleTaskInterface != nullptr && isCallbackValid()) {
        const bool runFlag = !needTaskSignal || takeTaskSignal();
        if (getQuitStatus()) {
            logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
            return;
        }
        if (runFlag && !runTask()) {
            return;
        }
        if (executionCount != 0 && ++passes >= executionCount) {
            return;
        }
        if (getQuitStatus()) {
            logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
            return;
        }
        sleepMillis(millisecsBetweenExecutions);
    }
}

bool SimpleTaskThread::runTask() {
    setExecutingTask(true);
    ThreadTaskGuard taskGuard(this);
    simpleTaskInterface->simpleTask(this, userdata);
    if (getQuitStatus()) {
        return false;
    }
    MutexLocker locker(mutexLastExecuteTimestamp, CODE_AT_LINE);
    lastExecuteTimestamp = currentTime();
    return true;
}

void SimpleTaskThread::finishBody() {
    const bool mustDeleteSelf = getDeleteSelf();
    setRunningStatus(false);
    if (mustDeleteSelf && !isThreadDeleted(this)) {
        setDeleteAfterExecute(true);
    }
}

}}  // namespace Shared::PlatformCommon
