/*
 * Computes the folder checksums of tech trees and their factions on background threads ahead of
 * use, so that the checksum code can keep the results. One class plays two roles, chosen in
 * execute() by isController(): the controller lists the tech trees, cuts the list into slices,
 * starts a worker for each slice and waits for them, while a worker goes through its slice tech by
 * tech and faction by faction. The controller owns its workers, and its pause mutex guards both
 * the worker list and the pause flag. Pause and quit requests travel from controller to workers
 * and are noticed between checksums, not during one.
 */
#include "platform/common/file_crc_pre_cache_thread.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/common/cache_manager.h"
#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_checksum.h"
#include "platform/common/folder_listing.h"
#include "util/checksum.h"
#include "util/system_flags.h"

namespace Shared { namespace PlatformCommon {

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace {

// Compared with the folder names found in the tech paths; the match goes to the front of the work
// list, so the first worker begins with it.
const char *const defaultTechTreeName = "corepack";
const char *const techFileFilter = ".xml";
// Pause between two looks at a flag in the waiting loops, so a worker paused for a game sees a
// resume or a quit after roughly this long.
const unsigned int pollMillis = 25;
// All workers carry this one label.
const char *const workerThreadLabel = __FILE_NAME__ "_" ZORVAN_STRINGIFY(__LINE__);

// The key and the mutex that guards it. Both accessors copy the whole string under the lock, so no
// caller holds a reference into it.
struct LookupKey {
    std::mutex mutex;
    std::string key;
};

// Never destroyed: a controller deleted at exit still reads it.
LookupKey &lookupKey() {
    // A function-local static is built on the first call, and the language makes that safe when
    // two threads arrive at once.
    static LookupKey *const key = new LookupKey();
    return *key;
}

bool verbose() { return SystemFlags::VERBOSE_MODE_ENABLED; }

bool systemLogOn() { return BaseThread::isSystemTraceEnabled(); }

double secondsSince(Chrono &chrono) { return static_cast<double>(chrono.getMillis()) / 1000.0; }

}  // namespace

// Both constructors allocate the pause mutex, which the destructor deletes. Each object has its
// own, so the controller can hold its mutex while it calls into a worker that locks another.
FileCRCPreCacheThread::FileCRCPreCacheThread() : mutexPauseForGame(new Mutex(CODE_AT_LINE)) {
    setThreadName("FileCRCPreCacheThread");
}

FileCRCPreCacheThread::FileCRCPreCacheThread(const std::vector<std::string> &techDataPaths,
                                             const std::vector<std::string> &workerThreadTechPaths,
                                             FileCRCPreCacheThreadCallbackInterface *callback)
    : techDataPaths(techDataPaths),
      workerThreadTechPaths(workerThreadTechPaths),
      callback(callback),
      mutexPauseForGame(new Mutex(CODE_AT_LINE)) {
    setThreadName("FileCRCPreCacheThread");
}

FileCRCPreCacheThread::~FileCRCPreCacheThread() {
    // The body reads the lists and the pause mutex below.
    endBodyBeforeDestruction();
    // Copied out first, so the key's mutex is free again before the cache item's mutex is taken.
    const std::string key = getPreCacheThreadCacheLookupKey();
    if (isController() && !key.empty()) {
        try {
            MutexLocker lock(CacheManager::getMutexForItem<FileCRCPreCacheThread *>(key), CODE_AT_LINE);
            // A reference to the cache's slot, so the assignment below empties the slot itself. It
            // is emptied only while it still points here: another controller registered under the
            // same key stays registered.
            FileCRCPreCacheThread *&entry = CacheManager::getCachedItem<FileCRCPreCacheThread *>(key);
            if (entry == this) {
                entry = nullptr;
            }
        } catch (const std::exception &error) {
            // A destructor is noexcept by default, so an exception leaving it would end the
            // process; it is logged instead.
            logError(__FUNCTION__, __LINE__, error.what());
        }
    }
    // Workers are left only when waiting for them failed; deleting one waits
    // for its body, so none outlives its controller.
    for (FileCRCPreCacheThread *worker : preCacheWorkerThreadList) {
        // Entries of workers already swept are null, and deleting null does nothing.
        delete worker;
    }
    delete mutexPauseForGame;
}

void FileCRCPreCacheThread::setPreCacheThreadCacheLookupKey(const std::string &key) {
    std::lock_guard<std::mutex> lock(lookupKey().mutex);
    lookupKey().key = key;
}

std::string FileCRCPreCacheThread::getPreCacheThreadCacheLookupKey() {
    std::lock_guard<std::mutex> lock(lookupKey().mutex);
    return lookupKey().key;
}

bool FileCRCPreCacheThread::canShutdown(bool deleteSelfIfShutdownDelayed) {
    return canShutdownWhenIdle(deleteSelfIfShutdownDelayed);
}

bool FileCRCPreCacheThread::getPauseForGame() {
    MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
    return pauseForGame;
}

// Sets the flag here and in each worker still in the list, so one call on the controller pauses
// the whole group.
void FileCRCPreCacheThread::setPauseForGame(bool pause) {
    // Held while each worker takes its own: always controller first, so two
    // callers cannot lock the pair in opposite orders.
    MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
    pauseForGame = pause;
    // Null entries are workers that sweepWorkers() has deleted. The recursion ends one level down,
    // because only a controller's body fills the list and a worker's stays empty.
    for (FileCRCPreCacheThread *worker : preCacheWorkerThreadList) {
        if (worker != nullptr) {
            worker->setPauseForGame(pause);
        }
    }
}

// Counts list slots, not live workers: a finished worker leaves a null slot behind, so the number
// does not fall during a run.
size_t FileCRCPreCacheThread::getWorkerThreadCount() {
    MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
    return preCacheWorkerThreadList.size();
}

// Cuts the names into at most MAX_FileCRCPreCacheThread_WORKER_THREADS runs of neighbours, the
// last possibly shorter. The list is taken by value because it is reordered here, which leaves the
// caller's order alone.
std::vector<std::vector<std::string>> FileCRCPreCacheThread::makeWorkerSlices(std::vector<std::string> techNames) {
    const auto corepack = std::find(techNames.begin(), techNames.end(), defaultTechTreeName);
    if (corepack != techNames.end()) {
        // Moves the one name to the front and shifts those before it back by one, keeping their
        // order: [a, b, corepack, c] becomes [corepack, a, b, c].
        std::rotate(techNames.begin(), corepack, corepack + 1);
    }
    std::vector<std::vector<std::string>> slices;
    // Division rounded up. If the maximum were 3, 7 names would give (7 + 2) / 3 = 3 per worker
    // and slices of 3, 3 and 1; 4 names would give 2 per worker and only two slices. With no names
    // this is 0, but the loop below then never runs, so the zero step does no harm.
    const size_t perWorker =
        (techNames.size() + MAX_FileCRCPreCacheThread_WORKER_THREADS - 1) / MAX_FileCRCPreCacheThread_WORKER_THREADS;
    for (size_t begin = 0; begin < techNames.size(); begin += perWorker) {
        const size_t end = std::min(begin + perWorker, techNames.size());
        slices.emplace_back(techNames.begin() + begin, techNames.begin() + end);
    }
    return slices;
}

void FileCRCPreCacheThread::logError(const char *function, int line, const char *what) {
    logThreadError(__FILE_NAME__, function, line, what);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] error [%s]\n", __FILE_NAME__,
                                 function, line, what);
    }
}

