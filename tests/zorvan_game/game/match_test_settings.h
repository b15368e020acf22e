#pragma once

#include <map>
#include <string>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "platform/common/cache_manager.h"
#include "temp_dir.h"

namespace ZorvanTest {

// The settings a headless match of computer players reads and the test
// configuration does not hold: a short day, audible volumes, no AI logs, the
// computer players on their own threads and three steps at fast speed.
inline void useMatchTestSettings() {
    Zorvan::Game::Config &config = Zorvan::Game::Config::getInstance();
    config.setString("DayTime", "1000", true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        config.setString(key, "80", true);
    }
    config.setInt("AiLog", 0, true);
    config.setBool("AiRedir", false, true);
    config.setBool("EnableAIWorkerThreads", true, true);
    config.setString("FastSpeedLoops", "3", true);
}

// Saved games go to a folder of the test's own, not the checkout, while the
// object lives.
class SavedGamesInTempFolder {
public:
    SavedGamesInTempFolder() : before(paths()) { paths()["logs"] = folder.path(); }
    ~SavedGamesInTempFolder() { paths() = before; }
    SavedGamesInTempFolder(const SavedGamesInTempFolder &) = delete;
    SavedGamesInTempFolder &operator=(const SavedGamesInTempFolder &) = delete;

private:
    typedef std::map<std::string, std::string> PathCache;
    static PathCache &paths() {
        return Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(Zorvan::Game::gamePathCacheKey);
    }
    TempDir folder;
    PathCache before;
};

}  // namespace ZorvanTest
