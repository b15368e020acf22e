// The Steam statistics store over the shim link, against a python3 parent
// that either stays silent or answers as the platform would.

#include "main/platform_services/steam.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

#include "game/end_game_player_stats.h"
#include "game/player_stat_names.h"
#include "game/stats.h"
#include "main/platform_services/steam_shim.h"
#include "main/startup_settings.h"
#include "platform/common/cache_manager.h"
#include "../../global/test_game_config.h"
#include "steam_shim_parent.h"

using namespace Zorvan::Game;
using ZorvanTest::hexOf;
using Shared::PlatformCommon::CacheManager;

namespace {

// Match time is counted in frames at 40 a second, so a minute is 2400 of them.
const int framesPerMinute = 40 * 60;

// A frame asking for a statistic or an achievement by name.
std::string namedCommand(int code, const std::string &name) {
    // Lower-case digits, since the expected frames are compared as text with what the parent
    // prints.
    const char digits[] = "0123456789abcdef";
    // The length byte counts the code byte and the closing NUL but not itself: for "x" and code 5
    // it is 3, which gives "03057800". It has to fit two hex digits, so a name may have at most
    // 253 characters; a longer one would index past the digits.
    const int length = static_cast<int>(name.size()) + 2;
    return std::string{digits[length >> 4], digits[length & 15], digits[code >> 4], digits[code & 15]} +
           hexOf(name) + "00";
}

int64_t millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class SteamTest : public ::testing::Test {
protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_DFL); }
    // The parent is a local of each test body and is gone before this runs, so the good-bye may go
    // into a pipe without a reader.
    void TearDown() override { steamShimDeinit(); }
};

TEST(SteamLanguageTest, PlatformLanguagesBecomeLanguageCodes) {
    EXPECT_EQ(Steam::languageCode("koreana"), "ko");
    EXPECT_EQ(Steam::languageCode("korean"), "ko");
    EXPECT_EQ(Steam::languageCode("brazilian"), "pt_BR");
    EXPECT_EQ(Steam::languageCode("tchinese"), "zh_TW");
    // A language without a code of its own, and an empty one, fall back to English.
    EXPECT_EQ(Steam::languageCode("klingon"), "en");
    EXPECT_EQ(Steam::languageCode(""), "en");
}

TEST_F(SteamTest, ASilentParentCostsTwoBoundedWaits) {
    ZorvanTest::SteamShimParent parent;
    // The parent has to exist before this call: its constructor puts the pipe numbers into the
    // environment variables that steamShimInit needs.
    ASSERT_TRUE(steamShimInit());
    // Started after the link is open, so that only the constructor's waits are measured.
    const auto start = std::chrono::steady_clock::now();
    Steam steam;
    const int64_t took = millisSince(start);
    // One wait for the statistics, one for the values: each gives up after
    // about 2.5 s.
    EXPECT_GE(took, 4900);
    EXPECT_LT(took, 30000) << "the waits end, however busy the machine";
    EXPECT_EQ(steam.userName(), "");
    // No answer leaves the language empty; it does not become the "en" that languageCode gives for
    // an empty name.
    EXPECT_EQ(steam.lang(), "");
    EXPECT_FALSE(steam.isUnlocked("ACH_WIN_ONE_GAME"));
    EXPECT_EQ(steam.getIntStat("stat_online_wins"), 0);
    // What it asked for, in order.
    EXPECT_EQ(parent.nextCommand(), "010b");
    EXPECT_EQ(parent.nextCommand(), "010c");
    // nextCommand skips the pump requests, so the number of pumps made while waiting does not
    // matter here.
    EXPECT_EQ(parent.nextCommand(), "0102");
    // The values are asked for even though the statistics never arrived. The loop relies on the
    // minutes being numbered after the whole-number statistics; they are left out here because
    // they are asked for as a float.
    for (int statistic = statOnlineWins; statistic < statOnlineMinutesPlayed; ++statistic) {
        EXPECT_EQ(parent.nextCommand(), namedCommand(SHIMCMD_GETSTATI, getStatName(statistic)));
    }
    EXPECT_EQ(parent.nextCommand(), namedCommand(SHIMCMD_GETSTATF, "stat_online_minutes_played"));
    for (int achievement = 0; achievement < 12; ++achievement) {
        EXPECT_EQ(parent.nextCommand(), namedCommand(SHIMCMD_GETACHIEVEMENT, getAchievementName(achievement)));
    }
}