// ---- The body ----

void FileCRCPreCacheThread::execute() {
    setRunningStatus(true);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__);
    }
    // A quit requested before the body got going skips all the work, but still marks the object
    // and clears the running status.
    if (getQuitStatus()) {
        markForSelfDeletion();
        setRunningStatus(false);
        return;
    }
    try {
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "FILE CRC PreCache thread is running threadControllerMode = %d\n",
                                     isController());
        }
        if (verbose()) {
            std::printf("FILE CRC PreCache thread is running threadControllerMode = %d\n", isController());
        }
        if (isController()) {
            runController();
        } else {
            runWorker();
        }
    } catch (const std::exception &error) {
        // Nothing may leave a thread's body, so both handlers log and fall through to the common
        // ending.
        logError(__FUNCTION__, __LINE__, error.what());
    } catch (...) {
        logError(__FUNCTION__, __LINE__, "UNKNOWN Error");
    }

    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] FILE CRC PreCache thread is exiting...\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    if (verbose()) {
        std::printf("In [%s::%s Line: %d] FILE CRC PreCache thread is exiting...\n", __FILE_NAME__, __FUNCTION__,
                    __LINE__);
    }
    // Reached after success and after a caught error alike. sweepWorkers() takes this status as
    // the sign that a worker is done; if it stayed set, the controller would wait for that worker
    // without end.
    setRunningStatus(false);
    markForSelfDeletion();
}

// ---- Controller ----

