/*
 * Checks the steps a master runs with its slaves: signalSlaves opens a step and passes user data
 * on, the slaves report through triggerMaster or a MasterTriggerGuard, and waitTillSlavesTrigger
 * tells whether the step ended within the bound. RecordingSlave leaves the reporting to the test,
 * so that missing, late and surplus reports can be staged by hand, while WorkerSlave takes the
 * same path on real threads. Slaves keep a plain pointer to their controller, which
 * clearSlaves(false) and the controller's destruction set back to null.
 */
#include "platform/sdl/slave_thread_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/common/base_thread.h"
#include "platform/common/chrono.h"
#include "platform/sdl/semaphore.h"

using Shared::Platform::MasterTriggerGuard;
using Shared::Platform::Semaphore;
using Shared::Platform::SlaveThreadController;
using Shared::Platform::SlaveThreadControllerInterface;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::sleepMillis;

namespace {

// A slave that only records what the controller tells it; the test reports for
// it by hand.
class RecordingSlave : public SlaveThreadControllerInterface {
public:
    void setMasterController(SlaveThreadController *controller) override { master = controller; }
    void signalSlave(void *userdata) override {
        ++signals;
        lastUserdata = userdata;
    }

    SlaveThreadController *master = nullptr;
    int signals = 0;
    void *lastUserdata = nullptr;
};

// A real worker thread: waits for a signal, works, and reports through a
// MasterTriggerGuard, the way the program's slaves do.
class WorkerSlave : public BaseThread, public SlaveThreadControllerInterface {
public:
    WorkerSlave() : signal(0) {}
    // The body uses signal, master and frame, so it has to end before these members are destroyed.
    ~WorkerSlave() override { endBodyBeforeDestruction(); }
    void setMasterController(SlaveThreadController *controller) override { master = controller; }
    void signalSlave(void *userdata) override {
        // The number is copied before the semaphore is signalled, so the worker finds it in place
        // when it wakes and the caller's variable is not needed later.
        frame = *static_cast<int *>(userdata);
        signal.signal();
    }
    // The body sleeps without a bound, so a quit has to wake it too. The request comes before the
    // signal, so that the woken worker sees it.
    void signalQuit() override {
        BaseThread::signalQuit();
        signal.signal();
    }
    void execute() override {
        setRunningStatus(true);
        while (!getQuitStatus()) {
            signal.waitTillSignalled(-1);
            // The wake may come from signalQuit and not from a step; leaving here avoids a report
            // for work that was not done.
            if (getQuitStatus()) {
                break;
            }
            // Reports when it goes out of scope, thus after lastFrameDone is written, and would do
            // so too if the work threw.
            MasterTriggerGuard guard(master);
            lastFrameDone = frame;
        }
        setRunningStatus(false);
    }

    std::atomic<int> lastFrameDone{-1};

private:
    Semaphore signal;
    SlaveThreadController *master = nullptr;
    int frame = 0;
};

// Bound for waits that mostly are expected to run out, so that each costs little time.
const int shortWait = 50;

}  // namespace

TEST(SlaveThreadControllerTest, WithoutSlavesWaitReturnsAtOnce) {
    SlaveThreadController controller;
    EXPECT_TRUE(controller.waitTillSlavesTrigger(20000));
    controller.signalSlaves(nullptr);
    // The pending count is one more than the number of slaves, so an empty controller shows 1
    // after signalling.
    EXPECT_EQ(1, controller.getSlavesPending());
}

TEST(SlaveThreadControllerTest, StepEndsOnlyWhenEverySlaveReported) {
    RecordingSlave a;
    RecordingSlave b;
    SlaveThreadController controller({&a, &b, nullptr});
    EXPECT_EQ(&controller, a.master);
    int frame = 7;
    controller.signalSlaves(&frame);
    EXPECT_EQ(1, a.signals);
    EXPECT_EQ(&frame, b.lastUserdata);
    // The null entry counts as well: three entries give 3 + 1 = 4, and three reports are needed
    // although only two slaves exist.
    EXPECT_EQ(4, controller.getSlavesPending());
    controller.triggerMaster();
    EXPECT_FALSE(controller.waitTillSlavesTrigger(shortWait));
    controller.triggerMaster();
    controller.triggerMaster();
    EXPECT_TRUE(controller.waitTillSlavesTrigger(shortWait));
}

