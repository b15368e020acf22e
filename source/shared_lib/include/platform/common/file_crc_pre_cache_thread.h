#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/base_thread.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Shared { namespace PlatformCommon {

// Handed from the controller to its workers for the match that owns the
// pre-cache; the pre-cache itself never calls it. The answer is the preview
// pictures of a tech tree's factions, read on the caller's thread.
class FileCRCPreCacheThreadCallbackInterface {
public:
    virtual std::vector<Shared::Graphics::Texture2D *> preloadFactionPreviews(const std::string &techTreeName) = 0;
    virtual ~FileCRCPreCacheThreadCallbackInterface() = default;
};

// Computes the folder checksums of every tech tree (and of each of its
// factions) in the background after start-up, so that the checksum caches in
// memory and in the CRC cache files are fresh when a game compares content.
//
// One object runs as the controller (made with the default constructor): it
// lists the tech trees below the tech data folders, puts "corepack" first and
// hands contiguous slices of the list to at most three workers, each started
// after a pause (15 seconds by default) so that start-up is not slowed down.
// A worker recomputes the sums of its slice, waiting while a game is loaded or
// played (setPauseForGame).
class FileCRCPreCacheThread : public BaseThread {
public:
    static const unsigned int MAX_FileCRCPreCacheThread_WORKER_THREADS = 3;

    // A controller.
    FileCRCPreCacheThread();
    // A worker for the tech trees named in workerThreadTechPaths.
    FileCRCPreCacheThread(const std::vector<std::string> &techDataPaths,
                          const std::vector<std::string> &workerThreadTechPaths,
                          FileCRCPreCacheThreadCallbackInterface *callback);
    // A controller clears its CacheManager entry when it is the object held
    // there. The controller's body deletes its workers; any it could not are
    // deleted here.
    ~FileCRCPreCacheThread() override;

    void execute() override;
    bool canShutdown(bool deleteSelfIfShutdownDelayed = false) override;

    // The folders holding tech trees; set before the thread starts.
    void setTechDataPaths(const std::vector<std::string> &paths) { techDataPaths = paths; }
    // The seconds a controller waits before it starts each worker; set before
    // the thread starts.
    void setWorkerStartDelaySeconds(int64_t seconds) { workerStartDelaySeconds = seconds; }

    // The CacheManager key under which start-up keeps the controller.
    static void setPreCacheThreadCacheLookupKey(const std::string &key);
    static std::string getPreCacheThreadCacheLookupKey();

    bool getPauseForGame();
    // Also reaches every worker the controller has made.
    void setPauseForGame(bool pause);

    // How many workers the controller has made so far (deleted ones included).
    size_t getWorkerThreadCount();

    // The tech trees in the order the workers take them ("corepack" first),
    // cut into at most MAX_FileCRCPreCacheThread_WORKER_THREADS slices of
    // equal size but the last.
    static std::vector<std::vector<std::string>> makeWorkerSlices(std::vector<std::string> techNames);

private:
    bool isController() const { return workerThreadTechPaths.empty(); }

    void runController();
    // Starts a worker per slice; returns when all are started or on quit.
    void spawnWorkers(const std::vector<std::vector<std::string>> &slices);
    // Waits for the workers to stop and deletes them; on quit tells them to quit.
    void waitForWorkers();
    // One sweep over the workers; true when one of them still runs.
    bool sweepWorkers();
    void signalWorkersToQuit();

    void runWorker();
    void cacheTechChecksums(const std::string &techName);
    std::vector<std::string> findFactionNames(const std::string &techName);
    // Waits while the game pauses the work; false when the thread is to quit.
    bool waitWhilePausedForGame(const char *verboseFormat, const std::string &name);

    void logError(const char *function, int line, const char *what);

    std::vector<std::string> techDataPaths;
    std::vector<std::string> workerThreadTechPaths;
    FileCRCPreCacheThreadCallbackInterface *callback = nullptr;
    Mutex *mutexPauseForGame;
    bool pauseForGame = false;
    std::vector<FileCRCPreCacheThread *> preCacheWorkerThreadList;
    int64_t workerStartDelaySeconds = 15;
};

}}  // namespace Shared::PlatformCommon