void FileCRCPreCacheThread::runController() {
    if (verbose()) {
        std::printf("********************** CRC Controller thread START **********************\n");
    }
    Chrono chrono(true);
    // Done before any worker exists, so the reset cannot fall into the middle of their checksum
    // work.
    Shared::Util::resetFolderCrcCaches();

    std::vector<std::string> techPaths;
    findFoldersInPaths(techDataPaths, techPaths, false);
    if (!techPaths.empty()) {
        if (verbose() && std::find(techPaths.begin(), techPaths.end(), defaultTechTreeName) != techPaths.end()) {
            std::printf("In [%s::%s Line: %d] Found corepack techtree and placing it at the TOP of the list\n",
                        __FILE_NAME__, __FUNCTION__, __LINE__);
        }
        // techPaths is not empty here, so there is at least one slice and slices[0] below is
        // valid.
        const std::vector<std::vector<std::string>> slices = makeWorkerSlices(techPaths);
        if (verbose()) {
            std::printf("In [%s::%s Line: %d] techsPerWorker = %u, MAX_FileCRCPreCacheThread_WORKER_THREADS = %d, "
                        "techPaths.size() = %d\n",
                        __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<unsigned int>(slices[0].size()),
                        MAX_FileCRCPreCacheThread_WORKER_THREADS, static_cast<int>(techPaths.size()));
        }
        try {
            spawnWorkers(slices);
        } catch (const std::exception &error) {
            // The workers already started are still waited for.
            logError(__FUNCTION__, __LINE__, error.what());
        } catch (...) {
            logError(__FUNCTION__, __LINE__, "UNKNOWN Error");
        }
        waitForWorkers();
    }
    if (verbose()) {
        std::printf("********************** CRC Controller thread took %.2f seconds END **********************\n",
                    secondsSince(chrono));
    }
}

// Starts one worker per slice, each after a delay, the first included. Workers already started
// keep running when a quit or an exception ends the loop early; waitForWorkers() deals with them.
void FileCRCPreCacheThread::spawnWorkers(const std::vector<std::vector<std::string>> &slices) {
    for (size_t index = 0; index < slices.size(); ++index) {
        if (getQuitStatus()) {
            break;
        }
        // The condition turns false on a quit request, which is why the quit status is checked
        // again right after the wait.
        Thread::waitWhile([this] { return !getQuitStatus(); }, workerStartDelaySeconds, pollMillis);
        if (getQuitStatus()) {
            break;
        }
        if (verbose()) {
            std::printf("In [%s::%s Line: %d] Spawning CRC thread, preCacheWorkerThreadList.size() = %d\n",
                        __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(getWorkerThreadCount()));
        }
        FileCRCPreCacheThread *worker = new FileCRCPreCacheThread(techDataPaths, slices[index], callback);
        worker->setThreadName(workerThreadLabel);
        {
            // Under the lock, so that no pause change falls between the copy of
            // the value and the worker joining the list.
            MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
            worker->setPauseForGame(pauseForGame);
            preCacheWorkerThreadList.push_back(worker);
        }
        // Started only once it is in the list with its pause value set, so its body sees the right
        // value from its first check.
        worker->start();
    }
}

// Returns only when a sweep finds no worker running. A quit does not cut this short: it is passed
// on to the workers, and the sweeps go on until they have stopped.
void FileCRCPreCacheThread::waitForWorkers() {
    if (verbose()) {
        std::printf("In [%s::%s Line: %d] Waiting for Spawned CRC threads to complete, "
                    "preCacheWorkerThreadList.size() = %d\n",
                    __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(getWorkerThreadCount()));
    }
    sleepMillis(0);
    bool workerRunning = true;
    while (workerRunning) {
        workerRunning = sweepWorkers();
        if (!getQuitStatus()) {
            if (workerRunning) {
                sleepMillis(pollMillis);
            }
        } else {
            signalWorkersToQuit();
        }
    }
}

// One pass over the list: deletes the workers that are done and tells whether any was still
// running. With three workers of which the second is done, slot 1 becomes null and the result is
// true; the next pass skips that slot.
bool FileCRCPreCacheThread::sweepWorkers() {
    bool workerRunning = false;
    // The count stays valid for the whole pass: spawnWorkers() has returned on this same thread,
    // and slots are set to null rather than erased, so indexes do not shift.
    const size_t count = getWorkerThreadCount();
    for (size_t index = 0; index < count; ++index) {
        FileCRCPreCacheThread *worker = nullptr;
        {
            MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
            worker = preCacheWorkerThreadList[index];
        }
        if (worker == nullptr) {
            continue;
        }
        if (worker->getRunningStatus()) {
            workerRunning = true;
            if (getQuitStatus() && !worker->getQuitStatus()) {
                worker->signalQuit();
            }
        } else {
            sleepMillis(pollMillis);
            // Deleting and clearing the slot happen under one lock, so setPauseForGame() on
            // another thread finds either a live worker or null, not a deleted one.
            MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
            delete worker;
            preCacheWorkerThreadList[index] = nullptr;
        }
    }
    return workerRunning;
}

