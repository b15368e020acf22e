#pragma once

#include <map>
#include <string>

#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"

namespace Shared { namespace PlatformCommon {

using Shared::Platform::Mutex;

// The base of every worker thread: status flags each behind its own lock, a name,
// a process-wide registry of live objects, the standard way to stop a thread
// (shutdownAndWait) and the rules by which a thread deletes itself once its owner
// has gone.
//
// A subclass whose body uses the subclass's own members calls
// endBodyBeforeDestruction() first in its destructor, so that those members
// outlive the body.
class BaseThread : public Shared::Platform::Thread {
public:
    BaseThread();
    ~BaseThread() override;

    virtual void setQuitStatus(bool value);
    virtual void signalQuit();
    virtual bool getQuitStatus();
    // True while the body runs, and also before it has begun.
    virtual bool getRunningStatus();
    virtual bool getStarted();
    virtual void setStarted(bool value);
    virtual bool getHasBeginExecution();
    virtual void setHasBeginExecution(bool value);
    // Asks the body to quit and waits (5 seconds, or 2 while canShutdown(false)
    // answers false) for it to stop running. Never kills the thread; false when
    // it is still running.
    virtual bool shutdownAndWait();
    virtual bool canShutdown(bool deleteSelfIfShutdownDelayed = false);
    virtual bool getDeleteSelf();
    virtual void setDeleteSelf(bool value);
    // Setting true also records that the body has begun.
    virtual void setRunningStatus(bool value);

    bool getExecutingTask();
    void setExecutingTask(bool value);

    // Owners lock it around data they share with the thread's task.
    Mutex *getSharedDataMutex() { return mutexSharedData; }
    // The owner-valid lock while the owner is there, null once it has gone; a
    // task body holds a MutexLocker on it for the whole of a run.
    Mutex *getOwnerValid();
    // Setting false blocks until a run in progress lets go of the owner-valid lock.
    void setOwnerValid(bool value);

    std::string getUniqueID() const { return uniqueID; }
    // Called before start: the name is also the SDL thread's name.
    void setThreadName(const std::string &name) { uniqueID = name; }

    // When the thread is to delete itself, have the collector delete it once the
    // body has ended.
    void markForSelfDeletion();
    static bool isThreadDeleted(const void *address);

    // The answer of canShutdown for worker threads: whether no task is running;
    // with deleteSelfIfShutdownDelayed during a task the thread is told to quit
    // and to delete itself when the task is done.
    bool canShutdownWhenIdle(bool deleteSelfIfShutdownDelayed);

    // Writes "In [file::function Line: n] Error [what]" to the error log. Never
    // throws: it serves thread bodies and destructors.
    static void logThreadError(const char *sourceFile, const char *function, int line, const char *what) noexcept;
    // Whether the general system log is on; false when logging cannot answer.
    static bool isSystemTraceEnabled() noexcept;

protected:
    // Takes the object out of the thread list, asks the body to quit and waits
    // until it has ended. Safe to call more than once.
    void endBodyBeforeDestruction();
    // "In [file::function Line: n] uniqueID [name]" and the suffix, to the general
    // system log when it is on. Never throws.
    void logTrace(const char *sourceFile, const char *function, int line, const char *suffix = "");

private:
    bool readFlag(Mutex *mutex, const bool &flag);
    void writeFlag(Mutex *mutex, bool &flag, bool value);
    // Trace lines of the general system log; they never throw.
    void logTrace(const char *function, int line);
    void logTraceEnd(const char *function, int line, bool result);
    void registerThis();
    void unregisterThis();

    Mutex *mutexRunning;
    Mutex *mutexQuit;
    Mutex *mutexBeginExecution;
    Mutex *mutexDeleteSelfOnExecutionDone;
    Mutex *mutexSharedData;
    bool threadOwnerValid = true;
    Mutex *mutexThreadOwnerValid;
    Mutex *mutexExecutingTask;
    bool executingTask = false;
    void *ptrToThis = nullptr;
    bool quit = false;
    bool running = false;
    std::string uniqueID;
    bool hasBeginExecution = false;
    bool deleteSelf = false;
    Mutex *mutexStarted;
    bool started = false;
};

// shutdownAndWait on the thread; false for a null pointer.
bool shutdownThreadAndWait(BaseThread *thread);

// Clears the running flag when the scope ends, however the body leaves it.
class ThreadRunningGuard {
public:
    explicit ThreadRunningGuard(BaseThread *thread) : thread(thread) {}
    ~ThreadRunningGuard();
    ThreadRunningGuard(const ThreadRunningGuard &) = delete;
    ThreadRunningGuard &operator=(const ThreadRunningGuard &) = delete;

private:
    BaseThread *thread;
};

// Clears the executing-task flag when the scope ends.
class ThreadTaskGuard {
public:
    explicit ThreadTaskGuard(BaseThread *thread) : thread(thread) {}
    ~ThreadTaskGuard();
    ThreadTaskGuard(const ThreadTaskGuard &) = delete;
    ThreadTaskGuard &operator=(const ThreadTaskGuard &) = delete;

private:
    BaseThread *thread;
};

}}  // namespace Shared::PlatformCommon
