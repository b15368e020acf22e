#pragma once

#include <map>
#include <string>

namespace Zorvan { namespace Game {

// The fixed texts under which the statistics platform and the local
// statistics file know each achievement and player statistic. The program
// names them by these numbers.
enum PlayerAchievement {
    achievementWinOneGame = 0,
    achievementPlayFiftyGames = 1,
    achievementPlayOneHundredGames = 2,
    achievementPlayTwoHundredFiftyGames = 3,
    achievementPlayFiveHundredGames = 4,
    achievementPlayOverThousandGames = 5,
    achievementWinOneGameOnline = 6,
    achievementPlayFiftyGamesOnline = 7,
    achievementPlayOneHundredGamesOnline = 8,
    achievementPlayTwoHundredFiftyGamesOnline = 9,
    achievementPlayFiveHundredGamesOnline = 10,
    achievementPlayOverThousandGamesOnline = 11
};

enum PlayerStatistic {
    statOnlineWins = 0,
    statOnlineLoses = 1,
    statOnlineKills = 2,
    statOnlineKillsEnemy = 3,
    statOnlineDeaths = 4,
    statOnlineUnits = 5,
    statOnlineResourcesHarvested = 6,
    statOnlineQuitBeforeEnd = 7,
    statOnlineMinutesPlayed = 8,
    statGamesPlayed = 9,
    statNetworkGamesPlayed = 10
};

// Name text -> number, ordered by name.
typedef std::map<std::string, int> PlayerStatNameMap;

PlayerStatNameMap buildAchievementNameMap();
PlayerStatNameMap buildStatNameMap();

// The name of a number from the process-wide tables (built once, on first
// use). A number without a name raises std::runtime_error
// "unknown enum lookup [number]".
const std::string &getAchievementName(int achievement);
const std::string &getStatName(int statistic);
int getAchievementCount();
int getStatCount();

}}  // namespace Zorvan::Game
