/*
 * Follows thread objects from construction through start and the end of the body to their
 * deletion, be it by delete, by a ThreadGarbageCollector or by the calls that hand a thread over.
 * Small thread classes supply bodies that end at once, on a quit request or only on a flag set by
 * the test. Results are mostly read from atomics outside the thread object, as that object may
 * already be gone. Captured output tells a silent destruction from one that had to wait.
 */
#include "platform/sdl/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/common/base_thread.h"
#include "platform/common/chrono.h"
#include "platform/sdl/thread_garbage_collector.h"

using Shared::Platform::Thread;
using Shared::Platform::ThreadGarbageCollector;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::sleepMillis;

namespace {

// Polls until the condition holds or ten seconds have passed.
bool eventually(const std::function<bool()> &condition) {
    // waitWhile returns true once its condition stops holding; with the negation, true means the
    // wanted state came and false that time ran out.
    return Thread::waitWhile([&] { return !condition(); }, 10, 5);
}

// A plain thread whose body runs the given function. Its destructor waits for
// the body, since the body reads the function member.
class FunctionThread : public Thread {
public:
    explicit FunctionThread(std::function<void()> body) : body(std::move(body)) {}
    // The wait in the base destructor would come too late: members of this class are destroyed
    // before the base destructor runs.
    ~FunctionThread() override { waitForBodyToEnd(); }
    void execute() override { body(); }

private:
    std::function<void()> body;
};

// A worker that runs until asked to quit and tells when it is deleted.
class QuitAwareThread : public BaseThread {
public:
    explicit QuitAwareThread(std::atomic<bool> *deleted) : deleted(deleted) { setThreadName("QuitAwareThread"); }
    ~QuitAwareThread() override {
        // Comes before the flag is set, so a true flag also means that the body has ended.
        endBodyBeforeDestruction();
        *deleted = true;
    }
    void execute() override {
        setRunningStatus(true);
        while (!getQuitStatus()) {
            sleepMillis(1);
        }
        setRunningStatus(false);
    }

private:
    std::atomic<bool> *deleted;
};

// A worker whose body returns at once.
class QuickThread : public BaseThread {
public:
    explicit QuickThread(std::atomic<bool> *deleted) : deleted(deleted) {}
    // The flag belongs to the test, so it can still be read after the object that set it has gone.
    ~QuickThread() override { *deleted = true; }
    void execute() override {
        setRunningStatus(true);
        setRunningStatus(false);
    }

private:
    std::atomic<bool> *deleted;
};

// Shortens the destructor's waits for one test and puts the defaults back.
class ShortWaits {
public:
    ShortWaits(int64_t destructorMillis, int64_t stillWaitingMillis) {
        Thread::setDestructorWaitMillis(destructorMillis);
        Thread::setStillWaitingLogMillis(stillWaitingMillis);
    }
    // Runs also when a failed ASSERT returns from the test early, so later tests do not inherit
    // the short waits.
    ~ShortWaits() {
        Thread::setDestructorWaitMillis(5000);
        Thread::setStillWaitingLogMillis(5000);
    }
    // A copy would put the defaults back when it dies, while the test still relies on the short
    // waits.
    ShortWaits(const ShortWaits &) = delete;
    ShortWaits &operator=(const ShortWaits &) = delete;
};

// A plain thread whose body ignores every request to stop. It touches nothing
// of its object, only these flags, which outlive it.
std::atomic<bool> deafBegun{false};
std::atomic<bool> deafRelease{false};
std::atomic<bool> deafEnded{false};

// Has no waiting destructor of its own, unlike FunctionThread, so the base destructor meets a body
// that is still running.
class DeafThread : public Thread {
public:
    void execute() override {
        deafBegun = true;
        while (!deafRelease) {
            sleepMillis(1);
        }
        deafEnded = true;
    }
};

// A worker that ignores quit and whose body uses its own members, so that its
// destructor has to wait for it however long that takes.
class StubbornWorker : public BaseThread {
public:
    StubbornWorker(std::atomic<bool> *release, std::atomic<bool> *ended) : release(release), ended(ended) {}
    // This wait is not cut short by the destructor limit that ShortWaits sets.
    ~StubbornWorker() override { endBodyBeforeDestruction(); }
    void execute() override {
        setRunningStatus(true);
        while (!*release) {
            sleepMillis(1);
        }
        *ended = true;
        // The body still uses the object after setting the flag, so the destructor has to wait for
        // the real end of the body, not just for the flag.
        setRunningStatus(false);
    }

private:
    std::atomic<bool> *release;
    std::atomic<bool> *ended;
};

// Deletes the thread while another thread sets release after afterMillis;
// returns what the deletion printed.
std::string deleteReleasingLater(Thread *thread, std::atomic<bool> &release, unsigned int afterMillis) {
    // Started before the delete, which blocks this thread until the body has been let go.
    std::thread releaser([&] {
        sleepMillis(afterMillis);
        release = true;
    });
    testing::internal::CaptureStdout();
    delete thread;
    const std::string output = testing::internal::GetCapturedStdout();
    // The releaser refers to this function's parameters and must end before they do; destroying a
    // std::thread that was not joined would also terminate the program.
    releaser.join();
    return output;
}

// Compares addresses and never follows the given pointer, so it can be asked about a thread that
// was already deleted.
bool isListed(const Thread *thread) {
    for (Thread *listed : Thread::getThreadList()) {
        if (listed == thread) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(ThreadTest, FinishedThreadReachesLastStateAndDeletesWithoutWarning) {
    FunctionThread *thread = new FunctionThread([] {});
    // Construction alone enters the thread in the list; no start is needed.
    EXPECT_TRUE(isListed(thread));
    EXPECT_EQ(Thread::stateConstructed, thread->getExecutionState());
    thread->start();
    EXPECT_TRUE(thread->hasThreadHandle());
    // With the body finished, the destructor has nothing to wait for and so nothing to print.
    ASSERT_TRUE(eventually([&] { return thread->isExecutionComplete(); }));
    testing::internal::CaptureStdout();
    delete thread;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(ThreadTest, NeverStartedThreadDeletesAtOnceAndLeavesTheList) {
    FunctionThread *thread = new FunctionThread([] {});
    EXPECT_FALSE(thread->hasThreadHandle());
    testing::internal::CaptureStdout();
    delete thread;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(isListed(thread));
}

TEST(ThreadTest, ExceptionFromBodyEndsOnlyThatThread) {
    // An exception that left a std::thread or similar body uncaught would end the whole program;
    // here the thread must still reach its completed state.
    FunctionThread thread([] { throw std::runtime_error("body failed"); });
    thread.start();
    EXPECT_TRUE(eventually([&] { return thread.isExecutionComplete(); }));
}

TEST(ThreadTest, SecondStartWhileRunningIsRefused) {
    std::atomic<bool> release{false};
    FunctionThread thread([&] {
        while (!release) {
            sleepMillis(1);
        }
    });
    thread.start();
    EXPECT_THROW(thread.start(), std::runtime_error);
    // Needed before the scope ends: the thread's destructor waits for the body, which loops until
    // this flag is set.
    release = true;
}

TEST(ThreadTest, FinishedThreadCanBeStartedAgain) {
    std::atomic<int> runs{0};
    FunctionThread thread([&] { ++runs; });
    thread.start();
    ASSERT_TRUE(eventually([&] { return thread.isExecutionComplete(); }));
    thread.start();
    // Both are asked, since the counter reaches 2 inside the body, before the thread has finished.
    EXPECT_TRUE(eventually([&] { return runs == 2 && thread.isExecutionComplete(); }));
}

TEST(ThreadTest, DestructorWaitsForARunningBodyInsteadOfFreeingUnderIt) {
    std::atomic<bool> release{false};
    std::atomic<bool> bodyEnded{false};
    FunctionThread *thread = new FunctionThread([&] {
        while (!release) {
            sleepMillis(1);
        }
        bodyEnded = true;
    });
    thread->start();
    // The flag comes about 300 ms after the releaser starts, so the delete finds the body running
    // and has to wait with a warning.
    const std::string output = deleteReleasingLater(thread, release, 300);
    EXPECT_TRUE(bodyEnded);
    EXPECT_NE(std::string::npos, output.find("**WARNING** thread destructor delayed")) << output;
}

TEST(ThreadTest, DestructorLeavesABodyThatIgnoresQuitRunningOnStateItShares) {
    // The destructor gives up after 200 ms; the second value is far longer, so the repeated
    // warning plays no part here.
    ShortWaits waits(200, 5000);
    DeafThread *thread = new DeafThread();
    thread->start();
    // Makes sure the delete meets a body that has really begun.
    ASSERT_TRUE(eventually([] { return deafBegun.load(); }));
    testing::internal::CaptureStdout();
    // Returns although the body still loops: the destructor warns, gives up and leaves the body
    // running, which is then counted as abandoned.
    delete thread;
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(deafEnded) << "the destructor waited for the body";
    EXPECT_NE(std::string::npos, output.find("**WARNING** thread destructor delayed")) << output;
    EXPECT_NE(std::string::npos, output.find("thread destructor will KILL thread")) << output;
    EXPECT_EQ(1, Thread::getAbandonedBodyCount());
    EXPECT_FALSE(isListed(thread));
    // The body ends after its object has gone and finishes off the run state it
    // shares; the sanitizers would see it touch freed memory.
    deafRelease = true;
    // The count drops when the abandoned body is through, so waiting for it also keeps that body
    // from running on into later tests.
    EXPECT_TRUE(eventually([] { return Thread::getAbandonedBodyCount() == 0; }));
    EXPECT_TRUE(deafEnded);
}

TEST(ThreadTest, WorkerThatIgnoresQuitIsWaitedForWithAWarningNowAndThen) {
    // The release after 600 ms lies well beyond both values, so the 100 ms limit passes and there
    // is time for warnings every 50 ms.
    ShortWaits waits(100, 50);
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    StubbornWorker *worker = new StubbornWorker(&release, &ended);
    worker->start();
    ASSERT_TRUE(eventually([&] { return worker->getHasBeginExecution(); }));
    const std::string output = deleteReleasingLater(worker, release, 600);
    EXPECT_TRUE(ended) << "the worker was deleted under its body";
    EXPECT_NE(std::string::npos, output.find("is still waiting for thread")) << output;
    // The worker's own destructor waits for the body first, so the step that gives up on a thread
    // is not reached.
    EXPECT_EQ(std::string::npos, output.find("thread destructor will KILL thread")) << output;
}

TEST(ThreadCollectorTest, CollectorDeletesOnlyThreadsWhoseBodiesHaveFinished) {
    ThreadGarbageCollector collector;
    std::atomic<bool> finishedDeleted{false};
    std::atomic<bool> runningDeleted{false};
    QuickThread *finished = new QuickThread(&finishedDeleted);
    finished->start();
    ASSERT_TRUE(eventually([&] { return finished->isExecutionComplete(); }));
    QuitAwareThread *running = new QuitAwareThread(&runningDeleted);
    running->start();
    // The worker must be inside its body, so that the collector meets one finished and one running
    // thread.
    ASSERT_TRUE(eventually([&] { return running->getHasBeginExecution(); }));

    // With nothing pending a pass returns false; the pass below, which deletes a thread, returns
    // true.
    EXPECT_FALSE(collector.cleanupAllPendingThreads());
    collector.addThread(finished);
    collector.addThread(running);
    EXPECT_TRUE(collector.cleanupAllPendingThreads());
    EXPECT_TRUE(finishedDeleted);
    EXPECT_FALSE(runningDeleted);
    EXPECT_EQ(1u, collector.getPendingCount());
    // The pass asked the running worker to quit; a later pass deletes it.
    EXPECT_TRUE(running->getQuitStatus());
    // The condition itself runs the passes. It looks at the flag and not at the worker, whose
    // pointer dangles after the pass that deletes it.
    EXPECT_TRUE(eventually([&] {
        collector.cleanupAllPendingThreads();
        return runningDeleted.load();
    }));
    EXPECT_EQ(0u, collector.getPendingCount());
    // A null thread counts as dealt with.
    EXPECT_TRUE(ThreadGarbageCollector::cleanupPendingThread(nullptr));
}

TEST(ThreadCollectorTest, ThreadMarkedForDeletionIsDeletedAfterItsBody) {
    std::atomic<bool> deleted{false};
    QuickThread *thread = new QuickThread(&deleted);
    // Set before the start: the body returns at once and the thread may then be deleted at any
    // moment, so the pointer is not used after start.
    thread->setDeleteAfterExecute(true);
    thread->start();
    EXPECT_TRUE(eventually([&] { return deleted.load(); }));
}

TEST(ThreadCollectorTest, CollectorIsNeverListed) {
    std::atomic<bool> deleted{false};
    QuickThread *thread = new QuickThread(&deleted);
    thread->setDeleteAfterExecute(true);
    thread->start();
    // The collector has done its work by now, so it would show up if it were listed.
    ASSERT_TRUE(eventually([&] { return deleted.load(); }));
    for (Thread *listed : Thread::getThreadList()) {
        // The list can also hold plain Thread objects, which have no unique ID; the cast gives
        // null for them and they pass.
        BaseThread *base = dynamic_cast<BaseThread *>(listed);
        ASSERT_TRUE(base == nullptr || base->getUniqueID() != "ThreadGarbageCollector");
    }
    testing::internal::CaptureStderr();
    Thread::shutdownThreads();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(ThreadCollectorTest, DeleteWhenFinishedHandsARunningThreadToTheCollector) {
    std::atomic<bool> deleted{false};
    QuitAwareThread *thread = new QuitAwareThread(&deleted);
    thread->start();
    ASSERT_TRUE(eventually([&] { return thread->getHasBeginExecution(); }));
    // False means the thread was not deleted within the call. Its body ends only on a quit
    // request, so the later deletion shows that it was asked to quit.
    EXPECT_FALSE(Thread::deleteWhenFinished(thread));
    EXPECT_TRUE(eventually([&] { return deleted.load(); }));
}

TEST(ThreadCollectorTest, DeleteWhenFinishedDeletesFinishedAndNeverStartedThreadsAtOnce) {
    std::atomic<bool> deleted{false};
    QuickThread *finished = new QuickThread(&deleted);
    finished->start();
    ASSERT_TRUE(eventually([&] { return finished->isExecutionComplete(); }));
    // True means deleted before the call returns, so the flag is checked without polling.
    EXPECT_TRUE(Thread::deleteWhenFinished(finished));
    EXPECT_TRUE(deleted);

    FunctionThread *idle = new FunctionThread([] {});
    EXPECT_TRUE(Thread::deleteWhenFinished(idle));
    // Null gives false, as nothing was deleted, unlike cleanupPendingThread, which returns true
    // for it.
    EXPECT_FALSE(Thread::deleteWhenFinished(nullptr));
}

TEST(ThreadCollectorTest, HandOverAfterShutdownIsStillDeleted) {
    std::atomic<bool> first{false};
    QuickThread *before = new QuickThread(&first);
    before->setDeleteAfterExecute(true);
    before->start();
    ASSERT_TRUE(eventually([&] { return first.load(); }));
    // Shuts down after a first hand-over has been served, so the second one below has to be served
    // after a shutdown.
    Thread::shutdownThreads();

    std::atomic<bool> second{false};
    QuickThread *after = new QuickThread(&second);
    after->setDeleteAfterExecute(true);
    after->start();
    EXPECT_TRUE(eventually([&] { return second.load(); }));
    Thread::shutdownThreads();
}

TEST(ThreadCollectorTest, ShutdownThreadsAsksRunningWorkersToQuit) {
    std::atomic<bool> deleted{false};
    // Lives on the stack, so the shutdown may ask it to quit but must not delete it. The flag is
    // declared first because the destructor writes to it.
    QuitAwareThread thread(&deleted);
    thread.start();
    ASSERT_TRUE(eventually([&] { return thread.getHasBeginExecution(); }));
    Thread::shutdownThreads();
    EXPECT_TRUE(thread.getQuitStatus());
    // Polled, as the body may need a moment to notice the request after shutdownThreads returns.
    EXPECT_TRUE(eventually([&] { return !thread.getRunningStatus(); }));
}

TEST(ThreadTest, WaitWhileTellsWhetherTheConditionEnded) {
    // A limit of 0 with a condition that keeps holding gives up and returns false.
    EXPECT_FALSE(Thread::waitWhile([] { return true; }, 0, 10));
    int looks = 0;
    // The looks give 1 < 3, 2 < 3 and then 3 < 3, which ends the wait; the count of 3 shows that
    // the condition is not asked again afterwards.
    EXPECT_TRUE(Thread::waitWhile([&] { return ++looks < 3; }, 5, 0));
    EXPECT_EQ(3, looks);
}

TEST(MainThreadTest, RecordedThreadIsTheMainThread) {
    Shared::Platform::setMainThreadId();
    EXPECT_TRUE(Shared::Platform::isMainThread());
    bool otherIsMain = true;
    std::thread other([&] { otherIsMain = Shared::Platform::isMainThread(); });
    other.join();
    EXPECT_FALSE(otherIsMain);

    // Another thread recorded as the main one (a test's, a tool's) takes the
    // part over, though this thread asked before.
    bool recordedIsMain = false;
    std::thread recorded([&] {
        Shared::Platform::setMainThreadId();
        recordedIsMain = Shared::Platform::isMainThread();
    });
    recorded.join();
    EXPECT_TRUE(recordedIsMain);
    // This thread got true earlier, so the answer must follow the recorded thread and not a result
    // remembered per thread.
    EXPECT_FALSE(Shared::Platform::isMainThread());
    // Gives the part back to this thread, so that later tests do not find a finished thread
    // recorded.
    Shared::Platform::setMainThreadId();
    EXPECT_TRUE(Shared::Platform::isMainThread());
}
