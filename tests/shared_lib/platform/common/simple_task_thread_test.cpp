/*
 * Checks the life of a thread that calls a task callback: set-up, runs by count, by period or by
 * signal, and the tear-down. CountingCallback counts the calls, while its onRun hook lets a test
 * block, fail or quit from inside a run. Tests wait for a state with eventually() rather than for
 * a fixed time. Callbacks are declared before their threads, so they outlive them, and inner
 * scopes destroy a thread before the tear-down counts are read.
 */
#include "platform/common/simple_task_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "platform/common/chrono.h"

using Shared::Platform::Thread;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::SimpleTaskCallbackInterface;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::PlatformCommon::sleepMillis;

namespace {

bool eventually(const std::function<bool()> &condition) {
    return Thread::waitWhile([&] { return !condition(); }, 10, 5);
}

// Counts the calls it gets; a run does what the test puts in onRun.
class CountingCallback : public SimpleTaskCallbackInterface {
public:
    void simpleTask(BaseThread *callingThread, void *userdata) override {
        // Stored before the run is counted, so whoever sees the new count also sees this pointer.
        // The hook comes last, so a run that throws or blocks has already been counted.
        lastUserdata = userdata;
        ++runs;
        if (onRun) {
            onRun(callingThread);
        }
    }
    void setupTask(BaseThread *, void *) override { ++setups; }
    void shutdownTask(BaseThread *, void *) override {
        // Counted before the throw, so the failing call is visible to the test as well.
        ++shutdowns;
        if (failShutdown) {
            throw std::runtime_error("shutdown failed");
        }
    }

    // Atomic because the thread's body changes these values while the test reads them. onRun and
    // failShutdown are plain members and have to be set before the thread starts.
    std::atomic<int> runs{0};
    std::atomic<int> setups{0};
    std::atomic<int> shutdowns{0};
    std::atomic<void *> lastUserdata{nullptr};
    std::function<void(BaseThread *)> onRun;
    bool failShutdown = false;
};

bool finished(SimpleTaskThread &thread) { return thread.isExecutionComplete(); }

// The override is a plain function pointer without room for state, so its counter is global. Tests
// that use it set it to zero first.
std::atomic<int> overrideCalls{0};
void countOverrideCall(SimpleTaskThread *) { ++overrideCalls; }

}  // namespace

TEST(SimpleTaskThreadTest, SingleExecutionRunsOnceAndEnds) {
    CountingCallback callback;
    {
        SimpleTaskThread thread(&callback, 1, 0);
        EXPECT_EQ("SimpleTaskThread", thread.getUniqueID());
        // The set-up call is made by the constructor, before the thread has started.
        EXPECT_EQ(1, callback.setups);
        thread.start();
        ASSERT_TRUE(eventually([&] { return finished(thread); }));
        EXPECT_EQ(1, callback.runs);
        EXPECT_FALSE(thread.getRunningStatus());
    }
    EXPECT_EQ(1, callback.shutdowns);
}

TEST(SimpleTaskThreadTest, SignalledThreadWithoutSignalRunsNothingButStillEnds) {
    CountingCallback callback;
    // The final true makes runs depend on a signal. The single allowed pass is used up even
    // without one, so the thread ends with no run.
    SimpleTaskThread thread(&callback, 1, 0, true);
    thread.start();
    ASSERT_TRUE(eventually([&] { return finished(thread); }));
    EXPECT_EQ(0, callback.runs);
}

TEST(SimpleTaskThreadTest, SignalledThreadRunsOncePerSignal) {
    CountingCallback callback;
    // A count of zero means that the thread goes on until it is told to quit.
    SimpleTaskThread thread(&callback, 0, 1, true);
    thread.start();
    thread.setTaskSignalled(true);
    ASSERT_TRUE(eventually([&] { return callback.runs == 1; }));
    // Given only after the first run was counted, so that the two signals cannot merge into a
    // single run.
    thread.setTaskSignalled(true);
    ASSERT_TRUE(eventually([&] { return callback.runs == 2; }));
    EXPECT_TRUE(thread.shutdownAndWait());
    EXPECT_EQ(2, callback.runs);
}

TEST(SimpleTaskThreadTest, PeriodicThreadRunsUntilQuitAndNotAfter) {
    CountingCallback callback;
    SimpleTaskThread thread(&callback, 0, 25);
    thread.start();
    ASSERT_TRUE(eventually([&] { return callback.runs >= 3; }));
    EXPECT_FALSE(thread.isThreadExecutionLagging());
    EXPECT_TRUE(thread.shutdownAndWait());
    const int runsAtStop = callback.runs;
    // 60 ms covers more than two periods of 25 ms, enough for a thread that was still alive to
    // show another run.
    sleepMillis(60);
    EXPECT_EQ(runsAtStop, callback.runs);
}

TEST(SimpleTaskThreadTest, QuitDuringARunEndsTheLoopRightAfterIt) {
    CountingCallback callback;
    callback.onRun = [](BaseThread *thread) { thread->signalQuit(); };
    SimpleTaskThread thread(&callback, 0, 10000);
    thread.start();
    // A pause after the run would hold the body for ten seconds.
    ASSERT_TRUE(eventually([&] { return finished(thread); }));
    EXPECT_EQ(1, callback.runs);
    EXPECT_FALSE(thread.getExecutingTask());
}

TEST(SimpleTaskThreadTest, CutOffCallbackIsNeitherRunNorShutDown) {
    CountingCallback callback;
    {
        SimpleTaskThread thread(&callback, 0, 1);
        // The count of zero sets no end, so the thread finishes here only because its callback has
        // been cut off.
        thread.setCallbackValid(false);
        thread.start();
        ASSERT_TRUE(eventually([&] { return finished(thread); }));
    }
    EXPECT_EQ(0, callback.runs);
    EXPECT_EQ(0, callback.shutdowns);
}

