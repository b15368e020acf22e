/*
 * Adds a finished match to the player's lasting statistics and unlocks the achievements its counts
 * have reached. The store is either the Steam object or a local file, and both roads lead through
 * updateAchievements, which sees only their common interface. The Steam road first adds the online
 * totals of a network game. Statistics are raised by reading the stored value, adding to it and
 * setting it again, and they are handed over by the storeStats call at the end of
 * updateAchievements.
 */
#include "game/end_game_player_stats.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "facilities/game_constants.h"
#include "game/player_stat_names.h"
#include "game/stats.h"
#include "global/config.h"
#include "main/startup_settings.h"
#include "main/platform_services/steam.h"
#include "main/platform_services/steam_local.h"
#include "platform/common/cache_manager.h"
#include "util/system_flags.h"

using Shared::PlatformCommon::CacheManager;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const double countedGameMinutes = 10.0;
const char *const networkGamesWonStat = "network-games-won";

struct CountAchievement {
    int threshold;
    int achievement;
};

// The last threshold is passed only by going beyond it.
const CountAchievement gameCountAchievements[] = {{50, achievementPlayFiftyGames},
                                                  {100, achievementPlayOneHundredGames},
                                                  {250, achievementPlayTwoHundredFiftyGames},
                                                  {500, achievementPlayFiveHundredGames},
                                                  {1001, achievementPlayOverThousandGames}};
const CountAchievement networkGameCountAchievements[] = {{50, achievementPlayFiftyGamesOnline},
                                                         {100, achievementPlayOneHundredGamesOnline},
                                                         {250, achievementPlayTwoHundredFiftyGamesOnline},
                                                         {500, achievementPlayFiveHundredGamesOnline},
                                                         {1001, achievementPlayOverThousandGamesOnline}};

// Minutes as the game counts go by: whole seconds, then minutes.
double countedMinutes(const Stats &stats) {
    // The first division is between integers and drops a started second. At 40 updates a second,
    // 23999 frames give 599 seconds, just under ten minutes, and the match is not counted; 24000
    // frames are enough.
    return (stats.getFramesToCalculatePlaytime() / GameConstants::updateFps) / 60.0;
}

// Must hold before a per-faction getter is called with this index; pushOnlineStats relies on its
// caller for that.
bool hasOwnFaction(const Stats &stats) {
    return stats.getThisFactionIndex() >= 0 && stats.getThisFactionIndex() < stats.getFactionCount();
}

void unlockOnce(PlayerAchievementsInterface &store, int achievement) {
    const std::string &name = getAchievementName(achievement);
    if (!store.isUnlocked(name)) {
        store.unlock(name);
    }
}

// The statistic raised by amount, held within an int.
int addToStat(PlayerAchievementsInterface &store, const std::string &name, int64_t amount) {
    // Added in 64 bits so that the sum cannot overflow before it is clamped: a stored 2147483647
    // raised by 1 stays 2147483647.
    int64_t sum = static_cast<int64_t>(store.getIntStat(name)) + amount;
    sum = sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : sum);
    store.setIntStat(name, static_cast<int>(sum));
    return static_cast<int>(sum);
}

// Every threshold is tested after each counted match, not just the newest one. At 100 games the
// entries for 50 and 100 both pass, so an unlock missed earlier is made up, and unlockOnce skips
// those already held.
template <std::size_t count>
void countGame(PlayerAchievementsInterface &store, int statistic, const CountAchievement (&achievements)[count]) {
    const int played = addToStat(store, getStatName(statistic), 1);
    for (const CountAchievement &entry : achievements) {
        if (played >= entry.threshold) {
            unlockOnce(store, entry.achievement);
        }
    }
}

