// How far a download of the joining player's lobby got, and when the others
// are told: once per quarter reached, never per progress report.
#include <gtest/gtest.h>

#include "menu/lobby/lobby_downloads.h"

using Zorvan::Game::LobbyDownloads;

namespace {

TEST(LobbyDownloadProgress, PercentOfTheBytesReceived) {
    EXPECT_EQ(0, LobbyDownloads::percentOf(500, 0)) << "no total known";
    EXPECT_EQ(0, LobbyDownloads::percentOf(0, 1000));
    EXPECT_EQ(49, LobbyDownloads::percentOf(499, 1000));
    EXPECT_EQ(100, LobbyDownloads::percentOf(1000, 1000));
    EXPECT_EQ(100, LobbyDownloads::percentOf(1200, 1000)) << "a server that sends more than it said";
}

TEST(LobbyDownloadProgress, EachNewQuarterIsToldOnce) {
    const struct {
        int before;
        int now;
        bool told;
    } cases[] = {{20, 30, true}, {30, 45, false}, {49, 51, true}, {75, 100, true},
                 {80, 100, true}, {0, 0, false}, {0, 24, false}, {100, 100, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.told, LobbyDownloads::reachesNewQuarter(c.before, c.now)) << c.before << " -> " << c.now;
    }
}

}  // namespace
