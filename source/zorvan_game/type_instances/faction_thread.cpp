#include "type_instances/faction_thread.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/unit_updater.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::SlaveThreadController;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

void logPassError(const char *text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "%s", text);
    }
}

// Gives back a lock taken with tryLock when the scope ends.
class TakenLock {
public:
    explicit TakenLock(Shared::Platform::Mutex *mutex) : mutex(mutex) {}
    ~TakenLock() { mutex->unlock(); }
    TakenLock(const TakenLock &) = delete;
    TakenLock &operator=(const TakenLock &) = delete;

private:
    Shared::Platform::Mutex *mutex;
};

}  // namespace

FactionThread::FactionThread(Faction *faction)
    : faction(faction), semTaskSignalled(0), triggerIdMutex(new Shared::Platform::Mutex(CODE_AT_LINE)),
      frameIndex(0, false) {
    setThreadName("FactionThread");
}

FactionThread::~FactionThread() {
    // The body reads every member below: it ends first.
    endBodyBeforeDestruction();
    masterController = nullptr;
    faction = nullptr;
    delete triggerIdMutex;
}

void FactionThread::setQuitStatus(bool value) {
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__);
    BaseThread::setQuitStatus(value);
    if (value) {
        semTaskSignalled.signal();
    }
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__, " done");
}

void FactionThread::signalPathfinder(int frame) {
    if (frame >= 0) {
        MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
        frameIndex = std::make_pair(frame, false);
    }
    semTaskSignalled.signal();
}

void FactionThread::signalSlave(void *userdata) {
    signalPathfinder(userdata != nullptr ? *static_cast<const int *>(userdata) : -1);
}

void FactionThread::setMasterController(SlaveThreadController *master) {
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    masterController = master;
}

SlaveThreadController *FactionThread::getMasterController() {
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    return masterController;
}

void FactionThread::setTaskCompleted(int frame) {
    if (frame < 0) {
        return;
    }
    {
        MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
        if (frameIndex.first != frame) {
            return;
        }
        frameIndex.second = true;
    }
    notifyPassEnd();
}

void FactionThread::notifyPassEnd() {
    // Taken so that a waiter between its test and its sleep is not missed.
    std::lock_guard<std::mutex> lock(passEndWaitMutex);
    passEndCondition.notify_all();
}

bool FactionThread::waitForPassEnd(int frame, int milliseconds) {
    std::unique_lock<std::mutex> lock(passEndWaitMutex);
    return passEndCondition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [this, frame] { return isSignalPathfinderCompleted(frame) || hasFailed(); });
}

void FactionThread::completeWithoutPass(int frame) {
    if (frame < 0) {
        return;
    }
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    frameIndex = std::make_pair(frame, true);
}

bool FactionThread::passHasWork(int frame) const {
    if (faction == nullptr || faction->getWorld() == nullptr || faction->getWorld()->getUnitUpdater() == nullptr) {
        return true;
    }
    Shared::Platform::Mutex *unitsMutex = faction->getUnitsMutex();
    // Never waits: a lock held elsewhere is the pass's to wait for.
    if (unitsMutex == nullptr || !unitsMutex->tryLock()) {
        return true;
    }
    const TakenLock held(unitsMutex);
    try {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const Unit *unit = faction->getUnit(i);
            if (unit == nullptr) {
                return true;
            }
            faction->prefetchUnitAhead(i);
            if (unit->needToUpdate() && unit->hasAnyCommand() &&
                UnitUpdater::isPreparedByWorkers(unit->getCurrCommand()->getCommandType(), frame)) {
                return true;
            }
        }
    } catch (...) {
        // The pass meets the same fault and reports it.
        return true;
    }
    return false;
}

bool FactionThread::runPassOnCaller(int frame) {
    if (frame < 0 || faction == nullptr || !getRunningStatus() || hasFailed()) {
        return false;
    }
    Shared::Platform::Mutex *unitsMutex = faction->getUnitsMutex();
    // Never waits: a pass that has to wait for the units is the body's, so
    // that the main thread goes on reporting it.
    if (unitsMutex == nullptr || !unitsMutex->tryLock()) {
        return false;
    }
    // Held (the units mutex is recursive) until the pass has ended, so that
    // a body woken by a stray signal finds the frame done once it has them.
    const TakenLock held(unitsMutex);
    {
        MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
        frameIndex = std::make_pair(frame, false);
    }
    // The pass's step names only a failure: a literal, kept without a copy.
    const char *step = "";
    try {
        runPass(frame, step);
    } catch (const std::exception &ex) {
        recordPassFailure(step, ex.what());
    } catch (...) {
        recordPassFailure(step, "unknown error");
    }
    return true;
}

