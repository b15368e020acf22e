#include "platform/common/base_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/common/chrono.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::Thread;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::shutdownThreadAndWait;
using Shared::PlatformCommon::sleepMillis;
using Shared::PlatformCommon::ThreadTaskGuard;

namespace {

bool eventually(const std::function<bool()> &condition) {
    return Thread::waitWhile([&] { return !condition(); }, 10, 5);
}

// A worker that marks one task as running until it is asked to quit, so that
// the tests can look at it in the middle of a task. Tells when it is deleted.
class TaskWorker : public BaseThread {
public:
    explicit TaskWorker(std::atomic<bool> *deleted = nullptr, bool holdTask = true) : deleted(deleted), holdTask(holdTask) {}
    ~TaskWorker() override {
        endBodyBeforeDestruction();
        if (deleted != nullptr) {
            *deleted = true;
        }
    }
    void execute() override {
        setRunningStatus(true);
        if (holdTask) {
            setExecutingTask(true);
            ThreadTaskGuard guard(this);
            taskBegun = true;
            while (!getQuitStatus()) {
                sleepMillis(1);
            }
        }
        const bool mustDeleteSelf = getDeleteSelf();
        setRunningStatus(false);
        if (mustDeleteSelf) {
            markForSelfDeletion();
        }
    }
    bool canShutdown(bool deleteSelfIfShutdownDelayed) override { return canShutdownWhenIdle(deleteSelfIfShutdownDelayed); }

    std::atomic<bool> taskBegun{false};

private:
    std::atomic<bool> *deleted;
    bool holdTask;
};

}  // namespace

TEST(BaseThreadTest, FreshThreadHasItsInitialState) {
    TaskWorker worker(nullptr, false);
    EXPECT_EQ("base_thread", worker.getUniqueID());
    EXPECT_FALSE(worker.getQuitStatus());
    EXPECT_FALSE(worker.getStarted());
    EXPECT_FALSE(worker.getHasBeginExecution());
    EXPECT_FALSE(worker.getExecutingTask());
    EXPECT_FALSE(worker.getDeleteSelf());
    EXPECT_NE(nullptr, worker.getOwnerValid());
    // Counts as running until its body has run.
    EXPECT_TRUE(worker.getRunningStatus());
    worker.start();
}

TEST(BaseThreadTest, RunningStatusHoldsWhileTheBodyBegins) {
    // A body that begins between the two flags' looks must not pass for one
    // that has ended: a waiting owner would go on while it runs.
    int notRunning = 0;
    for (int round = 0; round < 60; ++round) {
        TaskWorker worker;
        worker.start();
        while (!worker.taskBegun.load()) {
            notRunning += worker.getRunningStatus() ? 0 : 1;
        }
        EXPECT_TRUE(shutdownThreadAndWait(&worker));
    }
    EXPECT_EQ(0, notRunning);
}

TEST(BaseThreadTest, FinishedThreadStopsAtOnceWithoutBeingSignalled) {
    TaskWorker worker(nullptr, false);
    worker.start();
    ASSERT_TRUE(eventually([&] { return worker.isExecutionComplete(); }));
    EXPECT_TRUE(worker.getStarted());
    EXPECT_FALSE(worker.getRunningStatus());
    EXPECT_TRUE(worker.shutdownAndWait());
    EXPECT_FALSE(worker.getQuitStatus());
}

TEST(BaseThreadTest, ShutdownAndWaitStopsARunningThread) {
    TaskWorker worker;
    worker.start();
    ASSERT_TRUE(eventually([&] { return worker.taskBegun.load(); }));
    EXPECT_TRUE(worker.getRunningStatus());
    EXPECT_TRUE(shutdownThreadAndWait(&worker));
    EXPECT_TRUE(worker.getQuitStatus());
    EXPECT_FALSE(worker.getRunningStatus());
    EXPECT_FALSE(worker.getExecutingTask());
}

