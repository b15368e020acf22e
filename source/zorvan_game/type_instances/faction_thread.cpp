#include "type_instances/faction_thread.h"

#include "platform/sdl/mutex.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

namespace {

// How long one wait for a signal lasts before the quit request is looked at.
const int32_t signalWaitMilliseconds = 100;

}  // namespace

FactionThread::FactionThread(Faction *faction) : faction(faction) { setThreadName("faction_thread"); }

FactionThread::~FactionThread() { endBodyBeforeDestruction(); }

void FactionThread::execute() {
    Shared::PlatformCommon::ThreadRunningGuard runningGuard(this);
    setRunningStatus(true);
    while (!getQuitStatus()) {
        if (semaphore.waitTillSignalled(signalWaitMilliseconds) != 0) {
            continue;
        }
        MutexLocker locker(getSharedDataMutex(), CODE_AT_LINE);
        frameDone = true;
    }
}

void FactionThread::signalPathfinder(int frame) {
    {
        MutexLocker locker(getSharedDataMutex(), CODE_AT_LINE);
        frameIndex = frame;
        frameDone = false;
    }
    semaphore.signal();
}

bool FactionThread::isSignalCompleted(int frame) {
    MutexLocker locker(getSharedDataMutex(), CODE_AT_LINE);
    return frameIndex == frame && frameDone;
}

void FactionThread::signalQuit() {
    BaseThread::signalQuit();
    semaphore.signal();
}

}}  // namespace Zorvan::Game