TEST(SlaveThreadControllerTest, LateReportOfAnEarlierStepDoesNotEndTheNextOne) {
    RecordingSlave a;
    RecordingSlave b;
    SlaveThreadController controller({&a, &b});
    controller.signalSlaves(nullptr);
    // Created on the heap so that the test picks the moment of its report. It belongs to the step
    // that is open now, not to the one open when it is deleted.
    MasterTriggerGuard *lateReport = new MasterTriggerGuard(a.master);
    controller.triggerMaster(0, controller.getCurrentStep());
    EXPECT_FALSE(controller.waitTillSlavesTrigger(shortWait));

    // The master gives up and starts the next step; then the late slave ends
    // the old one.
    controller.signalSlaves(nullptr);
    delete lateReport;
    // First valid report of the second step. Had the late one counted too, the two would have
    // ended the step and the next wait would return true.
    controller.triggerMaster(0, controller.getCurrentStep());
    EXPECT_FALSE(controller.waitTillSlavesTrigger(shortWait));
    controller.triggerMaster(0, controller.getCurrentStep());
    EXPECT_TRUE(controller.waitTillSlavesTrigger(shortWait));
}

TEST(SlaveThreadControllerTest, StepFinishedAfterTheWaitGaveUpDoesNotEndTheNextOne) {
    RecordingSlave a;
    SlaveThreadController controller({&a});
    controller.signalSlaves(nullptr);
    EXPECT_FALSE(controller.waitTillSlavesTrigger(shortWait));
    // Completes the first step when nobody waits for it any more; opening the next step has to
    // discard that completion.
    controller.triggerMaster();
    controller.signalSlaves(nullptr);
    EXPECT_FALSE(controller.waitTillSlavesTrigger(shortWait));
}

TEST(SlaveThreadControllerTest, SurplusReportLeavesNothingForTheNextStep) {
    RecordingSlave a;
    SlaveThreadController controller({&a});
    controller.signalSlaves(nullptr);
    controller.triggerMaster();
    // One slave, two reports: the first ends the step, and the second must not satisfy another
    // wait.
    controller.triggerMaster();
    EXPECT_TRUE(controller.waitTillSlavesTrigger(shortWait));
    EXPECT_FALSE(controller.waitTillSlavesTrigger(shortWait));
}

TEST(SlaveThreadControllerTest, ClearingAndDestructionDetachTheSlaves) {
    RecordingSlave a;
    RecordingSlave b;
    {
        SlaveThreadController controller({&a});
        // With true the list is emptied but the slaves keep their controller pointer; with false,
        // further down, it is reset.
        controller.clearSlaves(true);
        EXPECT_EQ(&controller, a.master);
        EXPECT_TRUE(controller.waitTillSlavesTrigger(shortWait));

        controller.setSlaves({&a, &b});
        EXPECT_EQ(&controller, b.master);
        controller.clearSlaves(false);
        EXPECT_EQ(nullptr, a.master);
        EXPECT_EQ(nullptr, b.master);

        // Attached again so that this time the destructor has to detach the slave, which outlives
        // the controller.
        controller.setSlaves({&a});
    }
    EXPECT_EQ(nullptr, a.master);
}

TEST(SlaveThreadControllerTest, WorkerThreadsCompleteSteps) {
    // Declared before the controller, so the workers outlive it even when an ASSERT leaves the
    // test early.
    std::vector<std::unique_ptr<WorkerSlave>> workers;
    std::vector<SlaveThreadControllerInterface *> slaves;
    for (int i = 0; i < 3; ++i) {
        workers.push_back(std::make_unique<WorkerSlave>());
        slaves.push_back(workers.back().get());
    }
    SlaveThreadController controller(slaves);
    for (auto &worker : workers) {
        worker->start();
    }
    for (int frame = 1; frame <= 20; ++frame) {
        controller.signalSlaves(&frame);
        ASSERT_TRUE(controller.waitTillSlavesTrigger(20000)) << "frame " << frame;
        for (auto &worker : workers) {
            // Can be read straight after the wait, because each worker stores the frame before its
            // guard reports.
            ASSERT_EQ(frame, worker->lastFrameDone);
        }
    }
    controller.clearSlaves(false);
    for (auto &worker : workers) {
        // The workers sit in their unbounded wait here, so this succeeds only if the quit request
        // wakes them.
        EXPECT_TRUE(worker->shutdownAndWait());
    }
}