TEST_F(SteamTest, AnsweredValuesArriveAndANetworkMatchAddsItsOnlineStatistics) {
    ZorvanTest::SteamShimParent parent({"user=Ruth", "language=koreana", "stat=stat_online_kills=7",
                                        "stat=stat_online_minutes_played=10.25",
                                        "achievement=ACH_PLAY_FIFTY_GAMES_ONLINE"},
                                       true);
    ASSERT_TRUE(steamShimInit());
    Steam steam;
    EXPECT_EQ(steam.userName(), "Ruth");
    EXPECT_EQ(steam.lang(), "ko");
    EXPECT_EQ(steam.getIntStat("stat_online_kills"), 7);
    EXPECT_EQ(steam.getDoubleStat("stat_online_minutes_played"), 10.25);
    // The same statistic read as a whole number: 10.25 gives 10.
    EXPECT_EQ(steam.getIntStat("stat_online_minutes_played"), 10);
    EXPECT_TRUE(steam.isUnlocked("ACH_PLAY_FIFTY_GAMES_ONLINE"));
    EXPECT_FALSE(steam.isUnlocked("ACH_WIN_ONE_GAME"));

    // A won network match of 12:30 with the local player in slot 0.
    Stats stats;
    stats.init(2, 0, "a match", "emberfield");
    // 28800 + 1200 = 30000 frames, or 12.5 minutes; on top of the platform's 10.25 this makes the
    // 22.75 expected below.
    stats.setFramesToCalculatePlaytime(12 * framesPerMinute + 30 * 40);
    stats.setVictory(0, true);
    stats.addKill(0, true, true);
    // Both kills count towards stat_online_kills, 7 + 2 = 9, but only the first, flagged as an
    // enemy, towards stat_online_kills_enemy.
    stats.addKill(0, false, true);
    stats.addDeath(0, true);
    stats.produce(0, true);
    stats.harvestedResource(0, 250);
    storeEndGameStats(stats, true, &steam, "");

    // The game counts are not among the statistics the platform is asked
    // for, so they start from 0 there.
    EXPECT_EQ(parent.state(),
              "{\"achievements\": {\"ACH_PLAY_FIFTY_GAMES_ONLINE\": true, "
              "\"ACH_WIN_ONE_GAME\": true}, "
              "\"stats\": {\"games_played\": 1, \"network-games-won\": 1, \"network_games_played\": 1, "
              "\"stat_online_deaths\": 1, \"stat_online_kills\": 9, \"stat_online_kills_enemy\": 1, "
              "\"stat_online_minutes_played\": 22.75, \"stat_online_resources_harvested\": 250, "
              "\"stat_online_units\": 1, \"stat_online_wins\": 1}}");
    // Read back after the match: the minutes keep their fraction.
    EXPECT_EQ(steam.getDoubleStat("stat_online_minutes_played"), 22.75);
}

TEST_F(SteamTest, AMatchWithoutNetworkPushesNoOnlineStatistics) {
    ZorvanTest::SteamShimParent parent({"user=Ruth", "language=english"}, true);
    ASSERT_TRUE(steamShimInit());
    Steam steam;
    EXPECT_EQ(steam.lang(), "en");
    Stats stats;
    stats.init(2, 1, "a match", "emberfield");
    stats.setFramesToCalculatePlaytime(3 * framesPerMinute);
    // The local player, here in slot 1, wins, yet without a network match neither the game counts
    // nor the win achievement may reach the platform.
    stats.setVictory(1, true);
    storeEndGameStats(stats, false, &steam, "");
    EXPECT_EQ(parent.state(), "{\"achievements\": {}, \"stats\": {}}");
}

}  // namespace

TEST_F(SteamTest, AShimThatDoesNotAnswerLeavesThePlayerNameAsItWas) {
    Config &config = ZorvanTest::testGameConfig();
    for (const char *name : {"newbie", ""}) {
        config.setString("NetPlayerName", name);
        ZorvanTest::SteamShimParent parent;
        ASSERT_TRUE(steamShimInit());
        // Clears the cached pointer, so that no Steam object from an earlier round or test, made
        // over a link since closed, is found under this key.
        CacheManager::manageCachedItem<Steam *>(Steam::steamInstanceCacheKey, nullptr, CacheManager::cacheItemSet);
        setupSteamSettings(true, false, false);
        EXPECT_EQ(config.getString("NetPlayerName", ""), name) << "no user name arrived: nothing to replace it by";
        EXPECT_TRUE(config.getBool("SteamEnabled"));
        // TearDown runs only once, after both rounds, so each round closes its own link before the
        // next parent brings new pipes.
        steamShimDeinit();
    }
    CacheManager::manageCachedItem<Steam *>(Steam::steamInstanceCacheKey, nullptr, CacheManager::cacheItemSet);
}