void FileCRCPreCacheThread::signalWorkersToQuit() {
    MutexLocker lock(mutexPauseForGame, CODE_AT_LINE);
    for (FileCRCPreCacheThread *worker : preCacheWorkerThreadList) {
        if (worker != nullptr && !worker->getQuitStatus()) {
            worker->signalQuit();
        }
    }
}

// ---- Worker ----

void FileCRCPreCacheThread::runWorker() {
    for (const std::string &techName : workerThreadTechPaths) {
        if (getQuitStatus()) {
            break;
        }
        cacheTechChecksums(techName);
    }
    if (verbose() && !workerThreadTechPaths.empty()) {
        std::printf("--------------------- CRC worker thread END for tech [%s] ---------------------------\n",
                    workerThreadTechPaths.back().c_str());
    }
}

// Holds the caller while a game is on and returns false only when a quit is requested, which also
// ends the pause. verboseFormat goes to printf with the name as its sole argument, so it must hold
// exactly one %s.
bool FileCRCPreCacheThread::waitWhilePausedForGame(const char *verboseFormat, const std::string &name) {
    if (getPauseForGame()) {
        if (verbose()) {
            std::printf(verboseFormat, name.c_str());
        }
        while (getPauseForGame() && !getQuitStatus()) {
            sleepMillis(pollMillis);
        }
    }
    return !getQuitStatus();
}

std::vector<std::string> FileCRCPreCacheThread::findFactionNames(const std::string &techName) {
    std::vector<std::string> factions;
    // The first tech folder that holds the tech tree's factions is its home.
    for (std::string &root : techDataPaths) {
        ensureTrailingSlash(root);
        findAll(root + techName + "/factions/*.", factions, false, false);
        if (!factions.empty()) {
            break;
        }
    }
    return factions;
}

// Runs the checksum over the whole tech tree, then over each faction folder. The values are only
// logged here; the calls are made for what the checksum code keeps. Pause and quit are checked
// before each checksum, so one under way is finished first.
void FileCRCPreCacheThread::cacheTechChecksums(const std::string &techName) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] caching CRC value for Tech [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, techName.c_str());
    }
    if (verbose()) {
        std::printf("\t\tAbout to process CRC for techName [%s]\n", techName.c_str());
    }
    // Created before the pause check, so the logged times include any wait for a game.
    Chrono chrono(true);
    if (!waitWhilePausedForGame("\t\tGame in progress so waiting to process CRC for techName [%s]\n", techName)) {
        return;
    }
    if (verbose()) {
        std::printf("\t\tStart Processing CRC for techName [%s]\n", techName.c_str());
    }
    const uint32_t techCrc = getFolderTreeContentsCheckSumRecursively(techDataPaths, "/" + techName + "/*",
                                                                      techFileFilter, nullptr, true);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] cached CRC value for Tech [%s] is [%u] took %.3f seconds.\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, techName.c_str(), techCrc,
                                 secondsSince(chrono));
    }

    // The returned vector lives until the loop ends. If no faction was found the loop is skipped,
    // and the closing log line is still written.
    for (const std::string &factionName : findFactionNames(techName)) {
        if (verbose()) {
            std::printf("\t\t\tAbout to process CRC for factionName [%s]\n", factionName.c_str());
        }
        if (!waitWhilePausedForGame("\t\t\tGame in progress so waiting to process CRC for factionName [%s]\n",
                                    factionName)) {
            return;
        }
        if (verbose()) {
            std::printf("\t\t\tStart Processing CRC for factionName [%s]\n", factionName.c_str());
        }
        const uint32_t factionCrc = getFolderTreeContentsCheckSumRecursively(
            techDataPaths, "/" + techName + "/factions/" + factionName + "/*", techFileFilter, nullptr, true);
        if (verbose()) {
            std::printf("\t\t\tDone Processing CRC for factionName [%s] CRC [%d]\n", factionName.c_str(),
                        static_cast<int>(factionCrc));
        }
    }
    // The time now covers the factions too, while the value is still the tech tree's own. It is
    // printed signed here and unsigned above, so 4294967295 there appears as -1 here.
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] cached CRC value for Tech [%s] is [%d] took %.3f seconds.\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, techName.c_str(), static_cast<int>(techCrc),
                                 secondsSince(chrono));
    }
}

}}  // namespace Shared::PlatformCommon