void pushOnlineStats(const Stats &stats, Steam &steam) {
    const int own = stats.getThisFactionIndex();
    // A match its host left unfinished is neither won nor lost.
    if (!stats.getEndedByLostHost()) {
        addToStat(steam, getStatName(stats.getVictory(own) ? statOnlineWins : statOnlineLoses), 1);
    }
    addToStat(steam, getStatName(statOnlineKills), stats.getKills(own));
    addToStat(steam, getStatName(statOnlineKillsEnemy), stats.getEnemyKills(own));
    addToStat(steam, getStatName(statOnlineDeaths), stats.getDeaths(own));
    addToStat(steam, getStatName(statOnlineUnits), stats.getUnitsProduced(own));
    addToStat(steam, getStatName(statOnlineResourcesHarvested), stats.getResourcesHarvested(own));
    // A frame of 0 or more counts as having left early, a negative value as having stayed.
    if (stats.getPlayerLeftBeforeEndFrame(own) >= 0) {
        addToStat(steam, getStatName(statOnlineQuitBeforeEnd), 1);
    }
    // Kept as a double, so the parts of minutes add up over many matches; addToStat would cut them
    // off.
    const std::string &minutesName = getStatName(statOnlineMinutesPlayed);
    steam.setDoubleStat(minutesName, steam.getDoubleStat(minutesName) +
                                         playTimeMinutes(stats.getFramesToCalculatePlaytime(),
                                                         GameConstants::updateFps));
}

void storeWithSteam(const Stats &stats, bool networkGame, Steam &steam) {
    std::printf("\nSTEAM detected, writing out end game stats for player!\n");
    if (networkGame) {
        // Asked for before pushOnlineStats, because each raise there starts from the stored value.
        steam.requestRefreshStats();
        if (hasOwnFaction(stats)) {
            pushOnlineStats(stats, steam);
        }
    }
    // Needed for a network game also when the match is too short to count: its storeStats call
    // covers the online statistics set above.
    updateAchievements(stats, networkGame, steam);
    steam.requestRefreshStats();
}

void storeLocally(const Stats &stats, bool networkGame, const std::string &path) {
    std::printf("\n**STEAM NOT detected, writing out NON STEAM end game stats for player!\n");
    SteamLocal local(path);
    updateAchievements(stats, networkGame, local);
}

}  // namespace

std::string playerStatsFilePath(const Config &config) { return userDataRoot(config) + "player-stats.ini"; }

// Splits the frames into hours, minutes and seconds and drops the frames of a started second. At
// 40 frames a second, 149020 frames are 1 hour, 2 minutes and 5 seconds, so about 62.08 minutes.
// The check for zero or less also keeps the divisions below from dividing by zero.
double playTimeMinutes(int frames, int framesPerSecond) {
    if (framesPerSecond <= 0 || frames <= 0) {
        return 0.0;
    }
    const int framesPerHour = framesPerSecond * 3600;
    const int hours = frames / framesPerHour;
    const int minutes = (frames % framesPerHour) / (framesPerSecond * 60);
    const int seconds = (frames % (framesPerSecond * 60)) / framesPerSecond;
    return hours * 60.0 + minutes + seconds / 60.0;
}

void updateAchievements(const Stats &stats, bool networkGame, PlayerAchievementsInterface &store) {
    if (hasOwnFaction(stats) && countedMinutes(stats) >= countedGameMinutes) {
        countGame(store, statGamesPlayed, gameCountAchievements);
        if (networkGame) {
            countGame(store, statNetworkGamesPlayed, networkGameCountAchievements);
        }
        // Tested inside the length check, so a win in a match under ten minutes neither unlocks
        // the achievement nor raises the count of network wins.
        if (stats.getVictory(stats.getThisFactionIndex())) {
            unlockOnce(store, achievementWinOneGame);
            if (networkGame) {
                addToStat(store, networkGamesWonStat, 1);
            }
        }
    }
    // Outside the condition on purpose: values set by the caller are stored even when this match
    // adds nothing here.
    store.storeStats();
}

void storeEndGameStats(const Stats &stats, bool networkGame, Steam *steam, const std::string &localStatsPath) {
    try {
        if (steam != nullptr) {
            storeWithSteam(stats, networkGame, *steam);
        } else {
            storeLocally(stats, networkGame, localStatsPath);
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] The player statistics were not brought up to date: %s\n",
                                 __FILE__, __FUNCTION__, __LINE__, error.what());
    }
}

void storeEndGameStats(const Stats &stats, bool networkGame) {
    Steam *steam = CacheManager::getCachedItem<Steam *>(Steam::steamInstanceCacheKey);
    // The local path is worked out only without Steam; with it the path is left empty, as that
    // road does not use it.
    storeEndGameStats(stats, networkGame, steam, steam != nullptr ? "" : playerStatsFilePath(Config::getInstance()));
}

}}  // namespace Zorvan::Game