void FactionThread::recordPassFailure(const char *step, const char *error) {
    char text[1024];
    std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] Loc [%s] Error [%s]\n", __FILE_NAME__, __FUNCTION__,
                  __LINE__, step, error);
    logPassError(text);
    recordFailure(error);
}

bool FactionThread::isPassToRun(int frame) {
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    return frameIndex.first == frame && !frameIndex.second;
}

bool FactionThread::isSignalPathfinderCompleted(int frame) {
    if (!getRunningStatus()) {
        return true;
    }
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    return frameIndex.first == frame && frameIndex.second;
}

int FactionThread::takeFrameToRun() {
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    // A wake-up beyond one per signal (a quit, a repeated signal) finds the
    // pass done and runs none: once the main thread has seen the frame
    // completed, the worker keeps off the units.
    return frameIndex.first >= 0 && !frameIndex.second ? frameIndex.first : -1;
}

bool FactionThread::hasFailed() {
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    return failed;
}

std::string FactionThread::getErrorText() {
    MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
    return errorText;
}

void FactionThread::recordFailure(const std::string &text) {
    {
        MutexLocker locker(triggerIdMutex, CODE_AT_LINE);
        failed = true;
        errorText = text;
    }
    notifyPassEnd();
}

void FactionThread::runPass(int frame, const char *&step) {
    Shared::PlatformCommon::ThreadTaskGuard taskGuard(this);
    setExecutingTask(true);
    step = "checking the faction";
    if (faction == nullptr) {
        throw talvor_runtime_error("this->faction == NULL");
    }
    World *world = faction->getWorld();
    if (world == nullptr) {
        throw talvor_runtime_error("world == NULL");
    }
    step = "walking the units";
    {
        MutexLocker locker(faction->getUnitsMutex(), CODE_AT_LINE);
        // The main thread may have run this pass itself meanwhile.
        if (!isPassToRun(frame)) {
            return;
        }
        const int unitCount = faction->getUnitCount();
        for (int i = 0; i < unitCount; ++i) {
            Unit *unit = faction->getUnit(i);
            if (unit == nullptr) {
                throw talvor_runtime_error("unit == NULL");
            }
            faction->prefetchUnitAhead(i);
            if (!unit->needToUpdate()) {
                continue;
            }
            UnitUpdater *unitUpdater = world->getUnitUpdater();
            if (unitUpdater == nullptr) {
                throw talvor_runtime_error("world->getUnitUpdater() == NULL");
            }
            unitUpdater->updateUnitCommand(unit, frame);
        }
    }
    step = "completing the pass";
    setTaskCompleted(frame);
}

void FactionThread::execute() {
    Shared::PlatformCommon::ThreadRunningGuard runningGuard(this);
    setRunningStatus(true);
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__, " starting");
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] ****************** STARTING worker thread this = %p\n", __FILE_NAME__,
                    __FUNCTION__, __LINE__, static_cast<void *>(this));
    }
    const char *step = "waiting for a signal";
    while (faction != nullptr) {
        if (getQuitStatus()) {
            break;
        }
        step = "waiting for a signal";
        semTaskSignalled.waitTillSignalled(-1);
        if (getQuitStatus()) {
            // A master waiting on the controller is not left waiting for a
            // worker that ends.
            Shared::Platform::MasterTriggerGuard quitReport(getMasterController());
            break;
        }
        const int frame = takeFrameToRun();
        if (frame < 0) {
            // A wake-up with no pass to run reports nothing: a report stands
            // for a pass, or the controller could count a pass not yet run.
            continue;
        }
        // Reports the pass to the world's controller however it ends, after
        // the failure record below, so a master that sees every report also
        // sees the failure.
        Shared::Platform::MasterTriggerGuard reportGuard(getMasterController());
        try {
            runPass(frame, step);
        } catch (const std::exception &ex) {
            char text[1024];
            std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] Loc [%s] Error [%s]\n", __FILE_NAME__,
                          __FUNCTION__, __LINE__, step, ex.what());
            logPassError(text);
            recordFailure(ex.what());
            throw talvor_runtime_error(text);
        } catch (...) {
            char text[1024];
            std::snprintf(text, sizeof(text), "In [%s::%s %d] UNKNOWN error Loc [%s]\n", __FILE_NAME__, __FUNCTION__,
                          __LINE__, step);
            logPassError(text);
            recordFailure(text);
            throw talvor_runtime_error(text);
        }
        if (getQuitStatus()) {
            break;
        }
    }
    logTrace(__FILE_NAME__, __FUNCTION__, __LINE__, " ending");
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] ****************** ENDING worker thread this = %p\n", __FILE_NAME__,
                    __FUNCTION__, __LINE__, static_cast<void *>(this));
    }
}

}}  // namespace Zorvan::Game
