#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Shared { namespace Platform {

class Mutex;
class Semaphore;
class SlaveThreadController;

// A worker thread driven step by step by a master through a controller.
class SlaveThreadControllerInterface {
public:
    // The slave keeps the pointer (null: no master) and reports to it.
    virtual void setMasterController(SlaveThreadController *master) = 0;
    // Starts the slave's work for one step.
    virtual void signalSlave(void *userdata) = 0;
    virtual ~SlaveThreadControllerInterface() = default;
};

// Lets one master hand a step to a set of slave threads and wait, with a time
// limit, until each of them has reported. Every step has a number: a report
// made for an earlier step (by a slave that was late) is ignored, so it can never
// release the master's wait for a later one.
class SlaveThreadController {
public:
    explicit SlaveThreadController(const std::vector<SlaveThreadControllerInterface *> &slaves = {});
    ~SlaveThreadController();
    SlaveThreadController(const SlaveThreadController &) = delete;
    SlaveThreadController &operator=(const SlaveThreadController &) = delete;

    void setSlaves(const std::vector<SlaveThreadControllerInterface *> &slaves);
    // With clearListOnly the slaves are not told they lost their master.
    void clearSlaves(bool clearListOnly = false);

    // Starts a new step and signals every slave with userdata, on this thread.
    void signalSlaves(void *userdata);
    // The number of the current step; a slave takes it when it begins its work.
    uint64_t getCurrentStep();
    // A slave's report for the current step (waitMilliseconds is not used).
    void triggerMaster(int waitMilliseconds = 0);
    // A slave's report for the given step; ignored unless it is the current one.
    void triggerMaster(int waitMilliseconds, uint64_t step);
    // True at once without slaves; otherwise whether every slave reported
    // within the time (negative: without limit).
    bool waitTillSlavesTrigger(int waitMilliseconds);

    int32_t getSlavesPending();

private:
    void attachSlaves(SlaveThreadController *master);

    Mutex *mutex;
    Semaphore *semaphore;
    int32_t slavesPending;
    uint64_t currentStep = 0;
    std::vector<SlaveThreadControllerInterface *> slaveThreadList;
};

// Reports a slave's work to its master when the scope ends, for the step that
// was current when the guard was made, so that a slave that overran a step
// cannot be counted for the next one.
class MasterTriggerGuard {
public:
    explicit MasterTriggerGuard(SlaveThreadController *master, int waitMilliseconds = defaultWaitMilliseconds);
    ~MasterTriggerGuard();
    MasterTriggerGuard(const MasterTriggerGuard &) = delete;
    MasterTriggerGuard &operator=(const MasterTriggerGuard &) = delete;

    static const int defaultWaitMilliseconds = 20000;

private:
    SlaveThreadController *master;
    int waitMilliseconds;
    uint64_t step = 0;
};

}}  // namespace Shared::Platform
