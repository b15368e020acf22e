/*
 * Tests the packet statistics under a clock set by hand, and the time a ping notes when it is
 * read. The statistics test turns the setting on, swaps the tick source, resets the counters and
 * sends pings while stdout is captured. At its end it switches the setting off, resets again and
 * puts the old tick source back, because these outlast a single test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "../global/test_game_config.h"
#include "loopback_pair.h"
#include "network/network_message_ping.h"
#include "platform/common/chrono.h"

using Shared::PlatformCommon::Chrono;
using Zorvan::Game::NetworkMessage;
using Zorvan::Game::NetworkMessagePing;
using ZorvanTest::LoopbackPair;

namespace {

uint32_t fakeTicks = 0;
uint32_t fakeTickCount() { return fakeTicks; }

int occurrences(const std::string &text, const std::string &part) {
    int count = 0;
    // The search moves on by one character, so overlapping finds count too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(PacketStats, PrintedAtMostOnceEveryThreeSecondsOnTheFirstPacketAfterThem) {
    Zorvan::Game::Config &config = ZorvanTest::testGameConfig();
    config.setBool("DebugNetworkPacketStats", true, true);
    const Chrono::TickSource before = Chrono::replaceTickSource(fakeTickCount);
    fakeTicks = 1000;
    NetworkMessage::resetPacketStats();
    LoopbackPair pair;
    NetworkMessagePing ping(5, 1);
    testing::internal::CaptureStdout();
    // The period starts at 1000: 3999 is one millisecond short of three seconds, 4000 prints with
    // 3000 elapsed, and 4001 and 6500 are only 1 and 2500 into the next period.
    for (uint32_t ticks : {1000u, 2000u, 3999u, 4000u, 4001u, 6500u}) {
        fakeTicks = ticks;
        ping.send(pair.a.get());
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(printed, "Current Timer Milliseconds: 3000\n"), 1) << printed;
    EXPECT_EQ(occurrences(printed, "Current Timer Milliseconds: "), 1) << printed;
    const std::string text = NetworkMessage::getPacketStatsText();
    EXPECT_NE(text.find("send avg size: 12\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("recv"), std::string::npos) << "a direction without packets is left out";
    config.setBool("DebugNetworkPacketStats", false, true);
    NetworkMessage::resetPacketStats();
    Chrono::replaceTickSource(before);
}

TEST(PacketStats, APingReadFromAClosedConnectionStillNotesItsTime) {
    LoopbackPair pair;
    pair.a->disconnectSocket();
    NetworkMessagePing ping;
    // Taken before the read and in whole seconds, so a ping noted within the same second is equal
    // and still passes.
    const int64_t start = static_cast<int64_t>(std::time(nullptr));
    EXPECT_FALSE(ping.receive(pair.b.get()));
    EXPECT_GE(ping.getPingReceivedTime(), start);
}

}  // namespace
