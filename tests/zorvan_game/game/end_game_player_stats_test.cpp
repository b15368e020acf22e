// The player's lasting statistics after a match, kept in the local
// "player-stats.ini" when there is no Steam link.

#include "game/end_game_player_stats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "game/player_stat_names.h"
#include "game/stats.h"
#include "main/platform_services/steam_local.h"
#include "temp_dir.h"

using namespace Zorvan::Game;

namespace {

// Checks how a finished match changes the player's statistics: hand-filled Stats go to
// storeEndGameStats with a null Steam link and a path in a temporary folder, and the resulting
// file is parsed here and compared. The other tests cover the name tables, a file that can't be
// read, SteamLocal on its own and the conversion of frames to minutes. Times are given in frames
// at 40 a second, 2400 to the minute.
const int framesPerMinute = 40 * 60;

// The key=value lines of a statistics file, read without the game's own
// reader.
std::map<std::string, std::string> fileEntries(const std::string &path) {
    std::map<std::string, std::string> entries;
    std::istringstream lines(ZorvanTest::readFileBytes(path));
    std::string line;
    while (std::getline(lines, line)) {
        const std::string::size_type separator = line.find('=');
        if (!line.empty() && line[0] != ';' && line[0] != '#' && separator != std::string::npos) {
            entries[line.substr(0, separator)] = line.substr(separator + 1);
        }
    }
    return entries;
}

// Builds a match of two factions in which one side wins. An index of -1 describes a headless host
// without a faction of its own; otherwise it must be 0 or 1.
Stats matchStats(int frames, bool ownFactionWon, int thisFactionIndex = 1) {
    Stats stats;
    stats.init(2, thisFactionIndex, "a match", "emberfield");
    stats.setFramesToCalculatePlaytime(frames);
    if (thisFactionIndex >= 0) {
        stats.setVictory(thisFactionIndex, ownFactionWon);
    }
    // The other faction is 1 minus the own index. With -1 the index is taken as 1, so faction 0
    // gets the result and faction 1 stays as init left it.
    stats.setVictory(1 - (thisFactionIndex >= 0 ? thisFactionIndex : 1), !ownFactionWon);
    return stats;
}

TEST(PlayerStatNamesTest, TablesNameEveryNumberTheGameUses) {
    EXPECT_EQ(buildAchievementNameMap().size(), 12u);
    EXPECT_EQ(buildStatNameMap().size(), 11u);
    EXPECT_EQ(getAchievementCount(), 12);
    EXPECT_EQ(getStatCount(), 11);
    EXPECT_EQ(getStatName(statOnlineQuitBeforeEnd), "stat_online_quit_before_end");
    EXPECT_EQ(getStatName(statNetworkGamesPlayed), "network_games_played");
    EXPECT_EQ(getAchievementName(achievementWinOneGame), "ACH_WIN_ONE_GAME");
    EXPECT_EQ(getAchievementName(achievementPlayOverThousandGamesOnline), "ACH_PLAY_OVER_THOUSAND_GAMES_ONLINE");
    // 12 and 11 are the first numbers past the two tables and -1 lies before them; each must throw
    // with the number in its message.
    for (const auto &lookup : {std::make_pair(&getAchievementName, 12), std::make_pair(&getStatName, 11),
                               std::make_pair(&getStatName, -1)}) {
        try {
            lookup.first(lookup.second);
            ADD_FAILURE() << lookup.second << " has a name";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(std::string(error.what()), "unknown enum lookup [" + std::to_string(lookup.second) + "]");
        }
    }
}

TEST(EndGamePlayerStatsTest, AFinishedMatchUpdatesTheLocalFile) {
    struct Case {
        const char *what;
        std::string fileBefore;  // empty: no file
        Stats stats;
        bool networkGame;
        std::map<std::string, std::string> expected;
    };
    // The limit of ten minutes is inclusive: 24000 frames count, 23960 (9:59) don't, even for a
    // network win. Achievements for 50 to 500 games are filled in once the count has reached them,
    // so going from 999 to 1000 with the first one stored adds the other three. The last needs
    // more than 1000 games and appears at 1001.
    const Case cases[] = {
        {"a match of 9:59 counts nothing", "games_played=3\n", matchStats(10 * framesPerMinute - 40, true), true,
         {{"games_played", "3"}}},
        {"the first counted game", "", matchStats(10 * framesPerMinute, false), false, {{"games_played", "1"}}},
        {"the 50th counted game", "games_played=49\nsomething_else=kept\n", matchStats(25 * framesPerMinute, false),
         false,
         {{"games_played", "50"}, {"ACH_PLAY_FIFTY_GAMES", "1"}, {"something_else", "kept"}}},
        {"the 1000th game unlocks nothing new", "games_played=999\nACH_PLAY_FIFTY_GAMES=1\n",
         matchStats(11 * framesPerMinute, false), false,
         {{"games_played", "1000"}, {"ACH_PLAY_FIFTY_GAMES", "1"}, {"ACH_PLAY_ONE_HUNDRED_GAMES", "1"},
          {"ACH_PLAY_TWO_HUNDRED_FIFTY_GAMES", "1"}, {"ACH_PLAY_FIVE_HUNDRED_GAMES", "1"}}},
        {"the 1001st game", "games_played=1000\n", matchStats(11 * framesPerMinute, false), false,
         {{"games_played", "1001"}, {"ACH_PLAY_FIFTY_GAMES", "1"}, {"ACH_PLAY_ONE_HUNDRED_GAMES", "1"},
          {"ACH_PLAY_TWO_HUNDRED_FIFTY_GAMES", "1"}, {"ACH_PLAY_FIVE_HUNDRED_GAMES", "1"},
          {"ACH_PLAY_OVER_THOUSAND_GAMES", "1"}}},
        {"a counted network win", "network_games_played=49\n", matchStats(12 * framesPerMinute, true), true,
         {{"games_played", "1"},
          {"network_games_played", "50"},
          {"network-games-won", "1"},
          {"ACH_WIN_ONE_GAME", "1"},
          {"ACH_PLAY_FIFTY_GAMES_ONLINE", "1"}}},
        {"a win against computer players", "", matchStats(12 * framesPerMinute, true), false,
         {{"games_played", "1"}, {"ACH_WIN_ONE_GAME", "1"}}},
        {"a headless host counts nothing", "games_played=7\n", matchStats(60 * framesPerMinute, true, -1), true,
         {{"games_played", "7"}}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.what);
        ZorvanTest::TempDir folder;
        const std::string path = folder.file("player-stats.ini");
        if (!entry.fileBefore.empty()) {
            folder.write("player-stats.ini", entry.fileBefore);
        }
        storeEndGameStats(entry.stats, entry.networkGame, nullptr, path);
        // Comparing the whole map also catches a key that should not have been written.
        EXPECT_EQ(fileEntries(path), entry.expected);
    }
}

TEST(EndGamePlayerStatsTest, AnUnreadableFileIsLeftAsItWas) {
    ZorvanTest::TempDir folder;
    const std::string before = "games_played=321\nACH_PLAY_FIFTY_GAMES=1\n";
    const std::string path = folder.write("player-stats.ini", before);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // The folder lets anybody replace the file, so only the statistics code
    // keeps it from doing so.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    // Root reads every file: the update runs as a user that cannot.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the child gives up its identity, so the parent can still restore and read the file.
        // The group goes first, since a process that has left root may no longer change it. _exit
        // runs no destructors, so the child's copy of the folder object doesn't clean up the
        // parent's folder.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        // Exit code 3 tells the parent that the file was readable after all, in which case
        // unchanged bytes would prove nothing.
        SteamLocal probe(path);
        const bool unreadable = !probe.isStorable();
        storeEndGameStats(matchStats(30 * framesPerMinute, true), true, nullptr, path);
        ::_exit(unreadable ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "root may not become another user here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was read";
    // Mode 0 would keep a parent that isn't root from reading the bytes back.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(ZorvanTest::readFileBytes(path), before);
    // Nothing was left beside it either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(EndGamePlayerStatsTest, SteamLocalKeepsUnlockedAchievements) {
    ZorvanTest::TempDir folder;
    SteamLocal local(folder.file("player-stats.ini"));
    EXPECT_FALSE(local.isUnlocked("ACH_WIN_ONE_GAME"));
    local.unlock("ACH_WIN_ONE_GAME");
    // Locking after an unlock must have no effect: the achievement is still unlocked below.
    local.lock("ACH_WIN_ONE_GAME");
    EXPECT_TRUE(local.isUnlocked("ACH_WIN_ONE_GAME"));
    EXPECT_EQ(local.getIntStat("games_played"), 0);
    EXPECT_FALSE(::access(folder.file("player-stats.ini").c_str(), F_OK) == 0) << "nothing stored before storeStats";
}

TEST(EndGamePlayerStatsTest, PlayTimeMinutesCountWholeSeconds) {
    EXPECT_DOUBLE_EQ(playTimeMinutes(0, 40), 0.0);
    // 1239 frames are 30 whole seconds and 39 frames; the odd frames are dropped, giving 0.5 and
    // not 0.516.
    EXPECT_DOUBLE_EQ(playTimeMinutes(30 * 40 + 39, 40), 0.5);
    EXPECT_DOUBLE_EQ(playTimeMinutes(12 * framesPerMinute + 45 * 40, 40), 12.75);
    // The seconds become a decimal fraction of a minute: 61 minutes and 6 seconds are 61.1.
    EXPECT_DOUBLE_EQ(playTimeMinutes(61 * framesPerMinute + 6 * 40, 40), 61.1);
}

}  // namespace
