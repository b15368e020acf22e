#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct SDL_Thread;

namespace Shared { namespace Platform {

class Mutex;

// One SDL thread running the subclass's execute. Every live object is listed in
// a process-wide list (see getThreadList). A thread whose owner has gone away is
// deleted by the thread garbage collector once its body has finished, so that no
// object is freed while its thread still runs.
//
// What the thread function itself needs (the SDL handle, the progress state and
// their lock) lives in a block that the running function shares, so that a body
// the destructor gives up waiting for never touches freed memory of this class.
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
    // Waits for the body to finish (about 5 seconds, see setDestructorWaitMillis)
    // and joins the SDL thread. A body still inside execute after that is left
    // running with a warning: it no longer belongs to any object and ends on its
    // own. Subclasses whose body uses their own members wait for it first, in
    // their destructor (waitForBodyToEnd, BaseThread::endBodyBeforeDestruction);
    // owners that must not wait use deleteWhenFinished instead.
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

    // How long the destructor waits for a body before leaving it running, and
    // how often a wait without limit (waitForBodyToEnd) reports that it still
    // waits; both in milliseconds, 5000 by default. Tests shorten them.
    static void setDestructorWaitMillis(int64_t millis);
    static void setStillWaitingLogMillis(int64_t millis);
    // Bodies left running by a destructor that have not ended yet.
    static int getAbandonedBodyCount();

protected:
    // Waits, without limit, until the body has finished, with a warning line
    // every few seconds: a body that ignores quit would otherwise run on the
    // members of a freed object. Does nothing when the thread was never started
    // or when called by the thread itself.
    void waitForBodyToEnd();

private:
    struct RunState;

    bool isCallingThread();
    // Waits up to limitMillis for the body to finish; true when it has.
    bool waitForBodyWithin(int64_t limitMillis);
    static void handOverToCollector(Thread *thread);

    std::shared_ptr<RunState> run;
};

// Records the calling thread as the main thread; the program's main function
// calls it first.
void setMainThreadId();
bool isMainThread();
unsigned long currentThreadId();
// The id setMainThreadId recorded (0 before it ran).
unsigned long getMainThreadId();

}}  // namespace Shared::Platform
