/*
 * Winds the process down in a fixed order: the checksum thread, the network role, the lobby chat,
 * the renderer, then the remaining registered threads. Only when no thread is left running do the
 * HTTP library, the logs and the cache locks go. The waiting loops check a time limit on each pass
 * and give up once it has passed. SDL has its own call, guarded by a flag that isSdlShutDown
 * reports.
 */
#include "main/process_cleanup.h"

#include <SDL.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "global/core_data.h"
#include "graphics/renderer.h"
#include "network/network_manager.h"
#include "platform/common/base_thread.h"
#include "platform/common/cache_manager.h"
#include "platform/common/chrono.h"
#include "platform/common/file_crc_pre_cache_thread.h"
#include "platform/posix/irc_thread.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/thread.h"
#include "platform/sdl/window.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

using Shared::Platform::Thread;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::CacheManager;
using Shared::PlatformCommon::currentTime;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// Owned through this pointer: cleanupCRCThread deletes the object, so it has to come from new.
Shared::PlatformCommon::FileCRCPreCacheThread *preCacheThread = nullptr;

namespace {

bool sdlShutDown = false;
const int64_t crcThreadLimitSeconds = 60;
const int64_t threadWaitLimitSeconds = 10;

void verboseLine(const char *text) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("%s", text);
    }
}

// A thread without a handle, or one whose execution is complete, is left out and so not waited
// for.
std::vector<Thread *> runningThreads() {
    std::vector<Thread *> running;
    for (Thread *thread : Thread::getThreadList()) {
        if (thread->hasThreadHandle() && !thread->isExecutionComplete()) {
            running.push_back(thread);
        }
    }
    return running;
}

void listRunningThreads(const std::vector<Thread *> &threads) {
    std::printf("Waiting for the following threads to exit [%zu]:\n", threads.size());
    int index = 0;
    for (Thread *thread : threads) {
        // Only a BaseThread has an ID to print; for other threads the cast gives null and a
        // placeholder stands in for the name.
        BaseThread *baseThread = dynamic_cast<BaseThread *>(thread);
        std::printf("Thread index: %d ptr [%p] isBaseThread: %d, Name: [%s]\n", index++, static_cast<void *>(thread),
                    baseThread != nullptr, baseThread != nullptr ? baseThread->getUniqueID().c_str() : "<na>");
    }
    std::fflush(stdout);
}

// The lobby chat's connection outlives the internet browser screens for the
// next one; the process's end closes it.
void endLobbyChat() {
    const std::string &cacheName = Shared::Platform::IRCThread::globalCacheContainerName;
    if (cacheName.empty()) return;
    Shared::Platform::IRCThread *thread = CacheManager::getCachedItem<Shared::Platform::IRCThread *>(cacheName);
    if (thread == nullptr) return;
    // The cache entry is set to null before the thread is told to stop, so a later lookup does not
    // find a connection that is ending. The thread is only signalled here, neither joined nor
    // freed.
    Shared::Platform::IRCThread *none = nullptr;
    CacheManager::manageCachedItem<Shared::Platform::IRCThread *>(cacheName, &none, CacheManager::cacheItemSet);
    thread->disconnect();
    thread->signalQuit();
    std::this_thread::yield();
}

}  // namespace

void cleanupCRCThread() {
    if (preCacheThread == nullptr) {
        return;
    }
    const int64_t started = currentTime();
    verboseLine("START - shutting down crc threads\n");
    preCacheThread->signalQuit();
    while (!preCacheThread->canShutdown(false) && currentTime() - started <= crcThreadLimitSeconds) {
        Shared::PlatformCommon::sleepMillis(10);
    }
    if (currentTime() - started <= crcThreadLimitSeconds) {
        verboseLine("B - shutting down crc threads\n");
        // This loop shares its start time with the wait above: if that took 20 seconds, about 40
        // remain here. The limit is checked between calls, not during one.
        while (!preCacheThread->shutdownAndWait() && currentTime() - started <= crcThreadLimitSeconds) {
        }
        // Deleting the object while its thread still runs would take its memory from under it.
        if (!preCacheThread->getRunningStatus()) {
            delete preCacheThread;
            verboseLine("C - shutting down crc threads\n");
        }
    } else {
        verboseLine("D - shutting down crc threads\n");
        // The time is up, but the thread may have become ready since the last check, so it is
        // asked once more.
        if (preCacheThread->canShutdown(false)) {
            delete preCacheThread;
            verboseLine("E - shutting down crc threads\n");
        }
    }
    verboseLine("F - shutting down crc threads\n");
    // Cleared even when the object was abandoned, so a second call returns at once.
    preCacheThread = nullptr;
}

bool waitForThreadsToEnd(int64_t limitSeconds) {
    Thread::shutdownThreads();
    const int64_t started = currentTime();
    int64_t lastListed = 0;
    std::vector<Thread *> running = runningThreads();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("start running threads = %zu\n", running.size());
    }
    while (!running.empty() && currentTime() - started <= limitSeconds) {
        const int64_t elapsed = currentTime() - started;
        // At 0 and 1 seconds nothing is listed. The first pass at 2 prints and sets lastListed to
        // 2, so the other 10 ms passes of that second stay quiet until 3.
        if (elapsed > 1 && elapsed != lastListed) {
            lastListed = elapsed;
            listRunningThreads(running);
        }
        Shared::PlatformCommon::sleepMillis(10);
        // Taken afresh after each sleep, so finished threads drop out and newly registered ones
        // are waited for too.
        running = runningThreads();
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("end running threads = %zu\n", running.size());
    }
    Thread::shutdownThreads();
    return running.empty();
}

void cleanupProcessObjects() {
    if (!Shared::Util::headlessMode) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    cleanupCRCThread();
    // The network role ends while the process still has all it needs: a
    // published host's last announcement is an HTTP request, which must not
    // wait for the static destructors (by then the HTTP library is gone).
    NetworkManager::getInstance().end();
    endLobbyChat();
    // Ended already with the program on a normal exit; an exit on an error
    // path ends it here.
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->cleanup();
        CoreData::getInstance().cleanupWaterSounds();
    }
    SystemFlags::SHUTDOWN_PROGRAM_MODE = true;
    const bool allEnded = waitForThreadsToEnd(threadWaitLimitSeconds);
    if (allEnded) {
        SystemFlags::globalCleanupHTTP();
        SystemFlags::Close();
        CacheManager::cleanupMutexes();
    }
}

void shutdownSdlOnce() {
    if (!sdlShutDown) {
        // Set before the call, so a nested call does nothing and isSdlShutDown already answers
        // true while SDL is quitting.
        sdlShutDown = true;
        Shared::Platform::DisplayLoss::quitSdl();
    }
}

bool isSdlShutDown() { return sdlShutDown; }

}}  // namespace Zorvan::Game
