#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace PlatformCommon {
class FileCRCPreCacheThread;
}}

namespace Zorvan { namespace Game {

// The checksum pre-cache thread of this run, or null.
extern Shared::PlatformCommon::FileCRCPreCacheThread *preCacheThread;

// Stops and frees the checksum pre-cache thread; one that does not stop within
// 60 seconds is abandoned, never freed. Harmless when there is none.
void cleanupCRCThread();

// Asks every registered thread to stop and waits up to limitSeconds for them,
// listing the ones still running once a second after the first. True when none
// is left.
bool waitForThreadsToEnd(int64_t limitSeconds);

// The last clean-up of the process-wide objects before SDL shuts down. The
// log files and the cache's locks stay while a thread still runs: it may
// still log or take them.
void cleanupProcessObjects();

// Shuts SDL down once per process.
void shutdownSdlOnce();
bool isSdlShutDown();

}}  // namespace Zorvan::Game