TEST(SimpleTaskThreadTest, NullCallbackEndsAtOnce) {
    SimpleTaskThread thread(nullptr, 0, 1);
    thread.start();
    EXPECT_TRUE(eventually([&] { return finished(thread); }));
}

TEST(SimpleTaskThreadTest, NoSetupOrTearDownUnlessWanted) {
    CountingCallback callback;
    {
        // The last argument turns off set-up and tear-down together; the run itself still takes
        // place.
        SimpleTaskThread thread(&callback, 1, 0, false, nullptr, false);
        thread.start();
        ASSERT_TRUE(eventually([&] { return finished(thread); }));
    }
    EXPECT_EQ(0, callback.setups);
    EXPECT_EQ(0, callback.shutdowns);
    EXPECT_EQ(1, callback.runs);
}

TEST(SimpleTaskThreadTest, OverrideShutdownTaskReplacesTheCallbacks) {
    CountingCallback callback;
    overrideCalls = 0;
    {
        SimpleTaskThread thread(&callback, 1, 0);
        thread.setOverrideShutdownTask(&countOverrideCall);
        thread.start();
        ASSERT_TRUE(eventually([&] { return finished(thread); }));
    }
    EXPECT_EQ(1, overrideCalls);
    EXPECT_EQ(0, callback.shutdowns);
}

TEST(SimpleTaskThreadTest, FailingRunEndsTheThreadCleanly) {
    CountingCallback callback;
    // An exception that left the body of a thread would terminate the whole program. It has to be
    // caught there, and it ends the loop after one run although the count is unlimited.
    callback.onRun = [](BaseThread *) { throw std::runtime_error("task failed"); };
    SimpleTaskThread thread(&callback, 0, 1);
    thread.start();
    ASSERT_TRUE(eventually([&] { return finished(thread); }));
    EXPECT_EQ(1, callback.runs);
    EXPECT_FALSE(thread.getRunningStatus());
    EXPECT_FALSE(thread.getExecutingTask());
}

TEST(SimpleTaskThreadTest, FailingShutdownTaskDoesNotLeaveTheDestructor) {
    CountingCallback callback;
    callback.failShutdown = true;
    // Allocated on the heap so that the deletion can be a checked statement of its own.
    // Destructors are noexcept by default, so an exception escaping from one would normally end
    // the program.
    SimpleTaskThread *thread = new SimpleTaskThread(&callback, 1, 0);
    thread->start();
    ASSERT_TRUE(eventually([&] { return finished(*thread); }));
    EXPECT_NO_THROW(delete thread);
    EXPECT_EQ(1, callback.shutdowns);
}

TEST(SimpleTaskThreadTest, UserdataIsHandedToRunsAndReadAsInt) {
    CountingCallback callback;
    // The pointer carries the number 2 itself and must not be dereferenced. The thread created
    // without user data below reads as 0.
    void *userdata = reinterpret_cast<void *>(static_cast<intptr_t>(2));
    SimpleTaskThread thread(&callback, 1, 0, false, userdata);
    EXPECT_EQ(2, thread.getUserdataAsInt());
    EXPECT_EQ(userdata, thread.getUserdata());
    thread.start();
    ASSERT_TRUE(eventually([&] { return finished(thread); }));
    EXPECT_EQ(userdata, callback.lastUserdata.load());
    SimpleTaskThread without(nullptr);
    EXPECT_EQ(0, without.getUserdataAsInt());
    without.start();
}

TEST(SimpleTaskThreadTest, OwnerLeavingDuringARunLeavesTheThreadToTheCollector) {
    CountingCallback callback;
    std::atomic<bool> release{false};
    // Holds the run open until the test releases it, so the owner is certain to leave in the
    // middle of a run.
    callback.onRun = [&](BaseThread *) {
        while (!release) {
            sleepMillis(1);
        }
    };
    overrideCalls = 0;
    SimpleTaskThread *thread = new SimpleTaskThread(&callback, 0, 1);
    thread->setOverrideShutdownTask(&countOverrideCall);
    thread->start();
    // The run must be in progress before the owner leaves; an idle thread might be able to go at
    // once, and canShutdown() would then not return false.
    ASSERT_TRUE(eventually([&] { return thread->getExecutingTask(); }));
    // The owner's side of leaving: cut the callback off, then ask whether the
    // thread can go now; it cannot, so it will delete itself.
    thread->setCallbackValid(false);
    thread->signalQuit();
    EXPECT_FALSE(thread->canShutdown(true));
    release = true;
    // From the release on, the thread may delete itself, so the pointer is no longer used. Waiting
    // for the override call also keeps the locals captured by the hook alive until the run is
    // over.
    EXPECT_TRUE(eventually([&] { return overrideCalls == 1; }));
    Thread::shutdownThreads();
}

TEST(SimpleTaskThreadTest, BlockedRunMakesTheThreadLag) {
    CountingCallback callback;
    std::atomic<bool> release{false};
    callback.onRun = [&](BaseThread *) {
        while (!release) {
            sleepMillis(5);
        }
    };
    // With a pause of 1 ms and no end to the first run, the thread soon falls behind. Right after
    // the start it must not count as lagging yet.
    SimpleTaskThread thread(&callback, 0, 1);
    thread.start();
    EXPECT_FALSE(thread.isThreadExecutionLagging());
    EXPECT_TRUE(eventually([&] { return thread.isThreadExecutionLagging(); }));
    // The run has to be released before the thread goes out of scope, because the blocked hook
    // would never notice a quit signal.
    release = true;
    thread.signalQuit();
}
