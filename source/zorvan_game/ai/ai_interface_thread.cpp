#include "ai/ai_interface_thread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "ai/ai_interface.h"
#include "ai/ai_step_batch.h"
#include "platform/sdl/mutex.h"
#include "util/system_flags.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::SlaveThreadController;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

AiInterfaceThread::AiInterfaceThread(AiInterface *aiInterface, Shared::Platform::Mutex *interfaceMutex)
    : aiInterface(aiInterface),
      interfaceMutex(interfaceMutex),
      frameSemaphore(0),
      frameMutex(new Shared::Platform::Mutex(CODE_AT_LINE)) {
    setThreadName("AiInterfaceThread");
}

AiInterfaceThread::~AiInterfaceThread() {
    // The body reads the members below: it ends first.
    endBodyBeforeDestruction();
}

void AiInterfaceThread::setQuitStatus(bool value) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] Line: %d value = %d\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, value ? 1 : 0);
    }
    BaseThread::setQuitStatus(value);
    if (value) {
        frameSemaphore.signal();
    }
}

void AiInterfaceThread::signalQuit() {
    {
        MutexLocker locker(interfaceMutex, CODE_AT_LINE);
        aiInterface = nullptr;
    }
    BaseThread::signalQuit();
}

bool AiInterfaceThread::canShutdown(bool /*deleteSelfIfBusy*/) {
    // Never asked to delete itself: its owner always waits for it instead,
    // since the lock a step holds belongs to the owner.
    return !getExecutingTask();
}

void AiInterfaceThread::signalFrame(int frameIndex, AiStepBatch *batch) {
    AiStepBatch *replaced = nullptr;
    if (frameIndex >= 0) {
        MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
        signalledFrame = frameIndex;
        frameDone = false;
        replaced = signalledBatch;
        signalledBatch = batch;
    }
    endBatch(replaced);
    frameSemaphore.signal();
}

void AiInterfaceThread::stepOnCaller(int frameIndex) {
    if (frameIndex < 0) {
        signalFrame(frameIndex);
        return;
    }
    if (!hasFailed()) {
        runRecordedStep(frameIndex);
    }
    // Marked in one go: the body is idle, and only the caller asks for it.
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    signalledFrame = frameIndex;
    frameDone = true;
}

bool AiInterfaceThread::runRecordedStep(int frame) {
    try {
        return runStep(frame);
    } catch (const std::exception &ex) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
        recordFailure(ex.what());
    } catch (...) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, "unknown error");
        recordFailure("unknown error");
    }
    return false;
}

AiStepBatch *AiInterfaceThread::takeBatch() {
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    AiStepBatch *batch = signalledBatch;
    signalledBatch = nullptr;
    return batch;
}

void AiInterfaceThread::endBatch(AiStepBatch *batch) {
    if (batch != nullptr) {
        batch->stepEnded();
    }
}

void AiInterfaceThread::markFrameDone(int frameIndex) {
    if (frameIndex < 0) {
        return;
    }
    {
        MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
        if (frameIndex != signalledFrame) {
            return;
        }
        frameDone = true;
    }
    // Taken so that a waiter between its test and its sleep is not missed.
    std::lock_guard<std::mutex> lock(doneWaitMutex);
    frameDoneCondition.notify_all();
}

bool AiInterfaceThread::waitFrameDone(int frameIndex, int64_t waitMillis) {
    // A body that ends without marking its frame wakes nobody: the wait is
    // taken in short slices so that its end is seen soon.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    std::unique_lock<std::mutex> lock(doneWaitMutex);
    while (!isFrameDone(frameIndex)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        frameDoneCondition.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                              deadline - now, std::chrono::milliseconds(50)));
    }
    return true;
}

bool AiInterfaceThread::isFrameDone(int frameIndex) {
    if (!getRunningStatus()) {
        return true;
    }
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    return signalledFrame == frameIndex && frameDone;
}

std::string AiInterfaceThread::getErrorText() {
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    return errorText;
}

void AiInterfaceThread::recordFailure(const std::string &text) {
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    errorText = text;
    failed.store(true, std::memory_order_release);
}

void AiInterfaceThread::setMasterController(SlaveThreadController *master) {
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    masterController = master;
}

SlaveThreadController *AiInterfaceThread::getMasterController() {
    MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
    return masterController;
}

void AiInterfaceThread::signalSlave(void *userdata) {
    signalFrame(userdata != nullptr ? *static_cast<const int *>(userdata) : -1);
}

bool AiInterfaceThread::runStep(int /*frame*/) {
    MutexLocker locker(interfaceMutex, CODE_AT_LINE);
    if (aiInterface == nullptr) {
        return false;
    }
    aiInterface->stepInline();
    return true;
}

void AiInterfaceThread::execute() {
    Shared::PlatformCommon::ThreadRunningGuard runningGuard(this);
    setRunningStatus(true);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] ****************** STARTING worker thread this = %p\n", __FILE_NAME__,
                    __FUNCTION__, __LINE__, static_cast<void *>(this));
    }
    for (;;) {
        if (getQuitStatus()) {
            break;
        }
        frameSemaphore.waitTillSignalled(-1);
        // Every pass after a wake-up is reported to a master, a quit included.
        Shared::Platform::MasterTriggerGuard reportGuard(getMasterController());
        if (getQuitStatus()) {
            break;
        }
        int frame = 0;
        AiStepBatch *batch = nullptr;
        {
            MutexLocker locker(frameMutex.get(), CODE_AT_LINE);
            frame = signalledFrame;
            batch = signalledBatch;
            signalledBatch = nullptr;
        }
        if (frame < 0) {
            continue;
        }
        Shared::PlatformCommon::ThreadTaskGuard taskGuard(this);
        setExecutingTask(true);
        // A failed step leaves its failure recorded before its frame is
        // marked done, and both before its batch hears of its end, so the
        // main thread never takes a failed step for a good one.
        const bool stepped = runRecordedStep(frame);
        if (stepped || hasFailed()) {
            markFrameDone(frame);
        }
        endBatch(batch);
        if (!stepped || getQuitStatus()) {
            break;
        }
    }
    // A signal the body never took ends with it.
    endBatch(takeBatch());
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] ****************** ENDING worker thread this = %p\n", __FILE_NAME__,
                    __FUNCTION__, __LINE__, static_cast<void *>(this));
    }
}

}}  // namespace Zorvan::Game
