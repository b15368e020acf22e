#include "platform/sdl/slave_thread_controller.h"

#include <cstdio>
#include <exception>

#include "platform/sdl/mutex.h"
#include "platform/sdl/semaphore.h"

namespace Shared { namespace Platform {

SlaveThreadController::SlaveThreadController(const std::vector<SlaveThreadControllerInterface *> &slaves)
    : mutex(new Mutex(CODE_AT_LINE)),
      semaphore(new Semaphore(0)),
      slavesPending(static_cast<int32_t>(slaves.size()) + 1),
      slaveThreadList(slaves) {
    attachSlaves(this);
}

SlaveThreadController::~SlaveThreadController() {
    attachSlaves(nullptr);
    slaveThreadList.clear();
    delete semaphore;
    delete mutex;
}

void SlaveThreadController::attachSlaves(SlaveThreadController *master) {
    for (SlaveThreadControllerInterface *slave : slaveThreadList) {
        if (slave != nullptr) {
            slave->setMasterController(master);
        }
    }
}

void SlaveThreadController::setSlaves(const std::vector<SlaveThreadControllerInterface *> &slaves) {
    slaveThreadList = slaves;
    attachSlaves(this);
}

void SlaveThreadController::clearSlaves(bool clearListOnly) {
    if (slaveThreadList.empty()) {
        return;
    }
    if (!clearListOnly) {
        attachSlaves(nullptr);
    }
    slaveThreadList.clear();
}

void SlaveThreadController::signalSlaves(void *userdata) {
    {
        MutexLocker locker(mutex, CODE_AT_LINE);
        ++currentStep;
        slavesPending = static_cast<int32_t>(slaveThreadList.size()) + 1;
        // The last report of a step that timed out may have posted after the
        // wait gave up; that post belongs to the old step.
        while (semaphore->waitTillSignalled(0) == 0) {
        }
    }
    for (SlaveThreadControllerInterface *slave : slaveThreadList) {
        if (slave != nullptr) {
            slave->signalSlave(userdata);
        }
    }
}

uint64_t SlaveThreadController::getCurrentStep() {
    MutexLocker locker(mutex, CODE_AT_LINE);
    return currentStep;
}

void SlaveThreadController::triggerMaster(int waitMilliseconds) {
    MutexLocker locker(mutex, CODE_AT_LINE);
    triggerMaster(waitMilliseconds, currentStep);
}

void SlaveThreadController::triggerMaster(int, uint64_t step) {
    MutexLocker locker(mutex, CODE_AT_LINE);
    // Only the report that completes the step posts, so neither a report for
    // an old step nor a surplus one can leave a count for a later wait.
    if (step != currentStep || slavesPending <= 1) {
        return;
    }
    --slavesPending;
    if (slavesPending <= 1) {
        semaphore->signal();
    }
}

bool SlaveThreadController::waitTillSlavesTrigger(int waitMilliseconds) {
    if (slaveThreadList.empty()) {
        return true;
    }
    return semaphore->waitTillSignalled(waitMilliseconds) == 0;
}

int32_t SlaveThreadController::getSlavesPending() {
    MutexLocker locker(mutex, CODE_AT_LINE);
    return slavesPending;
}

MasterTriggerGuard::MasterTriggerGuard(SlaveThreadController *master, int waitMilliseconds)
    : master(master), waitMilliseconds(waitMilliseconds) {
    if (master != nullptr) {
        step = master->getCurrentStep();
    }
}

MasterTriggerGuard::~MasterTriggerGuard() {
    if (master == nullptr) {
        return;
    }
    try {
        master->triggerMaster(waitMilliseconds, step);
    } catch (const std::exception &ex) {
        // Ends a slave's step; an exception here would end the process.
        std::fprintf(stderr, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__, "MasterTriggerGuard::~MasterTriggerGuard",
                     __LINE__, ex.what());
    }
}

}}  // namespace Shared::Platform
