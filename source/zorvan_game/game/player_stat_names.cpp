/*
 * Builds the two tables of names and answers lookups and counts from one shared copy of each. The
 * shared copies are filled on first use, while the build functions return a new map per call. The
 * maps are keyed by name, so finding a name by its number means walking the entries.
 */
#include "game/player_stat_names.h"

#include <stdexcept>

namespace Zorvan { namespace Game {

namespace {

// A local static is initialised once even if several threads arrive together, and the map is const
// afterwards, so lookups need no lock.
const PlayerStatNameMap &achievementNames() {
    static const PlayerStatNameMap names = buildAchievementNameMap();
    return names;
}

const PlayerStatNameMap &statNames() {
    static const PlayerStatNameMap names = buildStatNameMap();
    return names;
}

// The returned reference points into names, so that map must outlive it: the static tables do, a
// temporary from a build function would not.
const std::string &nameOf(const PlayerStatNameMap &names, int number) {
    for (const auto &entry : names) {
        if (entry.second == number) {
            return entry.first;
        }
    }
    throw std::runtime_error("unknown enum lookup [" + std::to_string(number) + "]");
}

}  // namespace

// A number left out here makes getAchievementName throw. If two names shared a number, the lookup
// would return the alphabetically first.
PlayerStatNameMap buildAchievementNameMap() {
    return {{"ACH_WIN_ONE_GAME", achievementWinOneGame},
            {"ACH_PLAY_FIFTY_GAMES", achievementPlayFiftyGames},
            {"ACH_PLAY_ONE_HUNDRED_GAMES", achievementPlayOneHundredGames},
            {"ACH_PLAY_TWO_HUNDRED_FIFTY_GAMES", achievementPlayTwoHundredFiftyGames},
            {"ACH_PLAY_FIVE_HUNDRED_GAMES", achievementPlayFiveHundredGames},
            {"ACH_PLAY_OVER_THOUSAND_GAMES", achievementPlayOverThousandGames},
            {"ACH_WIN_ONE_GAME_ONLINE", achievementWinOneGameOnline},
            {"ACH_PLAY_FIFTY_GAMES_ONLINE", achievementPlayFiftyGamesOnline},
            {"ACH_PLAY_ONE_HUNDRED_GAMES_ONLINE", achievementPlayOneHundredGamesOnline},
            {"ACH_PLAY_TWO_HUNDRED_FIFTY_GAMES_ONLINE", achievementPlayTwoHundredFiftyGamesOnline},
            {"ACH_PLAY_FIVE_HUNDRED_GAMES_ONLINE", achievementPlayFiveHundredGamesOnline},
            {"ACH_PLAY_OVER_THOUSAND_GAMES_ONLINE", achievementPlayOverThousandGamesOnline}};
}

// Position in the map is not the number: "games_played" (9) sorts first.
PlayerStatNameMap buildStatNameMap() {
    return {{"stat_online_wins", statOnlineWins},
            {"stat_online_loses", statOnlineLoses},
            {"stat_online_kills", statOnlineKills},
            {"stat_online_kills_enemy", statOnlineKillsEnemy},
            {"stat_online_deaths", statOnlineDeaths},
            {"stat_online_units", statOnlineUnits},
            {"stat_online_resources_harvested", statOnlineResourcesHarvested},
            {"stat_online_quit_before_end", statOnlineQuitBeforeEnd},
            {"stat_online_minutes_played", statOnlineMinutesPlayed},
            {"games_played", statGamesPlayed},
            {"network_games_played", statNetworkGamesPlayed}};
}

const std::string &getAchievementName(int achievement) { return nameOf(achievementNames(), achievement); }

const std::string &getStatName(int statistic) { return nameOf(statNames(), statistic); }

// Equals the highest number plus one only while the numbers run from 0 without gaps, as 0 to 11
// do.
int getAchievementCount() { return static_cast<int>(achievementNames().size()); }

int getStatCount() { return static_cast<int>(statNames().size()); }

}}  // namespace Zorvan::Game
