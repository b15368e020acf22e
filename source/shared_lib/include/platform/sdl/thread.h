#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct SDL_Thread;

namespace Shared { namespace Platform {

class Mutex;

// One SDL thread running the subclass's execute. Every live object is listed in
// a process-wide list (see getThreadList). A thread whose owner has gone away is
// deleted by the thread garbage collector once its body has finished, so that no
// object is freed while its thread still runs.
class Thread {
public:
    // Progress of the thread function; each value is set under the accessor lock.
    enum ExecutionState {
        stateConstructed = 0,
        stateStartEntered = 1,
        stateBodyBegun = 2,
        stateExecuting = 3,
        stateExecuteReturned = 4,
        stateHandingOver = 5,
        stateFinished = 6
    };

    Thread();
    // Waits until the body has finished before the SDL thread is joined and the
    // object goes; owners that must not wait use deleteWhenFinished instead.
    virtual ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    virtual void execute() = 0;

    // Creates the SDL thread; throws talvor_runtime_error when SDL cannot, or
    // when the thread of an earlier start is still running.
    void start();
    // The entry handed to SDL; data is the Thread object.
    static int beginExecution(void *data);

    void setDeleteAfterExecute(bool value);
    bool getDeleteAfterExecute();
    bool hasThreadHandle();
    bool isExecutionComplete();
    int32_t getExecutionState();

    // Deletes the thread now when its body has finished or never started;
    // otherwise (after asking a BaseThread to quit) leaves it to the collector,
    // which deletes it when its body has ended. Returns true when it was deleted
    // now. A null pointer does nothing and returns false.
    static bool deleteWhenFinished(Thread *thread);

    // Takes the thread out of the process-wide list; false when it was not there.
    static bool removeThreadFromList(Thread *thread);
    static std::vector<Thread *> getThreadList();
    // Asks every running BaseThread to quit, then stops and deletes the collector
    // together with the finished threads still queued with it.
    static void shutdownThreads();

    static bool isVerboseEnabled();
    static void setVerboseEnabled(bool enabled);

    // Polls condition, sleeping sleepMillis between looks, while it holds and no
    // more than limitSeconds whole seconds of wall-clock time have passed (so the
    // wait lasts between limitSeconds and limitSeconds + 1 seconds). True when
    // the condition turned false.
    static bool waitWhile(const std::function<bool()> &condition, int64_t limitSeconds, unsigned int sleepMillis);

protected:
    // Waits, without limit but with warnings, until the body has finished. Does
    // nothing when the thread was never started or when called by the thread
    // itself.
    void waitForBodyToEnd();

private:
    bool isCallingThread();
    static void handOverToCollector(Thread *thread);

    SDL_Thread *threadHandle = nullptr;
    Mutex *accessorMutex;
    int32_t executionState = stateConstructed;
    bool deleteAfterExecute = false;
};

// Records the calling thread as the main thread; the program's main function
// calls it first.
void setMainThreadId();
bool isMainThread();
unsigned long currentThreadId();
// The id setMainThreadId recorded (0 before it ran).
unsigned long getMainThreadId();

}}  // namespace Shared::Platform