TEST(BaseThreadTest, ShutdownAndWaitOnANeverStartedThreadGivesUpAfterItsLimit) {
    TaskWorker worker(nullptr, false);
    EXPECT_FALSE(worker.shutdownAndWait());
    EXPECT_TRUE(worker.getQuitStatus());
    // Started so that the destructor has a body to wait for instead of the
    // start that never comes.
    worker.start();
}

// A thread that was never started has nothing to wait for; its destructor
// used to hold the owner for a start and then a stop (about 9 seconds).
TEST(BaseThreadTest, DeletingANeverStartedThreadDoesNotWait) {
    std::atomic<bool> deleted{false};
    TaskWorker *worker = new TaskWorker(&deleted, false);
    const auto begin = std::chrono::steady_clock::now();
    delete worker;
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(deleted.load());
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(BaseThreadTest, ShutdownThreadAndWaitOnNullIsFalse) { EXPECT_FALSE(shutdownThreadAndWait(nullptr)); }

TEST(BaseThreadTest, CanShutdownWhenIdleOnlyAnswersWithoutDeleteSelf) {
    TaskWorker worker;
    worker.start();
    ASSERT_TRUE(eventually([&] { return worker.taskBegun.load(); }));
    EXPECT_FALSE(worker.canShutdown(false));
    EXPECT_FALSE(worker.getDeleteSelf());
    EXPECT_FALSE(worker.getDeleteAfterExecute());
    EXPECT_FALSE(worker.getQuitStatus());
    worker.signalQuit();
}

TEST(BaseThreadTest, BusyThreadToldToDeleteItselfIsReclaimedByTheCollector) {
    std::atomic<bool> deleted{false};
    TaskWorker *worker = new TaskWorker(&deleted);
    worker->start();
    ASSERT_TRUE(eventually([&] { return worker->taskBegun.load(); }));
    EXPECT_FALSE(worker->canShutdown(true));
    EXPECT_TRUE(worker->getDeleteSelf());
    EXPECT_TRUE(worker->getDeleteAfterExecute());
    EXPECT_TRUE(worker->getQuitStatus());
    // The owner forgets the worker here.
    EXPECT_TRUE(eventually([&] { return deleted.load(); }));
    Thread::shutdownThreads();
}

TEST(BaseThreadTest, OwnerValidLockIsGoneOnceTheOwnerIs) {
    TaskWorker worker(nullptr, false);
    worker.setOwnerValid(false);
    EXPECT_EQ(nullptr, worker.getOwnerValid());
    MutexLocker locker(worker.getOwnerValid());
    EXPECT_FALSE(locker.isValidMutex());
    worker.start();
}

TEST(BaseThreadTest, SetOwnerInvalidWaitsForARunInProgress) {
    TaskWorker worker(nullptr, false);
    std::atomic<bool> runHolding{false};
    std::atomic<bool> runDone{false};
    std::thread run([&] {
        MutexLocker ownerLock(worker.getOwnerValid(), CODE_AT_LINE);
        runHolding = true;
        sleepMillis(200);
        runDone = true;
    });
    ASSERT_TRUE(eventually([&] { return runHolding.load(); }));
    worker.setOwnerValid(false);
    EXPECT_TRUE(runDone);
    run.join();
    worker.start();
}

TEST(BaseThreadTest, RegistryKnowsLiveThreadsOnly) {
    int notAThread = 0;
    EXPECT_TRUE(BaseThread::isThreadDeleted(&notAThread));
    TaskWorker *worker = new TaskWorker(nullptr, false);
    const void *address = worker;
    EXPECT_FALSE(BaseThread::isThreadDeleted(address));
    worker->start();
    ASSERT_TRUE(eventually([&] { return worker->isExecutionComplete(); }));
    ASSERT_TRUE(Thread::deleteWhenFinished(worker));
    EXPECT_TRUE(BaseThread::isThreadDeleted(address));
}

TEST(BaseThreadTest, NameIsUsedUntilChanged) {
    TaskWorker worker(nullptr, false);
    worker.setThreadName("named worker");
    EXPECT_EQ("named worker", worker.getUniqueID());
    worker.start();
}
