#pragma once

#include <cstdint>

#include "platform/common/base_thread.h"

namespace Shared { namespace PlatformCommon {

class SimpleTaskThread;

// The work of a SimpleTaskThread. simpleTask runs on the thread; setupTask on the
// constructing thread; shutdownTask on the thread that deletes it.
class SimpleTaskCallbackInterface {
public:
    virtual void simpleTask(BaseThread *callingThread, void *userdata) = 0;
    virtual void setupTask(BaseThread *callingThread, void *userdata) {
        (void)callingThread;
        (void)userdata;
    }
    virtual void shutdownTask(BaseThread *callingThread, void *userdata) {
        (void)callingThread;
        (void)userdata;
    }
    virtual ~SimpleTaskCallbackInterface() = default;
};

// A worker that calls one callback again and again with a fixed pause between
// runs, until told to quit, cut off from its callback, or done with a given
// number of passes. An error from a run is logged and ends the thread.
class SimpleTaskThread : public BaseThread {
public:
    using ShutdownTaskFunction = void (*)(SimpleTaskThread *thread);

    // executionCount 0 means endless; with needTaskSignal only passes that find a
    // pending signal (setTaskSignalled) run the callback.
    SimpleTaskThread(SimpleTaskCallbackInterface *simpleTaskInterface, uint32_t executionCount = 0,
                     uint32_t millisecsBetweenExecutions = 0, bool needTaskSignal = false, void *userdata = nullptr,
                     bool wantSetupAndTearDown = true);
    ~SimpleTaskThread() override;

    void execute() override;
    bool canShutdown(bool deleteSelfIfShutdownDelayed = false) override;

    virtual void *getUserdata() { return userdata; }
    virtual int getUserdataAsInt();

    // An owner calls it with false before it goes away.
    void setCallbackValid(bool value);
    void setTaskSignalled(bool value);
    // Whether 5 or more whole seconds have passed since the last completed run.
    bool isThreadExecutionLagging();
    // Called instead of the callback's shutdownTask by the destructor; for owners
    // that will be gone when the thread deletes itself.
    void setOverrideShutdownTask(ShutdownTaskFunction function);

private:
    bool isCallbackValid();
    bool takeTaskSignal();
    // Runs the callback once; false when the thread was asked to quit meanwhile.
    bool runTask();
    void runLoop();
    void finishBody();
    void runShutdownTask();
    void logError(const char *function, int line, const char *what);

    Mutex *mutexSimpleTaskInterfaceValid;
    bool simpleTaskInterfaceValid;
    SimpleTaskCallbackInterface *simpleTaskInterface;
    uint32_t executionCount;
    uint32_t millisecsBetweenExecutions;
    Mutex *mutexTaskSignaller;
    bool taskSignalled = false;
    bool needTaskSignal;
    Mutex *mutexLastExecuteTimestamp;
    int64_t lastExecuteTimestamp;
    ShutdownTaskFunction overrideShutdownTask = nullptr;
    void *userdata;
    bool wantSetupAndTearDown;
};

}}  // namespace Shared::PlatformCommon
